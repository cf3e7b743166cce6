/*
 * Edits a portfolio: charts found in a data folder are copied from one list to another and saved
 * under a portfolio number. available_ holds what ListFolderCharts read for the chosen type and
 * folder, and listed_ the dialog's own copies of the portfolio's charts; portfolio_ itself changes
 * on saving, not while editing. Edits of listed_ end in MarkChanged, which sorts it and refills
 * its widget. Rows of both list widgets serve as indexes into these vectors, so the two must be
 * kept in step. A new portfolio gets its number through Save As, and Save works on it from then
 * on.
 */
#include "portfolio/porteditform.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <algorithm>

#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/busycursor.h"
#include "platform/mktreader.h"
#include "portfolio/portfolios.h"
#include "portfolio/portforms.h"
#include "timing/dialogs/newnameform.h"

namespace {

const QString kSection = QStringLiteral("Portfolio");
const QString kDefaultFolder = QStringLiteral("c:\\");
// Has to be a name in PortfolioDataTypes(); DataTypeIndexOf falls back on the same entry, row 2.
const QString kDefaultType = QStringLiteral("CSI (name)");
// Row of the TC4 entry in PortfolioDataTypes(), counted from 0; it has to move with that entry.
constexpr int kTC2000Lists = 13;
constexpr int kChartRole = Qt::UserRole;

QString ReadSetting(const QString& key, const QString& def)
{
  return ReadIniString(QvIniName(), kSection, key, def);
}

void WriteSetting(const QString& key, const QString& value)
{
  WriteIniString(QvIniName(), kSection, key, value);
}

QString WithSlash(QString folder)
{
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder;
}

void CollectItem(const TMktItem& item, void* context)
{
  // The context is the vector ListFolderCharts passes to the reader. The texts are converted into
  // strings of their own, so nothing points into the item after the call.
  auto* names = static_cast<std::vector<std::pair<QString, QString>>*>(context);
  names->emplace_back(QString::fromUtf8(item.name), QString::fromUtf8(item.file));
}

// Gives the portfolio list records of its own: available_ is cleared at each new listing and
// portfolio_ may be reloaded or replaced, while listed_ has to live on.
std::unique_ptr<TChartRec> CopyOf(const TChartRec& c)
{
  auto r = std::make_unique<TChartRec>(c);
  return r;
}

// Upper and lower case sort together, and the stable sort keeps charts of equal names in their
// former order. The owning pointers move, not the records, so plain pointers to the records stay
// good.
void SortByName(std::vector<std::unique_ptr<TChartRec>>& list)
{
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0;
  });
}

// Row i shows list[i]. The widget does not notice later changes to the vector, so this must run
// again after adding, removing or sorting.
void FillList(QListWidget* w, const std::vector<std::unique_ptr<TChartRec>>& list)
{
  w->clear();
  for (size_t i = 0; i < list.size(); ++i) {
    auto* item = new QListWidgetItem(list[i]->Name(), w);
    item->setData(kChartRole, int(i));
  }
}

// The rows come in ascending order, which RemoveSelected relies on.
std::vector<size_t> SelectedRows(QListWidget* w)
{
  std::vector<size_t> rows;
  for (int i = 0; i < w->count(); ++i)
    if (w->item(i)->isSelected())
      rows.push_back(size_t(i));
  return rows;
}

}  // namespace

// The name is shown and stored in the INI file; the code goes to the reader. Renaming an entry
// makes a stored type fall back to row 2, and inserting one shifts the row numbers used by
// kTC2000Lists and DataTypeIndexOf.
const std::vector<TDataTypeEntry>& PortfolioDataTypes()
{
  static const std::vector<TDataTypeEntry> types = {
      {"AIQ (DTA files)", "AIQ"},   {"ASCII", "TXT"},
      {"CSI (name)", "CSI"},        {"CSI (symbol)", "CSIS"},
      {"CompuTrac", "CT"},          {"GenTick", "GT"},
      {"MetaStock", "MS"},          {"MetaStock (alt)", "MSA"},
      {"MetaStock new (name)", "MSFL"}, {"MetaStock new (symbol)", "MSFLS"},
      {"MegaTech Pro", "MT"},       {"TradeStation - u", "QVI"},
      {"TC2000 v3", "TC"},          {"TC2000 v4 or TC2005", "TC4"},
      {"TechTools", "TT"},
  };
  return types;
}

int DataTypeIndexOf(const QString& name)
{
  const auto& types = PortfolioDataTypes();
  for (size_t i = 0; i < types.size(); ++i)
    if (name == QLatin1String(types[i].name))
      return int(i);
  return 2;
}

QString ReadableFolderOr(const QString& folder)
{
  const QFileInfo info(folder);
  // On a system without drive letters the default "c:\" fails this test and the home folder is
  // used. A folder that passes is cleaned and ends in one slash: /data/./asc becomes /data/asc/.
  if (!folder.isEmpty() && info.isDir() && info.isReadable() && info.isAbsolute())
    return WithSlash(QDir::cleanPath(info.absoluteFilePath()));
  return WithSlash(QDir::homePath());
}

std::vector<std::unique_ptr<TChartRec>> ListFolderCharts(const QString& code, const QString& folder)
{
  std::vector<std::unique_ptr<TChartRec>> list;
  // For this type the dialog shows a list box in place of the folder tree, so the folder is not
  // read.
  if (code == QLatin1String("TC4"))
    return list;
  std::vector<std::pair<QString, QString>> items;
  // Kept in variables because the reader gets pointers into these bytes, which must last for the
  // whole call.
  const QByteArray vendor = code.toUtf8(), dir = folder.toUtf8();
  // A reader error leaves what was listed so far.
  MktGetItemList(vendor.constData(), dir.constData(), CollectItem, &items);
  for (const auto& [name, file] : items) {
    auto r = std::make_unique<TChartRec>();
    r->SetName(name);
    r->File = file.left(60);
    r->Type = QLatin1Char('?');
    r->PortfolioNo = 0;
    r->Vendor = code;
    r->Dir = folder.left(254);
    list.push_back(std::move(r));
  }
  return list;
}

TfrmPortEdit::TfrmPortEdit(QWidget* parent, int32_t portfolioNo) : QDialog(parent), portfolioNo_(portfolioNo)
{
  setObjectName(QStringLiteral("TfrmPortEdit"));
  resize(700, 470);

  auto* lblType = new QLabel(QStringLiteral("1. Data &Type:"), this);
  lblType->setGeometry(10, 8, 200, 18);
  cboDataType_ = new QComboBox(this);
  cboDataType_->setObjectName(QStringLiteral("cboDataType"));
  cboDataType_->setGeometry(10, 26, 240, 24);
  lblType->setBuddy(cboDataType_);
  for (const TDataTypeEntry& t : PortfolioDataTypes())
    cboDataType_->addItem(QString::fromLatin1(t.name));

  lblDrive_ = new QLabel(QStringLiteral("2. Dri&ve"), this);
  lblDrive_->setObjectName(QStringLiteral("lblDrive"));
  lblDrive_->setGeometry(10, 56, 240, 18);
  auto* lblFolder = new QLabel(QStringLiteral("3. &Folder"), this);
  lblFolder->setGeometry(130, 56, 120, 18);
  lblFolder->hide();  // one tree serves drive and folder
  folderModel_ = new QFileSystemModel(this);
  folderModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  folderModel_->setRootPath(QStringLiteral("/"));
  tvFolders_ = new QTreeView(this);
  tvFolders_->setObjectName(QStringLiteral("tvFolders"));
  tvFolders_->setModel(folderModel_);
  for (int c = 1; c < folderModel_->columnCount(); ++c)
    tvFolders_->hideColumn(c);
  tvFolders_->header()->hide();
  tvFolders_->setGeometry(10, 76, 240, 230);
  lblDrive_->setBuddy(tvFolders_);
  lstTC2000_ = new QListWidget(this);
  lstTC2000_->setObjectName(QStringLiteral("lstTC2000"));
  lstTC2000_->setGeometry(18, 42, 240, 282);
  lstTC2000_->hide();

  auto* box = new QGroupBox(QStringLiteral("Load / Save Data Type and Path"), this);
  box->setGeometry(10, 314, 240, 110);
  rbLoad_ = new QRadioButton(QStringLiteral("Load"), box);
  rbLoad_->setObjectName(QStringLiteral("rbLoad"));
  rbLoad_->setGeometry(10, 22, 80, 20);
  rbLoad_->setChecked(true);
  rbSave_ = new QRadioButton(QStringLiteral("Save"), box);
  rbSave_->setObjectName(QStringLiteral("rbSave"));
  rbSave_->setGeometry(100, 22, 80, 20);
  for (int n = 1; n <= 3; ++n) {
    auto* b = new QPushButton(QString::number(n), box);
    b->setObjectName(QStringLiteral("cmdLocation") + QString::number(n));
    b->setGeometry(10, 22 + 26 * n, 30, 22);
    auto* panel = new QLabel(box);
    panel->setObjectName(QStringLiteral("pnlLocation") + QString::number(n));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(46, 22 + 26 * n, 180, 22);
    panels_.push_back(panel);
    connect(b, &QPushButton::clicked, this, [this, n] { LocationClicked(n); });
  }

  lblAvailable_ = new QLabel(QStringLiteral("C&harts available to add:"), this);
  lblAvailable_->setGeometry(265, 8, 200, 18);
  lstAvailable_ = new QListWidget(this);
  lstAvailable_->setObjectName(QStringLiteral("lstAvailable"));
  lstAvailable_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstAvailable_->setGeometry(265, 26, 200, 380);
  lblAvailable_->setBuddy(lstAvailable_);
  lblPortfolio_ = new QLabel(QStringLiteral("Charts in &Portfolio:"), this);
  lblPortfolio_->setGeometry(580, 8, 200, 18);
  lstPortfolio_ = new QListWidget(this);
  lstPortfolio_->setObjectName(QStringLiteral("lstPortfolio"));
  lstPortfolio_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstPortfolio_->setGeometry(580, 26, 200, 360);
  lblPortfolio_->setBuddy(lstPortfolio_);
  lblChartFolder_ = new QLabel(this);
  lblChartFolder_->setObjectName(QStringLiteral("lblChartFolder"));
  lblChartFolder_->setGeometry(580, 388, 200, 18);

  struct TButtonDef { const char* name; const char* text; int x, y, w; };
  const TButtonDef defs[] = {
      {"cmdAdd", "A&dd", 475, 100, 95},        {"cmdAddAll", "Add Al&l", 475, 130, 95},
      {"cmdRemove", "&Remove", 475, 190, 95},  {"cmdRemoveAll", "Re&move All", 475, 220, 95},
      {"cmdSave", "&Save Portfolio", 265, 430, 120}, {"cmdSaveAs", "Save Portfolio &As...", 395, 430, 140},
      {"cmdClose", "Close", 560, 430, 90},     {"cmdHelp", "Help", 660, 430, 90},
  };
  // Button() finds these by object name and its callers use the result unchecked, so each name
  // used with it must be in the table, and the buttons must exist before UpdateButtons first runs.
  for (const TButtonDef& d : defs) {
    auto* b = new QPushButton(QString::fromLatin1(d.text), this);
    b->setObjectName(QString::fromLatin1(d.name));
    b->setGeometry(d.x, d.y, d.w, 25);
    // Keeps Enter in the dialog from pressing one of these buttons.
    b->setAutoDefault(false);
  }
  resize(790, 470);
  connect(Button("cmdAdd"), &QPushButton::clicked, this, &TfrmPortEdit::AddSelected);
  connect(Button("cmdAddAll"), &QPushButton::clicked, this, &TfrmPortEdit::AddAll);
  connect(Button("cmdRemove"), &QPushButton::clicked, this, &TfrmPortEdit::RemoveSelected);
  connect(Button("cmdRemoveAll"), &QPushButton::clicked, this, &TfrmPortEdit::RemoveAll);
  connect(Button("cmdSave"), &QPushButton::clicked, this, &TfrmPortEdit::SavePortfolio);
  connect(Button("cmdSaveAs"), &QPushButton::clicked, this, &TfrmPortEdit::SavePortfolioAs);
  connect(Button("cmdClose"), &QPushButton::clicked, this, &TfrmPortEdit::reject);
  connect(lstAvailable_, &QListWidget::itemDoubleClicked, this, [this] { AddSelected(); });
  connect(lstAvailable_, &QListWidget::itemSelectionChanged, this, &TfrmPortEdit::UpdateButtons);
  connect(lstPortfolio_, &QListWidget::itemSelectionChanged, this, [this] {
    // The row is -1 when none is current, and listed_ can already be shorter than the widget until
    // the list is refilled; both cases give an empty folder label.
    const int row = lstPortfolio_->currentRow();
    lblChartFolder_->setText(row >= 0 && size_t(row) < listed_.size() ? listed_[size_t(row)]->Dir : QString());
    UpdateButtons();
  });

  // Opening: the stored type, folder and locations, then the portfolio.
  isNew_ = portfolioNo <= 0;
  // Zero or less asks for a new portfolio. With a number, a failed load leaves portfolio_ null and
  // the dialog open; both save methods test for that and report the portfolio as invalid.
  if (isNew_) {
    setWindowTitle(QStringLiteral("New Portfolio"));
    helpContext_ = 2020;
    portfolio_ = std::make_unique<TPortFolio>();
  } else {
    helpContext_ = 2030;
    try {
      portfolio_ = std::make_unique<TPortFolio>(portfolioNo);
      setWindowTitle(QStringLiteral("Edit ") + PortfolioCaption(portfolio_->GetName()));
      for (int i = 0; i < portfolio_->Count(); ++i)
        listed_.push_back(CopyOf(*portfolio_->Chart(i)));
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Unable to load portfolio ") + QString::number(portfolioNo) + ". " +
               QString::fromUtf8(e.what()));
      portfolio_.reset();
      setWindowTitle(QStringLiteral("Edit ") + PortfolioCaption(QString()));
    }
  }
  SortByName(listed_);
  for (int n = 1; n <= 3; ++n)
    panels_[size_t(n - 1)]->setText(ReadSetting(QStringLiteral("DefaultType") + QString::number(n), kDefaultType));
  cboDataType_->setCurrentIndex(DataTypeIndexOf(ReadSetting(QStringLiteral("DefaultType"), kDefaultType)));
  SetFolder(ReadSetting(QStringLiteral("DefaultDir"), kDefaultFolder));
  // Connected after the type was restored, because a listing at that point would have run before
  // SetFolder had set the folder.
  connect(cboDataType_, &QComboBox::currentIndexChanged, this, [this] { ListAvailableCharts(); });
  connect(tvFolders_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) {
              folder_ = WithSlash(folderModel_->filePath(current));
              ListAvailableCharts();
            }
          });
  FillPortfolioList();
  ListAvailableCharts();
}

TfrmPortEdit::~TfrmPortEdit() = default;

QPushButton* TfrmPortEdit::Button(const QString& objectName) const
{
  return findChild<QPushButton*>(objectName);
}

int TfrmPortEdit::DataType() const { return cboDataType_->currentIndex(); }

void TfrmPortEdit::SetDataType(int index) { cboDataType_->setCurrentIndex(index); }

// Lists the charts even when the folder is the one already shown; LocationClicked counts on this
// after changing the type with signals blocked.
void TfrmPortEdit::SetFolder(const QString& folder)
{
  folder_ = ReadableFolderOr(folder);
  const QModelIndex index = folderModel_->index(QDir::cleanPath(folder_));
  // Otherwise currentChanged would list the folder a second time.
  const QSignalBlocker block(tvFolders_->selectionModel());
  tvFolders_->setCurrentIndex(index);
  tvFolders_->scrollTo(index);
  ListAvailableCharts();
}

void TfrmPortEdit::ListAvailableCharts()
{
  // Has to be a valid row, since it indexes PortfolioDataTypes() below; a combo box without a
  // choice would give -1.
  const int type = DataType();
  available_.clear();
  if (type == kTC2000Lists) {
    lblDrive_->setText(QStringLiteral("2. Choose a list below"));
    tvFolders_->hide();
    lstTC2000_->show();
  } else {
    lstTC2000_->hide();
    lblDrive_->setText(QStringLiteral("2. Drive"));
    tvFolders_->show();
    TBusyCursor busy;
    available_ = ListFolderCharts(QString::fromLatin1(PortfolioDataTypes()[size_t(type)].code), folder_);
  }
  SortByName(available_);
  FillList(lstAvailable_, available_);
  UpdateLabels();
  UpdateButtons();
}

void TfrmPortEdit::FillPortfolioList()
{
  FillList(lstPortfolio_, listed_);
  UpdateLabels();
  UpdateButtons();
}

void TfrmPortEdit::UpdateLabels()
{
  lblAvailable_->setText(QStringLiteral("Charts available to add: ") + QString::number(available_.size()));
  lblPortfolio_->setText(QStringLiteral("Charts in &Portfolio: ") + QString::number(listed_.size()));
}

// Add and Remove depend on the lists having entries, not on a selection. Save needs a change and
// an existing number, so a new portfolio can be stored through Save As alone.
void TfrmPortEdit::UpdateButtons()
{
  const bool anyAvailable = !available_.empty();
  const bool anyListed = !listed_.empty();
  Button("cmdAdd")->setEnabled(anyAvailable);
  Button("cmdAddAll")->setEnabled(anyAvailable);
  Button("cmdRemove")->setEnabled(anyListed);
  Button("cmdRemoveAll")->setEnabled(anyListed);
  Button("cmdSaveAs")->setEnabled(anyListed);
  Button("cmdSave")->setEnabled(changed_ && !isNew_);
}

void TfrmPortEdit::MarkChanged(int firstSelected)
{
  changed_ = true;
  SortByName(listed_);
  FillPortfolioList();
  QListWidget* w = lstPortfolio_;
  // The row dates from before the change and may lie past the end: removing rows 8 and 9 of 10
  // leaves 8 rows, so 8 becomes 7. An empty list is left out because clamp needs an upper bound
  // that is not below the lower one.
  if (w->count() > 0)
    w->setCurrentRow(std::clamp(firstSelected, 0, w->count() - 1));
  UpdateButtons();
}

void TfrmPortEdit::AddSelected()
{
  const std::vector<size_t> rows = SelectedRows(lstAvailable_);
  for (size_t row : rows) {
    const TChartRec& c = *available_[row];
    // A chart is identified by its exact name, case included. Adding one of the same name from
    // another folder replaces the listed record, with its Dir and Vendor, and makes no second
    // entry.
    auto it = std::find_if(listed_.begin(), listed_.end(), [&](const auto& l) { return l->Name() == c.Name(); });
    if (it != listed_.end())
      *it = CopyOf(c);
    else
      listed_.push_back(CopyOf(c));
  }
  MarkChanged(rows.empty() ? 0 : int(rows.front()));
}

void TfrmPortEdit::AddAll()
{
  lstAvailable_->selectAll();
  AddSelected();
}

void TfrmPortEdit::RemoveSelected()
{
  const std::vector<size_t> rows = SelectedRows(lstPortfolio_);
  // Goes from the last row back so that the remaining indexes stay right: erasing row 2 first
  // would turn row 5 into row 4.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    listed_.erase(listed_.begin() + std::ptrdiff_t(*it));
  MarkChanged(rows.empty() ? 0 : int(rows.front()));
}

void TfrmPortEdit::RemoveAll()
{
  listed_.clear();
  MarkChanged(0);
}

// The keys without a number are what the next dialog opens with; TfrmASCII starts in the same
// DefaultDir.
void TfrmPortEdit::WriteDefaults()
{
  WriteSetting(QStringLiteral("DefaultType"), cboDataType_->currentText());
  WriteSetting(QStringLiteral("DefaultDir"), folder_.left(254));
}

void TfrmPortEdit::LocationClicked(int n)
{
  const QString dirKey = QStringLiteral("DefaultDir") + QString::number(n);
  const QString typeKey = QStringLiteral("DefaultType") + QString::number(n);
  if (rbSave_->isChecked()) {
    WriteSetting(dirKey, folder_.left(254));
    WriteSetting(typeKey, cboDataType_->currentText());
    panels_[size_t(n - 1)]->setText(cboDataType_->currentText());
    // One click saves one location; the next click loads again unless Save is chosen anew.
    rbLoad_->setChecked(true);
  } else {
    const QString def = n == 2 ? QStringLiteral("C:\\") : kDefaultFolder;
    {
      // Without the blocker the new type would first be listed in the old folder; SetFolder below
      // lists once with both.
      const QSignalBlocker block(cboDataType_);
      cboDataType_->setCurrentIndex(DataTypeIndexOf(ReadSetting(typeKey, kDefaultType)));
    }
    // A stored folder that can no longer be read turns into the home folder here, and
    // WriteDefaults then stores that as DefaultDir.
    SetFolder(ReadSetting(dirKey, def));
  }
  WriteDefaults();
}

// The records still belong to listed_; the pointers hold until a record is removed or replaced.
std::vector<TChartRec*> TfrmPortEdit::ListedCharts() const
{
  std::vector<TChartRec*> list;
  for (const auto& c : listed_)
    list.push_back(c.get());
  return list;
}

void TfrmPortEdit::ShowFailures(const QStringList& failures)
{
  ShowFailureList(QStringLiteral("There were failures with the following files:"), failures, 2006, this);
}

void TfrmPortEdit::SavePortfolio()
{
  // Save writes under an existing number, so a new portfolio or one that failed to load is
  // refused.
  if (!portfolio_ || isNew_) {
    ShowMessageBox(QStringLiteral("Portfolio is invalid"));
    return;
  }
  QStringList failures;
  {
    TBusyCursor busy;
    TQvMessage wait(QStringLiteral("Saving all charts in your portfolio.\r\nThis may take a few minutes for "
                                   "large portfolios."),
                    this);
    wait.show();
    try {
      SavePortfolioCharts(portfolio_->PortfolioNo(), ListedCharts(), failures);
      portfolio_->Load(portfolio_->PortfolioNo());
    } catch (const std::exception& e) {
      AddFailureOnce(failures, QString::fromUtf8(e.what()));
    }
    changed_ = false;
  }
  UpdateButtons();
  ShowFailures(failures);
}

void TfrmPortEdit::SavePortfolioAs()
{
  if (!portfolio_) {
    ShowMessageBox(QStringLiteral("Portfolio is invalid"));
    return;
  }
  TfrmNewName dialog(this);
  dialog.SetupPortfolio();
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QString name = dialog.NewName().left(kPortfolioNameWidth);
  QStringList failures;
  int32_t number = 0;
  {
    TBusyCursor busy;
    TQvMessage wait(QStringLiteral("Saving all charts in your portfolio.\r\nThis may take a few minutes for "
                                   "large portfolios."),
                    this);
    wait.show();
    setWindowTitle(QStringLiteral("Edit ") + PortfolioCaption(name));
    try {
      // The leading :: picks the free function; the bare name would find this method. It returns
      // the new number, from which the fresh TPortFolio is loaded.
      number = ::SavePortfolioAs(name, ListedCharts(), failures);
      portfolio_ = std::make_unique<TPortFolio>(number);
    } catch (const std::exception& e) {
      // With portfolio_ null the old number and flags are kept below, and later saves report an
      // invalid portfolio.
      portfolio_.reset();
      ShowMessageBox(QStringLiteral("Error: \"%1\".\n\rPortfolio is invalid. Close this window and try again. ")
                         .arg(QString::fromUtf8(e.what())));
    }
  }
  if (portfolio_) {
    // From here on the dialog edits the new portfolio, so Save writes to this number and not to
    // the one opened first.
    portfolioNo_ = number;
    isNew_ = false;
    changed_ = false;
    helpContext_ = 2030;
  }
  UpdateButtons();
  ShowFailures(failures);
}

// The Close button, Escape and the window's own close button come through here. An answer other
// than yes keeps the dialog open with its changes.
void TfrmPortEdit::reject()
{
  if (changed_ && MessageDialog(QStringLiteral("Portfolio has changed.\r\nDo you still want to quit?"),
                                mbYes | mbNo) != mrYes)
    return;
  QDialog::reject();
}
