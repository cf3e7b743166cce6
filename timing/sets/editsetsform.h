/*
 * Keeps the state of a dialog that edits ten kinds of set. A single kind index picks the file path
 * and the grid the accessors return, so both arrays must stay in the order of the set kinds. The
 * unsaved-changes flag and the name field belong to the dialog as a whole and are shared by its
 * pages.
 */
#pragma once
// "Create and Edit Sets": the modal editor of the ratio, count and weight sets,
// one page and grid per set kind.

#include <QDialog>
#include <array>

#include "timing/sets/ratiosets.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QWidget;
class TQvGrid;

class TfrmEditSets : public QDialog {
  Q_OBJECT

public:
  explicit TfrmEditSets(QWidget* parent = nullptr);

  int Kind() const { return kind_; }
  // Indexes without a range check, so kind_ must stay within 0 to skKindCount - 1.
  QString CurrentPath() const { return paths_[size_t(kind_)]; }
  QString CurrentSetName() const;
  bool Modified() const { return modified_; }
  bool NamingNewSet() const;
  // The caller must pass a kind from 0 to 9; this does not fall back to kind 0 as SetKindInfo
  // does.
  TQvGrid* Grid(int kind) const { return grids_[size_t(kind)]; }
  TQvGrid* CurrentGrid() const { return grids_[size_t(kind_)]; }
  QListWidget* FileList() const { return fileList_; }
  QCheckBox* InternalRatios() const { return internal_; }
  QLineEdit* NameEdit() const { return nameEdit_; }

  // The commands of the buttons.
  void ShowPage(int kind);
  bool LoadSet(const QString& path);
  void LoadSelected();
  void Save();
  void BeginSaveAs();
  void ConfirmSaveAs();
  void CancelSaveAs();
  void DeleteSelected();
  void PrintSet();
  // Asks before unsaved changes are left; false keeps them.
  bool LeaveAllowed();

  // QDialog sends Escape and the window's close box through reject(), so overriding it covers
  // those ways out too.
  void reject() override;

private:
  void BuildGrid(int kind);
  void NewGrid(int kind);
  void RefreshList();
  void SetNormalMode(bool normal);
  bool Validate();
  bool WriteTo(const QString& path);
  void ShowSetName();

  int kind_ = 0;
  std::array<QString, skKindCount> paths_;
  bool modified_ = false;
  bool loading_ = false;

  QListWidget* fileList_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* saveAs_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* print_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* help_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  // The braces make the pointers null until the grids are built.
  std::array<TQvGrid*, skKindCount> grids_{};
  QLabel* setName_ = nullptr;
  QCheckBox* internal_ = nullptr;
  QLabel* internalHint_ = nullptr;
  QWidget* strip_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QLabel* extension_ = nullptr;
};
