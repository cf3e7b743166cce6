/*
 * Checks how a chart box works with the parts hung on it: indicators, a main line set, a swings
 * manager, a study, and the program-wide layers object that makes parts and carries out swing
 * commands. The doubles count or record the calls they get, often through pointers into the test,
 * since the box owns them once they are set. Painting goes to an image whose pixels are then
 * probed. Installed layers are shared by all boxes, so a test that sets them must remove them
 * again.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <stdexcept>
#include <vector>

#include "chart/box/boxlayers.h"
#include "chart/box/chartbox.h"
#include "chart/box/hits.h"
#include "chart/box/hotbar.h"
#include "chart/box/paintcontext.h"
#include "core/data/chart.h"
#include "core/data/pivotsource.h"
#include "support/chartboxfixture.h"

// The chart box with test doubles of the parts the layers hang on it: this
// program links the painted chart alone.

namespace {

// Handed to the marker's KeyPressed as plain numbers; they are not Qt::Key values.
constexpr int kHome = 36, kEnd = 35, kLeft = 37, kRight = 39;
const QColor kColumn(255, 0, 255);

// Paints one full-height column of a known colour at x, counts refreshes and
// can fail them.
class TColumnAnalysis : public TBoxAnalysis {
public:
  // The counter is borrowed and may be null; it must outlive the box that owns this object.
  TColumnAnalysis(int x, int* refreshes = nullptr, bool fail = false)
      : x_(x), refreshes_(refreshes), fail_(fail)
  {
  }
  QString ElementName() const override { return QStringLiteral("column"); }
  void Paint(QPainter& painter) override
  {
    painter.fillRect(QRect(x_, 0, 1, painter.device()->height()), kColumn);
  }
  void DisplayValues(int32_t, QPainter&, int&) override {}
  void DrawDataWindowValues(int32_t, QPainter&, int&) override {}
  void Recalculate() override
  {
    // Counts before throwing, so a failed refresh is still seen as an attempt.
    if (refreshes_)
      ++*refreshes_;
    if (fail_)
      throw std::runtime_error("no data");
  }

private:
  int x_;
  int* refreshes_;
  bool fail_;
};

// Primary pivots on fixed bars.
class TFixedSwings : public TBoxSwings {
public:
  // Pivots must be in ascending order: the searches below take the last smaller or the first
  // greater entry, and the first and last pivots are simply the ends of the vector.
  explicit TFixedSwings(std::vector<int32_t> pivots, int* painted = nullptr)
      : pivots_(std::move(pivots)), painted_(painted)
  {
  }
  int Kind() const override { return kManualKind; }
  void AttachChart(TChart* chart) override { chart_ = chart; }
  void DetachChart() override { chart_ = nullptr; }
  bool HasPrimary() const override { return !pivots_.empty(); }
  bool HasReference() const override { return false; }
  bool PrimaryChanged() const override { return false; }
  bool ReferenceChanged() const override { return false; }
  void PaintSwings(TPaintContext&) const override
  {
    // The count lives outside the object, which lets this const method raise it.
    if (painted_)
      ++*painted_;
  }
  void UpdateOnNewBars() override {}
  void TrimToDates(TDateTime, TDateTime) override {}
  int32_t PrimaryPivotNear(const TBar& bar) const override { return bar.Number; }
  // Needs at least one pivot, as does the last one; HasPrimary tells whether there is any.
  int32_t FirstPrimaryPivot() const override { return pivots_.front(); }
  int32_t LastPrimaryPivot() const override { return pivots_.back(); }
  int32_t PrimaryPivotBefore(const TBar& bar) const override
  {
    // Zero means that no pivot lies before the bar, which PrimaryPivotAfter reports in the same
    // way.
    int32_t found = 0;
    for (int32_t p : pivots_)
      if (p < bar.Number)
        found = p;
    return found;
  }
  int32_t PrimaryPivotAfter(const TBar& bar) const override
  {
    for (int32_t p : pivots_)
      if (p > bar.Number)
        return p;
    return 0;
  }
  bool SwingAroundBar(int32_t, int32_t barNo, int32_t& before, int32_t& after) const override
  {
    // Here a missing side is -1, not 0. A pivot on the bar itself counts as the one before: for
    // bar 12 in 5, 12, 20 the answer is 12 and 20.
    before = -1;
    after = -1;
    for (int32_t p : pivots_) {
      if (p <= barNo)
        before = p;
      else if (after < 0)
        after = p;
    }
    return HasPrimary();
  }
  TChart* Attached() const { return chart_; }

private:
  std::vector<int32_t> pivots_;
  int* painted_;
  TChart* chart_ = nullptr;
};

// Counts what the box asks of its main line set.
class TCountingLines : public TBoxLineSet {
public:
  void Draw(QPainter&) override { ++draws; }
  void DrawPriceLabel(QPainter&, int, int) override {}
  QString HintAt(int x, int y, int distance) override
  {
    lastDistance = distance;
    // Answers at exactly one point and ignores the distance, which is only recorded, so a hint
    // proves that the box passed the coordinates on unchanged.
    return x == 50 && y == 20 ? QStringLiteral("hit") : QString();
  }
  void UpdateOnNewBars() override { ++updates; }
  int draws = 0;
  int updates = 0;
  int lastDistance = 0;
};

// Records the layers' calls; made parts are a counting line set.
class TRecordingLayers : public TChartBoxLayers {
public:
  void MakeParts(TQvChartBox& box) override
  {
    ++made;
    // Gives each new box a part that a test can look for, showing that the box came through here.
    box.SetMainLineSet(std::make_unique<TCountingLines>());
  }
  // The pointers are kept only to be counted. Their views may be gone by then, so they must not be
  // dereferenced.
  void ReleaseView(TChartView* view) override { released.push_back(view); }
  void UseAtrSwings(TQvChartBox&) override { ++swingCommands; }
  void UseManualSwings(TQvChartBox&) override { ++swingCommands; }
  void SelectPrimary(TQvChartBox&, int32_t key) override { selected = key; }
  void SelectReference(TQvChartBox&, int32_t) override {}
  void ClosePrimary(TQvChartBox&) override {}
  void CloseReference(TQvChartBox&) override {}
  // This answer and the one of IsPivotAtHotBar are the opposite of what a box without layers
  // gives, so a test can tell who answered.
  bool EnsureManualSwings(TQvChartBox&) override { return false; }
  bool IsPivotAtHotBar(TQvChartBox&, bool) override { return true; }
  void TogglePivotAtHotBar(TQvChartBox&, bool, float) override {}
  void EditSwingKey(TQvChartBox&, QChar, bool) override {}
  void LabelSwings(TQvChartBox&, bool, bool) override { ++labelled; }

  int made = 0;
  int swingCommands = 0;
  int32_t selected = 0;
  int labelled = 0;
  std::vector<TChartView*> released;
};

QImage Paint(TQvChartBox& box)
{
  QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels; the white fill keeps chance colours out of the probes.
  image.fill(Qt::white);
  QPainter painter(&image);
  TPaintContext canvas(painter, box.logicalDpiX());
  box.RenderTo(canvas);
  return image;
}

bool ColumnPainted(const QImage& image, int x)
{
  // One pixel at half height is enough because the column spans the full height.
  return image.pixelColor(x, image.height() / 2) == kColumn;
}

class TBoxLayersTest : public TChartBoxFixture {};

TEST_F(TBoxLayersTest, WithoutLayersABoxHasNoPartsAndItsSwingCommandsDoNothing)
{
  // The layers are global to the program, so this holds only if earlier tests have removed theirs.
  ASSERT_EQ(ChartBoxLayers(), nullptr);
  OpenDaily(30);
  EXPECT_EQ(box_->MainLineSetLayer(), nullptr);
  EXPECT_EQ(box_->WaveBandsLayer(), nullptr);
  EXPECT_EQ(box_->SwingsLayer(), nullptr);
  box_->SelectPrimary(4);
  box_->UseManualSwings();
  EXPECT_EQ(box_->SwingsLayer(), nullptr);
  // Without layers this command reports true, while the pivot query reports false.
  EXPECT_TRUE(box_->EnsureManualSwings());
  EXPECT_FALSE(box_->IsPivotAtHotBar(true));
  EXPECT_TRUE(box_->HintAt(50, 20).isEmpty());
  // Painting and refreshing a bare box is safe.
  EXPECT_FALSE(Paint(*box_).isNull());
  box_->RefreshAnalyses();
}

TEST_F(TBoxLayersTest, InstalledLayersMakeEveryNewBoxsPartsAndCarryOutItsCommands)
{
  auto owned = std::make_unique<TRecordingLayers>();
  // Stays valid after the move until the layers are replaced at the end of the test.
  TRecordingLayers* layers = owned.get();
  SetChartBoxLayers(std::move(owned));
  {
    // The boxes live in an inner block so that their destruction, which releases their views,
    // happens while the layers are still installed.
    TQvChartBox first, second;
    EXPECT_EQ(layers->made, 2);
    ASSERT_NE(first.MainLineSetLayer(), nullptr);
    first.SelectPrimary(7);
    first.UseAtrSwings();
    EXPECT_EQ(layers->selected, 7);
    EXPECT_EQ(layers->swingCommands, 1);
    EXPECT_FALSE(first.EnsureManualSwings());
    EXPECT_TRUE(first.IsPivotAtHotBar(false));
    first.LabelSwings(true, false);
    EXPECT_EQ(layers->labelled, 1);
    EXPECT_TRUE(layers->released.empty());
  }
  // A box that goes hands its view to the layers (a tool on it is freed).
  EXPECT_EQ(layers->released.size(), 2u);
  // Frees the recorder, so the released list has to be read before this.
  SetChartBoxLayers(nullptr);
}

TEST_F(TBoxLayersTest, IndicatorsPaintInTheChartOnlyWhileShownAndRefreshEachSlot)
{
  OpenDaily(30);
  int refreshesA = 0, refreshesB = 0;
  // This indicator throws on refresh but paints normally. Column 60 lies between the two and
  // serves as the control.
  box_->SetIndicator(ciMovingAverageLines, std::make_unique<TColumnAnalysis>(40, &refreshesA, true));
  box_->SetIndicator(ciBollinger, std::make_unique<TColumnAnalysis>(90, &refreshesB));
  QImage image = Paint(*box_);
  EXPECT_TRUE(ColumnPainted(image, 40));
  EXPECT_TRUE(ColumnPainted(image, 90));
  EXPECT_FALSE(ColumnPainted(image, 60));

  box_->SetShowIndicators(false);
  box_->Invalidate();
  image = Paint(*box_);
  EXPECT_FALSE(ColumnPainted(image, 40));

  // A slot whose refresh fails is logged and the others still refresh.
  box_->RefreshAnalyses();
  EXPECT_EQ(refreshesA, 1);
  EXPECT_EQ(refreshesB, 1);

  // Setting null empties this slot alone.
  box_->SetIndicator(ciBollinger, nullptr);
  EXPECT_EQ(box_->IndicatorLayer(ciBollinger), nullptr);
  EXPECT_NE(box_->IndicatorLayer(ciMovingAverageLines), nullptr);
}

TEST_F(TBoxLayersTest, MainLineSetIsDrawnAskedForHintsAndFollowsNewBars)
{
  OpenDaily(30);
  auto lines = std::make_unique<TCountingLines>();
  TCountingLines* seen = lines.get();
  box_->SetMainLineSet(std::move(lines));
  Paint(*box_);
  EXPECT_EQ(seen->draws, 1);
  EXPECT_EQ(box_->HintAt(50, 20), QStringLiteral("hit"));
  // The box searches for hints within 10 of the point, a value it supplies itself.
  EXPECT_EQ(seen->lastDistance, 10);
  EXPECT_TRUE(box_->HintAt(51, 20).isEmpty());
  box_->RefreshAnalyses();
  EXPECT_EQ(seen->updates, 1);
}

TEST_F(TBoxLayersTest, SwingsAreAttachedPaintedAndStepTheMarkerFromPivotToPivot)
{
  OpenDaily(30);
  int painted = 0;
  auto swings = std::make_unique<TFixedSwings>(std::vector<int32_t>{5, 12, 20}, &painted);
  TFixedSwings* seen = swings.get();
  box_->SetSwingsManager(std::move(swings));
  EXPECT_EQ(seen->Attached(), box_->Chart());
  // The marker stands on the last pivot.
  EXPECT_EQ(box_->MarkerBarNumber(), 20);
  EXPECT_TRUE(box_->HasPrimarySwings());
  // Follows from the double's Kind, which is the manual one.
  EXPECT_TRUE(box_->HasManualSwings());
  EXPECT_FALSE(box_->HasAutoSwings());

  box_->State().HideSwings();
  TMarkee& marker = *box_->Marker();
  marker.Show();
  // Each step starts where the previous one ended. The third Left finds no pivot before 5, and the
  // marker stays there.
  const struct {
    int key;
    int32_t expected;
  } steps[] = {{kLeft, 12}, {kLeft, 5}, {kLeft, 5}, {kRight, 12}, {kEnd, 20}, {kHome, 5}};
  for (const auto& step : steps) {
    marker.KeyPressed(step.key, Qt::NoModifier);
    EXPECT_EQ(box_->MarkerBarNumber(), step.expected) << step.key;
  }

  box_->Invalidate();
  Paint(*box_);
  EXPECT_EQ(painted, 1);
  box_->CloseChart();
  // Closing the chart detaches the swings but keeps the object, which is why it can still be
  // asked.
  EXPECT_EQ(seen->Attached(), nullptr);
}

TEST_F(TBoxLayersTest, ChartAsksThePivotsAroundABarOfItsPivotSource)
{
  OpenDaily(30);
  int32_t next = 0, prev = 0;
  EXPECT_FALSE(box_->Chart()->PivotsAround(1, 10, next, prev));
  // Both outputs are overwritten even when there is no source; they went in as 0.
  EXPECT_EQ(next, -1);
  EXPECT_EQ(prev, -1);

  TFixedSwings source({5, 12, 20});
  box_->Chart()->SetSwingsManager(&source);
  // The outputs come as next, then previous, the reverse of SwingAroundBar.
  EXPECT_TRUE(box_->Chart()->PivotsAround(1, 12, next, prev));
  EXPECT_EQ(prev, 12);
  EXPECT_EQ(next, 20);
  // The source is a local object and the chart outlives it, so the pointer must be taken back
  // before the test ends.
  box_->Chart()->SetSwingsManager(nullptr);
}

TEST_F(TBoxLayersTest, StudyHitsComeFromTheStudysScanOverAllBars)
{
  class TEveryFifth : public TBoxStudy {
  public:
    int Scan(TChart*, int32_t first, THits& hits, int32_t last) override
    {
      // Adds without clearing. Over 30 bars it marks 1, 6, 11, 16, 21 and 26, so a count of 6 also
      // shows that the box passed an empty list.
      for (int32_t bar = first; bar <= last; bar += 5)
        hits.Add(bar, 1);
      return hits.Count();
    }
  };
  OpenDaily(30);
  // With no study set, a run leaves no hit list at all rather than an empty one.
  box_->RunStudy();
  EXPECT_EQ(box_->Hits(), nullptr);
  box_->SetStudy(std::make_unique<TEveryFifth>(), QStringLiteral("Fifth"));
  box_->RunStudy();
  ASSERT_NE(box_->Hits(), nullptr);
  EXPECT_EQ(box_->Hits()->Count(), 6);
  uint8_t kind = 0;
  EXPECT_TRUE(box_->Hits()->FindHit(26, kind));
  EXPECT_FALSE(box_->Hits()->FindHit(27, kind));
  box_->ClearStudy();
  EXPECT_EQ(box_->Hits(), nullptr);
  EXPECT_TRUE(box_->StudyName().isEmpty());
}

}  // namespace
