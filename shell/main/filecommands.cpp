/*
 * Carries out the main window's commands that start the portfolio program, print, arrange
 * minimized windows, rename a tab and run auto flip. Both printing commands share one printer
 * object: they load the stored orientation into it, show a dialog and store the orientation again
 * only after the dialog was accepted. Auto flip borrows the tool-window mode, which keeps the
 * command states frozen while it runs. Failed program starts are reported through result codes
 * below 32.
 */
#include "shell/main/filecommands.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTabBar>
#include <QToolBar>

#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "portfolio/portfoliolauncher.h"
#include "shell/main/mainform.h"
#include "shell/mdi/mdibaseform.h"
#include "shell/screen/screenmanager.h"

// Codes without a text of their own are shown as a number, so 5 gives "Error #5".
QString WinExecErrorText(int code)
{
  switch (code) {
  case 0:
    return QStringLiteral("Out of memory, or file corrupt.");
  case 2:
    return QStringLiteral("File not found.");
  case 3:
    return QStringLiteral("Path not found.");
  case 8:
    return QStringLiteral("Insufficient memory");
  default:
    return QStringLiteral("Error #") + QString::number(code);
  }
}

// --- The portfolio manager -----------------------------------------------------

void TTessalineMainForm::StartPortfolioManager(int mode)
{
  // The titles begin with a blank, but the message prefix ends with one too, so the box shows two
  // blanks between them.
  QString title = QStringLiteral(" Portfolio Manager");
  if (mode == pmSetupScanner)
    title = QStringLiteral(" Setup Scanner");
  else if (mode == pmAlertScanner)
    title = QStringLiteral(" Alert Scanner");
  // The window's id goes along as an unsigned 64-bit number together with the mode. A result of 32
  // or more counts as started, the convention of WinExec, so 31 is reported and 32 is not.
  const int code = StartPortfolioManagerProgram(PortfolioManagerArguments(uint64_t(winId()), mode));
  if (code < 32)
    ShowMessageBox(QStringLiteral("Error loading ") + title + QStringLiteral(". ") + WinExecErrorText(code));
}

void TTessalineMainForm::StartTradeScanner()
{
  // An empty argument list starts the program without a window id or a mode.
  const int code = StartPortfolioManagerProgram({});
  if (code < 32)
    ShowMessageBox(QStringLiteral("Error loading Portfolio Manager. ") + WinExecErrorText(code));
}

// --- Printing ----------------------------------------------------------------------

QPrinter* TTessalineMainForm::Printer()
{
  // The printer is created on first use and then kept, so page settings made in one dialog are
  // still there for the next command. The window owns it; callers get a plain pointer.
  if (!printer_)
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return printer_.get();
}

void TTessalineMainForm::SetPrinterOrientationFromIniFile()
{
  // A stored 1 means landscape. A missing entry, 0 or another number gives portrait.
  const int o = ReadGlobalInt(QStringLiteral("Print"), QStringLiteral("Orientation"), 0);
  Printer()->setPageOrientation(o == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TTessalineMainForm::WritePrinterOrientationToIniFile()
{
  const bool landscape = Printer()->pageLayout().orientation() == QPageLayout::Landscape;
  WriteGlobalInt(QStringLiteral("Print"), QStringLiteral("Orientation"), landscape ? 1 : 0);
}

namespace {

// The page set-up of a printer that the system's dialog cannot serve (a PDF
// printer, when no print system is there): the orientation.
bool ExecOrientationSetup(QPrinter* printer, QWidget* owner)
{
  // The dialog lives on the stack and owns its controls through Qt's parent links, so they go with
  // it on each way out. The printer is written to only after OK; Cancel leaves it untouched.
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("PrintSetupForm"));
  dialog.setWindowTitle(QStringLiteral("Print Setup"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* box = new QGroupBox(QStringLiteral("Orientation"), &dialog);
  auto* rows = new QVBoxLayout(box);
  auto* portrait = new QRadioButton(QStringLiteral("P&ortrait"), box);
  portrait->setObjectName(QStringLiteral("Portrait"));
  auto* landscape = new QRadioButton(QStringLiteral("L&andscape"), box);
  landscape->setObjectName(QStringLiteral("Landscape"));
  rows->addWidget(portrait);
  rows->addWidget(landscape);
  const bool wasLandscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
  (wasLandscape ? landscape : portrait)->setChecked(true);
  layout->addWidget(box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  printer->setPageOrientation(landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
  return true;
}

}  // namespace

void TTessalineMainForm::PrintSetup1Click()
{
  // Reloading the stored value first drops an orientation that an earlier cancelled dialog may
  // have left in the shared printer.
  SetPrinterOrientationFromIniFile();
  bool ok = false;
  if (Printer()->outputFormat() == QPrinter::NativeFormat) {
    QPageSetupDialog dialog(Printer(), this);
    ok = dialog.exec() == QDialog::Accepted;
  } else {
    ok = ExecOrientationSetup(Printer(), this);
  }
  if (ok)
    WritePrinterOrientationToIniFile();
}

// The orientation is stored before the chart is drawn, so the choice is kept whatever becomes of
// the print job. Cancel returns before both steps.
void TTessalineMainForm::DoPrint()
{
  SetPrinterOrientationFromIniFile();
  QPrintDialog dialog(Printer(), this);
  dialog.setObjectName(QStringLiteral("PrintDialog"));
  if (dialog.exec() != QDialog::Accepted)
    return;
  WritePrinterOrientationToIniFile();
  screen_->PrintActiveChart(*Printer());
}

// --- Windows -----------------------------------------------------------------------

void TTessalineMainForm::ArrangeIcons()
{
  // Minimized windows line up from the left along the bottom of the work area.
  const QSize area = mdi_->viewport()->size();
  // Worked example: in an area 500 wide and 300 high, icons of 160 by 30 go to x 0, 160 and 320 at
  // y 270. The fourth would end at 640, so it starts a new row at x 0, y 240.
  int left = 0;
  int bottom = area.height();
  for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isMinimized() || !w->isVisible())
      continue;
    const QSize s = w->size();
    // The test for left > 0 lets an icon wider than the area keep its place at the start of a row;
    // without it such an icon would skip a row first.
    if (left > 0 && left + s.width() > area.width()) {
      left = 0;
      bottom -= s.height();
    }
    w->move(left, bottom - s.height());
    left += s.width();
  }
}

void TTessalineMainForm::RenameSelectedTab()
{
  const int i = chartsTab_->currentIndex();
  // With no tab selected or no window behind it there is nothing to rename.
  TQvMDIBaseForm* w = screen_->WindowOfTab(i);
  if (!w)
    return;
  QInputDialog prompt(this);
  prompt.setObjectName(QStringLiteral("TitlePrompt"));
  prompt.setWindowTitle(QStringLiteral("Title"));
  prompt.setLabelText(QStringLiteral("Enter title for this window"));
  prompt.setTextValue(chartsTab_->tabText(i));
  if (prompt.exec() != QDialog::Accepted)
    return;
  // The title goes to the screen manager for the window and to the tab itself, so both show the
  // same text.
  screen_->SetUserTitle(w, prompt.textValue());
  chartsTab_->setTabText(i, prompt.textValue());
}

// --- Auto flip ---------------------------------------------------------------------

void TTessalineMainForm::AutoFlipActionExecute()
{
  // The old state is taken once and steers the whole switch. Stopping ends the flipping before
  // tool-window mode is left; starting enters that mode and hides the bars before the first flip
  // can happen. Without a workspace file a start does nothing.
  const bool running = screen_->AutoFlipRunning();
  if (running) {
    screen_->StopAutoFlip();
    EndToolWindow();
  } else {
    if (!screen_->HasWorkspaceFile())
      return;
    BeginToolWindow();
  }
  // While it runs only "Stop Auto Flip  -  F8" stays on the menu bar.
  for (QToolBar* bar : findChildren<QToolBar*>())
    if (bar->parentWidget() == this)
      bar->setVisible(running);
  // The two branches are opposite: on a start (running is false) the stop item appears and the
  // other menus go, on a stop they change back.
  for (QAction* a : menuBar()->actions())
    a->setVisible(a == stopAutoFlip_ ? !running : running);
  if (!running)
    screen_->StartAutoFlip();
  // The check mark is read back from the screen manager, so it is right even if the start did not
  // take effect.
  autoFlip_->setChecked(screen_->AutoFlipRunning());
}
