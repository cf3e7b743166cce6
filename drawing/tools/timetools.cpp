/*
 * Places time lines at dates projected from clicked points, measured in calendar days or in bars.
 * In the dragged projections BuildProjection fills the scratch set, mouse moves redate its lines
 * through UpdateFor or RebuildFor, and the last click moves the set to the target. The pointers
 * start_, end_, a_, b_ and c_ look into that set without owning it, so they are cleared before it
 * is given away. Span and Project hold the arithmetic for both units. The counts and date-file
 * tools fix their dates on the first click, and the report variants pass their drawing to
 * HandToCustomTimeReport.
 */
#include "drawing/tools/timetools.h"

#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/text/texthelpers.h"
#include "core/time/dateformat.h"
#include "core/time/dateutils.h"
#include "timing/swings/swingsmanager.h"

namespace {

// The custom time projection set: the chart box's first scratch set.
constexpr int kCustomTimeSet = 0;

TCustomTimeReportHook gReportHook;

// Rounds half to even.
double RoundEven(double v) { return std::nearbyint(v); }

}  // namespace

void SetCustomTimeReportHook(TCustomTimeReportHook hook) { gReportHook = std::move(hook); }

// ---- TTimeLineTool

TTimeLineTool::TTimeLineTool(TChartView* view) : TLineTool(view)
{
  SetCursorId(30);
  SetCursor();
}

// Calendar days give a signed difference that may hold a fraction of a day; bars give a count
// without sign. A caller that needs a length must take the absolute value itself.
double TTimeLineTool::Span(TDateTime d1, TDateTime d2) const
{
  if (CalendarDays())
    return d1 - d2;
  return std::abs(DateToBar(d1) - DateToBar(d2));
}

TDateTime TTimeLineTool::Project(double ratio, double span, TDateTime base) const
{
  // Steps are whole days or bars, with halves going to the even number: ratio 0.5 of span 5 is 2.5
  // and gives 2, of span 7 is 3.5 and gives 4.
  const double steps = RoundEven(ratio * span);
  if (CalendarDays() || !View())
    return base + steps;
  // The upper bound is at least 1 because std::clamp needs a range that is not reversed. With 100
  // slots, base bar 95 and 10 steps the result is held at bar 100, so different ratios can land on
  // the same date.
  const int32_t last = std::max<int32_t>(1, View()->TotalBarCount());
  const double bar = std::clamp(double(DateToBar(base)) + steps, 1.0, double(last));
  return View()->BarDate(int32_t(bar));
}

void TTimeLineTool::BuildProjection(const TChartPoint&) {}

std::unique_ptr<TTime> TTimeLineTool::NewLine(const TChartPoint& point, TColor color, int32_t width,
                                              uint8_t labelType, float value) const
{
  auto line = std::make_unique<TTime>(View(), point);
  line->SetColor(color);
  line->SetWidth(width);
  line->SetLabelType(labelType);
  line->SetValue(value);
  return line;
}

int TTimeLineTool::ColumnsFrom(const TChartPoint& point, TDateTime date) const
{
  return View() ? std::abs(point.X - View()->DateToPixel(date)) : 0;
}

bool TTimeLineTool::AfterLastBar(const TChartPoint& point) const
{
  // CompareTime is negative when its first date is the later one; the tests further down depend on
  // that sign.
  return CompareTime(true, point.Date, LastBarDate()) < 0;
}

void TTimeLineTool::ApplyLineOptions(bool longLines, bool labels)
{
  TLineSet* set = ScratchSet();
  if (!set)
    return;
  // The options only take something away: with both on, the lines keep the extension and label
  // they were made with. This works on the scratch set, so it has to run before TakeScratchSet.
  for (int i = 0; i < set->Count(); ++i) {
    if (!longLines)
      set->Item(i)->SetExtension(3);
    if (!labels)
      set->Item(i)->SetLabelType(0);
  }
}

uint8_t TTimeLineTool::FirstPoint(const TChartPoint& point)
{
  // The box's full height: a line between two prices would vanish when the
  // mouse only moves in time.
  auto line = NewLine(point, 0, 1, 33);
  line->SetExtension(2);
  SetElement(std::move(line));
  return tsSecondPoint;
}

void TTimeLineTool::TrackAfterFirst(const TChartPoint& point)
{
  if (Element()) {
    Element()->SetDatePoint(point);
    RefreshOverlay();
  }
}

uint8_t TTimeLineTool::SecondPoint(const TChartPoint&)
{
  // The pointer is read before TakeElement gives the line away, as it is still needed for the
  // final colour. Returning tsFirstPoint keeps the tool ready for the next line.
  if (TLine* line = Element()) {
    AddToTarget(TakeElement());
    line->SetColor(clSilver);
    RefreshChart();
  }
  return tsFirstPoint;
}

// ---- TFibTime2Tool

TFibTime2Tool::TFibTime2Tool(TChartView* view) : TTimeLineTool(view)
{
  SetCursorId(10);
  SetCursor();
  ratios_ = TRatioList::CreateTime2();
}

// The lines all start on the clicked point and get their dates from UpdateFor. start goes in first
// and end second, which SecondPoint relies on when it reorders them; each selected ratio follows,
// with its value stored in the line and label type 11 for an internal row or 32 for another.
void TFibTime2Tool::BuildProjection(const TChartPoint& point)
{
  auto set = std::make_unique<TTimeLineSet>(View());
  auto start = NewLine(point, StartColor(), 1, 9);
  auto end = NewLine(point, StartColor(), 1, 5);
  start_ = start.get();
  end_ = end.get();
  set->Add(std::move(start));
  set->Add(std::move(end));
  for (int i = 1; i <= ratios_.Count(); ++i) {
    const TRatio& row = ratios_.Row(i);
    if (!row.Selected || row.Value == 0)
      continue;
    set->Add(NewLine(point, row.Color, row.Width, IsInternalRow(i) ? 11 : 32, row.Value));
  }
  SetScratchSet(std::move(set));
}

uint8_t TFibTime2Tool::FirstPoint(const TChartPoint& point)
{
  if (AfterLastBar(point))
    return State();
  BuildProjection(point);
  previewValid_ = false;
  return tsSecondPoint;
}

void TFibTime2Tool::UpdateFor(const TChartPoint& point)
{
  TTimeLineSet* set = Set();
  if (!set || !start_ || !end_)
    return;
  end_->SetDates(point.Date);
  const TDateTime start = start_->Date1(), end = end_->Date1();
  double s = Span(end, start);
  const bool forward = s > 0;
  s = std::fabs(s);
  for (int i = 0; i < set->Count(); ++i) {
    TLine* line = set->Item(i);
    if (line == start_ || line == end_)
      continue;
    // Ratio and kind of row come back from the line itself. With start on day 100 and end on day
    // 110, ratio 0.618 gives 6 days: an internal line falls on 106, counted from start, another
    // one on 116, counted from end.
    const double r = static_cast<TTime*>(line)->Value();
    const bool internal = line->LabelType() == 11;
    TDateTime base;
    if (forward)
      base = internal ? start : end;
    else
      base = internal ? start - (end - start) : start;
    line->SetDates(Project(r, s, base));
  }
  set->SetJoinPrice(point.Price);
}

void TFibTime2Tool::TrackAfterFirst(const TChartPoint& point)
{
  if (!start_)
    return;
  // Near the start only the start line is drawn; the ratio lines stay in the set with their
  // earlier dates.
  if (ColumnsFrom(point, start_->Date1()) < 5) {
    previewValid_ = false;
  } else {
    UpdateFor(point);
    previewValid_ = true;
  }
  RefreshOverlay();
}

void TFibTime2Tool::RedrawAfterFirst(QPainter& painter)
{
  if (previewValid_ && ScratchSet())
    ScratchSet()->Draw(painter);
  else if (start_)
    start_->Draw(painter);
}

uint8_t TFibTime2Tool::SecondPoint(const TChartPoint& point)
{
  if (AfterLastBar(point) || !Set())
    return State();
  TTimeLineSet* set = Set();
  // When the second click is earlier than the first, the end line goes before the start line, so
  // these two stand in date order. UpdateFor still finds them, because it goes by pointer and not
  // by place.
  if (CompareTime(true, point.Date, start_->Date1()) > 0 && set->Count() >= 2) {
    std::unique_ptr<TLine> first = set->Extract(set->Item(0));
    set->Insert(1, std::move(first));
  }
  UpdateFor(point);
  ApplyLineOptions(ratios_.UseLongLines, ratios_.ShowLabels);
  start_ = end_ = nullptr;
  AddToTarget(TakeScratchSet());
  RefreshChart();
  return tsFinished;
}

// ---- TFibTime3Tool

TFibTime3Tool::TFibTime3Tool(TChartView* view) : TTimeLineTool(view)
{
  SetCursorId(11);
  SetCursor();
  ratios_ = TRatioList::CreateTime3();
}

// a and b mark the measured span, and c is the point it is projected from. The ratio lines wait on
// the first click's date until UpdateFor runs.
void TFibTime3Tool::BuildProjection(const TChartPoint& point)
{
  auto set = std::make_unique<TTimeLineSet>(View());
  auto a = NewLine(point, ratios_.LineColor, 1, 5);
  auto b = NewLine(point, ratios_.LineColor, 1, 5);
  auto c = NewLine(point, ratios_.LineColor, 1, 8);
  a_ = a.get();
  b_ = b.get();
  c_ = c.get();
  set->Add(std::move(a));
  set->Add(std::move(b));
  set->Add(std::move(c));
  for (int i = 1; i <= ratios_.Count(); ++i) {
    const TRatio& row = ratios_.Row(i);
    if (row.Selected && row.Value != 0)
      set->Add(NewLine(point, row.Color, row.Width, 32, row.Value));
  }
  SetScratchSet(std::move(set));
}

uint8_t TFibTime3Tool::FirstPoint(const TChartPoint& point)
{
  if (AfterLastBar(point))
    return State();
  BuildProjection(point);
  previewValid_ = false;
  // shown_ says how much RedrawAfterFirst paints: 1 for a, 2 for a and b, 3 for the whole set.
  shown_ = 1;
  return tsSecondPoint;
}

void TFibTime3Tool::TrackAfterFirst(const TChartPoint& point)
{
  if (!a_ || !Set())
    return;
  b_->SetDates(point.Date);
  Set()->SetJoinPrice(point.Price);
  // b shows only when the mouse is more than 2 pixels right of a; elsewhere it is redated but not
  // drawn.
  shown_ = View() && point.X > View()->DateToPixel(a_->Date1()) + 2 ? 2 : 1;
  RefreshOverlay();
}

uint8_t TFibTime3Tool::SecondPoint(const TChartPoint& point)
{
  if (AfterLastBar(point) || !b_)
    return State();
  return tsThirdPoint;
}

void TFibTime3Tool::UpdateFor(const TChartPoint& point)
{
  TTimeLineSet* set = Set();
  if (!set)
    return;
  c_->SetDates(point.Date);
  // The span from a to b is laid off from c. With a on bar 10, b on 30 and c on 40, ratio 0.618 of
  // 20 is 12.36, rounded to 12, so the line falls on bar 52.
  const double s = Span(b_->Date1(), a_->Date1());
  for (int i = 0; i < set->Count(); ++i) {
    auto* line = static_cast<TTime*>(set->Item(i));
    if (line == a_ || line == b_ || line == c_)
      continue;
    line->SetDates(Project(line->Value(), s, c_->Date1()));
  }
  set->SetJoinPrice(point.Price);
}

void TFibTime3Tool::TrackAfterSecond(const TChartPoint& point)
{
  if (!b_)
    return;
  if (View() && point.X >= View()->DateToPixel(b_->Date1()) + 5) {
    UpdateFor(point);
    shown_ = 3;
  } else {
    shown_ = 2;
  }
  RefreshOverlay();
}

void TFibTime3Tool::RedrawAfterFirst(QPainter& painter)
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

void TFibTime3Tool::RedrawAfterSecond(QPainter& painter) { RedrawAfterFirst(painter); }

uint8_t TFibTime3Tool::ThirdPoint(const TChartPoint& point)
{
  if (AfterLastBar(point) || !c_)
    return State();
  // Needed even after a preview: the last move may have been too close to b to redate c and the
  // ratio lines.
  UpdateFor(point);
  ApplyLineOptions(ratios_.UseLongLines, ratios_.ShowLabels);
  a_ = b_ = c_ = nullptr;
  AddToTarget(TakeScratchSet());
  RefreshChart();
  return tsFinished;
}

// ---- TCycleAccordionTool

TCycleAccordionTool::TCycleAccordionTool(TChartView* view) : TTimeLineTool(view)
{
  SetCursorId(34);
  SetCursor();
  options_ = TCycleAccordionOptions::Create();
}

void TCycleAccordionTool::BuildProjection(const TChartPoint& point)
{
  auto set = std::make_unique<TTimeLineSet>(View());
  auto start = NewLine(point, 128, 1, options_.ShowLabels ? 5 : 0);
  start_ = start.get();
  set->Add(std::move(start));
  SetScratchSet(std::move(set));
  SetElement(NewLine(point, options_.LineColor, 1, 0));
}

uint8_t TCycleAccordionTool::FirstPoint(const TChartPoint& point)
{
  if (AfterLastBar(point))
    return State();
  BuildProjection(point);
  previewValid_ = false;
  return tsSecondPoint;
}

void TCycleAccordionTool::RebuildFor(const TChartPoint& point)
{
  TTimeLineSet* set = Set();
  if (!set || !start_ || !View())
    return;
  // The other lines are made anew for each mouse position, but start_ must stay a valid pointer.
  set->RemoveAllExcept(start_);
  const double c = RoundEven(Span(point.Date, start_->Date1()));
  if (c == 0) {  // a cycle of no length repeats nowhere
    set->SetJoinPrice(point.Price);
    return;
  }
  // A drag to the left of the start repeats the cycle both ways, a drag to the right only forward.
  // In calendar days c is negative for a left drag, so add(k) then runs back and add(-k) forward.
  const bool mirrored = CompareTime(true, point.Date, start_->Date1()) > 0;
  const uint8_t label = options_.ShowLabels ? (CalendarDays() ? 12 : 13) : 0;
  const TDateTime firstVisible = View()->FirstVisibleDate(), lastVisible = View()->LastVisibleDate();
  // Each line lies k whole cycles from the start and carries that distance as its value. Start on
  // bar 50 and mouse on bar 60 make c 10 and lines on 60, 70 and 80 with the values 10, 20 and 30.
  auto add = [&](double k) {
    TChartPoint p = start_->Point1();
    p.Date = Project(k, c, start_->Date1());
    set->Add(NewLine(p, options_.LineColor, 1, label, float(std::fabs(k * c))));
    return p.Date;
  };
  if (options_.ToEndOfScreen) {
    // Runs until the lines leave the screen or stop moving (clamped at the bar slots).
    TDateTime lastForward = start_->Date1(), lastBack = start_->Date1();
    bool forwardOn = true, backOn = mirrored;
    for (int k = 1; (forwardOn || backOn) && k <= kMaxAccordionLines; ++k) {
      if (forwardOn) {
        const TDateTime d = add(k);
        // The line is added before it is tested, so the one that leaves the screen or repeats a
        // clamped date is still in the set. lastForward begins at the start date, so a first line
        // held there ends the run.
        forwardOn = d != lastForward && d >= firstVisible && d <= lastVisible;
        lastForward = d;
      }
      if (backOn) {
        const TDateTime d = add(-k);
        backOn = d != lastBack && d >= firstVisible && d <= lastVisible;
        lastBack = d;
      }
    }
  } else {
    for (int k = 1; k <= options_.LineCount; ++k) {
      add(k);
      if (mirrored)
        add(-k);
    }
  }
  set->SetJoinPrice(point.Price);
}

void TCycleAccordionTool::TrackAfterFirst(const TChartPoint& point)
{
  if (!start_)
    return;
  if (Element())
    Element()->SetDatePoint(point);
  start_->SetPrice2(point.Price);
  if (ColumnsFrom(point, start_->Date1()) <= 5) {
    previewValid_ = false;
  } else {
    RebuildFor(point);
    previewValid_ = true;
  }
  RefreshOverlay();
}

void TCycleAccordionTool::RedrawAfterFirst(QPainter& painter)
{
  if (previewValid_ && ScratchSet())
    ScratchSet()->Draw(painter);
  else if (start_)
    start_->Draw(painter);
  if (Element())
    Element()->Draw(painter);
}

uint8_t TCycleAccordionTool::SecondPoint(const TChartPoint&)
{
  if (!Set())
    return State();
  // After a drag back to the start the set may still hold lines of an earlier preview that is no
  // longer drawn; they must not reach the target.
  if (!previewValid_)
    Set()->RemoveAllExcept(start_);
  ApplyLineOptions(options_.LongLines, true);
  start_ = nullptr;
  AddToTarget(TakeScratchSet());
  RefreshChart();
  return tsFinished;
}

// ---- TTimeCountsTool

TTimeCountsTool::TTimeCountsTool(TChartView* view) : TTimeLineTool(view)
{
  SetCursorId(20);
  SetCursor();
  counts_ = CalendarDays() ? TCountsList::CreateCalendarDays() : TCountsList::CreateTradingDays();
}

void TTimeCountsTool::BuildProjection(const TChartPoint& point)
{
  auto set = std::make_unique<TTimeLineSet>(View());
  set->Add(NewLine(point, counts_.LineColor, 1, counts_.ShowLabels ? 5 : 0));
  const uint8_t label = counts_.ShowLabels ? (CalendarDays() ? 12 : 13) : 0;
  // The last slot bounds the lines. Without a view it is the clicked date, so in calendar days the
  // first line already lies beyond it and the loop ends.
  const TDateTime lastSlot = View() ? View()->BarDate(View()->TotalBarCount()) : point.Date;
  const int32_t startBar = DateToBar(point.Date);
  for (int i = 1; i <= counts_.Count(); ++i) {
    const TCount& row = counts_.Row(i);
    // A count of 0 or less has to be skipped, as the inner loop would not move forward and could
    // run without end.
    if (!row.Selected || row.Count <= 0)
      continue;
    for (int k = 1;; ++k) {
      TChartPoint p = point;
      if (CalendarDays()) {
        p.Date = point.Date + double(k) * row.Count;
      } else {
        // 64 bits keep k times the count from overflowing. With the start on bar 90 and 100 slots,
        // a repeated count of 3 gives bars 93, 96 and 99, and a count of 5 gives 95 only, as the
        // last slot itself is refused.
        const int64_t bar = int64_t(startBar) + int64_t(k) * row.Count;
        if (!View() || bar >= View()->TotalBarCount())
          break;
        p.Date = View()->BarDate(int32_t(bar));
      }
      if (CompareTime(true, p.Date, lastSlot) <= 0)
        break;
      set->Add(NewLine(p, row.Color, row.Width, label, float(row.Count)));
      if (!counts_.RepeatEnabled)
        break;
    }
  }
  SetScratchSet(std::move(set));
}

uint8_t TTimeCountsTool::FirstPoint(const TChartPoint& point)
{
  if (AfterLastBar(point))
    return State();
  BuildProjection(point);
  if (!ScratchSet())
    return State();
  RefreshOverlay();
  return tsSecondPoint;
}

// The dates were fixed by the first click; a move only shifts the join price.
void TTimeCountsTool::TrackAfterFirst(const TChartPoint& point)
{
  if (Set()) {
    Set()->SetJoinPrice(point.Price);
    RefreshOverlay();
  }
}

uint8_t TTimeCountsTool::SecondPoint(const TChartPoint&)
{
  if (!Set())
    return State();
  ApplyLineOptions(LongLines(), true);
  AddToTarget(TakeScratchSet());
  RefreshChart();
  return tsFinished;
}

// ---- TDateFileTool

TDateFileTool::TDateFileTool(TChartView* view) : TTimeCountsTool(view)
{
  SetCursorId(47);
  SetCursor();
}

// The values hold blue in the high byte and red in the low one, so Red is 0x0000FF. Case and outer
// blanks do not matter, and an unknown name gives def.
TColor NamedColor(const QString& name, TColor def)
{
  static const QList<QPair<QString, TColor>> kNames = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Grey", 0x808080},   {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},   {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF}, {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},  {"LtGray", 0xC0C0C0}, {"DkGray", 0x808080}, {"MoneyGreen", 0xC0DCC0},
    {"SkyBlue", 0xF0CAA6}, {"Cream", 0xF0FBFF}, {"MedGray", 0xA4A0A0},
  };
  const QString wanted = name.trimmed();
  for (const auto& [n, c] : kNames)
    if (wanted.compare(n, Qt::CaseInsensitive) == 0)
      return c;
  return def;
}

namespace {

// A date text with separators laid out like the format (d, m and y groups).
bool ParseSeparatedDate(const QString& text, const QString& format, QChar sep, TDateTime& out)
{
  // Text and format must both split into three groups, and the first letter of each format group
  // tells what the number is: 15.3.2020 with d.m.y is 15 March 2020.
  const QStringList parts = text.trimmed().split(sep);
  const QStringList fields = format.split(sep);
  if (parts.size() != 3 || fields.size() != 3)
    return false;
  int d = 0, m = 0, y = 0;
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    const int v = parts[i].trimmed().toInt(&ok);
    if (!ok || fields[i].isEmpty())
      return false;
    switch (fields[i].at(0).toLower().toLatin1()) {
    case 'd': d = v; break;
    case 'm': m = v; break;
    // A year below 100 is completed only when the format group has one or two letters: 49 becomes
    // 2049 and 50 becomes 1950. With yyyy it is taken as written.
    case 'y': y = fields[i].size() <= 2 && v < 100 ? (v < 50 ? 2000 + v : 1900 + v) : v; break;
    default: return false;
    }
  }
  if (!IsValidDate(y, m, d))
    return false;
  out = EncodeDate(y, m, d);
  return true;
}

QChar SeparatorOf(const QString& format)
{
  // A format of letters only, such as yyyymmdd, gives a null separator, which the caller has to
  // test for.
  for (const QChar ch : format)
    if (!ch.isLetter())
      return ch;
  return QChar();
}

// Splits the date field into the date and the time written after it; with a
// blank as the date separator the date takes the first three parts.
void SplitDateAndTime(const QString& field, QChar dateSep, QString& date, QString& time)
{
  const QStringList parts = field.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // With a slash as separator, 3/15/2020 9:30 splits after the first part; with a blank, 15 3 2020
  // 9:30 splits after the third. simplified() has already reduced runs of white space to one
  // blank.
  const int dateParts = dateSep == QLatin1Char(' ') ? 3 : 1;
  date = parts.mid(0, dateParts).join(QLatin1Char(' '));
  time = parts.mid(dateParts).join(QLatin1Char(' '));
}

// A time of day, h:mm or h:mm:ss (':' or the locale's time separator), with the
// locale's AM or PM text after it or not; none for anything else.
std::optional<TDateTime> ParseTimeOfDay(const QString& text)
{
  const TFormatSettings& fs = DefaultFormatSettings();
  QString t = text.trimmed();
  int pmHours = -1;  // -1: a 24-hour time
  if (!fs.TimeAMString.isEmpty() && t.endsWith(fs.TimeAMString, Qt::CaseInsensitive)) {
    t.chop(fs.TimeAMString.size());
    pmHours = 0;
  } else if (!fs.TimePMString.isEmpty() && t.endsWith(fs.TimePMString, Qt::CaseInsensitive)) {
    t.chop(fs.TimePMString.size());
    pmHours = 12;
  }
  t = t.trimmed();
  if (!fs.TimeSeparator.isNull())
    t.replace(fs.TimeSeparator, QLatin1Char(':'));
  const QStringList parts = t.split(QLatin1Char(':'));
  if (parts.size() < 2 || parts.size() > 3)
    return std::nullopt;
  int v[3] = {0, 0, 0};
  for (int i = 0; i < int(parts.size()); ++i) {
    bool ok = false;
    v[i] = parts[i].toInt(&ok);
    // Only the hour may have a single digit: 9:05 passes, 9:5 does not.
    if (!ok || parts[i].isEmpty() || (i > 0 && parts[i].size() != 2) || v[i] < 0)
      return std::nullopt;
  }
  int hour = v[0];
  if (pmHours >= 0) {
    if (hour < 1 || hour > 12)
      return std::nullopt;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    hour = hour % 12 + pmHours;
  }
  if (hour > 23 || v[1] > 59 || v[2] > 59)
    return std::nullopt;
  return EncodeTime(hour, v[1], v[2]);
}

}  // namespace

// A line whose date or time cannot be read is dropped without a message, so the result may be
// shorter than the file, or empty. Blank lines and lines starting with an apostrophe go first,
// which lets the format line follow leading remarks.
std::vector<TDateFileEntry> ParseDateFileText(const QString& text, TColor defaultColor)
{
  QStringList lines;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    const QString t = raw.trimmed();
    if (!t.isEmpty() && !t.startsWith(QLatin1Char('\'')))
      lines << t;
  }
  QString format;
  // Only the first remaining line can be the format, known by its first letter; without one the
  // system's short date format and separator apply to the entries.
  if (!lines.isEmpty() && QStringLiteral("DMYdmy").contains(lines.first().at(0))) {
    format = lines.takeFirst();
  }
  const QString systemFormat = DefaultFormatSettings().ShortDateFormat;
  std::vector<TDateFileEntry> out;
  for (const QString& line : lines) {
    QString dateField, label, colourName, thickness;
    SplitFourFields(line, dateField, label, colourName, thickness);
    TDateFileEntry e;
    e.Text = label;
    e.Color = colourName.isEmpty() ? defaultColor : NamedColor(QStringLiteral("%1").arg(colourName), defaultColor);
    bool ok = false;
    e.Width = thickness.toInt(&ok);
    if (!ok)
      e.Width = 1;
    const QString usedFormat = format.isEmpty() ? systemFormat : format;
    const QChar sep = format.isEmpty() ? DefaultFormatSettings().DateSeparator : SeparatorOf(format);
    QString dateText, timeText;
    SplitDateAndTime(dateField, sep, dateText, timeText);
    TDateTime timeOfDay = 0;
    if (!timeText.isEmpty()) {
      const std::optional<TDateTime> t = ParseTimeOfDay(timeText);
      if (!t)
        continue;
      timeOfDay = *t;
    }
    // The date is read in one of three ways: group by group when the separator is present, as
    // plain digits when the file gave a format but the text has no separator, and otherwise by
    // ParseFileDateTime.
    if (!sep.isNull() && dateText.contains(sep)) {
      if (!ParseSeparatedDate(dateText, usedFormat, sep, e.Date))
        continue;
    } else if (!format.isEmpty()) {
      // MM/DD/YYYY becomes MMDDYYYY here, which fits a text such as 03152020.
      QString digitsFormat = format;
      if (!sep.isNull())
        digitsFormat.remove(sep);
      try {
        e.Date = ParseShortDate(dateText, digitsFormat);
      } catch (const std::exception&) {
        continue;
      }
    } else {
      const std::optional<TDateTime> d = ParseFileDateTime(dateText);
      if (!d)
        continue;
      e.Date = *d;
    }
    e.Date += timeOfDay;
    out.push_back(e);
  }
  return out;
}

void TDateFileTool::BuildProjection(const TChartPoint& point)
{
  // Reset first, so that FirstPoint can tell a file that did not open from one without usable
  // dates: the latter gives an empty set and still goes on to the second click.
  fileRead_ = false;
  options_ = TDateFileOptions::Create();
  QFile file(options_.DataFileName);
  if (options_.DataFileName.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    const QString message = QStringLiteral("Cannot open date file \"%1\"").arg(options_.DataFileName);
    LogError(message);
    ShowMessageBox(message);
    return;
  }
  fileRead_ = true;
  const std::vector<TDateFileEntry> entries =
    ParseDateFileText(QString::fromLocal8Bit(file.readAll()), options_.LineColor);
  auto set = std::make_unique<TTimeLineSet>(View());
  const TDateTime first = View() ? View()->BarDate(1) : 0;
  const TDateTime lastSlot = View() ? View()->BarDate(View()->TotalBarCount()) : 0;
  for (const TDateFileEntry& e : entries) {
    // Dates from the first to the last slot are kept, both ends included.
    if (CompareTime(true, e.Date, first) > 0 || CompareTime(true, e.Date, lastSlot) < 0)
      continue;
    TChartPoint p = point;
    p.Date = e.Date;
    auto line = NewLine(p, e.Color, e.Width, options_.ShowLabels ? 38 : 0);
    line->SetText(e.Text.left(24));
    set->Add(std::move(line));
  }
  SetScratchSet(std::move(set));
}

uint8_t TDateFileTool::FirstPoint(const TChartPoint& point)
{
  if (AfterLastBar(point))
    return State();
  BuildProjection(point);
  if (!fileRead_ || !ScratchSet())
    return tsFirstPoint;
  RefreshOverlay();
  return tsSecondPoint;
}

// ---- TAutoFibTimeTool

TAutoFibTimeTool::TAutoFibTimeTool(TChartView* view) : TTimeLineTool(view)
{
  SetCursorId(46);
  SetCursor();
}

uint8_t TAutoFibTimeTool::FirstPoint(const TChartPoint& point)
{
  TChartView* view = View();
  const TSwingsManager* swings = view ? view->Box()->SwingsManager() : nullptr;
  const int32_t last = swings && swings->HasPrimary() ? swings->LastPrimarySwingIndex() : -1;
  // The oldest pivot used below is last - 4, so last must be at least 5. A null view leaves last
  // at -1 and ends here, which the later uses of view rely on.
  if (last <= 4) {
    ShowMessageBox(QStringLiteral("Not enough pivots for Fast Fib Time"));
    return tsFinished;
  }
  const QFontMetrics metrics(view->Box()->font());
  // The price step between two stacked sets, read off at two heights of the chart: with a font 15
  // pixels high, at 80 and at 40. The sign turns when the last close lies below the click, so the
  // stack grows the other way.
  float h = view->PixelToPrice(metrics.height() + 65) - view->PixelToPrice(40);
  const TChart* chart = view->Chart();
  if (chart && chart->BarCount() > 0 && chart->LastBar().Close < point.Price)
    h = -h;
  auto pivotDate = [&](int32_t i) {
    TSwingPoint p;
    return swings->PrimarySwing(i, p) && p.Bar ? p.Bar->Date : 0.0;
  };
  const bool labels = TVuZezoIni().ReadFlag("FibTimeAutoHHLLRatios", "LabelsOn", true);
  struct TPlan {
    TRatioList list;
    int32_t a, b, c;
  };
  // Each plan measures from pivot a to b and projects from c. With last at 10 the first measures 7
  // to 8 and projects from 9, the second 6 to 8 from 8, the third 8 to 9 from 9.
  const TPlan plans[] = {
    {TRatioList::CreateFibTimeAutoApp(), last - 3, last - 2, last - 1},
    {TRatioList::CreateFibTimeAutoHHLL(), last - 4, last - 2, last - 2},
    {TRatioList::CreateFibTimeAutoRet(), last - 2, last - 1, last - 1},
  };
  for (int n = 0; n < 3; ++n) {
    const TPlan& plan = plans[n];
    // n still counts for a skipped plan, so the other sets keep their place in the stack.
    if (!plan.list.HasSelectedRow())
      continue;
    const float join = point.Price + float(n) * h;
    TChartPoint base = point;
    base.Price = join - h;
    auto set = std::make_unique<TTimeLineSet>(view);
    auto addLine = [&](TDateTime date, TColor color, int32_t width, uint8_t label, float value) {
      TChartPoint p = base;
      p.Date = date;
      auto line = NewLine(p, color, width, labels ? label : 0, value);
      line->SetPoint1(p);  // no snapping: the lines start one step below the join
      line->SetExtension(3);
      set->Add(std::move(line));
    };
    const TDateTime a = pivotDate(plan.a), b = pivotDate(plan.b), c = pivotDate(plan.c);
    addLine(a, plan.list.LineColor, 1, 5, 1);
    addLine(b, plan.list.LineColor, 1, 5, 1);
    if (c != b)
      addLine(c, plan.list.LineColor, 1, 5, 1);
    const double span = std::fabs(Span(a, b));
    for (const TRatio& row : plan.list.Rows)
      if (row.Selected && row.Value != 0)
        addLine(Project(row.Value, span, c), row.Color, row.Width, 32, row.Value);
    set->SetJoinPrice(join);
    AddToTarget(std::move(set));
  }
  RefreshChart();
  return tsFinished;
}

// ---- report variants

void HandToCustomTimeReport(TChartView* view, std::unique_ptr<TLine> drawing, int32_t a, int32_t b,
                            int kind, int32_t c)
{
  if (!view || !drawing)
    return;
  TQvChartBox* box = view->Box();
  if (!box->ScratchLineSet(kCustomTimeSet))
    box->SetScratchLineSet(kCustomTimeSet, std::make_unique<TLineSet>(view));
  TLineSet* set = box->ScratchLineSet(kCustomTimeSet);
  TLine* raw = drawing.get();
  set->Add(std::move(drawing));
  // The repaint is asked for before the hook runs, so the drawing can show while the hook is at
  // work; the second call covers its removal.
  box->Invalidate();
  // A hook that returns false takes the drawing back; with no hook set it stays.
  if (gReportHook && !gReportHook(a, b, kind, raw, c))
    set->Remove(raw);
  box->Invalidate();
}

TTimeLineForCustomPriceReportTool::TTimeLineForCustomPriceReportTool(TChartView* view, int kind)
  : TTimeLineTool(view), kind_(kind)
{
  SetCursorId(20);
  SetCursor();
}

uint8_t TTimeLineForCustomPriceReportTool::SecondPoint(const TChartPoint&)
{
  if (!Element())
    return State();
  std::unique_ptr<TLine> line = TakeElement();
  line->SetColor(kind_ == 9 ? 0xFF0000 : 0x8000);
  // Read before the line is handed over; this report has a single date, so the one bar serves for
  // a, b and c.
  const int32_t bar = DateToBar(line->Date1());
  HandToCustomTimeReport(View(), std::move(line), bar, bar, kind_, bar);
  return tsFinished;
}

TTime2ForCustomPriceReportTool::TTime2ForCustomPriceReportTool(TChartView* view) : TFibTime2Tool(view)
{
  ratios_ = TRatioList::CreateCycleTime2();
}

void TTime2ForCustomPriceReportTool::BuildProjection(const TChartPoint& point)
{
  auto set = std::make_unique<TTimeLineSet>(View());
  auto start = NewLine(point, clRed, 1, 9);
  auto end = NewLine(point, clRed, 1, 5);
  start_ = start.get();
  end_ = end.get();
  set->Add(std::move(start));
  set->Add(std::move(end));
  for (int i = 1; i <= ratios_.Count(); ++i) {
    const TRatio& row = ratios_.Row(i);
    if (!row.Selected || row.Value == 0)
      continue;
    // Rows from 13 on count as internal and need UseInternal besides their own selection. Label
    // type 11 marks them for UpdateFor.
    if (i >= 13 && !ratios_.UseInternal)
      continue;
    set->Add(NewLine(point, row.Color, row.Width, i >= 13 ? 11 : 32, row.Value));
  }
  SetScratchSet(std::move(set));
}

uint8_t TTime2ForCustomPriceReportTool::FirstPoint(const TChartPoint& point)
{
  BuildProjection(point);
  previewValid_ = false;
  return tsSecondPoint;
}

uint8_t TTime2ForCustomPriceReportTool::SecondPoint(const TChartPoint& point)
{
  TTimeLineSet* set = Set();
  if (!set || !start_ || !end_)
    return State();
  // The clicked bar ends the projection, wherever the last mouse move left it.
  UpdateFor(point);
  if (CompareTime(true, end_->Date1(), start_->Date1()) > 0 && set->Count() >= 2) {
    std::unique_ptr<TLine> first = set->Extract(set->Item(0));
    set->Insert(1, std::move(first));
  }
  // The bars are read while the tool still holds the set, before the pointers are cleared.
  const int32_t a = DateToBar(start_->Date1()), b = DateToBar(end_->Date1());
  start_ = end_ = nullptr;
  HandToCustomTimeReport(View(), TakeScratchSet(), a, b, 6, b);
  return tsFinished;
}

TTime3ForCustomPriceReportTool::TTime3ForCustomPriceReportTool(TChartView* view) : TFibTime3Tool(view) {}

// No ratio lines are added, so UpdateFor only moves c and the join price; the report gets the
// three marks and their bars.
void TTime3ForCustomPriceReportTool::BuildProjection(const TChartPoint& point)
{
  auto set = std::make_unique<TTimeLineSet>(View());
  auto a = NewLine(point, clRed, 1, 33);
  auto b = NewLine(point, clRed, 1, 0);
  auto c = NewLine(point, clRed, 1, 8);
  a_ = a.get();
  b_ = b.get();
  c_ = c.get();
  set->Add(std::move(a));
  set->Add(std::move(b));
  set->Add(std::move(c));
  SetScratchSet(std::move(set));
}

uint8_t TTime3ForCustomPriceReportTool::FirstPoint(const TChartPoint& point)
{
  BuildProjection(point);
  shown_ = 1;
  return tsSecondPoint;
}

uint8_t TTime3ForCustomPriceReportTool::ThirdPoint(const TChartPoint&)
{
  if (!Set() || !a_)
    return State();
  // As in the two-point report, the dates become bars before the set changes hands.
  const int32_t a = DateToBar(a_->Date1()), b = DateToBar(b_->Date1()), c = DateToBar(c_->Date1());
  a_ = b_ = c_ = nullptr;
  HandToCustomTimeReport(View(), TakeScratchSet(), a, b, 7, c);
  return tsFinished;
}
