// Workspace files (.qvw): the input is opened through the screen manager as a
// workspace of a group folder, over a scratch root with one daily chart record.
// Opening never crashes and leaves the file as it was; what opened is written as
// a workspace, closed, opened again from that file and written again: the two
// written files are the same. Message boxes are answered at once. The reader
// has no entry that reads a workspace without opening its windows.
//
// The main window is made once; each input opens and closes its windows.

#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <QEvent>
#include <cstdint>
#include <memory>

#include "analysis/qvanalysis.h"
#include "chart/box/timestudybox.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/chartchildwindow.h"
#include "window/undomanager.h"
#include "core/log/messages.h"
#include "core/store/chartrec.h"
#include "fuzzsupport.h"
#include "shell/main/mainform.h"
#include "shell/mdi/mdibaseform.h"
#include "shell/screen/screenmanager.h"

namespace {

QString gRoot;
TTessalineMainForm* gMain = nullptr;

QByteArray PriceFile(int bars)
{
  QByteArray text = "Date,Open,High,Low,Close,Volume,OpenInterest\n";
  int day = 0;
  for (int i = 0; i < bars; ++i, ++day) {
    if (day % 7 == 5)
      day += 2;  // weekdays only
    const QDate d = QDate(2024, 1, 1).addDays(day);
    const double c = 100 + (i % 17) - (i % 5) * 0.75;
    text += d.toString("yyyy-MM-dd").toLatin1() +
            QString::asprintf(",%.2f,%.2f,%.2f,%.2f,%d,0\n", c - 0.5, c + 1.25, c - 1.5, c, 1000 + i)
                .toLatin1();
  }
  return text;
}

void Settle()
{
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

TScreenManager& Screen() { return *gMain->ScreenManager(); }

void CloseAll()
{
  fuzz::Check(Screen().CloseWorkspace(), "the workspace closes");
  Settle();
  fuzz::Check(Screen().TabCount() == 0, "closing leaves no window");
}

bool EveryPaneSaves()
{
  for (TChartChildWindow* w : Screen().ChartWindows()) {
    const auto* area = static_cast<TTimeStudyPaneArea*>(w->PaneArea());
    if (!area)
      continue;
    for (int i = 0; i < area->Manager().PaneCount(); ++i)
      if (!area->Manager().Pane(i)->Analysis())
        return false;
  }
  return true;
}

bool SelectedWindowMinimized()
{
  const TQvMDIBaseForm* w = Screen().WindowOfTab(gMain->ChartsTabControl()->currentIndex());
  return w && w->isMinimized();
}

// Writes the open workspace to file (after closing it and opening that file
// again when reopen is set); the bytes written.
QByteArray WriteReopened(const QString& file, bool reopen)
{
  if (reopen) {
    const QString from = Screen().WorkspaceFile();
    CloseAll();
    fuzz::Check(Screen().OpenWorkspaceFile(from, false), "a written workspace opens");
    Settle();
  }
  fuzz::Check(Screen().WriteWorkspaceFile(file), "an opened workspace is written");
  return fuzz::ReadFile(file);
}

}  // namespace

// Qt keeps its font engines and glyph caches (through freetype, harfbuzz and
// fontconfig) to the end of the process; they are not leaks of an input.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application and the main window are kept to the end of the process:
  // Qt's own globals are gone before exit handlers could free them.
  new QApplication(*argc, *argv);
  gRoot = fuzz::Setup();
  SetUndoDir(gRoot + "undo/");
  // A question is answered No (close without saving), a message box OK.
  SetMessageBoxResponder([](const TMessageRequest&) { return mrNo; });
  QDir(gRoot).mkpath("Groups/Fuzz");
  fuzz::WriteFile(gRoot + "Daily.csv", PriceFile(120));
  TChartRec r;
  r.SetName(QStringLiteral("Daily"));
  r.Type = QChar('D');
  r.Vendor = QStringLiteral("QVI");
  r.Dir = gRoot;
  r.File = QStringLiteral("Daily.csv");
  r.Insert();
  gMain = new TTessalineMainForm;
  gMain->resize(1000, 700);
  gMain->show();
  Settle();

  // One workspace opened and closed first, so what Qt makes once is made.
  fuzz::WriteFile(gRoot + "Groups/Fuzz/Warm.qvw",
                  "<Qv5><Workspace><chart><chartbox chartNumber=\"" + QByteArray::number(r.Key()) +
                      "\"/><timeStudies><rsi/></timeStudies><indicators><ma/></indicators></chart>"
                      "<alertGrid/><quoteList/></Workspace></Qv5>");
  fuzz::Check(Screen().OpenWorkspaceFile(gRoot + "Groups/Fuzz/Warm.qvw", false), "the fixture workspace opens");
  Settle();
  fuzz::Check(Screen().TabCount() == 3, "the fixture workspace opens its windows");
  CloseAll();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = gRoot + "Groups/Fuzz/Input.qvw";
  const QString first = gRoot + "Groups/Fuzz/First.qvw";
  const QString second = gRoot + "Groups/Fuzz/Second.qvw";
  fuzz::WriteFile(path, input);

  try {
    const bool opened = Screen().OpenWorkspaceFile(path, false);
    Settle();
    fuzz::Check(fuzz::ReadFile(path) == input, "opening leaves the file");
    if (opened && Screen().TabCount() > 0) {
      // Two known differences settle after one reopening: panes left without
      // an analysis are not written (the window numbers of the panes after
      // them close up), and opening selects the saved tab, which restores its
      // window when it was minimized.
      const bool settles = !EveryPaneSaves() || SelectedWindowMinimized();
      QByteArray a = WriteReopened(first, false);
      QByteArray b = WriteReopened(second, true);
      if (settles && a != b) {
        a = b;
        b = WriteReopened(second, true);
      }
      fuzz::Check(a == b, "a written workspace is written the same after opening",
                  QString::fromUtf8(a + "\n--- written again as\n" + b));
    }
    CloseAll();
  } catch (const std::exception& e) {
    fuzz::Fail("opening raised", QString::fromUtf8(e.what()));
  }
  return 0;
}
