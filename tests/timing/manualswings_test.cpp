/*
 * Tests hand-edited swing files on a chart box: loading and saving them, deciding when to rebuild,
 * editing pivots, and converting ATR swings to manual ones. The fixture opens a chart with known
 * turns, Build makes a primary or reference file in memory, and saving under a name gives it a key
 * in the swings table. The last group covers the window that asks for update parameters. That call
 * blocks until it is answered, so those tests queue the answer with a timer before they make the
 * call.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <cmath>
#include <pugixml.hpp>

#include "chart/box/hotbar.h"
#include "window/chartboxelement.h"
#include "window/chartchildwindow.h"
#include "core/data/chart.h"
#include "support/testsupport.h"
#include "timing/swingboxfixture.h"

namespace {

class ManualSwingsTest : public TSwingBoxTest {};

TEST_F(ManualSwingsTest, AFileWhosePivotsAllLieBeforeTheBarsGivesNoPrimary)
{
  OpenTurns();
  Build(true);
  ASSERT_TRUE(Manual().HasPrimary());
  const int32_t key = Manual().SavePrimaryAs(QStringLiteral("early"), false);
  ASSERT_GT(key, 0);

  // A second chart whose bars all come after the stored pivots.
  root_.WriteFile(QStringLiteral("late.csv"), PriceFileText(FixtureBars(Turns(), 46000.0), false));
  const int32_t lateNo = AddChartRecord(root_, QStringLiteral("Late Chart"), QStringLiteral("late.csv"));
  TQvChartBox late;
  ASSERT_EQ(late.OpenChart(false, lateNo, QChar(' ')), 0);
  // The capture must exist before SelectPrimary, which logs the failure checked below.
  TLogCapture log;
  late.SelectPrimary(key);
  EXPECT_FALSE(late.HasPrimarySwings());
  // -1 is the index for no series, so the failed load must not leave an empty series behind.
  EXPECT_EQ(late.SwingsManager()->PrimarySeries(), -1);
  EXPECT_TRUE(log.Contains(QStringLiteral("Unable to load primary swings for :Late Chart")));
}

TEST_F(ManualSwingsTest, SwingsElementWithoutFileKeysSavesTheSameAfterLoading)
{
  OpenTurns();
  pugi::xml_document doc;
  // The element has degrees but no primaryId or referenceId. Those missing keys must not be taken
  // as files to load.
  pugi::xml_node e = doc.append_child("swings");
  e.append_attribute("hasPrimary") = "0";
  e.append_attribute("primaryDegree") = "1";
  e.append_attribute("referenceDegree") = "2";
  TLogCapture log;
  Manual().LoadFromXml(e);
  EXPECT_FALSE(log.Contains(QStringLiteral("Unable to load"))) << "missing keys load no file";
  pugi::xml_document first;
  Manual().SaveToXml(first);
  // Loading the first save and saving again must change nothing. The two saves are compared with
  // each other and not with the element above.
  Manual().LoadFromXml(first.child("swings"));
  pugi::xml_document second;
  Manual().SaveToXml(second);
  EXPECT_STREQ(first.child("swings").attribute("referenceDegree").value(),
               second.child("swings").attribute("referenceDegree").value());
  EXPECT_STREQ(first.child("swings").attribute("primaryDegree").value(),
               second.child("swings").attribute("primaryDegree").value());
}

// A workspace naming swing files that were deleted since: saved, opened and
// saved again, its chart box element stays the same.
TEST_F(ManualSwingsTest, WorkspaceWithDeletedSwingFilesSavesTheSameAfterReopening)
{
  OpenTurns();
  Build(true);
  Build(false, 20);
  const int32_t primary = Manual().SavePrimaryAs(QStringLiteral("gone"), false);
  const int32_t reference = Manual().SaveReferenceAs(QStringLiteral("gone too"), false);
  ASSERT_GT(primary, 0);
  ASSERT_GT(reference, 0);
  pugi::xml_document original;
  // Saved while both files still exist, so the element carries their keys. The rows are deleted
  // only afterwards.
  SaveChartBoxElement(*box_, original);
  TSwingsRec::CreateByKey(primary)->Delete();
  TSwingsRec::CreateByKey(reference)->Delete();

  TLogCapture log;
  // Each pass uses a new box, so nothing but the element carries over. A failed assertion leaves
  // only the lambda, and the test goes on.
  auto reopen = [](const pugi::xml_node& element, pugi::xml_document& saved) {
    TQvChartBox box;
    QString reason;
    ASSERT_TRUE(LoadChartBoxElement(box, element, false, 0, reason)) << reason.toStdString();
    EXPECT_FALSE(box.HasPrimarySwings());
    EXPECT_FALSE(box.HasReferenceSwings());
    SaveChartBoxElement(box, saved);
  };
  pugi::xml_document first, second;
  reopen(original.child("chartbox"), first);
  reopen(first.child("chartbox"), second);
  EXPECT_TRUE(log.Contains(QStringLiteral("Unable to load primary swings")));
  // These nodes point into first and second, so both documents must outlive them.
  const pugi::xml_node a = first.child("chartbox").child("swings");
  const pugi::xml_node b = second.child("chartbox").child("swings");
  // A missing element gives empty attribute values, and two empty values compare equal. Without
  // this check the loop could pass on nothing.
  ASSERT_TRUE(a);
  for (const char* name : {"hasPrimary", "primaryId", "primaryDegree", "hasReference", "referenceId",
                           "referenceDegree"})
    EXPECT_STREQ(b.attribute(name).value(), a.attribute(name).value()) << name;
}

TEST_F(ManualSwingsTest, NeedsRebuildComparesTheDefinition)
{
  OpenTurns();
  // The definition the primary is made with. Each case below differs from it in at most one
  // setting.
  TSwingParams made;
  made.MinBars = 2;
  made.SwingPct = 5.00f;
  Manual().ApplyDefinition(chartNo_, 'D', true, made);
  ASSERT_TRUE(Manual().HasPrimary());
  struct TCase {
    const char* what;
    int32_t minBars;
    float pct;
    bool closes, atr;
    bool rebuilds;
  };
  // Percentages are compared with some tolerance: a difference of 0.05 keeps the file and one of
  // 0.20 rebuilds it. Minimum bars, closes and the ATR choice have to match exactly.
  const TCase cases[] = {
      {"5.05 against 5.00", 2, 5.05f, false, false, false},
      {"5.20 against 5.00", 2, 5.20f, false, false, true},
      {"other minimum bars", 3, 5.00f, false, false, true},
      {"closes changed", 2, 5.00f, true, false, true},
      {"ATR asked of a percent file", 2, 5.00f, false, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TSwingParams p;
    p.MinBars = c.minBars;
    p.SwingPct = c.pct;
    p.UseCloses = c.closes;
    p.IsATR = c.atr;
    EXPECT_EQ(Manual().NeedsRebuild(true, p), c.rebuilds);
  }
  EXPECT_TRUE(Manual().NeedsRebuild(false, made));  // no reference file

  // An ATR file: equal length and factor keep it, anything else rebuilds.
  TSwingParams atr;
  // Built as the reference, which had no file until now, so the percent primary stays as it is.
  atr.MinBars = 2;
  atr.IsATR = true;
  atr.ATRLength = 5;
  atr.ATRFactor = 2;
  Manual().ApplyDefinition(chartNo_, 'D', false, atr);
  EXPECT_FALSE(Manual().NeedsRebuild(false, atr));
  TSwingParams longer = atr;
  longer.ATRLength = 6;
  TSwingParams wider = atr;
  wider.ATRFactor = 2.5;
  // Turning off only IsATR keeps the ATR length and factor equal, so the changed kind alone must
  // cause the rebuild.
  TSwingParams percent = atr;
  percent.IsATR = false;
  EXPECT_TRUE(Manual().NeedsRebuild(false, longer));
  EXPECT_TRUE(Manual().NeedsRebuild(false, wider));
  EXPECT_TRUE(Manual().NeedsRebuild(false, percent));
}

TEST_F(ManualSwingsTest, ApplyDefinitionKeepsTheNameAndKeyOfTheFileItReplaces)
{
  OpenTurns();
  Build(true, 10);
  const int32_t key = Manual().SavePrimaryAs(QStringLiteral("Trend"), false);
  ASSERT_GT(key, 0);
  EXPECT_TRUE(Manual().PrimaryStored());
  // The rebuilt file takes over the name and key but is itself a new file with SwingsNo 0.
  // PrimaryId names the row it came from, and PrimaryStored stays false until it is saved again.
  Build(true, 20);
  EXPECT_EQ(Manual().PrimaryName(), QStringLiteral("Trend"));
  EXPECT_EQ(Manual().PrimaryId(), key);
  EXPECT_EQ(Manual().PrimaryFile()->SwingsNo(), 0);
  EXPECT_FALSE(Manual().PrimaryStored());
  EXPECT_TRUE(Manual().PrimaryChanged());
}

TEST_F(ManualSwingsTest, KeyEditsWorkOnTheMarkersBar)
{
  OpenTurns();
  Build(true);
  TSwings* f = Manual().PrimaryFile();
  const int32_t count = f->PivotCount();
  // The date is taken from this pivot before the removal below, and the pointer is not used after
  // that.
  const TPivot* second = f->Pivot(2);
  const int32_t pivotBar = box_->Chart()->BarOfDate(second->Date());
  TBar beside = box_->Chart()->Bar(pivotBar + 1);
  ASSERT_FALSE(Manual().IsPivotBar(true, beside));
  // The point key removes a pivot only on its own bar. On the bar beside it nothing may change.
  Manual().EditPivot(QChar('.'), true, beside);
  EXPECT_EQ(f->PivotCount(), count);
  Manual().EditPivot(QChar('.'), true, box_->Chart()->Bar(pivotBar));
  EXPECT_EQ(f->PivotCount(), count - 1);
  Manual().EditPivot(QChar('h'), true, box_->Chart()->Bar(pivotBar));
  EXPECT_EQ(f->PivotCount(), count);
  EXPECT_TRUE(Manual().IsPivotBar(true, box_->Chart()->Bar(pivotBar)));
  // The bar still has the high inserted above, so asking for a low neither replaces it nor adds a
  // second pivot.
  Manual().EditPivot(QChar('L'), true, box_->Chart()->Bar(pivotBar));  // a pivot has that date
  EXPECT_EQ(f->PivotCount(), count);
}

TEST_F(ManualSwingsTest, MouseClicksInsertHighsAndLowsAndASecondClickRemoves)
{
  OpenTurns();
  Build(true);
  TSwings* f = Manual().PrimaryFile();
  const TBar& bar = box_->Chart()->Bar(6);
  ASSERT_FALSE(Manual().IsPivotBar(true, bar));
  const int32_t count = f->PivotCount();

  // The price picks the kind: above the bar's high inserts a high, within the range a low.
  Manual().TogglePivot(true, bar, bar.High + 1);  // above the high
  ASSERT_EQ(f->PivotCount(), count + 1);
  EXPECT_TRUE(f->Pivot(f->Pivots().IndexOfDate(bar))->IsHigh());
  // Once the bar has a pivot, a click there removes it and no longer inserts one.
  Manual().TogglePivot(true, bar, bar.High);  // on the pivot's bar: removed
  EXPECT_EQ(f->PivotCount(), count);
  Manual().TogglePivot(true, bar, (bar.High + bar.Low) / 2);  // inside the range
  ASSERT_EQ(f->PivotCount(), count + 1);
  EXPECT_TRUE(f->Pivot(f->Pivots().IndexOfDate(bar))->IsLow());
}

// Replaces the question asked before ATR swings become manual ones with a fixed reply, and records
// whether it was asked and whether a reference was offered.
class ConversionTest : public TSwingBoxTest {
protected:
  // The asker is static and captures this fixture, so it must be cleared before the fixture goes
  // away.
  void TearDown() override { TQvChartBox::SetConvertSwingsAsker(nullptr); }
  void Answer(bool ok)
  {
    TQvChartBox::SetConvertSwingsAsker([this, ok](bool hasRef, int32_t& pm, double& pp, int32_t& rm, double& rp) {
      asked = true;
      askedWithReference = hasRef;
      // Four different values, so that a mix-up between primary and reference or between bars and
      // percent shows in the checks.
      pm = 2;
      pp = 3.5;
      rm = 4;
      rp = 7.5;
      return ok;
    });
  }
  bool asked = false, askedWithReference = false;
};

TEST_F(ConversionTest, CancelKeepsTheAtrSwings)
{
  OpenTurns();
  ASSERT_TRUE(box_->HasAutoSwings());
  Answer(false);
  EXPECT_FALSE(box_->EnsureManualSwings());
  EXPECT_TRUE(asked);
  // Refusing leaves the ATR swings in place, and the empty table shows that no partial conversion
  // was stored.
  EXPECT_EQ(box_->SwingsManager()->Kind(), TSwingsManager::kATRKind);
  EXPECT_EQ(RowCount(kSwingsTable), 0);
}

TEST_F(ConversionTest, OkLeavesUnsavedCopiesAndNoTemporaryRows)
{
  OpenTurns();
  TSwingsManager* atr = box_->SwingsManager();
  ASSERT_TRUE(atr->HasPrimary());
  ASSERT_TRUE(atr->HasReference());
  // Taken before the conversion, which changes the kind of swings the box holds. The atr pointer
  // is not used after that.
  const int32_t primaryPivots = atr->LastPrimarySwingIndex();
  Answer(true);
  ASSERT_TRUE(box_->EnsureManualSwings());
  EXPECT_TRUE(askedWithReference);
  ASSERT_TRUE(box_->HasManualSwings());
  TManualSwings& m = Manual();
  ASSERT_TRUE(m.HasPrimary());
  ASSERT_TRUE(m.HasReference());
  EXPECT_EQ(m.PrimaryName(), QStringLiteral("unsaved"));
  // The copies exist only in memory: key 0, not stored, and no rows in either table.
  EXPECT_EQ(m.PrimaryId(), 0);
  EXPECT_FALSE(m.PrimaryStored());
  EXPECT_FALSE(m.PrimaryFile()->IsATR());
  EXPECT_EQ(m.PrimaryFile()->UpdateMinBars(), 2);
  EXPECT_FLOAT_EQ(m.PrimaryFile()->UpdatePct(), 3.5f);
  EXPECT_EQ(m.ReferenceFile()->UpdateMinBars(), 4);
  // The conversion keeps the pivots as they were and does not search for new ones with the update
  // parameters.
  EXPECT_EQ(m.LastSwingIndex(1), primaryPivots);
  EXPECT_EQ(RowCount(kSwingsTable), 0);
  EXPECT_EQ(RowCount(kPivotsTable), 0);

  // Saved under a new name the converted primary is stored.
  const int32_t key = m.SavePrimaryAs(QStringLiteral("From ATR"), false);
  ASSERT_GT(key, 0);
  EXPECT_EQ(m.PrimaryId(), key);
  EXPECT_EQ(m.PrimaryFile()->SwingsNo(), key);
  EXPECT_TRUE(m.PrimaryStored());
  EXPECT_EQ(RowCount(kSwingsTable), 1);
  // One row for each pivot under the new key shows that the pivots are written along with the
  // file.
  EXPECT_EQ(RowCount(kPivotsTable, "SwingsNo", key), primaryPivots);
}

TEST_F(ConversionTest, EditingAnAtrChartConvertsItFirst)
{
  OpenTurns();
  Answer(true);
  const TBar& bar = box_->Chart()->Bar(6);
  // TogglePivotAtHotBar takes its bar from the hot bar, so that must be set first. The toggle then
  // converts the swings and makes its edit on the new manual file.
  box_->HotBar()->Assign(&bar);
  box_->TogglePivotAtHotBar(true, bar.High + 1);
  ASSERT_TRUE(box_->HasManualSwings());
  EXPECT_TRUE(Manual().IsPivotBar(true, bar));
  EXPECT_TRUE(Manual().PrimaryChanged());
}

// The update-parameter wait, through the program's window.
class UpdateWaitTest : public TSwingBoxTest {
protected:
  // Creates the shared window before a test starts, so that each test works on an instance of its
  // own.
  void SetUp() override { TfrmSwingUpdate::Instance(); }
  void TearDown() override { TfrmSwingUpdate::FreeInstance(); }
  TfrmSwingUpdate& Form() { return *TfrmSwingUpdate::Instance(); }
  // Runs `answer` once the window shows, then asks.
  bool AskWith(std::function<void()> answer, int32_t& minBars, double& pct)
  {
    // Queued before the call because AskUpdateParams blocks. The timer fires inside its event
    // loop, when the window is already showing.
    QTimer::singleShot(0, [this, answer] {
      EXPECT_TRUE(Form().isVisible());
      EXPECT_TRUE(Form().SelectSwingButton()->isVisibleTo(&Form()));
      answer();
    });
    TWatchdog dog;
    return Manual().AskUpdateParams(minBars, pct);
  }
};

TEST_F(UpdateWaitTest, EveryAnswerEndsTheWait)
{
  OpenTurns();
  struct TCase {
    const char* what;
    std::function<void(TfrmSwingUpdate&)> answer;
    bool accepted;
  };
  // Only OK accepts. Cancel, the close box and Escape must all end the wait with a refusal.
  const TCase cases[] = {
      {"OK", [](TfrmSwingUpdate& f) {
         f.SetValues(3, 4.25);
         f.accept();
       }, true},
      {"Cancel", [](TfrmSwingUpdate& f) { f.reject(); }, false},
      {"close box", [](TfrmSwingUpdate& f) { f.close(); }, false},
      {"Escape", [](TfrmSwingUpdate& f) { QTest::keyClick(&f, Qt::Key_Escape); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t minBars = 1;
    double pct = 1.0;
    EXPECT_EQ(AskWith([this, &c] { c.answer(Form()); }, minBars, pct), c.accepted);
    EXPECT_FALSE(Form().isVisible());
    EXPECT_FALSE(Form().Waiting());
    // The caller's values change only on OK. The other answers leave the starting 1 and 1.0.
    EXPECT_EQ(minBars, c.accepted ? 3 : 1);
    EXPECT_DOUBLE_EQ(pct, c.accepted ? 4.25 : 1.0);
  }
}

TEST_F(UpdateWaitTest, ASecondRequestWhileOneWaitsIsRefused)
{
  OpenTurns();
  // Starts as true, so the final check fails if the queued answer never ran.
  bool second = true;
  int32_t minBars = 1;
  double pct = 1;
  AskWith([&] {
    int32_t m2 = 1;
    double p2 = 1;
    // Asked from inside the first wait. It must return at once, since a second wait would keep the
    // accept below from being reached.
    second = Manual().AskUpdateParams(m2, p2);
    Form().accept();
  }, minBars, pct);
  EXPECT_FALSE(second);
}

TEST_F(UpdateWaitTest, ClosingTheAskingChartWindowAnswersCancel)
{
  root_.WriteFile(QStringLiteral("w.csv"), PriceFileText(FixtureBars(Turns()), false));
  const int32_t no = AddChartRecord(root_, QStringLiteral("Window Chart"), QStringLiteral("w.csv"));
  // A QPointer turns null when its object is deleted, which is how the end of the test sees that
  // the window is gone.
  QPointer<TChartChildWindow> w = new TChartChildWindow;
  w->setAttribute(Qt::WA_DeleteOnClose);
  TOpenChartRequest r;
  r.ChartNumber = no;
  ASSERT_TRUE(w->OpenChart(r));
  w->show();
  // This object belongs to the window about to close, so the window may only be deleted after
  // AskUpdateParams has returned.
  TManualSwings* m = w->ChartBox()->ManualSwings();
  QTimer::singleShot(0, [w] { w->close(); });
  bool answered = true;
  {
    TWatchdog dog;
    int32_t minBars = 1;
    double pct = 1;
    answered = m->AskUpdateParams(minBars, pct);
  }
  EXPECT_FALSE(answered);
  EXPECT_FALSE(Form().Waiting());
  // The window closes once the wait has returned.
  for (int i = 0; i < 20 && w; ++i) {
    QCoreApplication::processEvents();
    // processEvents does not deliver deferred deletions by itself, so they are sent here. The loop
    // gives up after 20 rounds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(w.isNull());
}

TEST_F(UpdateWaitTest, APickedSwingMeasuresTheSeriesBeingSaved)
{
  OpenTurns();
  Build(true, 10);
  Build(false, 20);
  TSwingsManager& m = Manual();
  const int32_t bar = 6;  // inside the first up swing of both series
  // Measured straight from the manager, as the expected result for picking the same bar through
  // the window.
  const double primaryPct = m.SwingPercentAtBar(true, bar);
  const double referencePct = m.SwingPercentAtBar(false, bar);
  ASSERT_GT(primaryPct, 0);
  for (bool primary : {true, false}) {
    SCOPED_TRACE(primary ? "primary" : "reference");
    // The button starts the pick, the picked bar ends it and fills in the percentage, and accept
    // returns that value to the caller.
    QTimer::singleShot(0, [this, bar] {
      QTest::mouseClick(Form().SelectSwingButton(), Qt::LeftButton);
      EXPECT_EQ(box_->State().MouseMode(), mmPickSwingUpdate);
      Form().SwingPicked(bar);
      EXPECT_EQ(box_->State().MouseMode(), mmDefault);
      Form().accept();
    });
    TWatchdog dog;
    int32_t minBars = 1;
    double pct = 1;
    ASSERT_TRUE(Manual().AskUpdateParams(minBars, pct, primary));
    // The tolerance suits a percentage rounded to two decimals, which can be off by up to 0.005.
    EXPECT_NEAR(pct, primary ? primaryPct : referencePct, 0.006);
  }
  // If both series measured the same, the loop above would pass whichever of them was used.
  EXPECT_GT(std::fabs(primaryPct - referencePct), 0.01);
}

TEST_F(UpdateWaitTest, SavingAFileWithoutUpdateParametersAsksAndCancelStopsTheSave)
{
  OpenTurns();
  TSwingParams p;
  p.MinBars = 1;
  p.SwingPct = 10;  // no update parameters
  Manual().ApplyDefinition(chartNo_, 'D', true, p);
  // Saving has to ask here because the definition has no update parameters. Rejecting makes the
  // save return -1 and write no row.
  QTimer::singleShot(0, [this] { Form().reject(); });
  {
    TWatchdog dog;
    EXPECT_EQ(Manual().SavePrimaryAs(QStringLiteral("x"), false), -1);
  }
  EXPECT_EQ(RowCount(kSwingsTable), 0);
  QTimer::singleShot(0, [this] {
    Form().SetValues(2, 6.5);
    Form().accept();
  });
  TWatchdog dog;
  // The refused save left the file usable, so the same name can be tried again and the answered
  // values end up in the stored row.
  const int32_t key = Manual().SavePrimaryAs(QStringLiteral("x"), false);
  ASSERT_GT(key, 0);
  EXPECT_EQ(TSwingsRec::CreateByKey(key)->UpdateMinBars, 2);
}

}  // namespace
