#pragma once
// "ASCII Data File Setup": describes the columns of plain-text price files and
// writes the layout next to them.

#include <QDialog>
#include <QStringList>

#include "portfolio/asciilayout.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;
class QTreeView;

class TfrmASCII : public QDialog {
  Q_OBJECT
public:
  explicit TfrmASCII(QWidget* parent = nullptr);

  // The shortest time the please-wait window stays after "Save" (3000 ms).
  static void SetPleaseWaitMs(int ms);

  void SetFolder(const QString& folder);
  QString Folder() const { return folder_; }
  void SetSingleFile(bool single);
  bool SingleFile() const;
  void SelectFile(const QString& fileName);
  QString BaseName() const { return baseName_; }

  TAsciiLayout Layout() const;
  void SetLayout(const TAsciiLayout& layout);
  QStringList WriteSetup() const { return AsciiLayoutLines(Layout()); }
  // Finds a layout file and loads the dialog from it; false when none was found.
  bool ReadSetup();
  QString FindSetupFile();
  QString FoundSetupFile() const { return found_; }
  // "Save": the layout file, and for a group also the root's txtinfo.inf.
  bool Save();

  QListWidget* FileList() const { return lstFiles_; }

  void done(int result) override;  // writes the settings on every close

private:
  void ReadSettings();
  void WriteSettings() const;
  void ListFiles();

  QString folder_;
  QString baseName_ = QStringLiteral("txtinfo");
  QString found_;
  QRadioButton* rbSingle_ = nullptr;
  QRadioButton* rbGroup_ = nullptr;
  QLabel* lblPath_ = nullptr;
  QTreeView* tvFolders_ = nullptr;
  QFileSystemModel* folderModel_ = nullptr;
  QLineEdit* txtExtension_ = nullptr;
  QListWidget* lstFiles_ = nullptr;
  QComboBox* cboDate_ = nullptr;
  QComboBox* cboTime_ = nullptr;
  QComboBox* cboPrice_ = nullptr;
  QComboBox* cboDelimiter_ = nullptr;
  QSpinBox* spnSkip_ = nullptr;
  QSpinBox* spnColumns_[8] = {};
};
