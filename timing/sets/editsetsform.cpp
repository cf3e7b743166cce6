/*
 * A dialog for editing set files, with one tab and one grid for each kind and a list of that
 * kind's files. The current kind picks the grid, the path and the extension that loading, saving
 * and checking work on. A single modified flag covers the whole form, so leaving a page, loading
 * another file or closing first asks about unsaved edits. A second flag is raised while code fills
 * the controls, so that only edits by the user count as changes. Save As shows a naming strip and
 * holds the other commands back until it is confirmed or cancelled.
 */
#include "timing/sets/editsetsform.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/widgets/qvgrid.h"

namespace {

// The pivot headings must match the columns the count reports read: P7 to P1 in columns 3 to 9 for
// CD and TD, and P12 to P1 in columns 3 to 14 for BLC and BLT.
QStringList DefaultHeader(int kind)
{
  const TSetKindInfo& info = SetKindInfo(kind);
  QStringList h{QString(), info.ratio ? QStringLiteral("Ratio") : QStringLiteral("Count"), QStringLiteral("Dist")};
  switch (kind) {
  case skTCR:
    h << "TR.1" << "TR.3" << "TR.5" << "ATP1" << "ATP2" << "C:C" << "C" << "C:DC" << "DC:C";
    break;
  case skCD:
  case skTD:
    for (int p = 7; p >= 1; --p)
      h << QStringLiteral("P%1").arg(p);
    break;
  case skBLR:
    h << "Pairs" << "P5-P4" << "P3-P2";
    break;
  case skBLC:
  case skBLT:
    for (int p = 12; p >= 1; --p)
      h << QStringLiteral("P%1").arg(p);
    break;
  default:
    h << "Weight";
    break;
  }
  return h;
}

}  // namespace

TfrmEditSets::TfrmEditSets(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Create and Edit Sets"));
  auto* main = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  fileList_ = new QListWidget(this);
  left->addWidget(fileList_);
  load_ = new QPushButton(QStringLiteral("&Load Set"), this);
  save_ = new QPushButton(QStringLiteral("&Save"), this);
  saveAs_ = new QPushButton(QStringLiteral("Save &As"), this);
  delete_ = new QPushButton(QStringLiteral("&Delete Set"), this);
  print_ = new QPushButton(QStringLiteral("&Print"), this);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  help_ = new QPushButton(QStringLiteral("Help"), this);
  for (QPushButton* b : {load_, save_, saveAs_, delete_, print_, close_, help_})
    left->addWidget(b);
  main->addLayout(left);

  auto* right = new QVBoxLayout;
  auto* current = new QHBoxLayout;
  current->addWidget(new QLabel(QStringLiteral("Current set:"), this));
  setName_ = new QLabel(this);
  current->addWidget(setName_, 1);
  right->addLayout(current);
  tabs_ = new QTabBar(this);
  for (int k = 0; k < skKindCount; ++k)
    tabs_->addTab(QString::fromLatin1(SetKindInfo(k).name));
  right->addWidget(tabs_);
  pages_ = new QStackedWidget(this);
  // Tabs and pages are added in the order of the kinds, so a tab index, a page index and a kind
  // are the same number throughout the form.
  for (int k = 0; k < skKindCount; ++k)
    BuildGrid(k);
  right->addWidget(pages_, 1);
  right->addWidget(new QLabel(QStringLiteral("Distributions: use integers 0 to 4      Weights: use integers  0 to 3"), this));
  internal_ = new QCheckBox(QStringLiteral("* Show As Internal Ratios"), this);
  internalHint_ = new QLabel(QStringLiteral("If checked, rows 13 to 18\nwill be used for internal ratios"), this);
  right->addWidget(internal_);
  right->addWidget(internalHint_);

  strip_ = new QWidget(this);
  auto* strip = new QHBoxLayout(strip_);
  strip->addWidget(new QLabel(QStringLiteral("Save as:"), strip_));
  nameEdit_ = new QLineEdit(strip_);
  strip->addWidget(nameEdit_, 1);
  extension_ = new QLabel(strip_);
  strip->addWidget(extension_);
  auto* stripSave = new QPushButton(QStringLiteral("&Save"), strip_);
  auto* stripCancel = new QPushButton(QStringLiteral("&Cancel"), strip_);
  strip->addWidget(stripSave);
  strip->addWidget(stripCancel);
  right->addWidget(strip_);
  main->addLayout(right, 1);

  connect(load_, &QPushButton::clicked, this, &TfrmEditSets::LoadSelected);
  connect(fileList_, &QListWidget::itemDoubleClicked, this, [this] { LoadSelected(); });
  connect(save_, &QPushButton::clicked, this, &TfrmEditSets::Save);
  connect(saveAs_, &QPushButton::clicked, this, &TfrmEditSets::BeginSaveAs);
  connect(delete_, &QPushButton::clicked, this, &TfrmEditSets::DeleteSelected);
  connect(print_, &QPushButton::clicked, this, &TfrmEditSets::PrintSet);
  connect(close_, &QPushButton::clicked, this, &TfrmEditSets::reject);
  connect(stripSave, &QPushButton::clicked, this, &TfrmEditSets::ConfirmSaveAs);
  connect(stripCancel, &QPushButton::clicked, this, &TfrmEditSets::CancelSaveAs);
  connect(internal_, &QCheckBox::toggled, this, [this] {
    if (!loading_)
      modified_ = true;
  });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int k) {
    if (k == kind_)
      return;
    // The tab bar has already moved when this runs, so a refusal must move it back; signals are
    // blocked so that this does not call the handler again.
    if (!LeaveAllowed()) {
      const QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(kind_);
      return;
    }
    ShowPage(k);
  });

  // Opening.
  paths_[0].clear();
  ShowPage(ReadLastSetType());
  SetNormalMode(true);
  // Setting the box emits toggled, which would mark the set as modified before the user has
  // touched it.
  loading_ = true;
  internal_->setChecked(ReadCT2UseInternal());
  loading_ = false;
}

void TfrmEditSets::BuildGrid(int kind)
{
  auto* grid = new TQvGrid(pages_);
  grids_[size_t(kind)] = grid;
  pages_->addWidget(grid);
  connect(grid, &TQvGrid::CellEdited, this, [this] {
    if (!loading_)
      modified_ = true;
  });
  NewGrid(kind);
}

// Fills the grid of a kind with its headings, the row numbers and empty cells. Row 0 is the
// heading, so a kind of 19 rows offers rows 1 to 18 for values.
void TfrmEditSets::NewGrid(int kind)
{
  const TSetKindInfo& info = SetKindInfo(kind);
  std::vector<QStringList> rows{DefaultHeader(kind)};
  for (int r = 1; r < info.rows; ++r) {
    QStringList row{QString::number(r)};
    for (int c = 1; c < info.columns; ++c)
      row << QString();
    rows.push_back(row);
  }
  loading_ = true;
  grids_[size_t(kind)]->SetRows(rows, false);
  loading_ = false;
}

QString TfrmEditSets::CurrentSetName() const
{
  const QString path = paths_[size_t(kind_)];
  return path.isEmpty() ? QStringLiteral("Untitled") : SetNameOfPath(path);
}

bool TfrmEditSets::NamingNewSet() const
{
  // isHidden tells whether the strip itself was hidden, so the answer is right even while the
  // dialog is not on screen; isVisible would be false then.
  return !strip_->isHidden();
}

void TfrmEditSets::ShowSetName()
{
  setName_->setText(CurrentSetName());
}

void TfrmEditSets::RefreshList()
{
  fileList_->clear();
  const QString ext = SetKindInfo(kind_).extension;
  const QDir dir(GetSetsDir());
  // The filter keeps the list to files of the current kind, so kind_ must be set before this is
  // called.
  for (const QFileInfo& f : dir.entryInfoList({"*" + ext}, QDir::Files, QDir::Name | QDir::IgnoreCase))
    fileList_->addItem(f.fileName());
}

// Makes a kind current and reloads its last used file from disk. Edits left behind on a page are
// therefore gone when the user comes back to it. A kind outside the range, such as a bad stored
// value, opens the first page.
void TfrmEditSets::ShowPage(int kind)
{
  if (kind < 0 || kind >= skKindCount)
    kind = 0;
  // This comes first because the list, the loading and the grid lookup below all go by kind_.
  kind_ = kind;
  {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(kind);
  }
  pages_->setCurrentIndex(kind);
  internal_->setVisible(kind == skCT2);
  internalHint_->setVisible(kind == skCT2);
  extension_->setText(QString::fromLatin1(SetKindInfo(kind).editorExtension));
  RefreshList();
  LoadSet(ReadLastSetFile(kind));
}

bool TfrmEditSets::LoadSet(const QString& path)
{
  // The path, the name and an empty grid are put in place before the file is read. When reading
  // fails, the page keeps that path with a blank grid that does not count as modified.
  paths_[size_t(kind_)] = path;
  ShowSetName();
  NewGrid(kind_);
  modified_ = false;
  TSetTable table;
  try {
    table = ReadSetFile(path);
  } catch (const ESetFileError& e) {
    ShowMessageBox(e.Message());
    return false;
  }
  // The grid keeps the kind's columns; the file sets the number of rows.
  const int cols = SetKindInfo(kind_).columns;
  std::vector<QStringList> rows;
  for (const QStringList& line : table) {
    // Rows are fitted to the kind's width: with 4 columns, a line of 6 cells loses its last two
    // and a line of 3 gains one empty cell.
    QStringList row = line.mid(0, cols);
    while (row.size() < cols)
      row << QString();
    rows.push_back(row);
  }
  loading_ = true;
  CurrentGrid()->SetRows(rows, false);
  loading_ = false;
  modified_ = false;
  return true;
}

void TfrmEditSets::LoadSelected()
{
  const QListWidgetItem* item = fileList_->currentItem();
  if (!item || !LeaveAllowed())
    return;
  const QString path = GetSetsDir() + item->text();
  // The file is remembered only after it loaded, because the reports fall back on the remembered
  // file when no other set is given.
  if (LoadSet(path))
    WriteLastSetFile(kind_, path);
}

bool TfrmEditSets::Validate()
{
  const TSetTable table = CurrentGrid()->Rows(false);
  int row = 0, col = 0;
  if (!FindInvalidSetCell(kind_, table, row, col))
    return true;
  // The cursor goes to the offending cell before the message, so the user sees which value is
  // meant.
  CurrentGrid()->setCurrentCell(row, col);
  ShowMessageBox(InvalidSetMessage());
  return false;
}

// Writes the current grid and returns false after showing the error when that fails. The modified
// flag is cleared only after a successful write, so the question about unsaved edits still comes
// up after a failure.
bool TfrmEditSets::WriteTo(const QString& path)
{
  try {
    WriteSetFile(path, CurrentGrid()->Rows(false));
  } catch (const ESetFileError& e) {
    ShowMessageBox(e.Message());
    return false;
  }
  modified_ = false;
  // For this kind the ratios are also stored apart from the set file, together with the state of
  // the check box.
  if (kind_ == skCT2)
    WriteCT2RatiosFromTable(CurrentGrid()->Rows(false), internal_->isChecked());
  return true;
}

void TfrmEditSets::Save()
{
  if (IsDefaultSetName(CurrentSetName())) {
    ShowMessageBox(QStringLiteral("Cannot replace the default set. Use Save As with a different file name."));
    return;
  }
  if (!Validate())
    return;
  // A set that has no path yet is named Untitled and must be given a name first, so saving turns
  // into Save As.
  if (paths_[size_t(kind_)].isEmpty()) {
    BeginSaveAs();
    return;
  }
  WriteTo(paths_[size_t(kind_)]);
}

void TfrmEditSets::SetNormalMode(bool normal)
{
  strip_->setVisible(!normal);
  // Close and Help stay enabled while a name is typed. The tabs are off, so the kind cannot change
  // between opening the strip and confirming it.
  for (QPushButton* b : {load_, save_, saveAs_, delete_, print_})
    b->setEnabled(normal);
  tabs_->setEnabled(normal);
}

void TfrmEditSets::BeginSaveAs()
{
  nameEdit_->setText(paths_[size_t(kind_)].isEmpty() ? QString() : CurrentSetName());
  SetNormalMode(false);
  nameEdit_->setFocus();
}

// Each failed check returns with the strip still open, so the user can correct the name or the
// cells and try again. The new path becomes current and is remembered only once the file has been
// written.
void TfrmEditSets::ConfirmSaveAs()
{
  const QString name = nameEdit_->text().trimmed();
  if (IsDefaultSetName(name)) {
    ShowMessageBox(QStringLiteral("Cannot replace the default set. Use a different file name"));
    return;
  }
  if (!Validate())
    return;
  QString message;
  const QString path = SetPathForName(kind_, name, message);
  if (path.isEmpty()) {
    ShowMessageBox(message);
    return;
  }
  if (QFile::exists(path) &&
      MessageDialog(name + QStringLiteral(" exists.\nDo you want to replace it?"), mbYes | mbNo) != mrYes)
    return;
  if (!WriteTo(path))
    return;
  paths_[size_t(kind_)] = path;
  WriteLastSetFile(kind_, path);
  setName_->setText(QFileInfo(path).fileName());
  RefreshList();
  modified_ = false;
  SetNormalMode(true);
}

void TfrmEditSets::CancelSaveAs()
{
  SetNormalMode(true);
}

void TfrmEditSets::DeleteSelected()
{
  const QListWidgetItem* item = fileList_->currentItem();
  if (!item)
    return;
  const QString file = item->text();
  // The extension is taken off first, so the default set is recognised whatever the kind.
  if (IsDefaultSetName(SetNameOfPath(file))) {
    ShowMessageBox(QStringLiteral("Cannot delete the default set."));
    return;
  }
  if (MessageDialog(QStringLiteral("Are you sure you want to\ndelete ") + file.toUpper() + "?", mbYes | mbNo) != mrYes)
    return;
  const QString path = GetSetsDir() + file;
  if (!QFile::remove(path))
    ShowMessageBox(QStringLiteral("An error occurred deleting ") + path);
  RefreshList();
}

void TfrmEditSets::PrintSet()
{
  CurrentGrid()->Print(QFileInfo(paths_[size_t(kind_)]).fileName(), CurrentGrid()->ShownColumns());
}

// Returns true at once when nothing has changed; otherwise only a Yes lets the caller go on and
// drop the edits. It does not clear the modified flag itself; loading the next set does that.
bool TfrmEditSets::LeaveAllowed()
{
  if (!modified_)
    return true;
  return MessageDialog(QStringLiteral("For your changes to take effect you must save this set. \n"
                                      "Are you sure you want to leave without saving it?"),
                       mbYes | mbCancel) == mrYes;
}

// The Close button, the Escape key and closing the window all arrive here, so none of them skips
// the question about unsaved edits.
void TfrmEditSets::reject()
{
  if (LeaveAllowed())
    QDialog::reject();
}
