/*
 * Lets the user pick a folder below Groups in a tree and a file in the list beside it, and makes
 * or deletes groups and deletes files on disk at once. Picking a folder sets folder_, which
 * refills the list and then updates the buttons. The mode setters choose the title, the visible
 * controls and what closing means. No workspace is read or written here: after acceptance the
 * choice is read from SelectedFile or SaveFileName.
 */
#include "shell/workspace/manageworkspacesform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/files/safefilename.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "shell/workspace/newgroupform.h"

namespace {

constexpr int kPathRole = Qt::UserRole;

// Resolves links and ".." so that two spellings of a folder compare equal. canonicalFilePath gives
// an empty string for a path that does not exist, so an empty result also means "no such folder".
QString RealPath(const QString& path)
{
  const QString real = QFileInfo(path).canonicalFilePath();
  return real.isEmpty() ? QString() : QDir::cleanPath(real);
}

// The name with the part after its last '.' replaced by "qvw".
QString WithWorkspaceExtension(const QString& name)
{
  // "a.b.txt" becomes "a.b.qvw" and "daily" becomes "daily.qvw".
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return (dot >= 0 ? name.left(dot) : name) + QStringLiteral(".qvw");
}

}  // namespace

TManageWorkspacesForm::TManageWorkspacesForm(QWidget* parent) : QDialog(parent)
{
  groups_ = RealPath(GetGroupsDir());
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("folderTree"));
  tree_->setHeaderHidden(true);
  folderLabel_ = new QLabel(this);
  files_ = new QListWidget(this);
  files_->setObjectName(QStringLiteral("fileList"));
  saveAsLabel_ = new QLabel(QStringLiteral("Save as"), this);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("workspaceName"));
  modeButton_ = new QPushButton(this);
  modeButton_->setDefault(true);
  newGroup_ = new QPushButton(QStringLiteral("&New Group..."), this);
  deleteGroup_ = new QPushButton(QStringLiteral("Delete Group..."), this);
  deleteWorkspace_ = new QPushButton(QStringLiteral("Delete Workspace..."), this);
  help_ = new QPushButton(QStringLiteral("Help"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);

  auto* lists = new QGridLayout;
  lists->addWidget(folderLabel_, 0, 0, 1, 2);
  lists->addWidget(tree_, 1, 0);
  lists->addWidget(files_, 1, 1);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(saveAsLabel_);
  nameRow->addWidget(name_);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {modeButton_, newGroup_, deleteGroup_, deleteWorkspace_, help_, cancel_})
    buttons->addWidget(b);
  buttons->addStretch();
  auto* body = new QVBoxLayout;
  body->addLayout(lists);
  body->addLayout(nameRow);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
  resize(560, 360);

  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { FolderChanged(); });
  connect(files_, &QListWidget::currentRowChanged, this, [this] { FileSelected(); });
  // A double click confirms just in open and groups mode; in save mode the name must still go
  // through ModeButtonClicked, which asks before replacing a file.
  connect(files_, &QListWidget::itemDoubleClicked, this, [this] {
    if (mode_ == mdOpen || mode_ == mdGroups)
      QDialog::accept();
  });
  connect(name_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(modeButton_, &QPushButton::clicked, this, [this] { ModeButtonClicked(); });
  connect(newGroup_, &QPushButton::clicked, this, [this] { NewGroup(); });
  connect(deleteGroup_, &QPushButton::clicked, this, [this] { DeleteGroup(); });
  connect(deleteWorkspace_, &QPushButton::clicked, this, [this] { DeleteWorkspace(); });
  // Group changes are already on disk, so closing in groups mode is no cancellation and reports
  // Accepted.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (mode_ == mdGroups)
      QDialog::accept();
    else
      reject();
  });

  FillTree();
  SelectFolder(groups_);
  SetOpenMode();
}

// ---- modes

void TManageWorkspacesForm::SetOpenMode()
{
  // Set before UpdateButtons, which reads mode_ to decide what enables the mode button; the other
  // mode setters keep the same order.
  mode_ = mdOpen;
  setWindowTitle(QStringLiteral("Open Workspace"));
  modeButton_->setText(QStringLiteral("Open"));
  modeButton_->show();
  saveAsLabel_->hide();
  name_->hide();
  newGroup_->show();
  UpdateButtons();
}

void TManageWorkspacesForm::SetSaveMode()
{
  mode_ = mdSave;
  setWindowTitle(QStringLiteral("Save Workspace"));
  modeButton_->setText(QStringLiteral("Save"));
  modeButton_->show();
  saveAsLabel_->show();
  name_->show();
  newGroup_->show();
  UpdateButtons();
}

void TManageWorkspacesForm::SetDeleteMode()
{
  mode_ = mdDelete;
  setWindowTitle(QStringLiteral("Delete Workspace"));
  modeButton_->hide();
  saveAsLabel_->hide();
  name_->hide();
  newGroup_->hide();
  UpdateButtons();
}

void TManageWorkspacesForm::SetGroupsMode()
{
  mode_ = mdGroups;
  setWindowTitle(QStringLiteral("Groups"));
  modeButton_->hide();
  saveAsLabel_->hide();
  name_->hide();
  newGroup_->show();
  cancel_->setText(QStringLiteral("Close"));
  QPalette pal = cancel_->palette();
  pal.setColor(QPalette::ButtonText, Qt::black);
  cancel_->setPalette(pal);
  UpdateButtons();
}

// ---- folders

bool TManageWorkspacesForm::InsideGroups(const QString& folder) const
{
  const QString real = RealPath(folder);
  if (real.isEmpty() || groups_.isEmpty())
    return false;
  // Both paths are resolved, so a link pointing elsewhere fails. The added '/' keeps a neighbour
  // out: with Groups at "/d/Groups", "/d/Groups2" does not pass but "/d/Groups/a" does.
  return real == groups_ || real.startsWith(groups_ + QLatin1Char('/'));
}

void TManageWorkspacesForm::FillTree()
{
  // Destroys the items and with them the current selection, so NewGroup and DeleteGroup call
  // SelectFolder afterwards.
  tree_->clear();
  if (groups_.isEmpty())
    return;
  auto* root = new QTreeWidgetItem(tree_, {QFileInfo(groups_).fileName()});
  root->setData(0, kPathRole, groups_);
  AddFolders(root, groups_);
  tree_->expandAll();
}

void TManageWorkspacesForm::AddFolders(QTreeWidgetItem* item, const QString& path)
{
  const QDir dir(path);
  for (const QFileInfo& info :
       dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
    // A link that leads out of the groups is no group.
    if (!InsideGroups(info.absoluteFilePath()))
      continue;
    auto* child = new QTreeWidgetItem(item, {info.fileName()});
    // The path is stored as listed, not resolved, so that DeleteGroup can still tell a link from a
    // real folder.
    child->setData(0, kPathRole, QDir::cleanPath(info.absoluteFilePath()));
    AddFolders(child, info.absoluteFilePath());
  }
}

QTreeWidgetItem* TManageWorkspacesForm::ItemOf(const QString& folder) const
{
  const QString real = RealPath(folder);
  // Compared by real path, so a folder given through a link or with ".." is still found. Both
  // callers make sure first that the folder exists; otherwise an empty path could match an item
  // whose folder is gone.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if (RealPath((*it)->data(0, kPathRole).toString()) == real)
      return *it;
  return nullptr;
}

void TManageWorkspacesForm::SelectFolder(const QString& folder)
{
  QTreeWidgetItem* item = InsideGroups(folder) ? ItemOf(folder) : nullptr;
  if (!item)
    item = tree_->topLevelItemCount() > 0 ? tree_->topLevelItem(0) : nullptr;
  if (item)
    tree_->setCurrentItem(item);
  // setCurrentItem sends no signal when the item is already current, and none comes from an empty
  // tree, so the refresh is done here as well. Running it twice does no harm.
  FolderChanged();
}

void TManageWorkspacesForm::SetDirectory(const QString& folder)
{
  if (QFileInfo(folder).isDir())
    SelectFolder(folder);
}

void TManageWorkspacesForm::FolderChanged()
{
  const QTreeWidgetItem* item = tree_->currentItem();
  const QString folder = item ? item->data(0, kPathRole).toString() : groups_;
  if (!InsideGroups(folder)) {
    // Back to the groups.
    if (tree_->topLevelItemCount() > 0 && item != tree_->topLevelItem(0)) {
      // The folder may have vanished or become a link leading out since the tree was filled.
      // Changing the current item calls this method again through the signal, so this run stops
      // here; the test against the top item prevents endless repetition.
      tree_->setCurrentItem(tree_->topLevelItem(0));
      return;
    }
  }
  folder_ = folder;
  folderLabel_->setText(folder_);
  FillFiles();
}

void TManageWorkspacesForm::FillFiles()
{
  files_->clear();
  const QDir dir(folder_);
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
    files_->addItem(name);
  UpdateButtons();
}

// ---- files

void TManageWorkspacesForm::SetFile(const QString& fileName)
{
  // Any folder part is dropped and folder_ stays, so the mode and the folder must be set before
  // this call.
  const QString name = QFileInfo(fileName).fileName();
  if (mode_ == mdSave)
    name_->setText(name);
  const QList<QListWidgetItem*> found = files_->findItems(name, Qt::MatchExactly);
  if (!found.isEmpty())
    files_->setCurrentItem(found.first());
}

void TManageWorkspacesForm::FileSelected()
{
  // The null test keeps a typed name when the list is emptied by a change of folder.
  if (mode_ == mdSave && files_->currentItem())
    name_->setText(files_->currentItem()->text());
  UpdateButtons();
}

QString TManageWorkspacesForm::SelectedFile() const
{
  const QListWidgetItem* item = files_->currentItem();
  return item ? folder_ + QLatin1Char('/') + item->text() : QString();
}

QString TManageWorkspacesForm::SaveFileName() const
{
  QString why;
  // The reason for a refusal is dropped here. ModeButtonClicked builds the path with the same
  // expression, so the file it asked about is the one the caller gets; change both together.
  return SafeFileNameInFolder(folder_, WithWorkspaceExtension(name_->text().trimmed()), why);
}

// ---- buttons

bool TManageWorkspacesForm::ModeButtonEnabled() const { return modeButton_->isEnabled(); }

bool TManageWorkspacesForm::DeleteGroupEnabled() const { return deleteGroup_->isEnabled(); }

bool TManageWorkspacesForm::DeleteWorkspaceEnabled() const { return deleteWorkspace_->isEnabled(); }

void TManageWorkspacesForm::UpdateButtons()
{
  const bool fileSelected = files_->currentItem() != nullptr;
  if (mode_ == mdSave)
    modeButton_->setEnabled(!name_->text().trimmed().isEmpty());
  else
    modeButton_->setEnabled(fileSelected);
  deleteGroup_->setEnabled(InsideGroups(folder_) && RealPath(folder_) != groups_);
  deleteWorkspace_->setEnabled(fileSelected);
}

void TManageWorkspacesForm::ModeButtonClicked()
{
  if (!modeButton_->isEnabled())
    return;
  if (mode_ != mdSave) {
    QDialog::accept();
    return;
  }
  QString why;
  const QString path =
      SafeFileNameInFolder(folder_, WithWorkspaceExtension(name_->text().trimmed()), why);
  if (path.isEmpty()) {
    ShowMessageBox(why);
    return;
  }
  if (QFileInfo::exists(path) &&
      MessageDialog(QStringLiteral("\"%1\" alread exists.\n\rDo you want to replace it?").arg(path),
                    mbYes | mbNo) != mrYes)
    return;
  QDialog::accept();
}

void TManageWorkspacesForm::NewGroup()
{
  QString name;
  if (askGroupName_) {
    // A name from this function has not passed TnewGroupForm's own check, so SafeFileNameInFolder
    // below is needed for both ways.
    name = askGroupName_(folder_);
  } else {
    TnewGroupForm form(this);
    form.SetParentFolder(folder_);
    if (form.exec() != QDialog::Accepted)
      return;
    name = form.GroupName();
  }
  QString why;
  const QString path = SafeFileNameInFolder(folder_, name, why);
  if (path.isEmpty()) {
    if (!name.isEmpty())
      ShowMessageBox(why);
    return;
  }
  QDir().mkdir(path);  // a failure is ignored
  FillTree();
  // If the folder could not be made, the selection returns to the parent.
  SelectFolder(QFileInfo(path).isDir() ? path : folder_);
}

void TManageWorkspacesForm::DeleteGroup()
{
  if (!deleteGroup_->isEnabled())
    return;
  // A copy, so that the question, the check and the deletion concern one folder even if folder_
  // changes meanwhile.
  const QString folder = folder_;
  if (MessageDialog(QStringLiteral("Are you sure you want to\n\rdelete the group \"%1\" and "
                                   "everything in it?")
                        .arg(QFileInfo(folder).fileName()),
                    mbYes | mbNo) != mrYes)
    return;
  // Checked again after the question: only a real folder inside the groups goes.
  const QString real = RealPath(folder);
  // For a link "a" to the group "b", real is the path of "b", and deleting it would remove the
  // wrong group; hence the separate link test.
  if (real.isEmpty() || real == groups_ || !real.startsWith(groups_ + QLatin1Char('/')) ||
      QFileInfo(folder).isSymLink()) {
    LogError(QStringLiteral("Not a group folder; nothing deleted: ") + folder);
    return;
  }
  // The neighbour is looked up before the deletion, while the folder can still be resolved and the
  // items still exist. With "a", "a/x" and "b" expanded, deleting "b" selects "x".
  QTreeWidgetItem* item = ItemOf(folder);
  QTreeWidgetItem* above = item ? tree_->itemAbove(item) : nullptr;
  const QString next = above ? above->data(0, kPathRole).toString() : groups_;
  if (!QDir(real).removeRecursively())
    LogError(QStringLiteral("Group folder not wholly deleted: ") + folder);
  FillTree();
  SelectFolder(next);
}

void TManageWorkspacesForm::DeleteWorkspace()
{
  const QListWidgetItem* item = files_->currentItem();
  if (!item)
    return;
  const QString name = item->text();
  if (MessageDialog(QStringLiteral("Are you sure you want to\n\rdelete \"%1\"?").arg(name),
                    mbYes | mbNo) != mrYes)
    return;
  if (!QFile::remove(folder_ + QLatin1Char('/') + name))
    LogError(QStringLiteral("Workspace not deleted: ") + name);
  // Refilled even when the removal failed, so the list matches the disk.
  FillFiles();
}

void TManageWorkspacesForm::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  groups_ = RealPath(GetGroupsDir());
  if (mode_ == mdSave)
    name_->setFocus();
  else
    files_->setFocus();
}
