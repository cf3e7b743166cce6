/*
 * Runs a dialog in which the user describes the columns of plain-text price files and saves the
 * description as a .inf layout file. The widgets hold the layout: Layout() reads it from them and
 * SetLayout() puts one back, while folder_ and baseName_ decide where it is stored. The
 * constructor restores the INI settings first and then lets ReadSetup() overlay the layout file
 * found for that folder, so the file wins. A change of folder or extension goes through ListFiles,
 * which in single-file mode selects the first file.
 */
#include "portfolio/asciiform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QTreeView>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/busycursor.h"
#include "portfolio/porteditform.h"
#include "portfolio/portforms.h"

namespace {

int g_pleaseWaitMs = 3000;
const QString kSection = QStringLiteral("Portfolio");
// Position i means the same column here, in kColumnLabels, in spnColumns_ and in the field arrays
// of Layout() and SetLayout(): 5 is the close in each. Reordering one of them alone would put
// values under the wrong column.
const char* const kColumnKeys[8] = {"ASCIIDate", "ASCIITime", "ASCIIOpen", "ASCIIHigh",
                                    "ASCIILow",  "ASCIIClose", "ASCIIVolume", "ASCIIOpenInt"};
const char* const kColumnLabels[8] = {"Date:", "Time:", "Open:", "High:", "Low:", "Close:", "Volume:", "Open Int:"};

QString Setting(const char* key, const char* def)
{
  return ReadIniString(QvIniName(), kSection, QString::fromLatin1(key), QString::fromLatin1(def));
}

void SetSetting(const char* key, const QString& value)
{
  WriteIniString(QvIniName(), kSection, QString::fromLatin1(key), value);
}

// Selects the entry of that text; none when it is not listed.
void SelectText(QComboBox* box, const QString& text)
{
  box->setCurrentIndex(box->findText(text));
}

}  // namespace

void TfrmASCII::SetPleaseWaitMs(int ms) { g_pleaseWaitMs = ms; }

TfrmASCII::TfrmASCII(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TfrmASCII"));
  setWindowTitle(QStringLiteral("ASCII Data File Setup"));
  TBusyCursor busy;
  auto* grpFiles = new QGroupBox(QStringLiteral("1. Setup for a:"), this);
  grpFiles->setGeometry(8, 8, 250, 50);
  rbSingle_ = new QRadioButton(QStringLiteral("Single File"), grpFiles);
  rbSingle_->setObjectName(QStringLiteral("rbSingle"));
  rbSingle_->setGeometry(10, 20, 110, 22);
  rbGroup_ = new QRadioButton(QStringLiteral("Group of Files"), grpFiles);
  rbGroup_->setObjectName(QStringLiteral("rbGroup"));
  rbGroup_->setGeometry(125, 20, 120, 22);

  auto* grpLocation = new QGroupBox(QStringLiteral("2. Location"), this);
  grpLocation->setGeometry(8, 64, 250, 300);
  lblPath_ = new QLabel(grpLocation);
  lblPath_->setObjectName(QStringLiteral("lblPath"));
  lblPath_->setGeometry(8, 18, 234, 18);
  folderModel_ = new QFileSystemModel(this);
  folderModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  folderModel_->setRootPath(QStringLiteral("/"));
  tvFolders_ = new QTreeView(grpLocation);
  tvFolders_->setModel(folderModel_);
  for (int c = 1; c < folderModel_->columnCount(); ++c)
    tvFolders_->hideColumn(c);
  tvFolders_->header()->hide();
  tvFolders_->setGeometry(8, 38, 234, 254);

  auto* grpExt = new QGroupBox(QStringLiteral("3. Extension /  File"), this);
  grpExt->setGeometry(266, 8, 200, 356);
  txtExtension_ = new QLineEdit(QStringLiteral("ASC"), grpExt);
  txtExtension_->setObjectName(QStringLiteral("txtExtension"));
  txtExtension_->setGeometry(8, 20, 60, 22);
  lstFiles_ = new QListWidget(grpExt);
  lstFiles_->setObjectName(QStringLiteral("lstFiles"));
  lstFiles_->setGeometry(8, 48, 184, 300);

  auto combo = [this](const char* title, const QStringList& items, int y, QComboBox*& box) {
    auto* g = new QGroupBox(QString::fromLatin1(title), this);
    g->setGeometry(474, y, 200, 50);
    box = new QComboBox(g);
    box->setGeometry(8, 20, 184, 24);
    box->addItems(items);
    box->setCurrentIndex(0);
  };
  combo("4. Date Format", AsciiDateFormats(), 8, cboDate_);
  combo("5. Time Format", AsciiTimeFormats(), 62, cboTime_);
  combo("6. Price Display Format", AsciiPriceFormatNames(), 116, cboPrice_);
  auto* grpSkip = new QGroupBox(QStringLiteral("7. Skip"), this);
  grpSkip->setGeometry(474, 170, 90, 50);
  spnSkip_ = new QSpinBox(grpSkip);
  spnSkip_->setRange(0, 999);
  spnSkip_->setGeometry(8, 20, 74, 24);
  combo("8. Delimiter", AsciiDelimiterNames(), 224, cboDelimiter_);
  SelectText(cboDelimiter_, QStringLiteral("Comma"));
  cboDate_->setObjectName(QStringLiteral("cboDate"));
  cboTime_->setObjectName(QStringLiteral("cboTime"));
  cboPrice_->setObjectName(QStringLiteral("cboPrice"));
  cboDelimiter_->setObjectName(QStringLiteral("cboDelimiter"));

  auto* grpColumns = new QGroupBox(QStringLiteral("9. Column position"), this);
  grpColumns->setGeometry(682, 8, 160, 270);
  for (int i = 0; i < 8; ++i) {
    auto* l = new QLabel(QString::fromLatin1(kColumnLabels[i]), grpColumns);
    l->setGeometry(8, 22 + 30 * i, 70, 22);
    spnColumns_[i] = new QSpinBox(grpColumns);
    spnColumns_[i]->setObjectName(QString::fromLatin1(kColumnKeys[i]));
    spnColumns_[i]->setRange(0, 99);
    spnColumns_[i]->setGeometry(80, 22 + 30 * i, 70, 22);
  }
  auto* save = new QPushButton(QStringLiteral("&Save"), this);
  save->setObjectName(QStringLiteral("cmdSave"));
  save->setGeometry(682, 290, 75, 25);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setGeometry(767, 290, 75, 25);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("cmdClose"));
  close->setGeometry(682, 325, 75, 25);
  resize(850, 372);

  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(rbGroup_, &QRadioButton::toggled, this, [this](bool on) {
    if (on)
      baseName_ = QStringLiteral("txtinfo");
    lstFiles_->setEnabled(!on);
  });
  connect(lstFiles_, &QListWidget::currentTextChanged, this, [this](const QString& text) {
    if (!text.isEmpty() && SingleFile())
      SelectFile(text);
  });
  connect(txtExtension_, &QLineEdit::textChanged, this, [this] { ListFiles(); });
  connect(tvFolders_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid())
              SetFolder(folderModel_->filePath(current));
          });

  // The handlers above must be connected by now: checking the group button sets baseName_ and
  // disables the file list through its toggled signal. ReadSetup comes last because it searches
  // the folder that ReadSettings has set.
  rbGroup_->setChecked(true);
  ReadSettings();
  ReadSetup();
}

// Resolves the folder through ReadableFolderOr, so folder_ is an absolute path ending in a slash,
// and the home folder when the wanted one is missing or unreadable. An unchanged result returns
// early without relisting.
void TfrmASCII::SetFolder(const QString& folder)
{
  const QString f = ReadableFolderOr(folder);
  if (f == folder_)
    return;
  folder_ = f;
  lblPath_->setText(folder_);
  const QModelIndex index = folderModel_->index(QDir::cleanPath(folder_));
  {
    const QSignalBlocker block(tvFolders_->selectionModel());
    tvFolders_->setCurrentIndex(index);
  }
  ListFiles();
}

void TfrmASCII::ListFiles()
{
  // Filling the list and setting the row would fire currentTextChanged; with that blocked,
  // SelectFile is called by hand for the first file. An empty result leaves baseName_ alone, and
  // Save() then uses txtinfo.inf because no row is current.
  const QSignalBlocker block(lstFiles_);
  lstFiles_->clear();
  const QStringList files =
      QDir(folder_).entryList({QStringLiteral("*.") + txtExtension_->text()}, QDir::Files, QDir::Name);
  lstFiles_->addItems(files);
  if (!files.isEmpty() && SingleFile()) {
    lstFiles_->setCurrentRow(0);
    SelectFile(files.front());
  }
}

// The group handler resets baseName_ to txtinfo, so on a switch to a single file it has to be
// taken from a row again: the current one if there is one, otherwise the first. With an empty list
// it stays as it was.
void TfrmASCII::SetSingleFile(bool single)
{
  (single ? rbSingle_ : rbGroup_)->setChecked(true);
  if (single && lstFiles_->count() > 0 && !lstFiles_->currentItem()) {
    lstFiles_->setCurrentRow(0);
    SelectFile(lstFiles_->item(0)->text());
  } else if (single && lstFiles_->currentItem()) {
    SelectFile(lstFiles_->currentItem()->text());
  }
}

bool TfrmASCII::SingleFile() const { return rbSingle_->isChecked(); }

void TfrmASCII::SelectFile(const QString& fileName)
{
  const QList<QListWidgetItem*> items = lstFiles_->findItems(fileName, Qt::MatchExactly);
  if (!items.isEmpty()) {
    const QSignalBlocker block(lstFiles_);
    lstFiles_->setCurrentItem(items.front());
  }
  // The base name is the part after the last slash and before the last dot: data/gold.d.txt gives
  // gold.d, and a name without a dot is kept whole. Save() adds .inf to it.
  const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  baseName_ = dot >= 0 ? name.left(dot) : name;
}

TAsciiLayout TfrmASCII::Layout() const
{
  TAsciiLayout l;
  l.delimiter = cboDelimiter_->currentText();
  l.skip = spnSkip_->value();
  int* fields[8] = {&l.date, &l.time, &l.open, &l.high, &l.low, &l.close, &l.volume, &l.openInt};
  for (int i = 0; i < 8; ++i)
    *fields[i] = spnColumns_[i]->value();
  l.dateFormat = cboDate_->currentText();
  l.timeFormat = cboTime_->currentText();
  l.extension = txtExtension_->text();
  l.priceFormat = cboPrice_->currentText();
  return l;
}

// The spin boxes clamp what they are given, 0 to 999 for skip and 0 to 99 for columns, so a skip
// of 1200 comes back from Layout() as 999. A changed extension relists the folder through
// textChanged.
void TfrmASCII::SetLayout(const TAsciiLayout& l)
{
  SelectText(cboDelimiter_, l.delimiter);
  spnSkip_->setValue(l.skip);
  const int fields[8] = {l.date, l.time, l.open, l.high, l.low, l.close, l.volume, l.openInt};
  for (int i = 0; i < 8; ++i)
    spnColumns_[i]->setValue(fields[i]);
  SelectText(cboDate_, l.dateFormat);
  SelectText(cboTime_, l.timeFormat);
  txtExtension_->setText(l.extension);
  SelectText(cboPrice_, l.priceFormat);
}

QString TfrmASCII::FindSetupFile()
{
  // Single-file mode without a current row is searched like a group: the empty base makes the
  // search start at the folder's txtinfo.inf.
  const bool single = SingleFile() && lstFiles_->currentItem();
  found_ = FindLayoutFile(folder_, single ? baseName_ : QString(), GetRootDir());
  return found_;
}

bool TfrmASCII::ReadSetup()
{
  if (FindSetupFile().isEmpty())
    return false;
  QFile f(found_);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    ShowMessageBox(QStringLiteral("EFOpenError"));
    return false;
  }
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  // The dialog's present values are the defaults, so a key missing from the file keeps what the
  // INI settings or the user had chosen.
  SetLayout(ParseAsciiLayout(lines, Layout()));
  return true;
}

bool TfrmASCII::Save()
{
  TBusyCursor busy;
  QElapsedTimer timer;
  // Started before the writing, so that time counts towards the minimum: if writing took 400 ms,
  // the window stays about 2600 of the 3000 ms.
  timer.start();
  const QStringList lines = WriteSetup();
  const bool single = SingleFile() && lstFiles_->currentItem();
  const QString dir = QDir(folder_).absolutePath() + QLatin1Char('/');
  const QString target = dir + (single ? baseName_ + QStringLiteral(".inf") : QStringLiteral("txtinfo.inf"));
  if (!SaveLayoutFile(target, lines)) {
    ShowMessageBox(QStringLiteral("Cannot create file \"") + target + QStringLiteral("\"."));
    return false;
  }
  // The root's txtinfo.inf is the fallback of every other folder: only a
  // group layout replaces it.
  const QString rootFile = QDir(GetRootDir()).absolutePath() + QStringLiteral("/txtinfo.inf");
  // The absolute paths are compared so that a folder that is the root itself is not written twice.
  // If this second write fails, the folder's own file is already in place although the result is
  // false.
  if (!single && QFileInfo(rootFile).absoluteFilePath() != QFileInfo(target).absoluteFilePath() &&
      !SaveLayoutFile(rootFile, lines)) {
    ShowMessageBox(QStringLiteral("Cannot create file \"") + rootFile + QStringLiteral("\"."));
    return false;
  }
  TQvMessage wait(QStringLiteral("Saving ASCII Setup"), this);
  wait.show();
  while (timer.elapsed() < g_pleaseWaitMs) {
    // User input is held back, so a second click on Save cannot re-enter this loop, while painting
    // goes on. The short sleep keeps the loop from occupying a whole processor.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

void TfrmASCII::ReadSettings()
{
  // The defaults are looked up like stored values. "0" is not a listed date or time format, so
  // without a stored setting those boxes end up blank; it is a listed price format and gets
  // selected.
  SetSingleFile(Setting("ASCIIFiles", "Group") == QLatin1String("Single"));
  spnSkip_->setValue(Setting("ASCIISkip", "0").toInt());
  for (int i = 0; i < 8; ++i)
    spnColumns_[i]->setValue(Setting(kColumnKeys[i], "0").toInt());
  SelectText(cboDelimiter_, Setting("ASCIIDelimiter", "Comma"));
  txtExtension_->setText(Setting("ASCIIExtension", "txt"));
  SelectText(cboDate_, Setting("ASCIIDateFormat", "0"));
  SelectText(cboTime_, Setting("ASCIITimeFormat", "0"));
  SelectText(cboPrice_, Setting("ASCIIPriceFormat", "0"));
  // WriteSettings does not write DefaultDir; TfrmPortEdit stores it, so this dialog opens in the
  // folder last kept there. The folder comes after the mode and the extension because ListFiles
  // uses both.
  SetFolder(ReadIniString(QvIniName(), kSection, QStringLiteral("DefaultDir"), QStringLiteral("c:\\")));
}

void TfrmASCII::WriteSettings() const
{
  SetSetting("ASCIIFiles", SingleFile() ? QStringLiteral("Single") : QStringLiteral("Group"));
  SetSetting("ASCIISkip", QString::number(spnSkip_->value()));
  for (int i = 0; i < 8; ++i)
    SetSetting(kColumnKeys[i], QString::number(spnColumns_[i]->value()));
  SetSetting("ASCIIDelimiter", cboDelimiter_->currentText());
  SetSetting("ASCIIExtension", txtExtension_->text());
  SetSetting("ASCIIDateFormat", cboDate_->currentText());
  SetSetting("ASCIITimeFormat", cboTime_->currentText());
  SetSetting("ASCIIPriceFormat", cboPrice_->currentText());
}

// QDialog's accept and reject both end here, so the Close button, Escape and the window's own
// close button write the settings, whether or not Save was used.
void TfrmASCII::done(int result)
{
  WriteSettings();
  QDialog::done(result);
}
