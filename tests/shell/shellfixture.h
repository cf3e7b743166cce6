/*
 * Builds a temporary installation with two price files, a portfolio and two chart records, and
 * creates the main window over it on first use. Tests open the charts by the record keys kept in
 * daily and intraday. Message boxes are recorded in messages and get the current value of answer,
 * so a test sets that before the step that asks. Closing a window takes effect through posted
 * events, which is why Settle follows steps that open or close windows.
 */
#pragma once
// A small installation with a daily and an intraday chart record and a main
// window over it, shown offscreen; message boxes are answered by the test.

#include <QApplication>
#include <QMdiArea>
#include <memory>

#include "window/chartchildwindow.h"
#include "window/undomanager.h"
#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/store/chartrec.h"
#include "core/store/recordstore.h"
#include "platform/dataset.h"
#include "core/time/datetime.h"
#include "shell/main/mainform.h"
#include "shell/mdi/mdibaseform.h"
#include "shell/screen/screenmanager.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"

// Bars 15 minutes apart from 9:30, 26 to a day since 390 / 15 = 26. With 200 bars that is seven
// full days and 18 bars of an eighth; the days are consecutive calendar days.
inline std::vector<TFixtureBar> IntradayBars(int count)
{
  std::vector<TFixtureBar> bars;
  TDateTime day = EncodeDate(2024, 3, 4);
  int minute = 0;
  for (int i = 0; i < count; ++i) {
    if (minute >= 390) {
      minute = 0;
      day += 1.0;
    }
    // The two remainders have different periods, so prices rise and fall instead of running
    // straight: bar 16 gives 50 + 16 - 1 = 65, bar 17 gives 50 + 0 - 2 = 48.
    const float c = 50.0f + float(i % 17) - float(i % 5);
    // Times are fractions of a day, hence the 1440 minutes: minute 15 is 9:45.
    bars.push_back({day + EncodeTime(9, 30) + minute / 1440.0, c, c + 0.5f, c - 0.5f, c + 0.25f, 10.0f});
    minute += 15;
  }
  return bars;
}

class TShellFixture {
public:
  TShellFixture()
  {
    // The price files are written before the records that name them, and portfolio 1 before the
    // charts that belong to it.
    SetUndoDir(root.FilePath("undo/"));
    root.WriteFile("Holidays.Qv", "20230102\n");
    root.WriteFile("Daily.csv", PriceFileText(DailyBars(Weekdays(EncodeDate(2023, 1, 2), 300)), false));
    root.WriteFile("Intra.csv", PriceFileText(IntradayBars(200), true));
    AddPortfolio(1, QStringLiteral("Tests"));
    daily = AddChart(QStringLiteral("Test Daily"), QStringLiteral("Daily.csv"), QChar('D'));
    intraday = AddChart(QStringLiteral("Test Intraday"), QStringLiteral("Intra.csv"), QChar('I'));
    // The responder holds this object's address and reads answer at each question, so it must not
    // outlive the fixture.
    previous = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages << r.text;
      return answer;
    });
  }
  ~TShellFixture()
  {
    // The window goes first, while the files and the responder it may still use exist. Deferred
    // deletions are then carried out before the global responder and undo directory are reset.
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageBoxResponder(previous);
    SetUndoDir(QString());
  }

  static void AddPortfolio(int32_t number, const QString& name)
  {
    TDbSession session(GetDbDir());
    OpenStoreTable(session, kPortfoliosTable);
    TDataSet ds(session, kPortfoliosTable);
    ds.Open();
    ds.Append();
    ds.SetFieldValue(QStringLiteral("PortfolioNo"), number);
    ds.SetFieldValue(QStringLiteral("Name"), name);
    ds.Post();
  }
  // A chart record of portfolio 1 over a price file of the root.
  int32_t AddChart(const QString& name, const QString& file, QChar type)
  {
    TChartRec r;
    r.SetName(name);
    r.Type = type;
    r.PortfolioNo = 1;
    r.Vendor = QStringLiteral("QVI");
    r.Dir = root.Path();
    r.File = file;
    r.Insert();
    // The key is read after Insert; tests open the chart by it.
    return r.Key();
  }

  TTessalineMainForm& Main()
  {
    // Created on the first call, so a test can still change files or settings before the window
    // exists. Later calls return the same window.
    if (!main) {
      main = std::make_unique<TTessalineMainForm>();
      main->resize(1200, 800);
      main->show();
      QApplication::processEvents();
    }
    return *main;
  }
  TScreenManager& Screen() { return *Main().ScreenManager(); }
  // Lets closed windows go.
  static void Settle()
  {
    QApplication::processEvents();
    // Outside a running event loop processEvents does not carry out deferred deletions, so they
    // are sent explicitly. The last pass handles what the deletions posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  // Saves the workspace as Groups/<group>/<name>.qvw, closes it and opens it
  // again; the chart box then active, or null when a step failed.
  TQvChartBox* ReopenThroughWorkspace(const QString& group, const QString& name)
  {
    // Writing a file into the group makes its directory exist before the workspace is saved there.
    root.WriteFile("Groups/" + group + "/placeholder", "");
    const QString ws = root.FilePath("Groups/" + group + "/" + name + ".qvw");
    if (!Screen().WriteWorkspaceFile(ws))
      return nullptr;
    // The modified mark is cleared on the active window only.
    if (TChartChildWindow* w = Main().ActiveChartWindow())
      w->SetModified(false);
    if (!Screen().CloseWorkspace())
      return nullptr;
    // The old windows have to be gone before the workspace is opened, or the active chart box
    // could be one from before the save.
    Settle();
    if (!Screen().OpenWorkspaceFile(ws, true))
      return nullptr;
    Settle();
    return Main().ActiveChartBox();
  }

  // Members are destroyed in reverse order, so the temporary root outlives everything declared
  // after it.
  TTempRoot root;
  TLogCapture log;
  int32_t daily = 0;
  int32_t intraday = 0;
  // Questions are answered No unless a test changes this.
  int answer = mrNo;
  QStringList messages;
  TMessageBoxResponder previous;
  std::unique_ptr<TTessalineMainForm> main;
};
