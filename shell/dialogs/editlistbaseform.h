/*
 * A list dialog whose load, save and title steps are virtual, so a derived class can edit another
 * list with the same buttons. Prepare runs the title and load steps, the first show calls Prepare
 * if that has not been done, and OK runs the save step.
 */
#pragma once
// The list editor; as it stands it edits the symbol history ("Symbols" of QV.INI).

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

class TEditListBaseForm : public QDialog {
  Q_OBJECT
public:
  explicit TEditListBaseForm(QWidget* parent = nullptr);

  virtual void LoadList();
  virtual void SaveList();
  virtual void SetTitle();

  // The widgets behind these pointers are children of the dialog and are deleted with it.
  QListWidget* List() const { return list_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* UpButton() const { return up_; }
  QPushButton* DownButton() const { return down_; }
  QPushButton* ClearAllButton() const { return clearAll_; }
  QCheckBox* SortedBox() const { return sorted_; }

  void DeleteSelected();
  void MoveUp();
  void MoveDown();
  void ClearAll();
  void SetSorted(bool on);
  void UpdateButtons();
  void Prepare();  // what showing does: SetTitle, LoadList

protected:
  void showEvent(QShowEvent* event) override;

private:
  void Move(int delta);

  QListWidget* list_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* clearAll_ = nullptr;
  QCheckBox* sorted_ = nullptr;
  // Set by Prepare and not reset, so the list is not loaded again when the dialog is shown once
  // more.
  bool prepared_ = false;
};
