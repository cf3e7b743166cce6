#pragma once
// The workspace dialog: opens, saves and deletes workspace files and manages
// the group folders below the Groups folder. It never leaves the Groups folder.

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TManageWorkspacesForm : public QDialog {
  Q_OBJECT

public:
  explicit TManageWorkspacesForm(QWidget* parent = nullptr);

  void SetOpenMode();
  void SetSaveMode();
  void SetDeleteMode();
  void SetGroupsMode();
  // Selects the folder when it exists inside Groups.
  void SetDirectory(const QString& folder);
  // In save mode the name edit takes the name; the file is selected in the list.
  void SetFile(const QString& fileName);
  // The selected file's full path; empty when none.
  QString SelectedFile() const;
  // The selected folder + '/' + the typed name with its extension made ".qvw";
  // empty for a name that is no file name of that folder.
  QString SaveFileName() const;
  QString CurrentFolder() const { return folder_; }
  QString GroupsFolder() const { return groups_; }

  // The buttons' commands.
  void NewGroup();
  void DeleteGroup();
  void DeleteWorkspace();
  // The mode button: Save asks before replacing a file; Open closes with OK.
  void ModeButtonClicked();
  bool DeleteGroupEnabled() const;
  bool DeleteWorkspaceEnabled() const;
  bool ModeButtonEnabled() const;

  // True when the folder's real path is Groups or lies inside it.
  bool InsideGroups(const QString& folder) const;
  // The group asked for a new name (a test replaces the dialog).
  using TGroupNameAsker = std::function<QString(const QString& parentFolder)>;
  void SetGroupNameAsker(TGroupNameAsker asker) { askGroupName_ = std::move(asker); }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void FillTree();
  void AddFolders(QTreeWidgetItem* item, const QString& path);
  void SelectFolder(const QString& folder);
  void FolderChanged();
  void FillFiles();
  void FileSelected();
  void UpdateButtons();
  QTreeWidgetItem* ItemOf(const QString& folder) const;

  enum TMode { mdOpen, mdSave, mdDelete, mdGroups };
  TMode mode_ = mdOpen;
  QString groups_;  // real path of Groups
  QString folder_;  // selected folder
  QTreeWidget* tree_ = nullptr;
  QLabel* folderLabel_ = nullptr;
  QListWidget* files_ = nullptr;
  QLabel* saveAsLabel_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* modeButton_ = nullptr;
  QPushButton* newGroup_ = nullptr;
  QPushButton* deleteGroup_ = nullptr;
  QPushButton* deleteWorkspace_ = nullptr;
  QPushButton* help_ = nullptr;
  QPushButton* cancel_ = nullptr;
  TGroupNameAsker askGroupName_;
};
