/*
 * Runs the portfolio manager from start to exit. RunOstrel5 sets up the application, StartOstrel5
 * creates the window, and the command line decides whether the user gets the portfolio list or
 * only the scanner dialog. In list mode the buttons open modal forms, and the list is read again
 * from the store after an edit or a deletion. In a scan mode the main window stays hidden,
 * ActivateScanMode runs the scanner once and then closes the window. In both modes closing emits
 * Ended, which is what makes the event loop quit.
 */
#include "portfolio/portmanform.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/logform.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/store/recordstore.h"
#include "platform/dataset.h"
#include "portfolio/asciiform.h"
#include "portfolio/porteditform.h"
#include "portfolio/portfolios.h"
#include "portfolio/portforms.h"
#include "portfolio/scanner/setstudiesform.h"

// The first parameter is skipped: {program, x, SCAN} gives 2, while {program, SCAN} has only two
// entries and gives 0.
int PortManModeFromArguments(const QStringList& arguments)
{
  if (arguments.size() < 3)
    return pmmPortfolios;
  if (arguments[2] == QLatin1String("SCAN"))
    return pmmSetupScan;
  if (arguments[2] == QLatin1String("ALERTSCAN"))
    return pmmAlertScan;
  return pmmPortfolios;
}

TfrmPortMan::TfrmPortMan(const QStringList& arguments, QWidget* parent) : QMainWindow(parent)
{
  setObjectName(QStringLiteral("TfrmPortMan"));
  setWindowTitle(QStringLiteral("Portfolio Manager"));
  mode_ = PortManModeFromArguments(arguments);
  if (ScanMode())
    hide();
  helpFile_ = GetRootDir() + QStringLiteral("Help/Qv Help.hlp");
  sequenceIni_ = std::make_unique<TQvIniFile>(QStringLiteral("sequence"), QvIniName());
  portfolioIni_ = std::make_unique<TQvIniFile>(QStringLiteral("Portfolio"), QvIniName());
  // A chart table that cannot be read is logged and does not keep the window from opening.
  try {
    ResyncChartCounter();
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Unable to read ") + kChartsTable + ". " + QString::fromUtf8(e.what()));
  }

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
  QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
  tools->addAction(QStringLiteral("&Ascii Setup..."), this, &TfrmPortMan::OpenAsciiSetup);
  menuBar()->addMenu(QStringLiteral("&Options"))->addAction(QStringLiteral("&Studies Setup"));
  menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About..."));

  auto* central = new QWidget(this);
  setCentralWidget(central);
  auto* label = new QLabel(QStringLiteral(" &Select a Portfolio:"), central);
  label->setGeometry(8, 8, 200, 18);
  grdPortfolios_ = new QListWidget(central);
  grdPortfolios_->setObjectName(QStringLiteral("grdPortfolios"));
  grdPortfolios_->setGeometry(8, 28, 260, 260);
  label->setBuddy(grdPortfolios_);
  struct TDef { const char* name; const char* text; };
  // The names are the keys Button() searches by; renaming one here makes the connects below
  // receive a null button.
  const TDef defs[] = {{"cmdNew", "&New..."},           {"cmdEdit", "&Edit..."},  {"cmdDelete", "&Delete..."},
                       {"cmdAscii", "&ASCII Setup..."}, {"cmdScanner", "&Scanner"}, {"cmdHelp", "Help"},
                       {"cmdClose", "Close"}};
  // Buttons are 25 high at a pitch of 32, so the seven tops run from 28 to 28 + 6 * 32 = 220.
  int top = 28;
  for (const TDef& d : defs) {
    auto* b = new QPushButton(QString::fromLatin1(d.text), central);
    b->setObjectName(QString::fromLatin1(d.name));
    b->setGeometry(280, top, 110, 25);
    top += 32;
  }
  Button("cmdScanner")->hide();
  connect(Button("cmdNew"), &QPushButton::clicked, this, [this] { OpenEditor(true); });
  connect(Button("cmdEdit"), &QPushButton::clicked, this, [this] { OpenEditor(false); });
  connect(grdPortfolios_, &QListWidget::itemDoubleClicked, this, [this] { OpenEditor(false); });
  connect(Button("cmdDelete"), &QPushButton::clicked, this, &TfrmPortMan::DeleteSelected);
  connect(Button("cmdAscii"), &QPushButton::clicked, this, &TfrmPortMan::OpenAsciiSetup);
  connect(Button("cmdScanner"), &QPushButton::clicked, this, [this] { OpenScanner(1); });
  connect(Button("cmdClose"), &QPushButton::clicked, this, &QWidget::close);
  resize(400, 330);
  LoadPortfolios();
  // From here on the application's events pass through eventFilter, so this comes last, when the
  // members it reads are set.
  qApp->installEventFilter(this);
}

TfrmPortMan::~TfrmPortMan()
{
  // Ends the filtering before scanner_ and the other members are destroyed.
  qApp->removeEventFilter(this);
}

QPushButton* TfrmPortMan::Button(const QString& objectName) const
{
  return findChild<QPushButton*>(objectName);
}

int32_t TfrmPortMan::GetChartCounter() const { return ::GetChartCounter(); }

void TfrmPortMan::SetChartCounter(int32_t n) { ::SetChartCounter(n); }

// Refills the list in name order and keeps the selection by name, falling back to the first row
// when that name is gone. If reading fails partway, the message is shown and the rows read so far
// remain.
void TfrmPortMan::LoadPortfolios()
{
  const QString selected = SelectedPortfolioName();
  grdPortfolios_->clear();
  try {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kPortfoliosTable);
    TDataSet ds(s, kPortfoliosTable);
    ds.SetIndexFieldName(QStringLiteral("Name"));
    ds.Open();
    for (; !ds.Eof(); ds.Next()) {
      // Passing the list as parent appends the item and gives the list ownership, so clear() frees
      // it.
      auto* item = new QListWidgetItem(ds.AsString("Name"), grdPortfolios_);
      // The number travels with the row; SelectedPortfolioNo reads it back from the same role.
      item->setData(Qt::UserRole, ds.AsInteger("PortfolioNo"));
    }
  } catch (const std::exception& e) {
    ShowMessageBox(QString::fromUtf8(e.what()));
  }
  if (!SelectPortfolio(selected) && grdPortfolios_->count() > 0)
    grdPortfolios_->setCurrentRow(0);
}

int32_t TfrmPortMan::SelectedPortfolioNo() const
{
  const QListWidgetItem* item = grdPortfolios_->currentItem();
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

QString TfrmPortMan::SelectedPortfolioName() const
{
  const QListWidgetItem* item = grdPortfolios_ ? grdPortfolios_->currentItem() : nullptr;
  return item ? item->text() : QString();
}

// Picks the first row whose text equals the name, with case; when none does, the current row is
// left alone and false is returned.
bool TfrmPortMan::SelectPortfolio(const QString& name)
{
  for (int i = 0; i < grdPortfolios_->count(); ++i)
    if (grdPortfolios_->item(i)->text() == name) {
      grdPortfolios_->setCurrentRow(i);
      return true;
    }
  return false;
}

void TfrmPortMan::OpenEditor(bool isNew)
{
  // 0 tells the editor to start a new portfolio, so an edit without a selected row must stop here,
  // or it would open as a new one.
  const int32_t number = isNew ? 0 : SelectedPortfolioNo();
  if (!isNew && number <= 0)
    return;
  ShowModalAndFree(new TfrmPortEdit(this, number));
  // Reloads whatever the dialog's result was, as that result is not looked at.
  LoadPortfolios();
}

void TfrmPortMan::DeleteSelected()
{
  TQvPortfolio portfolio(SelectedPortfolioNo(), SelectedPortfolioName());
  try {
    portfolio.Delete();
  } catch (const std::exception& e) {
    ShowMessageBox(QString::fromUtf8(e.what()));
  }
  // Also runs after a failed deletion, so the list again shows what the store holds.
  LoadPortfolios();
}

void TfrmPortMan::OpenAsciiSetup()
{
  ShowModalAndFree(new TfrmASCII(this));
}

void TfrmPortMan::OpenScanner(int mode)
{
  auto* form = new TfrmSetStudies(this, mode);
  // Set before the modal run, which blocks, so that ActivateScanMode and eventFilter can find the
  // open dialog. As a QPointer it turns null by itself when ShowModalAndFree deletes the form.
  scanner_ = form;
  ShowModalAndFree(form);
}

void TfrmPortMan::ActivateScanMode()
{
  if (scanner_) {
    scanner_->raise();
    scanner_->activateWindow();
    return;
  }
  // scanning_ is not set back, so a call that comes after the dialog has gone does not start a
  // second scan.
  if (scanning_)
    return;
  scanning_ = true;
  hide();
  // Blocks until the scanner dialog is closed; close() then emits Ended through closeEvent and the
  // program ends.
  OpenScanner(mode_ == pmmAlertScan ? 3 : 2);
  close();
}

void TfrmPortMan::closeEvent(QCloseEvent* event)
{
  QMainWindow::closeEvent(event);
  emit Ended();
}

bool TfrmPortMan::eventFilter(QObject* watched, QEvent* event)
{
  // Brings the scanner to the front when the user switches back to the program, as the main window
  // is hidden then. The event is only observed and goes on to the base filter.
  if (watched == qApp && event->type() == QEvent::ApplicationActivate && ScanMode() && scanning_ && scanner_) {
    scanner_->raise();
  }
  return QMainWindow::eventFilter(watched, event);
}

TPortManApplication::TPortManApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Catches here because Qt does not support exceptions passing through its event loop. The event
// then counts as not handled, and the loop takes the next one.
bool TPortManApplication::notify(QObject* receiver, QEvent* event)
{
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Unhandled exception: ") + QString::fromUtf8(e.what()));
    ShowMessageBox(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowMessageBox(QStringLiteral("unknown exception"));
  }
  return false;
}

std::unique_ptr<TfrmPortMan> StartOstrel5(const QStringList& arguments)
{
  QApplication::setApplicationName(QStringLiteral("Ostrel5"));
  QApplication::setApplicationDisplayName(QStringLiteral("Portfolio Manager"));
  auto main = std::make_unique<TfrmPortMan>(arguments);
  CreateLogForm(arguments);
  if (main->ScanMode()) {
    main->hide();
    // The offscreen platform never reports activation: start once the loop runs.
    TfrmPortMan* w = main.get();
    // A direct call would block in the scanner dialog and emit Ended before RunOstrel5 has
    // connected it, leaving the loop without a quit. With w as context, the call is dropped if the
    // window is destroyed first.
    QTimer::singleShot(0, w, [w] { w->ActivateScanMode(); });
  } else {
    main->show();
  }
  return main;
}

int RunOstrel5(int argc, char** argv)
{
  TPortManApplication app(argc, argv);
  RouteQtMessagesToLog();
  LoadQvGlobals();
  int code = 0;
  {
    // The inner block destroys the main window before FreeLogForm runs and while the application
    // object still exists.
    std::unique_ptr<TfrmPortMan> main = StartOstrel5(app.arguments());
    // In the scan modes the scanner is the only visible window, so its closing could end the loop
    // by itself; only Ended is to do that.
    app.setQuitOnLastWindowClosed(false);
    QObject::connect(main.get(), &TfrmPortMan::Ended, &app, &QApplication::quit, Qt::QueuedConnection);
    code = app.exec();
  }
  FreeLogForm();
  return code;
}
