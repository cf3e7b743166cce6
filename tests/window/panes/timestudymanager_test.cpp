/*
 * Tests the manager of the time-study panes on a plain widget, without a chart window: sizes,
 * stacked and tabbed layout, XML, the pane menu, recomputing and the print cursor. The fixture
 * supplies 60 bars and wires the manager to a menu, a tab bar and the chart box, then collects
 * message box texts instead of showing them. Panes are addressed in two ways: Pane() counts from
 * 0, while TimeStudyBox(), ShowIndicatorOptions() and ShowReportHistogram() count from 1. The
 * manager starts out tabbed, so tests that need several panes at work call SetStacked first.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QStandardItemModel>
#include <QTabBar>
#include <QWidget>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "analysis/indicators/analysisfixture.h"
#include "analysis/indicators/paneindicators.h"
#include "window/panes/paneindicatordialogs.h"
#include "window/panes/timestudymanager.h"
#include "analysis/histograms/histogramanalysis.h"
#include "core/log/messagebox.h"
#include "support/testsupport.h"

namespace {

// Builds on IndicatorTest, which provides the chart, its box and view, and the temporary root. The
// manager gets raw pointers to the menu and tab bar, which belong to window_.
class PanesTest : public IndicatorTest {
protected:
  void SetUp() override
  {
    IndicatorTest::SetUp();
    OpenBars(WaveBars(60));
    window_ = std::make_unique<QWidget>();
    window_->resize(600, 700);
    menu_ = new QMenu(window_.get());
    tabs_ = new QTabBar(window_.get());
    manager_ = std::make_unique<TTimeStudyManager>(window_.get(), menu_, tabs_, box_.get(), 3);
    // A fixed screen height makes pane heights predictable: 65 for the starting size 3.
    manager_->SetScreenHeight(600);
    // Collects each message and answers 1 at once, so no test waits for a user. The previous
    // responder is kept for TearDown.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_ << r.text;
      return 1;
    });
  }
  void TearDown() override
  {
    // Put back first because the installed responder captures this fixture. The manager then goes
    // before the window, since the window destroys the menu and tab bar the manager points to.
    SetMessageBoxResponder(previous_);
    manager_.reset();
    window_.reset();
    IndicatorTest::TearDown();
  }

  // Adds a pane showing an RSI and returns a plain pointer to it. The pane owns the analysis, so
  // the pointer is good only until that analysis is replaced or its pane removed.
  TTiRSIAnalysis* AddRsi()
  {
    TQvTimeStudyBox* pane = manager_->AddPane();
    auto rsi = std::make_unique<TTiRSIAnalysis>(&View(), TRSIParams{5, 3, 70, 30, true, true}, pane);
    TTiRSIAnalysis* raw = rsi.get();
    pane->SetAnalysis(std::move(rsi));
    return raw;
  }

  std::unique_ptr<QWidget> window_;
  QMenu* menu_ = nullptr;
  QTabBar* tabs_ = nullptr;
  std::unique_ptr<TTimeStudyManager> manager_;
  TMessageBoxResponder previous_;
  QStringList messages_;
};

TEST_F(PanesTest, PaneHeightFollowsTheSizeAndTheScreen)
{
  EXPECT_EQ(TTimeStudyManager::PaneHeightFor(3, 1024), 111);
  EXPECT_EQ(TTimeStudyManager::PaneHeightFor(3, 600), 65);
  EXPECT_EQ(TTimeStudyManager::PaneHeightFor(0, 600), 20);
  // Size 9 gives 50, less than the 65 of size 3, so the height does not simply grow with the
  // index.
  EXPECT_EQ(TTimeStudyManager::PaneHeightFor(9, 600), 50);
  // A "large" entry in QV.INI replaces the computed height of size 3, 80 instead of 65. The file
  // is written between two calls, so the value has to be read anew and not kept from the first.
  root_.WriteFile(QStringLiteral("QV.INI"), "[Time Window Size]\nlarge=80\n");
  EXPECT_EQ(TTimeStudyManager::PaneHeightFor(3, 600), 80);
}

TEST_F(PanesTest, StackedAndTabbedLayouts)
{
  for (int i = 0; i < 3; ++i)
    manager_->AddPane();
  ASSERT_EQ(manager_->PaneCount(), 3);
  EXPECT_EQ(tabs_->count(), 3);
  EXPECT_EQ(tabs_->tabText(2), "No Data");
  // Adding a pane also selects its tab, so the third of three is current.
  EXPECT_EQ(tabs_->currentIndex(), 2);

  manager_->SetStacked();
  int h = 700;
  // The first argument goes in as the free height and comes back reduced by what the panes take.
  // Three panes of 65 use 195, which leaves 505, the top of the uppermost pane.
  manager_->Layout(h, 600, 700);
  EXPECT_EQ(h, 700 - 195);
  EXPECT_EQ(manager_->Pane(0)->geometry(), QRect(0, 635, 600, 65));  // the first at the bottom
  EXPECT_EQ(manager_->Pane(2)->y(), 505);
  EXPECT_TRUE(manager_->IsPaneShown(0));
  EXPECT_EQ(manager_->PrintCount(), 3);

  manager_->SetTabbed();
  h = 700;
  manager_->Layout(h, 600, 700);
  // Tabbed, one pane height and the tab bar are taken, whatever the number of panes. The bar's
  // height depends on the style, so it is measured and not written as a number.
  const int tabsHeight = tabs_->sizeHint().height();
  EXPECT_EQ(h, 700 - 65 - tabsHeight);
  EXPECT_EQ(tabs_->y(), 700 - tabsHeight);
  // The last pane added is still selected, so it is the one shown and the one counted for
  // printing.
  EXPECT_FALSE(manager_->IsPaneShown(0));
  EXPECT_TRUE(manager_->IsPaneShown(2));
  EXPECT_EQ(manager_->PrintCount(), 1);

  manager_->HideAll();
  // Hidden panes take no room: the full 700 has to come back, without the tab bar's height
  // missing.
  h = 700;
  manager_->Layout(h, 600, 700);
  EXPECT_EQ(h, 700);
  EXPECT_EQ(manager_->PrintCount(), 0);
}

TEST_F(PanesTest, NinePanesAtMostAndNumbersThatExist)
{
  // Number 0 asks for a new pane. Nine succeed; the tenth returns null and reports the first of
  // the two messages below.
  for (int i = 0; i < 9; ++i)
    ASSERT_NE(manager_->TimeStudyBox(0), nullptr);
  EXPECT_EQ(manager_->TimeStudyBox(0), nullptr);
  // A number above the pane count returns null with the second message. Number 4 is valid and
  // means the pane at index 3.
  EXPECT_EQ(manager_->TimeStudyBox(10), nullptr);
  EXPECT_EQ(manager_->TimeStudyBox(4), manager_->Pane(3));
  EXPECT_EQ(messages_, QStringList({"Unable to open a new window. Close an existing time study "
                                    "window and try again.",
                                    "Unable to open time study window."}));
  EXPECT_EQ(manager_->IndexOfBox(manager_->Pane(3)), 3);
  manager_->RemovePane(manager_->Pane(3));
  EXPECT_EQ(manager_->PaneCount(), 8);
  manager_->RemoveAllPanes();
  EXPECT_FALSE(manager_->HasPanes());
  // isVisibleTo asks whether the bar would show if the window did. The window is never shown here,
  // so isVisible would be false in any case and prove nothing.
  EXPECT_FALSE(tabs_->isVisibleTo(window_.get()));
}

TEST_F(PanesTest, LoadingStopsAtTheNinthPane)
{
  manager_->AddPane();
  manager_->AddPane();
  pugi::xml_document doc;
  pugi::xml_node ts = doc.append_child("timeStudies");
  // Two existing panes leave room for seven of these eleven. Loading stops at the limit with a
  // single message, not one for each element left over.
  for (int i = 0; i < 11; ++i)
    ts.append_child("rsi");
  manager_->LoadFromXml(ts, &View());
  EXPECT_EQ(manager_->PaneCount(), 9);
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(manager_->Pane(0)->Analysis(), nullptr);  // the panes before stay
  EXPECT_NE(manager_->Pane(2)->Analysis(), nullptr);
}

TEST_F(PanesTest, SavedPanesReopenEqual)
{
  // Mixes an element that is saved under another name, an unknown element and plain indicators,
  // with a size and selection that differ from the defaults.
  pugi::xml_document doc;
  doc.load_string(
      "<timeStudies timeStudySize='2' selectedIndex='1'>"
      "<adx length='7'/><storchRsi rsiLength='9'/><unknown/><cci length1='13'/></timeStudies>");
  manager_->LoadFromXml(doc.first_child(), &View());
  ASSERT_EQ(manager_->PaneCount(), 4);
  EXPECT_EQ(manager_->SizeIndex(), 2);
  EXPECT_EQ(tabs_->currentIndex(), 1);
  // "storchRsi" is accepted on loading, while the analysis calls itself "qvOscillator", the name
  // written on saving.
  EXPECT_EQ(manager_->Pane(1)->Analysis()->ElementName(), "qvOscillator");
  EXPECT_EQ(manager_->Pane(2)->Analysis(), nullptr);  // an unknown name leaves the pane empty
  EXPECT_TRUE(manager_->HasIndicatorPanes());

  pugi::xml_document saved;
  manager_->SaveToXml(saved);
  const pugi::xml_node ts = saved.child("timeStudies");
  EXPECT_STREQ(ts.attribute("timeStudySize").value(), "2");
  EXPECT_STREQ(ts.attribute("selectedIndex").value(), "1");
  std::vector<std::string> names;
  for (pugi::xml_node c : ts.children())
    names.push_back(c.name());
  EXPECT_EQ(names, (std::vector<std::string>{"adx", "qvOscillator", "cci"}));
  // The cci pane is the fourth, and windowNumber counts from 0 with the empty pane included, hence
  // 3.
  EXPECT_STREQ(ts.child("cci").attribute("windowNumber").value(), "3");

  // Reopened in a second window: the same element.
  QWidget other;
  QTabBar otherTabs(&other);
  // The manager is declared after the widgets it uses, so it is destroyed before them. It works
  // without a menu.
  TTimeStudyManager again(&other, nullptr, &otherTabs, box_.get(), 3);
  again.LoadFromXml(ts, &View());
  pugi::xml_document resaved;
  again.SaveToXml(resaved);
  std::ostringstream a, b;
  saved.save(a, "", pugi::format_raw);
  resaved.save(b, "", pugi::format_raw);
  // The empty pane is not written, so the window numbers close up.
  std::string expect = a.str();
  const auto at = expect.find("windowNumber=\"3\"");
  ASSERT_NE(at, std::string::npos);
  // The text windowNumber="3" is 16 characters long. After reopening without the empty pane the
  // cci stands at index 2, and this is the one difference allowed.
  expect.replace(at, 16, "windowNumber=\"2\"");
  EXPECT_EQ(b.str(), expect);

  // A selected index beyond the tabs leaves the selection where loading left it.
  pugi::xml_document far;
  // Three panes have tabs 0 to 2, so index 5 is ignored and the last one loaded, 2, stays current.
  far.load_string("<timeStudies selectedIndex='5'><adx/><atr/><di/></timeStudies>");
  QWidget third;
  QTabBar thirdTabs(&third);
  TTimeStudyManager m3(&third, nullptr, &thirdTabs, box_.get(), 3);
  m3.LoadFromXml(far.first_child(), &View());
  EXPECT_EQ(thirdTabs.currentIndex(), 2);
}

// Panes without an analysis are not written, so the saved selection counts
// only the panes written; a selected empty pane gives the last one written.
TEST_F(PanesTest, SavedSelectionNamesTheSamePaneAfterEmptyPanes)
{
  // In the second case the unknown pane at index 1 is selected but not written. The saved panes
  // are adx, atr and di, and the selection falls to di. In the first, if trz stays empty, atr
  // moves from index 2 to 1 and the saved index has to follow.
  struct Case {
    const char* xml;
    const char* selected;
  } cases[] = {
      {"<timeStudies selectedIndex='2'><adx/><trz/><atr/><di/></timeStudies>", "atr"},
      {"<timeStudies selectedIndex='1'><adx/><unknown/><atr/><di/></timeStudies>", "di"},
      {"<timeStudies selectedIndex='0'><adx/><trz/><atr/></timeStudies>", "adx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    QWidget first;
    QTabBar firstTabs(&first);
    TTimeStudyManager loaded(&first, nullptr, &firstTabs, box_.get(), 3);
    pugi::xml_document doc;
    doc.load_string(c.xml);
    loaded.LoadFromXml(doc.first_child(), &View());
    pugi::xml_document saved;
    loaded.SaveToXml(saved);

    QWidget second;
    QTabBar secondTabs(&second);
    TTimeStudyManager again(&second, nullptr, &secondTabs, box_.get(), 3);
    again.LoadFromXml(saved.child("timeStudies"), &View());
    // The reopened window is asked through its tab bar, so the check covers the pane a user would
    // see and not just the number in the XML.
    const TQvTimeStudyBox* pane = again.Pane(secondTabs.currentIndex());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->Analysis(), nullptr);
    EXPECT_EQ(pane->Analysis()->ElementName(), c.selected);
  }
}

TEST_F(PanesTest, PaneMenuFollowsTheAnalysis)
{
  TQvTimeStudyBox* empty = manager_->AddPane();
  manager_->PreparePaneMenu(empty);
  EXPECT_EQ(manager_->PropertiesAction()->text(), "Properties...");
  EXPECT_FALSE(manager_->PropertiesAction()->isEnabled());
  EXPECT_FALSE(manager_->DetailsAction()->isVisible());
  // The check mark stands at index 3, the size the manager was constructed with.
  EXPECT_TRUE(manager_->SizeActions()[3]->isChecked());
  EXPECT_EQ(manager_->IndicatorActions().size(), 18u);

  AddRsi();
  manager_->PreparePaneMenu(manager_->Pane(1));
  EXPECT_EQ(manager_->PropertiesAction()->text(), "RSI Properties...");
  EXPECT_TRUE(manager_->PropertiesAction()->isEnabled());
  EXPECT_FALSE(manager_->DetailsAction()->isVisible());  // an empty details caption
  EXPECT_TRUE(manager_->TabbedAction()->isChecked());
  // Triggering switches from the starting tabbed state to stacked.
  manager_->TabbedAction()->trigger();
  EXPECT_FALSE(manager_->Tabbed());
  // Size 0 at a screen height of 600 gives the 20 expected from PaneHeightFor.
  manager_->SizeActions()[0]->trigger();
  EXPECT_EQ(manager_->PaneHeight(), 20);
}

// Stands in for a real dialog and counts how often it is run. The counter belongs to the test,
// because the dialog objects are made by a factory and handed over.
class TCountingDialog : public TPaneIndicatorDialog {
public:
  explicit TCountingDialog(int& runs) : runs_(runs) {}
  void Init(QWidget*, TQvTimeStudyBox* pane) override { pane_ = pane; }
  int Exec() override
  {
    ++runs_;
    // The answer depends on the pane passed to Init: 1 with a pane, 2 without.
    return pane_ ? 1 : 2;
  }

private:
  int& runs_;
  TQvTimeStudyBox* pane_ = nullptr;
};

TEST_F(PanesTest, PropertiesOpenTheDialogOfTheKey)
{
  int runs = 0, modified = 0;
  manager_->OnModified = [&] { ++modified; };
  // The registration lives outside the fixture and its factory refers to a local variable. It must
  // therefore be withdrawn before the test returns, as the last line does.
  RegisterPaneIndicatorDialog("rsi", [&] { return std::make_unique<TCountingDialog>(runs); });
  TTiRSIAnalysis* rsi = AddRsi();
  rsi->ShowProperties();  // through the pane's manager, for pane 1
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(manager_->PaneCount(), 1);
  // Pane number 0 asks for a new pane, as in TimeStudyBox. No dialog is registered under "adx"
  // here, so the run count stays at 1 while the pane count grows.
  manager_->ShowIndicatorOptions(0, "adx");  // no dialog: a new pane, nothing opened
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(manager_->PaneCount(), 2);
  EXPECT_EQ(modified, 2);
  RegisterPaneIndicatorDialog("rsi", nullptr);
}

// Throws from every Recompute, to show how the manager treats an indicator that fails.
class TThrowingAnalysis : public TTIAnalysis {
public:
  using TTIAnalysis::TTIAnalysis;
  void Recompute() override { throw std::runtime_error("broken"); }
  QString ElementName() const override { return QStringLiteral("broken"); }
};

TEST_F(PanesTest, RecomputingGoesOnPastAFailingPane)
{
  // Stacked, both panes are shown and recomputed; tabbed, only the selected one would be. The
  // failing pane is added first, so the RSI is reached only if the loop goes on.
  manager_->SetStacked();
  TQvTimeStudyBox* bad = manager_->AddPane();
  bad->SetAnalysis(std::make_unique<TThrowingAnalysis>(&View()));
  TTiRSIAnalysis* rsi = AddRsi();
  chart_->AddLiveBar(chart_->LastBar().Date + 1, 0, 0, 105, 104, 106, 105);
  TLogCapture log;
  manager_->RecomputePanes();
  // The log line carries the element name and the exception text, which are both "broken" here.
  EXPECT_TRUE(log.Contains("Exception in Indicator: broken - broken"));
  // The 60 bars of the fixture and the live bar make 61, so the RSI was really recomputed.
  EXPECT_EQ(rsi->BarCount(), 61);
}

// Tabbed, only the selected pane recomputes; a pane shown again catches up.
TEST_F(PanesTest, HiddenPanesCatchUpWhenShown)
{
  TTiRSIAnalysis* first = AddRsi();
  TTiRSIAnalysis* second = AddRsi();
  chart_->AddLiveBar(chart_->LastBar().Date + 1, 0, 0, 105, 104, 106, 105);
  manager_->RecomputePanes();
  EXPECT_EQ(second->BarCount(), 61);
  // The second pane was added last and is the selected tab, so the first still has its 60 bars.
  // SetStacked shows it and must bring it up to date without another RecomputePanes.
  EXPECT_EQ(first->BarCount(), 60);
  manager_->SetStacked();
  EXPECT_EQ(first->BarCount(), 61);

  manager_->HideAll();
  chart_->AddLiveBar(chart_->LastBar().Date + 1, 0, 0, 105, 104, 106, 105);
  // No recompute is asked for while the panes are hidden. ShowAll alone has to take both from 61
  // to 62.
  manager_->ShowAll();
  EXPECT_EQ(first->BarCount(), 62);
  EXPECT_EQ(second->BarCount(), 62);
}

TEST_F(PanesTest, PrintCursor)
{
  for (int i = 0; i < 3; ++i)
    manager_->AddPane();
  manager_->SetStacked();
  manager_->BeginPrint();
  std::vector<int> order;
  // The cursor is used as a loop: BeginPrint, then CurrentPrint and NextPrint until PrintDone.
  for (; !manager_->PrintDone(); manager_->NextPrint())
    order.push_back(manager_->IndexOfBox(manager_->CurrentPrint()));
  // Printing runs from top to bottom on the page, and pane 0 stands lowest, so the indices come in
  // descending order.
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
  manager_->SetTabbed();
  // Tabbed, the cursor visits just the selected pane and is done after one step.
  tabs_->setCurrentIndex(1);
  manager_->BeginPrint();
  EXPECT_EQ(manager_->CurrentPrint(), manager_->Pane(1));
  manager_->NextPrint();
  EXPECT_TRUE(manager_->PrintDone());
}

}  // namespace

namespace {

TEST_F(PanesTest, ReportHistogramReplacesThePanesAnalysis)
{
  AddRsi();
  // One row with values in columns 1 and 2; column 0 is left empty.
  QStandardItemModel grid(1, 3);
  grid.setData(grid.index(0, 1), 45020.0);
  grid.setData(grid.index(0, 2), 4);
  // The first argument is a pane number counted from 1, so the histogram goes into Pane(0) in
  // place of the RSI. The 5 is the number HistogramInUse answers to afterwards.
  THistogramAnalysis* h = manager_->ShowReportHistogram(1, grid, 5, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(manager_->Pane(0)->Analysis(), h);
  EXPECT_TRUE(manager_->HistogramInUse(5));
  EXPECT_FALSE(manager_->HistogramInUse(6));
  // There is no fourth pane, so the call returns null and reports once. The single message also
  // shows that the successful call reported nothing.
  EXPECT_EQ(manager_->ShowReportHistogram(4, grid, 5, 1), nullptr);
  EXPECT_EQ(messages_.size(), 1);
}

}  // namespace
