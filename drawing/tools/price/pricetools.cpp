/*
 * Turns clicks on a chart into horizontal price levels: a single line, a base with percent levels
 * on one side, or a set of Fibonacci projections from two or three reference points. Each click
 * handler returns the state the tool goes to next, and returning State() keeps it where it was
 * when a click is refused. Until the last click the lines sit in the tool's own element or scratch
 * set, which the tracking methods move. That click hands them to the chart or, in custom
 * projection mode, to the projection list and the chart box. The swing file mode replays the same
 * tracking and click handlers with pivots in place of the mouse.
 */
#include "drawing/tools/price/pricetools.h"

#include <QPainter>
#include <charconv>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/overlays.h"
#include "chart/box/pricebox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/messages.h"
#include "core/time/dateutils.h"
#include "drawing/cpp/cpplist.h"
#include "timing/swings/swingsmanager.h"

namespace {

// The shortest text that reads back as the same single-precision price.
QString RawPriceText(float price)
{
  // Given a float, to_chars writes the fewest digits that still identify it: 0.1f becomes 0.1,
  // where widening it to double first would give 0.10000000149. The longest finite result has 15
  // characters, so 32 cannot overflow, and the text is not null-terminated, hence the explicit
  // length.
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, price);
  return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

}  // namespace

// ---- TPriceLineTool

TPriceLineTool::TPriceLineTool(TChartView* view) : TLineTool(view)
{
  SetCursorId(21);
  SetCursor();
}

bool TPriceLineTool::AfterLastBar(const TChartPoint& point) const
{
  return CompareTime(true, point.Date, LastBarDate()) < 0;
}

void TPriceLineTool::TrackBeforeFirst(const TChartPoint& point)
{
  const TChart* chart = Chart();
  // ToolPoint is virtual, so the open, high, low and close tools show their bar's price here and
  // not the mouse price. FirstPoint uses the same call, so the label and the placed line agree.
  const float price = ToolPoint(point).Price;
  SetLabelTexts(chart ? chart->FormatPrice(false, false, price) : QString::number(double(price)),
                QString());
  // The price the tool would take, marked in the price axis (an overlay that repaints itself).
  if (TQvChartBox* box = View() && MarksMousePrice() ? View()->Box() : nullptr)
    box->ShowPriceMarker(price);
}

uint8_t TPriceLineTool::FirstPoint(const TChartPoint& point)
{
  if (AfterLastBar(point))
    return State();
  if (TQvChartBox* box = View() ? View()->Box() : nullptr)
    if (box->PriceBox())
      box->PriceBox()->ClearOverlays(olPriceTag);
  auto level = std::make_unique<TPrice>(View(), ToolPoint(point));
  level->SetLabelType(LevelLabel());
  SetElement(std::move(level));
  return tsSecondPoint;
}

// Nothing follows the mouse here, because the first click has already fixed the level's price and
// the second click just places it.
void TPriceLineTool::TrackAfterFirst(const TChartPoint&) {}

uint8_t TPriceLineTool::SecondPoint(const TChartPoint&)
{
  if (!Element())
    return State();
  // Ownership moves from the tool to the target, so Element() must be tested first. Returning
  // tsFirstPoint leaves the tool ready for another line.
  AddToTarget(TakeElement());
  RefreshChart();
  return tsFirstPoint;
}

// The set owns the new level; the returned pointer is for further setup and is valid only while
// the set keeps the level. The ratio is stored as the level's value, from which Recompute later
// works out the price.
TProjectionLevel* TPriceLineTool::NewLevel(TLineSet& set, const TChartPoint& at, const QString& kind,
                                           float ratio, TColor color, int32_t width, uint8_t label)
{
  auto level = std::make_unique<TProjectionLevel>(View(), at, kind);
  level->SetValue(ratio);
  level->SetColor(color);
  level->SetWidth(width);
  level->SetLabelType(label);
  TProjectionLevel* raw = level.get();
  set.Add(std::move(level));
  return raw;
}

// Takes ownership of the set whatever the answer is. It reads the reference points from recorded_,
// so the tool must have filled that array before calling.
void TPriceLineTool::HandToCpp(std::unique_ptr<TLineSet> set, TCppList* grid)
{
  RefreshOverlay();  // the set is no longer drawn as the tool's preview
  if (!set)
    return;
  // The projection point lies on its bar's high or low by its letter.
  TCppPoint& last = recorded_[2];
  last.Point = last.Letter == QChar('H') ? PriceAtHigh(last.Point) : PriceAtLow(last.Point);
  if (MessageDialog(QStringLiteral("Do you want to add this to the report?"), mbYes | mbNo) != mrYes)
    return;  // the set is freed here
  const TChart* chart = Chart();
  auto priceText = [&](float p) {
    return chart ? chart->FormatPrice(false, false, p) : QString::number(double(p));
  };
  auto dateText = [&](TDateTime d) { return chart ? chart->LongDateText(d) : QString(); };
  const TSwingsManager* swings = View() ? View()->Box()->SwingsManager() : nullptr;
  // A pivot that is missing or does not exist yields a default point with the letter L, so the row
  // is still added.
  auto pivotPoint = [&](int32_t i) {
    TCppPoint out;
    TSwingPoint s;
    if (swings && swings->PrimarySwing(i, s) && s.Exists()) {
      out.Point.Date = s.Bar->Date;
      out.Point.Price = s.Price;
      out.Letter = s.IsHigh() ? QChar('H') : QChar('L');
    }
    return out;
  };
  if (grid) {
    for (int i = 0; i < set->Count(); ++i) {
      const auto* level = dynamic_cast<const TProjectionLevel*>(set->Item(i));
      if (!level)
        continue;  // reference lines
      // A copy for each level, because levels that carry pivots may each come from different ones.
      // Writing into recorded_ would leak one level's points into the next row.
      std::array<TCppPoint, 3> pts = recorded_;
      if (carriesPivots_)
        for (int k = 0; k < 3; ++k)
          pts[size_t(k)] = pivotPoint(level->Pivots[size_t(k)]);
      const float price = level->Price1();
      // Index 2, the projection point, goes first, followed by the first and second points, so the
      // argument order differs from the array order. The price is passed twice, once formatted for
      // the chart and once as exact text. A ratio of 1.618 is written with three decimals, padded
      // to six characters.
      grid->AddProjection(priceText(price), level->Kind(), RawPriceText(price),
                          QString::asprintf("%6.3f", double(level->Value())), dateText(pts[2].Point.Date),
                          priceText(pts[2].Point.Price), pts[2].Letter, dateText(pts[0].Point.Date),
                          priceText(pts[0].Point.Price), pts[0].Letter, dateText(pts[1].Point.Date),
                          priceText(pts[1].Point.Price), pts[1].Letter);
    }
    // Sorting and the histogram wait until all rows of this set are in, so they run once per set
    // and not once per row.
    grid->SortByPrice();
    grid->BuildHistogram();
  }
  if (TQvChartBox* box = View() ? View()->Box() : nullptr) {
    // The box's set is created on first use and then kept. Each accepted projection is added to it
    // as one nested set, so earlier ones stay visible.
    if (!box->ScratchLineSet(kCppLineSet))
      box->SetScratchLineSet(kCppLineSet, std::make_unique<TLineSet>(View()));
    box->ScratchLineSet(kCppLineSet)->Add(std::move(set));
    box->Invalidate();
  }
}

// ---- bar price lines

TOpenLineTool::TOpenLineTool(TChartView* view) : TPriceLineTool(view)
{
  // The base constructor has already applied its own cursor, so a derived tool sets its id and
  // then calls SetCursor again; the id has to come first.
  SetCursorId(25);
  SetCursor();
}

THighLineTool::THighLineTool(TChartView* view) : TPriceLineTool(view)
{
  SetCursorId(22);
  SetCursor();
}

TLowLineTool::TLowLineTool(TChartView* view) : TPriceLineTool(view)
{
  SetCursorId(23);
  SetCursor();
}

TCloseLineTool::TCloseLineTool(TChartView* view) : TPriceLineTool(view)
{
  SetCursorId(24);
  SetCursor();
}

// ---- TPricePctTool

TPricePctTool::TPricePctTool(TChartView* view) : TPriceLineTool(view)
{
  SetCursorId(29);
  SetCursor();
}

// The set is built with the base line as item 0 and the percent levels after it, and Place relies
// on that order. All levels start at the base price until the mouse moves.
uint8_t TPricePctTool::FirstPoint(const TChartPoint& point)
{
  const TChartPoint p = SnapToBar(point);
  if (AfterLastBar(p))
    return State();
  ratios_ = TRatioList::CreatePricePct();
  base_ = p.Price;
  auto set = std::make_unique<TPriceLineSet>(View());
  auto base = std::make_unique<TPrice>(View(), p);
  base->SetColor(ratios_.LineColor);
  set->Add(std::move(base));
  for (const TRatio& row : ratios_.Rows) {
    // Zero would lie on the base line, and a negative percent would swap the sides that Place
    // chooses by the mouse.
    if (!row.Selected || row.Value <= 0)
      continue;
    auto level = std::make_unique<TPrice>(View(), p);
    level->SetLabelType(15);
    level->SetColor(row.Color);
    level->SetWidth(row.Width);
    level->SetValue(row.Value);
    set->Add(std::move(level));
  }
  SetScratchSet(std::move(set));
  return tsSecondPoint;
}

// All levels go to one side of the base, chosen by the given price. With a base of 50 and a 10
// percent row the step is 5, so a price of 48 gives 45 and a price of 53 gives 55. A price equal
// to the base counts as below. The loop starts at 1 to leave the base line alone.
void TPricePctTool::Place(float price)
{
  TLineSet* set = ScratchSet();
  for (int i = 1; set && i < set->Count(); ++i) {
    auto* level = static_cast<TPrice*>(set->Item(i));
    const float step = base_ * level->Value() / 100.0f;
    level->SetPrices(price <= base_ ? base_ - step : base_ + step);
  }
}

void TPricePctTool::TrackAfterFirst(const TChartPoint& point)
{
  const TChart* chart = Chart();
  SetLabelTexts(chart ? chart->FormatPrice(false, false, point.Price) : QString(), QString());
  Place(point.Price);
  RefreshOverlay();
}

uint8_t TPricePctTool::SecondPoint(const TChartPoint& point)
{
  if (!ScratchSet())
    return State();
  // Places the levels once more from the click itself, so the chosen side does not depend on the
  // last mouse move.
  Place(point.Price);
  AddToTarget(TakeScratchSet());
  RefreshChart();
  return tsFinished;
}

// ---- TFibPriceTool

TFibPriceTool::TFibPriceTool(TChartView* view, TKind kind, bool up, TColor color, bool cppMode,
                             TCppList* grid, bool autoMode)
  : TPriceLineTool(view), kind_(kind), up_(up), cpp_(cppMode), grid_(grid),
    auto_(autoMode && kind != kExp)
{
  SetCursorId(8);
  SetCursor();
  SetToolColor(color);
}

// Ret and Exp start from b, App from c; Ret measures back towards a, the others onward from a to
// b. With a = 100, b = 120 and c = 110, a 0.5 Ret gives 120 - 10 = 110, a 0.5 Exp gives 130 and a
// 1.0 App gives 130. Percent mode scales the move by a and applies it to the base: the same App
// gives 110 + 110 x 0.2 = 132. There a must not be zero, which FirstPoint and RunAuto check before
// building.
float TFibPriceTool::LevelPrice(TKind kind, bool percent, float a, float b, float c, float ratio)
{
  const float base = kind == kApp ? c : b;
  const float diff = kind == kRet ? float(a - b) : float(b - a);
  if (!percent)
    return float(base + ratio * diff);
  const float share = float(diff / a);
  return float(base + ratio * base * share);
}

QString TFibPriceTool::SectionName() const
{
  switch (kind_) {
  case kRet: return auto_ ? QStringLiteral("AUTOFibPriceRetRatios") : QStringLiteral("FibPriceRetRatios");
  case kExp: return QStringLiteral("FibPriceExpRatios");
  default: return auto_ ? QStringLiteral("AUTOFibPriceAppRatios") : QStringLiteral("FibPriceAppRatios");
  }
}

QString TFibPriceTool::KindText() const
{
  return kind_ == kRet ? QStringLiteral(" Ret") : kind_ == kExp ? QStringLiteral(" Exp") : QStringLiteral(" App");
}

TChartPoint TFibPriceTool::PointPrice(int which, const TChartPoint& point, QChar& letter) const
{
  // Dn tools: Ret A low, B high; Exp A high, B nearer; App A high, B low, C high.
  // Up tools mirror them.
  bool high;
  if (kind_ == kRet)
    high = (which == 0) == up_;
  else
    high = (which != 1) != up_;
  letter = high ? QChar('H') : QChar('L');
  // By hand, an Exp tool lets B take whichever extreme is nearer; in projection list mode B keeps
  // the side fixed by the direction.
  if (kind_ == kExp && which == 1 && !cpp_ && !closes_) {
    return NearerExtreme(point, letter);
  }
  // With closes the price is the bar's close, but the letter still tells the side the direction
  // asks for.
  if (closes_)
    return PriceAtClose(point);
  return high ? PriceAtHigh(point) : PriceAtLow(point);
}

// Fills in the pixel position of a point made from a pivot. NearLine compares Y, so without this a
// replayed point would be tested at the position of the original click.
TChartPoint TFibPriceTool::WithPixels(TChartPoint p) const
{
  if (View()) {
    p.X = View()->DateToPixel(p.Date);
    p.Y = View()->PriceToPixel(p.Price);
  }
  return p;
}

// Only the vertical distance counts, and it must be below 5 pixels.
bool TFibPriceTool::NearLine(const TChartPoint& point, const TPrice* line) const
{
  return line && View() && std::abs(point.Y - View()->PriceToPixel(line->Price1())) < 5;
}

void TFibPriceTool::BuildProjection(const TChartPoint& point)
{
  QChar letter;
  const TChartPoint a = PointPrice(0, point, letter);
  letterA_ = letter;
  std::unique_ptr<TFibLineSet> set;
  uint8_t refLabel = 20, levelLabel = 21;
  switch (kind_) {
  case kRet: set = std::make_unique<TFibRetLineSet>(View()); break;
  case kExp: set = std::make_unique<TFibExpLineSet>(View()); refLabel = 18; levelLabel = 19; break;
  default: set = std::make_unique<TFibAppLineSet>(View()); refLabel = 16; levelLabel = 17; break;
  }
  // Reference lines are plain TPrice objects while levels are TProjectionLevel. Recompute, Finish
  // and HandToCpp tell them apart by that type, so a reference line must not become a projection
  // level.
  auto addRef = [&]() {
    auto line = std::make_unique<TPrice>(View(), a);
    line->SetColor(Color());
    line->SetLabelType(showLabels_ ? refLabel : 0);
    TPrice* raw = line.get();
    set->Add(std::move(line));
    return raw;
  };
  // These pointers look into the scratch set, which owns the lines. They are good only as long as
  // that set is, and Finish clears them before it takes the set.
  a_ = addRef();
  b_ = addRef();
  c_ = kind_ == kApp ? addRef() : nullptr;
  for (const TRatio& row : ratios_.Rows) {
    // A zero ratio is skipped because it would lie on the base price, but negative ratios are
    // kept.
    if (!row.Selected || row.Value == 0)
      continue;
    TProjectionLevel* level =
      NewLevel(*set, a, KindText(), row.Value, row.Color, row.Width, showLabels_ ? levelLabel : 0);
    level->SetUsePercent(percent_);
    level->SetUseClose(closes_);
  }
  SetScratchSet(std::move(set));
  recorded_[0] = {a, letterA_};
  recorded_[1] = recorded_[2] = recorded_[0];
}

uint8_t TFibPriceTool::FirstPoint(const TChartPoint& point)
{
  if (AfterLastBar(point))
    return State();
  // The settings are read again at each first click, so a change applies from the next projection
  // on. This must come before PointPrice, which depends on closes_.
  ratios_ = TRatioList::CreatePrice(SectionName());
  showLabels_ = ratios_.ShowLabels;
  showRefs_ = ratios_.ShowReferenceLines;
  removePassed_ = !ratios_.ShowAllProjections;
  closes_ = ratios_.UseCloses;
  percent_ = ratios_.PercentMode;
  if (auto_)
    return RunAuto(point);
  QChar letter;
  if (percent_ && PointPrice(0, point, letter).Price == 0)
    return State();  // no percentages of a zero price
  BuildProjection(point);
  previewValid_ = false;
  shown_ = 1;
  return tsSecondPoint;
}

// Reads the prices back from the reference lines, so callers must move the lines first. Levels
// start at the date of the last reference point, C for App and B otherwise.
void TFibPriceTool::Recompute()
{
  TLineSet* set = ScratchSet();
  if (!set || !a_ || !b_)
    return;
  const float a = a_->Price1(), b = b_->Price1(), c = c_ ? c_->Price1() : 0.0f;
  const TDateTime date = kind_ == kApp ? c_->Date1() : b_->Date1();
  for (int i = 0; i < set->Count(); ++i) {
    auto* level = dynamic_cast<TProjectionLevel*>(set->Item(i));
    if (!level)
      continue;
    level->SetDates(date);
    level->SetPrices(LevelPrice(kind_, percent_, a, b, c, level->Value()));
    if (kind_ == kExp && !cpp_ && showLabels_) {
      if (closes_)
        level->SetLabelType(19);
      else {
        // The label type encodes both sides: 34 for low and low, 35 for low A and high B, 36 for
        // high A and low B, 37 for high and high.
        const bool aHigh = letterA_ == QChar('H'), bHigh = letterB_ == QChar('H');
        level->SetLabelType(uint8_t(34 + (aHigh ? 2 : 0) + (bHigh ? 1 : 0)));
      }
    }
  }
}

void TFibPriceTool::Collapse(TPrice* moving, const TPrice* onto)
{
  moving->SetDates(onto->Date1());
  moving->SetPrices(onto->Price1());
  if (TLineSet* set = ScratchSet())
    for (int i = 0; i < set->Count(); ++i)
      if (auto* level = dynamic_cast<TProjectionLevel*>(set->Item(i))) {
        level->SetDates(onto->Date1());
        level->SetPrices(onto->Price1());
      }
}

void TFibPriceTool::TrackAfterFirst(const TChartPoint& point)
{
  if (!a_ || !b_)
    return;
  if (NearLine(point, a_)) {
    Collapse(b_, a_);
    recorded_[1] = recorded_[2] = recorded_[0];
    previewValid_ = false;
    shown_ = 1;
  } else {
    QChar letter;
    const TChartPoint b = PointPrice(1, point, letter);
    letterB_ = letter;
    b_->SetDates(b.Date);
    b_->SetPrices(b.Price);
    recorded_[1] = {b, letterB_};
    // App levels are measured from C, so with only A and B known the two lines are drawn and no
    // level is computed. For the other kinds B is the last point, so it is also recorded as the
    // projection point.
    if (kind_ == kApp) {
      shown_ = 2;
    } else {
      recorded_[2] = recorded_[1];
      Recompute();
      previewValid_ = true;
      shown_ = 3;
    }
  }
  RefreshOverlay();
}

void TFibPriceTool::TrackAfterSecond(const TChartPoint& point)
{
  if (kind_ != kApp || !b_ || !c_)
    return;
  if (NearLine(point, b_)) {
    Collapse(c_, b_);
    recorded_[2] = recorded_[1];
    previewValid_ = false;
    shown_ = 2;
  } else {
    QChar letter;
    const TChartPoint c = PointPrice(2, point, letter);
    c_->SetDates(c.Date);
    c_->SetPrices(c.Price);
    recorded_[2] = {c, letter};
    Recompute();
    previewValid_ = true;
    shown_ = 3;
  }
  RefreshOverlay();
}

void TFibPriceTool::RedrawAfterFirst(QPainter& painter)
{
  if (shown_ >= 3 && ScratchSet()) {
    ScratchSet()->Draw(painter);
    return;
  }
  if (a_)
    a_->Draw(painter);
  if (shown_ >= 2 && b_)
    b_->Draw(painter);
}

void TFibPriceTool::RedrawAfterSecond(QPainter& painter) { RedrawAfterFirst(painter); }

void TFibPriceTool::RemovePassedLevels(TLineSet& set)
{
  // Without a real bar there is no last bar to compare with. Up tools pass that bar's low as the
  // limit, down tools its high.
  if (!View() || View()->RealBarCount() < 1)
    return;
  const TBar& last = BarAtDate(LastBarDate());
  if (up_)
    set.RemoveLevelsBelow(last.Low);
  else
    set.RemoveLevelsAbove(last.High);
}

uint8_t TFibPriceTool::Finish(const TChartPoint& point)
{
  if (AfterLastBar(point) || !ScratchSet())
    return State();
  a_ = b_ = c_ = nullptr;
  std::unique_ptr<TLineSet> set = TakeScratchSet();
  // Without a selected ratio there is nothing to draw or store.
  if (!ratios_.HasSelectedRow()) {
    RefreshChart();
    return tsFirstPoint;
  }
  // Done before the set is handed on, so the chart and the projection list both get the reduced
  // set.
  if (removePassed_)
    RemovePassedLevels(*set);
  if (cpp_) {
    HandToCpp(std::move(set), grid_);
  } else {
    // Runs from the end so that a removal does not shift the items still to be visited. The
    // projection list needs no such step, as HandToCpp skips reference lines itself.
    if (!showRefs_)
      for (int i = set->Count() - 1; i >= 0; --i)
        if (!dynamic_cast<TProjectionLevel*>(set->Item(i)))
          set->Remove(set->Item(i));
    AddToTarget(std::move(set));
  }
  RefreshChart();
  return tsFirstPoint;
}

uint8_t TFibPriceTool::SecondPoint(const TChartPoint& point)
{
  if (kind_ != kApp)
    return Finish(point);
  if (AfterLastBar(point) || !ScratchSet())
    return State();
  // For App the second click only fixes B; nothing is placed until ThirdPoint.
  return tsThirdPoint;
}

uint8_t TFibPriceTool::ThirdPoint(const TChartPoint& point) { return Finish(point); }

// Plays the whole tool from one click: A is pivot i - 1, B is pivot i and, for App, C is pivot i +
// 1.
uint8_t TFibPriceTool::RunAuto(const TChartPoint& point)
{
  const TSwingsManager* swings = View() ? View()->Box()->SwingsManager() : nullptr;
  const bool hasPrimary = swings && swings->HasPrimary();
  if (kind_ == kRet && up_ && !hasPrimary) {
    ShowMessageBox(QStringLiteral("Primary swings are required"));
    return tsFinished;
  }
  const int32_t last = hasPrimary ? swings->LastPrimarySwingIndex() : -1;
  const int32_t i = hasPrimary ? swings->PrimarySwingAfter(BarAtDate(point.Date)) : 0;
  const int32_t need = kind_ == kApp ? 3 : 2;
  // With a last pivot of 10, App accepts i up to 8 and so uses pivots 7, 8 and 9. Without primary
  // swings the values are -1 > -3 or -1 > -4, so this also returns before swings is used below.
  if (i - 1 > last - need) {
    ShowMessageBox(QStringLiteral("Chosen pivot is too close to end of Swing File."));
    return tsFirstPoint;
  }
  if (i < 2) {
    ShowMessageBox(QStringLiteral("Chosen pivot is too close \n\rto the beginning of Swing File."));
    return tsFirstPoint;
  }
  auto swingPoint = [&](int32_t n) {
    TSwingPoint s;
    TChartPoint p = point;
    // The pivot supplies just the date; PointPrice picks the price on that bar, with n - (i - 1)
    // giving 0, 1 or 2 for A, B or C.
    if (swings->PrimarySwing(n, s) && s.Exists())
      p.Date = s.Bar->Date;
    QChar letter;
    return WithPixels(PointPrice(n - (i - 1), p, letter));
  };
  const TChartPoint a = swingPoint(i - 1);
  if (percent_ && a.Price == 0)
    return tsFirstPoint;
  BuildProjection(a);
  previewValid_ = false;
  shown_ = 1;
  // The handlers return State() when they refuse a point, so the state is advanced by hand before
  // each replayed step.
  SetState(tsSecondPoint);
  const TChartPoint b = swingPoint(i);
  TrackAfterFirst(b);
  uint8_t state = SecondPoint(b);
  if (kind_ == kApp && state == tsThirdPoint) {
    SetState(tsThirdPoint);
    const TChartPoint c = swingPoint(i + 1);
    TrackAfterSecond(c);
    state = ThirdPoint(c);
  }
  return state;
}
