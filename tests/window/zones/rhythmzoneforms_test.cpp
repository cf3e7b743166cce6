/*
 * Checks the price and time rhythm zone palettes of a chart window, with the reports, detail
 * dialogs and swing lists behind them. SetUp builds a window with a marker and known swings; a
 * test puts the marker on a bar, shows a palette and reads the report back from the price box or
 * the time study pane. A palette choice or a marker move can replace the report, so the tests
 * fetch its pointer again after such a step. Message boxes are captured as text, and a counting
 * host records the start and end of tool-window mode.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <set>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/timestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/messages.h"
#include "core/widgets/qvgrid.h"
#include "shell/mdi/mdihost.h"
#include "support/printrecorder.h"
#include "timing/stats/swstats.h"
#include "timing/zones/przreport.h"
#include "timing/zones/trzreport.h"
#include "timing/zones/zoneforms.h"
#include "timing/zonesfixture.h"
#include "window/chartchildwindow.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/undomanager.h"
#include "window/zones/rhythmzoneforms.h"

namespace {

// Counts the tool-window calls of the palettes.
class TToolHost : public TMdiHost {
public:
  void BeginToolWindow() override { ++begun; }
  void EndToolWindow() override { ++ended; }
  int begun = 0, ended = 0;
};

// Runs `answer` on the next modal dialog of type T, which it then closes.
template <typename T>
void OnNextDialog(std::function<void(T&)> answer)
{
  // Has to be queued before the dialog opens, because the timer fires inside the dialog's own
  // event loop. The dialog is accepted here after `answer` returns, so an answer only needs to
  // read it. If the active modal widget is of another type, it is closed to let the blocked call
  // return.
  QTimer::singleShot(0, [answer] {
    T* form = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "no dialog";
      if (QWidget* w = QApplication::activeModalWidget())
        w->close();
      return;
    }
    answer(*form);
    form->accept();
  });
}

class RhythmZoneFormsTest : public ::testing::Test {
public:
  void SetUp() override
  {
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    // The responder writes into messages_ through `this`, so TearDown has to put the previous one
    // back before the fixture is destroyed.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_.push_back(r.text);
      return mrOk;
    });
    root_.WriteFile(QStringLiteral("z.csv"), PriceFileText(ZoneBars(), false));
    chartNo_ = AddChartRecord(root_, QStringLiteral("Zone Chart"), QStringLiteral("z.csv"));
    window_ = NewWindow();
  }
  void TearDown() override
  {
    // The window goes first, while the message responder and the undo folder are still set for
    // anything its destruction may need.
    window_.reset();
    SetMessageBoxResponder(previous_);
    SetUndoDir(QString());
  }

  std::unique_ptr<TChartChildWindow> NewWindow()
  {
    auto w = std::make_unique<TChartChildWindow>();
    w->SetScreenManager(&host_);
    w->resize(900, 600);
    w->show();
    InstallTimeStudyPanes(*w);
    TOpenChartRequest r;
    r.ChartNumber = chartNo_;
    r.ChartType = QChar('D');
    EXPECT_TRUE(w->OpenChart(r));
    TQvChartBox* box = w->ChartBox();
    // Puts in the fixture's own swings, whose pivots the tests know by number: bar 40 is pivot 10,
    // bar 43 is pivot 11, a low, and bar 50 is pivot 12, a high.
    box->SetSwingsManager(std::make_unique<TZoneSwings>(box, &box->State()));
    box->View()->SetRange(1, 60);
    box->State().ShowMarker();
    return w;
  }

  TQvChartBox* Box() { return window_->ChartBox(); }
  TZoneSwings& Swings() { return *Box()->SwingsManager<TZoneSwings>(); }
  // The tests place the marker with this before they show a palette; the test of marker moves
  // calls MoveTo while the palette is open.
  void MarkBar(int32_t bar) { Box()->Marker()->SetPosition(Box()->Chart()->Bar(bar)); }
  // The static_cast is valid only because NewWindow() has called InstallTimeStudyPanes on the
  // window.
  TTimeStudyManager& Panes() { return static_cast<TTimeStudyPaneArea*>(window_->PaneArea())->Manager(); }
  // Gives null both when the price box has no analysis and when it has one of another kind, so
  // null stands for "no price report" in the tests.
  TPRZReport* PriceReport() { return dynamic_cast<TPRZReport*>(window_->PrzBox()->Analysis()); }

  TTempRoot root_;
  int32_t chartNo_ = 0;
  // Declared before window_, which keeps a pointer to it: members are destroyed in reverse order,
  // so the host is still there when a window ends tool-window mode while being freed.
  TToolHost host_;
  std::unique_ptr<TChartChildWindow> window_;
  std::vector<QString> messages_;
  TMessageBoxResponder previous_;
};

// Each check of binding fails with its message, shown by the window; the time
// palette's pane goes again.
TEST_F(RhythmZoneFormsTest, BindingFailuresAreShown)
{
  struct Case {
    const char* message;
    std::function<void(RhythmZoneFormsTest&)> spoil;
  };
  // Each entry spoils one condition of a window that would otherwise bind. Bar 44, for instance,
  // lies one bar past the pivot at bar 43.
  const Case cases[] = {
      {"Reference Pivots are not loaded", [](RhythmZoneFormsTest& t) { t.Swings().reference.clear(); }},
      {"First Reference Pivot does not coincide with a Primary Pivot",
       [](RhythmZoneFormsTest& t) { t.Swings().reference[0] = {2, 'L'}; }},
      {"Markee is not positioned on a Primary Pivot", [](RhythmZoneFormsTest& t) { t.MarkBar(44); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A fresh window for each case, since the previous one keeps its spoiled swings or marker.
    window_ = NewWindow();
    MarkBar(43);
    c.spoil(*this);
    // Cleared so that the count of two below covers this case alone: one message from the price
    // palette and one from the time palette.
    messages_.clear();
    TfrmPriceRhythmZones palette(window_.get());
    try {
      // Binding directly lets the ECreateError reach the test. The window's own Show calls further
      // down turn the same failure into a message and a false result.
      palette.BindChartWindow(window_.get());
      ADD_FAILURE() << "bound";
    } catch (const ECreateError& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    }
    // With no reference pivots only the direct binding is checked; the window's calls are left out
    // for that case.
    if (!Swings().reference.empty()) {
      EXPECT_FALSE(window_->ShowPriceRhythmZones());
      EXPECT_EQ(window_->PriceZonesForm(), nullptr);
      EXPECT_FALSE(window_->ShowTimeRhythmZones(0));
      EXPECT_EQ(Panes().PaneCount(), 0);
      ASSERT_EQ(messages_.size(), 2u);
      EXPECT_EQ(messages_[0], QString::fromLatin1(c.message));
      EXPECT_EQ(messages_[1], QString::fromLatin1(c.message));
    }
    EXPECT_EQ(PriceReport(), nullptr);
  }
}

// The price palette makes a report at once, again on every choice, and the
// detail window shows the discard it was made with.
TEST_F(RhythmZoneFormsTest, PricePaletteRemakesTheReport)
{
  MarkBar(43);
  ASSERT_TRUE(window_->ShowPriceRhythmZones());
  TfrmPriceRhythmZones* palette = window_->PriceZonesForm();
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(palette->isVisible());
  EXPECT_TRUE(window_->PrzBox()->isVisible());
  EXPECT_TRUE(palette->ListenerRegistered());
  EXPECT_EQ(host_.begun, 1);
  EXPECT_EQ(palette->FirstIndex, 1);
  EXPECT_EQ(palette->PivotIndex, 11);
  EXPECT_EQ(palette->DiscardField()->value(), 10);
  ASSERT_NE(PriceReport(), nullptr);
  EXPECT_EQ(PriceReport()->DiscardPercent, 10);

  palette->DiscardField()->setValue(20);
  ASSERT_NE(PriceReport(), nullptr);
  EXPECT_EQ(PriceReport()->DiscardPercent, 20);
  palette->RetPctButton()->click();
  EXPECT_EQ(PriceReport()->RetracementMethod, 1);
  palette->BullButton()->click();
  EXPECT_EQ(PriceReport()->PivotSet, kZoneSetBull);
  // Returns to all swings and to range retracement, because the detail dialog below is expected to
  // show "All" and " RetR".
  palette->AllButton()->click();
  palette->RetRangeButton()->click();

  OnNextDialog<TfrmZoneDetail>([](TfrmZoneDetail& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Price Rhythm Zone Detail"));
    // The two headings follow from the discard of 20 set above: 20% at the low end and 100 - 20 =
    // 80% at the high end.
    EXPECT_EQ(d.Grid()->horizontalHeaderItem(3)->text(), QStringLiteral("20%"));
    EXPECT_EQ(d.Grid()->horizontalHeaderItem(5)->text(), QStringLiteral("80%"));
    EXPECT_EQ(d.Grid()->Cell(0, 0), QStringLiteral(" RetR"));
    EXPECT_EQ(d.Grid()->Cell(2, 1), QStringLiteral("4"));  // 5 alternates, one trimmed below
    EXPECT_EQ(d.SwingsUsedLabel()->text(), QStringLiteral("All"));
    EXPECT_TRUE(d.ProjectFromLabel()->text().endsWith(QStringLiteral(" L")));
  });
  EXPECT_TRUE(window_->ShowPRZDetail());

  // Ok hides the palette: tool-window mode ends and the listener goes.
  palette->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  EXPECT_FALSE(palette->isVisible());
  EXPECT_FALSE(palette->ListenerRegistered());
  EXPECT_EQ(host_.ended, 1);
  // Hiding the palette does not take its report away from the price box.
  EXPECT_NE(PriceReport(), nullptr);
}

// The marker moving onto a later primary pivot re-makes the zones from it;
// onto other bars, or the first pivot, nothing changes.
TEST_F(RhythmZoneFormsTest, MarkerMovesFollowPrimaryPivots)
{
  MarkBar(40);
  ASSERT_TRUE(window_->ShowPriceRhythmZones());
  TfrmPriceRhythmZones* palette = window_->PriceZonesForm();
  ASSERT_EQ(palette->PivotIndex, 10);
  struct Case {
    int32_t bar, pivot;
  };
  // The moves build on one another, starting from pivot 10. Bars 44 and 1 leave it there, bar 43
  // moves it to 11, bar 45 keeps 11 and bar 50 moves it to 12. The palette and its report have to
  // agree after each move.
  for (const Case& c : {Case{44, 10}, Case{1, 10}, Case{43, 11}, Case{45, 11}, Case{50, 12}}) {
    SCOPED_TRACE(c.bar);
    Box()->Marker()->MoveTo(&Box()->Chart()->Bar(c.bar));
    EXPECT_EQ(palette->PivotIndex, c.pivot);
    ASSERT_NE(PriceReport(), nullptr);
    EXPECT_EQ(PriceReport()->PivotIndex, c.pivot);
  }
  // The marker ended on bar 50, so the label shows that pivot's date.
  EXPECT_EQ(palette->ProjectFromLabel()->text(), QStringLiteral("08-Mar-24"));
}

// "PRZ Swings" runs from the lowest projection up when projecting from a low,
// from the highest down when projecting from a high.
TEST_F(RhythmZoneFormsTest, PriceSwingListOrderFollowsThePivotKind)
{
  // Bar 43 is a low and bar 50 a high, which covers both orders.
  for (int32_t bar : {43, 50}) {
    SCOPED_TRACE(bar);
    MarkBar(bar);
    ASSERT_TRUE(window_->ShowPriceRhythmZones());
    TPRZReport* r = PriceReport();
    ASSERT_NE(r, nullptr);
    TfrmZoneGrid list;
    list.ShowPRZAlternate(*r, QStringLiteral("from"));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("PRZ Swings"));
    EXPECT_TRUE(list.SortDateButton()->isHidden());
    EXPECT_EQ(list.Grid()->horizontalHeaderItem(2)->text(), QStringLiteral("Range Projection"));
    const TRZStatList& a = r->AlternateStats();
    ASSERT_EQ(list.Grid()->rowCount(), a.Count());
    std::vector<double> shown;
    for (int row = 0; row < a.Count(); ++row)
      shown.push_back(list.Grid()->Cell(row, 2).toDouble());
    // Reading the column backwards with rbegin turns the ascending check into a descending one for
    // the high.
    if (bar == 43)
      EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    else
      EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
    // A column of equal values would pass both order checks, so the ends have to differ.
    EXPECT_NE(shown.front(), shown.back());
    window_->PriceZonesForm()->hide();
  }
}

// The time palette gives its pane a report; sorting the swing list keeps the
// trimmed marks on their swings; "Cancel TRZ" takes the pane away.
TEST_F(RhythmZoneFormsTest, TimePaletteAndItsSwingList)
{
  MarkBar(43);
  ASSERT_TRUE(window_->ShowTimeRhythmZones(0));
  TfrmTimeRhythmZones* palette = window_->TimeZonesForm();
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(Panes().PaneCount(), 1);
  EXPECT_EQ(Panes().Tabs()->tabText(0), QStringLiteral("TRZ"));
  auto* report = dynamic_cast<TTRZReport*>(Panes().Pane(0)->Analysis());
  ASSERT_NE(report, nullptr);
  palette->DiscardField()->setValue(20);
  // The discard change may have replaced the report, and the pointer taken before it could then
  // dangle. The swing list below works with this one.
  report = dynamic_cast<TTRZReport*>(Panes().Pane(0)->Analysis());
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->DiscardPercent, 20);

  // "Details...": the figures of both zones, counted from the pivot at bar 43.
  OnNextDialog<TTimeRhythmZoneDetailForm>([](TTimeRhythmZoneDetailForm& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Time Rhythm Zone Detail"));
    // The marked pivot is a low, so the days count from L, while the alternate projection starts
    // at a high.
    EXPECT_EQ(d.DaysFromLabel()->text(), QStringLiteral("Days from L:"));
    EXPECT_TRUE(d.AlternateProjectFromLabel()->text().endsWith(QStringLiteral(" H")));
    EXPECT_EQ(d.Grid()->horizontalHeaderItem(3)->text(), QStringLiteral("20%"));
    EXPECT_EQ(d.Grid()->horizontalHeaderItem(5)->text(), QStringLiteral("80%"));
    EXPECT_EQ(d.Grid()->Cell(0, 0), QStringLiteral("L- H"));
    EXPECT_EQ(d.Grid()->Cell(2, 0), QStringLiteral("H- H"));
    EXPECT_EQ(d.Grid()->Cell(0, 2), QStringLiteral("2"));   // the shortest up swing
    EXPECT_EQ(d.Grid()->Cell(2, 6), QStringLiteral("11"));  // the longest span
    EXPECT_FALSE(d.Grid()->Cell(1, 2).isEmpty());
    EXPECT_NE(d.OverlapLabel()->text(), QStringLiteral("none"));
  });
  palette->findChild<QPushButton*>(QStringLiteral("DetailsButton"))->click();

  TfrmZoneGrid list;
  list.ShowTRZSwings(*report, true, QStringLiteral("01-Mar-24 L"));
  EXPECT_EQ(list.windowTitle(), QStringLiteral("TRZ Swings"));
  EXPECT_EQ(list.SwingTypeLabel()->text(), QStringLiteral("L - H"));
  EXPECT_FALSE(list.SortDateButton()->isHidden());
  // Collects the first-column text of the trimmed rows in display order. RowTrimmed counts rows
  // from 1 but Cell counts from 0, hence r - 1.
  auto trimmedRows = [&list] {
    std::vector<QString> rows;
    for (int r = 1; r <= list.Grid()->rowCount(); ++r)
      if (list.RowTrimmed(r))
        rows.push_back(list.Grid()->Cell(r - 1, 0));
    return rows;
  };
  // Five up swings of 2, 3, 6, 6 and 6 bars; one trimmed at each end.
  const std::vector<QString> byTime = trimmedRows();
  ASSERT_EQ(byTime.size(), 2u);
  const QString lowest = list.Grid()->Cell(0, 0);
  list.SortByDate();
  std::vector<QString> byDate = trimmedRows();
  // Compared as sets because sorting by date may swap the two rows; what has to hold is that the
  // same swings carry the marks.
  EXPECT_EQ(std::set<QString>(byDate.begin(), byDate.end()), std::set<QString>(byTime.begin(), byTime.end()));
  EXPECT_NE(list.Grid()->Cell(0, 0), lowest);  // the rows did move
  list.SortByTime();
  // Compared in order this time: sorting by time again has to restore the first arrangement
  // exactly.
  EXPECT_EQ(trimmedRows(), byTime);
  EXPECT_EQ(report->RetracementCount(), 4);

  // findChild matches the object name exactly, so the capitals have to stay as they are here; a
  // name that differs gives null.
  palette->findChild<QPushButton*>(QStringLiteral("cmdCLosePRZ"))->click();
  EXPECT_FALSE(palette->isVisible());
  EXPECT_EQ(Panes().PaneCount(), 0);
}

// A 10-item list prints five heading lines, an empty line, then the header and
// the ten rows.
TEST_F(RhythmZoneFormsTest, SwingListPrintsHeadingsAndRows)
{
  MarkBar(43);
  ASSERT_TRUE(window_->ShowTimeRhythmZones(0));
  auto* report = dynamic_cast<TTRZReport*>(Panes().Pane(0)->Analysis());
  ASSERT_NE(report, nullptr);
  TRZStatList& ret = *report->RetracementStats();
  // Pads the report's own list to ten swings. Each new one starts at bar 2 and ends as many bars
  // later as there are swings so far: with 5 present it ends at bar 7, with 6 at bar 8. The added
  // swings therefore differ in length.
  while (ret.Count() < 10) {
    const TPivotInfo info(3, 1, *Box()->SwingsManager());
    auto s = std::make_unique<TTRZSwingStat>(Box()->View(), info, info);
    s->StartDate = Box()->Chart()->Bar(2).Date;
    s->EndDate = Box()->Chart()->Bar(2 + ret.Count()).Date;
    ret.Add(std::move(s));
  }
  // The list has grown since the report was made, so its bounds are worked out again before the
  // grid reads them.
  ret.ComputeBounds();
  TfrmZoneGrid list;
  list.ShowTRZSwings(*report, true, QStringLiteral("01-Mar-24 L"));
  TPrintRecorder printer(root_.FilePath(QStringLiteral("unused.pdf")));
  list.PrintTo(printer);
  // Five headings of a label and a value make 10 texts, and a header plus ten rows of three
  // columns make 33, so 43 in all. Labels sit at even indexes with their value next: index 5 is
  // the value of "Project from: ". The header starts at 10 and the first data row at 13.
  ASSERT_EQ(printer.texts.size(), 5u * 2 + 11u * 3);
  const QStringList labels = {"Chart: ", "Swing file: ", "Project from: ", "Swings used: ", "Type: "};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(printer.texts[2 * i], labels[i]);
  EXPECT_EQ(printer.texts[1], QStringLiteral("Zone Chart"));
  EXPECT_EQ(printer.texts[5], QStringLiteral("01-Mar-24 L"));
  EXPECT_EQ(printer.texts[10], QStringLiteral("1st Pivot Date"));
  EXPECT_EQ(printer.texts[12], QStringLiteral("Time"));
  EXPECT_EQ(printer.texts.last(), list.Grid()->Cell(9, 2));
  // One line position per text lets the same indexes be used for the spacing checks below.
  EXPECT_EQ(printer.lines.size(), printer.texts.size());
  // One line apart within the headings, two between the headings and the grid.
  const double step = printer.lines[2] - printer.lines[0];
  EXPECT_GT(step, 0);
  EXPECT_NEAR(printer.lines[10] - printer.lines[8], 2 * step, 1);
  EXPECT_NEAR(printer.lines[13] - printer.lines[10], step, 1);
}

// Closing the window hides its palettes first: tool-window mode ends and the
// marker listener goes while the box is there.
TEST_F(RhythmZoneFormsTest, ClosingTheWindowHidesItsPalettes)
{
  MarkBar(43);
  ASSERT_TRUE(window_->ShowPriceRhythmZones());
  ASSERT_TRUE(window_->ShowTimeRhythmZones(0));
  EXPECT_EQ(host_.begun, 2);
  // Still usable after close(), which hides the window but leaves the object owned by window_.
  TMarkee* marker = Box()->Marker();
  int used = 0;
  // Slots are numbered from 1, and each one in use adds 1 to the sum.
  for (int slot = 1; slot <= TMarkee::kListenerSlots; ++slot)
    used += marker->SlotInUse(slot);
  // Other listeners may hold slots too, so the test asks for at least two and later checks that
  // exactly two were given up.
  EXPECT_GE(used, 2);
  ASSERT_TRUE(window_->close());
  EXPECT_EQ(host_.ended, 2);
  int after = 0;
  for (int slot = 1; slot <= TMarkee::kListenerSlots; ++slot)
    after += marker->SlotInUse(slot);
  EXPECT_EQ(after, used - 2);

  // A window freed with a palette still shown ends the tool-window mode too.
  window_ = NewWindow();
  MarkBar(43);
  ASSERT_TRUE(window_->ShowPriceRhythmZones());
  // Read after window_ was reassigned, so freeing the closed window cannot disturb the count. The
  // reset below then has to add exactly one, without close() being called first.
  const int ended = host_.ended;
  window_.reset();
  EXPECT_EQ(host_.ended, ended + 1);
}

// The time zone pane comes back from the workspace with the six dates.
TEST_F(RhythmZoneFormsTest, TimeZonePaneSurvivesTheWorkspace)
{
  MarkBar(43);
  ASSERT_TRUE(window_->ShowTimeRhythmZones(0));
  // Hiding the palette, unlike "Cancel TRZ", leaves the pane and its report in place to be saved.
  window_->TimeZonesForm()->hide();
  auto* report = dynamic_cast<TTRZReport*>(Panes().Pane(0)->Analysis());
  ASSERT_NE(report, nullptr);
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("workspace");
  ASSERT_TRUE(window_->SaveToXml(root));

  // This window gets neither the fixture's swings nor its host, so the zone dates have to come
  // from the saved XML.
  auto again = std::make_unique<TChartChildWindow>();
  again->resize(900, 600);
  again->show();
  InstallTimeStudyPanes(*again);
  QString reason;
  ASSERT_TRUE(again->LoadFromXml(root.first_child(), false, reason)) << reason.toStdString();
  TTimeStudyManager& panes = static_cast<TTimeStudyPaneArea*>(again->PaneArea())->Manager();
  ASSERT_EQ(panes.PaneCount(), 1);
  EXPECT_EQ(panes.Tabs()->tabText(0), QStringLiteral("TRZ"));
  auto* read = dynamic_cast<TTRZReport*>(panes.Pane(0)->Analysis());
  ASSERT_NE(read, nullptr);
  // The dates were read, not calculated. The original report computes its own next, to give the
  // values to compare with.
  EXPECT_FALSE(read->Computed());
  ASSERT_TRUE(report->ComputeZoneDates());
  EXPECT_EQ(read->RetraceMin, report->RetraceMin);
  EXPECT_EQ(read->RetraceMax, report->RetraceMax);
  EXPECT_EQ(read->AlternateMedian, report->AlternateMedian);
  // Rules out a match between two dates that were both left at zero.
  EXPECT_GT(read->RetraceMin, 45000);
}

}  // namespace
