#pragma once
// The date-file chooser "Date Counts" and the editor "Date Count Editor".

#include <QDialog>
#include <QStringList>

#include "core/settings/vuzezoini.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimeEdit;
class QWidget;
class TColorComboBox;
class TWin95ColorButton;

class TDateCountEditor : public QDialog {
  Q_OBJECT
public:
  // An existing file (path) or a new one (empty path, extension choice 0
  // ".txt", 1 ".geo", 2 ".hel").
  TDateCountEditor(const QString& path, int extension, QWidget* parent = nullptr);

  QString Path() const { return path_; }
  bool Modified() const { return modified_; }
  QStringList Lines() const;
  // The entry line the controls make, in the file's format.
  QString EntryLine() const;
  void AddLine();
  void ReplaceLine();
  void DeleteLine();
  void Paste();
  void SelectLine(int row);
  bool Save();
  // "Save As" with the strip's name and extension choice; false when refused.
  bool SaveAs(const QString& name, int extension);

  QDateEdit* DateEdit() const { return date_; }
  QTimeEdit* TimeEdit() const { return time_; }
  QCheckBox* DateOnly() const { return dateOnly_; }
  QLineEdit* Label() const { return label_; }
  TColorComboBox* Color() const { return color_; }
  QSpinBox* Thickness() const { return thickness_; }

  // "Close": asks first when there are unsaved changes.
  void reject() override;

private:
  bool Write(const QString& path);
  void ShowTitle();
  QString Format() const;

  QString path_;
  int extension_ = 0;
  bool modified_ = false;
  QLabel* title_;
  QListWidget* list_;
  QDateEdit* date_;
  QTimeEdit* time_;
  QCheckBox* dateOnly_;
  QLineEdit* label_;
  TColorComboBox* color_;
  QSpinBox* thickness_;
  QWidget* strip_;
  QLineEdit* name_;
  QComboBox* ext_;
};

class TDateFileCountsForm : public QDialog {
  Q_OBJECT
public:
  explicit TDateFileCountsForm(QWidget* parent = nullptr);

  QListWidget* Files() const { return files_; }
  QString SelectedPath() const;
  void SelectFile(const QString& name);
  // Writes the options and ends with OK (nothing without a selected file).
  void Ok();
  void RefreshList();

private:
  TDateFileOptions options_;
  QListWidget* files_;
  QComboBox* filter_;
  QCheckBox* longLines_;
  QCheckBox* labels_;
  TWin95ColorButton* color_;
  QPushButton *ok_, *edit_, *delete_;
};
