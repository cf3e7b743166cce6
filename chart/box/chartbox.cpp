/*
 * Feeds one price chart's window: builds a chart from a stored record or a live feed, swaps it in
 * and keeps what hangs on it pointed at the chart shown. The open calls store their settings
 * first, then build the chart, and a successful build ends in SetChart, which detaches the swings,
 * replaces the chart, repoints the overlays and lets AttachChart set the hot bar, swings and
 * marker. Scale questions go to the view, and most swing and projection commands go to the layers
 * object, which may be absent. Bars are numbered from 1, so a bar number of 0 can stand for none.
 */
#include "chart/box/chartbox.h"

#include <QPainter>
#include <map>

#include "chart/box/livechartfactory.h"

#include <exception>

#include "chart/box/chartboxpaint.h"
#include "chart/box/chartwindowhost.h"
#include "chart/view/chartview.h"
#include "chart/box/hits.h"
#include "chart/box/hotbar.h"
#include "chart/box/paintcontext.h"
#include "chart/box/pricebox.h"
#include "core/widgets/busycursor.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"

namespace {

// Bar limit used when the Cutoff/Auto setting has no stored value; it travels to the loader as the
// request's loadCount.
constexpr int32_t kDefaultCutoff = 15700;

// Prefix for a factor in the chart title. Exactly 1.0 gives an empty text, so the title shows the
// bare name; 2.0 gives "2*" and 0.5 gives "0.5*".
QString FactorText(double factor)
{
  if (factor == 1.0)
    return QString();
  return QString::number(factor) + QLatin1Char('*');
}

}  // namespace

// The overlays, hot bar and marker made here live until destruction, and SetChart, AttachChart and
// HotBarNumber use them without a null test. Keep their creation unconditional.
TQvChartBox::TQvChartBox(QWidget* owner) : TQvGraphBox(owner)
{
  chartOverlays_ = std::make_unique<TChartOverlayList>();
  barDateFont_ = font();
  state_.Reset(false);
  hotBar_ = std::make_unique<THotBar>(this);
  marker_ = std::make_unique<TMarkee>(this);
  view_ = std::make_unique<TChartView>(this);
  SetChartBox(this);
  // The layers receive the box once its overlays, hot bar, marker and view exist, but before its
  // colours are read. Wave bands set at this point are therefore reloaded by the LoadColors call
  // that follows.
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->MakeParts(*this);
  LoadColors();
  // Has to follow LoadColors, since it copies the Period1 colour that was just read.
  currentPeriodColor_ = colors_.Period1;
}

// The parts are freed by hand because the members' own destruction runs in reverse order of
// declaration, which would free the view before the chart.
TQvChartBox::~TQvChartBox()
{
  // The program's current drawing tool holds this box's view.
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->ReleaseView(view_.get());
  // Objects drawn on the view go before the view and the chart.
  for (auto& slot : indicators_)
    slot.reset();
  hits_.reset();
  study_.reset();
  for (auto& set : scratch_)
    set.reset();
  mainLines_.reset();
  waveBands_.reset();
  swings_.reset();
  chartOverlays_.reset();
  chart_.reset();
  view_.reset();
}

// ---- scale operations

float TQvChartBox::TopPrice() const { return view_->TopPrice(); }
float TQvChartBox::PriceRange() const { return view_->PriceRange(); }
float TQvChartBox::LogTop() const { return view_->LogTop(); }
float TQvChartBox::LogRange() const { return view_->LogRange(); }
double TQvChartBox::XOrigin() const { return view_->XOrigin(); }
double TQvChartBox::XSpan() const { return view_->XSpan(); }

void TQvChartBox::SetLogScale(bool on)
{
  settings_.LogScale = on;
  Invalidate();
}

// Without a chart the base class's format applies, so callers get an answer before anything is
// opened.
int32_t TQvChartBox::ChartPriceFormat() const
{
  return chart_ ? chart_->PriceFormat() : TQvGraphBox::ChartPriceFormat();
}

// Draws in two layers: the base class paints the chart picture, then the value tags go on top with
// a painter of their own. Without a chart or bars it leaves at once, and the after-paint callback
// is not called either.
void TQvChartBox::paintEvent(QPaintEvent* event)
{
  if (!chart_ || chart_->BarCount() <= 0)
    return;
  // Asked before the base class paints, because the answer is about the work that paint is going
  // to do.
  lastPaintDrewChart_ = PictureStale();
  // Raised just around the base paint. Code reached through PaintContent can then tell a screen
  // paint, which gets its tags afterwards, from a call made outside paintEvent.
  paintingPicture_ = true;
  TQvGraphBox::paintEvent(event);
  paintingPicture_ = false;
  {
    // The inner block ends this painter before the callback runs. Qt allows one active painter on
    // a widget at a time, so a callback that paints on the box needs this one gone.
    QPainter painter(this);
    QFont f = font();
    f.setBold(false);
    painter.setFont(f);
    TPaintContext canvas(painter, logicalDpiX());
    DrawShownValueTags(*this, canvas);
  }
  if (afterPaint_)
    afterPaint_(this);
}

void TQvChartBox::PaintContent(TPaintContext& canvas)
{
  PaintChartBox(*this, canvas);
}

// ---- owned parts

TBoxLineSet* TQvChartBox::ScratchLineSetLayer(int n) const
{
  // An index outside the array answers nullptr, the same as an empty slot, so callers need one
  // test for both.
  return n >= 0 && n < int(scratch_.size()) ? scratch_[size_t(n)].get() : nullptr;
}

void TQvChartBox::SetWindowHost(std::unique_ptr<TChartWindowHost> host) { windowHost_ = std::move(host); }

// Takes ownership in either case: a valid index frees the set it replaces, and with an invalid one
// the passed set is freed on return.
void TQvChartBox::SetScratchLineSet(int n, std::unique_ptr<TBoxLineSet> set)
{
  if (n >= 0 && n < int(scratch_.size()))
    scratch_[size_t(n)] = std::move(set);
}

// Stores the study without scanning; RunStudy does that. A null study is accepted and makes
// RunStudy do nothing.
void TQvChartBox::SetStudy(std::unique_ptr<TBoxStudy> study, const QString& name)
{
  study_ = std::move(study);
  studyName_ = name;
}

TBoxAnalysis* TQvChartBox::IndicatorLayer(int slot) const
{
  return slot >= 0 && slot < ciSlotCount ? indicators_[size_t(slot)].get() : nullptr;
}

// A slot number outside 0 to ciSlotCount - 1 is ignored, and the analysis passed with it is freed
// on return.
void TQvChartBox::SetIndicator(int slot, std::unique_ptr<TBoxAnalysis> analysis)
{
  if (slot >= 0 && slot < ciSlotCount)
    indicators_[size_t(slot)] = std::move(analysis);
}

int32_t TQvChartBox::HotBarNumber() const { return hotBar_->Number; }

int32_t TQvChartBox::MarkerBarNumber() const { return marker_->Number; }

// ---- settings

void TQvChartBox::SetChartType(QChar type)
{
  // toLatin1 gives 0 for a character outside Latin-1, so such a type ends in the warning below.
  // The test is case-sensitive: "d" is stored as blank, not as "D".
  const char c = char(type.toLatin1());
  if (c == ' ' || c == 'D' || c == 'W' || c == 'M' || c == 'I') {
    settings_.ChartType = type;
    return;
  }
  LogWarning(QStringLiteral("Unknown chart type \"%1\"; taken as none").arg(type));
  settings_.ChartType = QChar(' ');
}

// Blank passes without a warning because it is the default of TSpreadSettings, so opening a plain
// chart logs nothing here.
void TQvChartBox::SetSpreadOperation(QChar op)
{
  if (op == QChar('*') || op == QChar('-') || op == QChar('/') || op == QChar(' ')) {
    settings_.SpreadOperation = op;
    return;
  }
  LogWarning(QStringLiteral("Unknown spread operation \"%1\"; taken as none").arg(op));
  settings_.SpreadOperation = QChar(' ');
}

// ---- colours

void TQvChartBox::LoadColors()
{
  const QString s = QStringLiteral("Colors");
  // A default-built set supplies the fallbacks. A missing key therefore returns to the built-in
  // colour rather than keeping the one now shown.
  const TChartColors d;
  colors_.SwingUp = ReadGlobalInt(s, QStringLiteral("SwingUp"), d.SwingUp);
  colors_.SwingDown = ReadGlobalInt(s, QStringLiteral("SwingDown"), d.SwingDown);
  colors_.ReferenceSwing = ReadGlobalInt(s, QStringLiteral("ReferenceSwing"), d.ReferenceSwing);
  colors_.ColorBarBackground =
      ReadGlobalInt(s, QStringLiteral("ColorBarBackground"), d.ColorBarBackground);
  colors_.ColorBarIncreasing =
      ReadGlobalInt(s, QStringLiteral("ColorBarIncreasing"), d.ColorBarIncreasing);
  colors_.ColorBarDecreasing =
      ReadGlobalInt(s, QStringLiteral("ColorBarDecreasing"), d.ColorBarDecreasing);
  colors_.Period1 = ReadGlobalInt(s, QStringLiteral("Period1"), d.Period1);
  colors_.Period2 = ReadGlobalInt(s, QStringLiteral("Period2"), d.Period2);
  colors_.CandleDown = ReadGlobalInt(s, QStringLiteral("CandleDown"), d.CandleDown);
  colors_.CandleUp = ReadGlobalInt(s, QStringLiteral("CandleUp"), d.CandleUp);
  colors_.Box = ReadGlobalInt(s, QStringLiteral("Box"), d.Box);
  const TColor background = ReadGlobalInt(s, QStringLiteral("ChartBackground"), d.ChartBackground);
  const TColor foreground = ReadGlobalInt(s, QStringLiteral("Foreground"), d.Foreground);
  // Background and foreground are stored by this call, which also updates the parent's palette and
  // repaints. The other six values were stored above and are written again unchanged.
  SetColors(background, foreground, colors_.ColorBarBackground, colors_.ColorBarDecreasing,
            colors_.ColorBarIncreasing, colors_.ReferenceSwing, colors_.SwingDown, colors_.SwingUp);
  // The wave bands are told separately, as SetColors does not reach them.
  if (waveBands_)
    waveBands_->ReloadColors();
}

// Sets eight of the chart colours; the period, candle and box colours keep their values.
void TQvChartBox::SetColors(TColor background, TColor foreground, TColor colourBarBackground,
                            TColor colourBarDecreasing, TColor colourBarIncreasing,
                            TColor reference, TColor swingDown, TColor swingUp)
{
  colors_.ChartBackground = background;
  colors_.Foreground = foreground;
  colors_.ColorBarBackground = colourBarBackground;
  colors_.ColorBarDecreasing = colourBarDecreasing;
  colors_.ColorBarIncreasing = colourBarIncreasing;
  colors_.ReferenceSwing = reference;
  colors_.SwingDown = swingDown;
  colors_.SwingUp = swingUp;
  if (QWidget* form = parentWidget()) {
    QPalette pal = form->palette();
    // The parent's palette is replaced only on a real difference, because a new palette makes Qt
    // notify the parent and its child widgets, this box among them.
    if (pal.color(QPalette::Window) != ColorToQColor(background)) {
      pal.setColor(QPalette::Window, ColorToQColor(background));
      form->setPalette(pal);
    }
  }
  Invalidate();
}

// Works on copies of the box's font and colour and then writes them back through setFont and
// SetFontColor. The bar-date font is changed in place.
void TQvChartBox::LoadFonts()
{
  QFont f = font();
  int32_t color = FontColor();
  SetFontFromIni(f, color, QStringLiteral("chart font"));
  setFont(f);
  SetFontColor(color);
  int32_t dateColor = barDateFontColor_;
  SetFontFromIni(barDateFont_, dateColor, QStringLiteral("Bar Date font"));
  barDateFontColor_ = dateColor;
  Invalidate();
}

// ---- opening a chart

TLoadRequest TQvChartBox::LoadRequestFor(QChar chartType, TDateTime date, int32_t count,
                                         uint8_t mode) const
{
  // Combines the arguments with the tick and spread fields of settings_. Those fields must be up
  // to date before CreateChart is called; OpenAtDate relies on what the last open left there.
  TLoadRequest r;
  const char c = char(chartType.toLatin1());
  // Weekly and monthly are passed on as their letter. "D", "I", blank and everything else become
  // 0.
  r.compression = c == 'W' || c == 'M' ? c : 0;
  r.genTick.isDay = settings_.GenTickIsDay;
  r.genTick.isEvening = settings_.GenTickIsEvening;
  r.genTick.isBarsPerDay = settings_.GenTickIsBarsPerDay;
  r.genTick.bars = settings_.GenTickBars;
  r.genTick.extendPct = settings_.GenTickExtendPct;
  r.loadMode = mode;
  r.loadCount = count;
  r.startDate = date;
  r.isSpread = settings_.IsSpread;
  r.spreadDir = settings_.SpreadDir;
  r.spreadFile = settings_.SpreadFile;
  r.spreadChartName = settings_.SpreadChartName;
  r.spreadVendor = settings_.SpreadVendor;
  r.spreadOp = char(settings_.SpreadOperation.toLatin1());
  r.spreadFactor1 = settings_.SpreadFactor1;
  r.spreadFactor2 = settings_.SpreadFactor2;
  r.spreadFactor3 = settings_.SpreadFactor3;
  return r;
}

// Fills settings_ first because LoadRequestFor reads the spread from there, then loads at most the
// cut-off number of bars, counted from the end (mode 1). When the load fails, the chart already
// shown stays in place.
int TQvChartBox::OpenChart(bool live, int32_t chartNumber, QChar chartType,
                           const TSpreadSettings& spread)
{
  TBusyCursor busy;
  settings_.Live = live;
  settings_.IsSpread = spread.IsSpread;
  settings_.SpreadDir = spread.Dir;
  settings_.SpreadFile = spread.File;
  settings_.SpreadChartName = spread.ChartName;
  settings_.SpreadVendor = spread.Vendor;
  SetSpreadOperation(spread.Operation);
  settings_.SpreadFactor1 = spread.Factor1;
  settings_.SpreadFactor2 = spread.Factor2;
  settings_.SpreadFactor3 = spread.Factor3;
  settings_.ChartNumber = chartNumber;
  if (chartNumber <= 0) {
    ShowMessageBox(QStringLiteral("System Error: Trying to create Scenario; Bad ChartNo."));
    return -1;
  }
  SetChartType(chartType);
  const int32_t limit = ReadGlobalInt(QStringLiteral("Cutoff"), QStringLiteral("Auto"), kDefaultCutoff);
  // Passes the stored type, not the argument, so a letter that SetChartType turned into blank is
  // also loaded as blank.
  if (CreateChart(chartNumber, settings_.ChartType, NowDateTime(), limit, 1) != 0) {
    LogError(QStringLiteral("Unable to open file. It may be missing or corrupted"));
    return -1;
  }
  return 0;
}

int TQvChartBox::OpenLiveChart(bool live, const QString& symbol, bool requestByDays,
                               int32_t numberOfDays, const QString& interval, bool allSessions,
                               int32_t feedKind, QChar chartType, bool isSpread,
                               QChar spreadOperation, double factor1, double factor2,
                               double factor3)
{
  // The settings are filled before CreateLiveChart because the factory is given the box itself and
  // can read them.
  settings_.Live = live;
  settings_.IsSpread = isSpread;
  SetSpreadOperation(spreadOperation);
  settings_.SpreadFactor1 = factor1;
  settings_.SpreadFactor2 = factor2;
  settings_.SpreadFactor3 = factor3;
  settings_.RequestByDays = requestByDays;
  settings_.NumberOfDays = numberOfDays;
  // The texts of an earlier file spread are cleared, or Title would go on naming that second
  // series.
  settings_.SpreadDir.clear();
  settings_.SpreadFile.clear();
  settings_.SpreadChartName.clear();
  settings_.SpreadVendor.clear();
  TBusyCursor busy;
  // The count of -1 is handed to the factory untouched as args.Count; the request is described by
  // requestByDays and numberOfDays.
  const int result = CreateLiveChart(symbol, interval, allSessions, feedKind, requestByDays,
                                     numberOfDays, -1, chartType);
  if (result != 0)
    LogError(QStringLiteral("Cannot access data file. Check symbol and try again."));
  return result;
}

// Reopens the chart number and type kept in settings_, so an OpenChart must have set them. An
// exception derived from std::exception is logged and becomes -1.
int TQvChartBox::OpenAtDate(TDateTime date)
{
  try {
    const int32_t limit =
        ReadGlobalInt(QStringLiteral("Cutoff"), QStringLiteral("Auto"), kDefaultCutoff);
    // Date 0 means no start date and loads the last bars up to the limit (mode 1); any other date
    // loads from that date (mode 2).
    return CreateChart(settings_.ChartNumber, settings_.ChartType, date, limit, date != 0 ? 2 : 1);
  } catch (const std::exception& e) {
    LogError(QString::fromUtf8(e.what()));
    return -1;
  }
}

// The new chart is built completely before SetChart gives up the old one, so a return of -1 leaves
// the box as it was.
int TQvChartBox::CreateChart(int32_t chartNumber, QChar chartType, TDateTime date, int32_t count,
                             uint8_t mode)
{
  bool ok = false;
  std::unique_ptr<TChart> chart =
      TChart::CreateFromRecord(chartNumber, ok, LoadRequestFor(chartType, date, count, mode));
  if (!ok || !chart)
    return -1;
  SetChart(std::move(chart));
  return 0;
}

// Looks up the factory registered for the feed, fills its arguments and shows the chart it
// returns. The current chart is replaced only on success.
int TQvChartBox::CreateLiveChart(const QString& symbol, const QString& interval, bool allSessions,
                                 int32_t feedKind, bool requestByDays, int32_t numberOfDays,
                                 int32_t count, QChar chartType)
{
  settings_.RequestByDays = requestByDays;
  settings_.NumberOfDays = numberOfDays;
  const TLiveChartFactory* factory = LiveChartFactory(feedKind);
  // Covers both an unregistered feed kind and one registered with an empty factory, which must not
  // be called.
  if (!factory || !*factory) {
    // The last arg call takes both texts at once, so a percent sign with a digit inside the symbol
    // is not mistaken for a place marker.
    LogWarning(QStringLiteral("Live feed %1 not connected; %2 %3 not opened")
                   .arg(feedKind)
                   .arg(symbol, interval));
    return -1;
  }
  TLiveChartArgs args;
  args.Symbol = symbol;
  args.Interval = interval;
  args.AllSessions = allSessions;
  args.RequestByDays = requestByDays;
  args.NumberOfDays = numberOfDays;
  args.Count = count;
  const QChar letter = chartType.toUpper();
  // Lower case is accepted here, unlike in SetChartType: "w" gives "W". Blank and unknown letters
  // give "I".
  args.IntervalLetter = letter == 'D' || letter == 'W' || letter == 'M' ? letter : QChar('I');
  // Starts as a failure, so a factory that returns without setting the status is not taken for a
  // success.
  int status = -1;
  std::unique_ptr<TChart> chart = (*factory)(*this, args, status);
  // A status other than 0 goes back to the caller as it is, even if a chart came with it. Status 0
  // without a chart becomes -1, so 0 always means that a chart was set.
  if (status != 0 || !chart)
    return status != 0 ? status : -1;
  SetChart(std::move(chart));
  return 0;
}

namespace {
// The map is a local static, built at first use. Factories can therefore be registered from static
// initialisers in other source files, whatever order those run in.
std::map<int32_t, TLiveChartFactory>& LiveFactories()
{
  static std::map<int32_t, TLiveChartFactory> factories;
  return factories;
}
}  // namespace

// A second registration for the same feed kind replaces the first.
void RegisterLiveChartFactory(int32_t feedKind, TLiveChartFactory factory)
{
  LiveFactories()[feedKind] = std::move(factory);
}

// Uses find rather than the index operator, which would add an empty entry for an unknown kind.
// The pointer stays valid when other kinds are registered, since map entries do not move.
const TLiveChartFactory* LiveChartFactory(int32_t feedKind)
{
  auto it = LiveFactories().find(feedKind);
  return it == LiveFactories().end() ? nullptr : &it->second;
}

// Takes ownership and frees the previous chart. A null chart is accepted: the overlays then get
// nullptr and AttachChart does nothing.
void TQvChartBox::SetChart(std::unique_ptr<TChart> chart)
{
  // The swings let go of the old chart while it still exists; the assignment below frees it.
  if (swings_)
    swings_->DetachChart();
  chart_ = std::move(chart);
  chartOverlays_->SetMainChart(chart_.get());
  AttachChart();
  Invalidate();
}

// Connects the parts to a chart that has bars. With none it returns early, leaving the hot bar
// alone and the swings detached until it is called again with bars loaded.
void TQvChartBox::AttachChart()
{
  if (!chart_ || chart_->BarCount() == 0)
    return;
  isGenTick_ = chart_->Bars() && chart_->Bars()->IsGenTick();
  // The hot bar starts on the first bar; RefreshAnalyses later moves it to the last one.
  hotBar_->Assign(&chart_->Bar(1));
  if (swings_)
    swings_->AttachChart(chart_.get());
  // Comes after the swings are attached, because the marker's place is asked from them.
  MarkLastSwing();
}

// The swings and overlays drop the chart before it is freed. settings_ is kept, so OpenAtDate can
// open the same chart number again.
void TQvChartBox::CloseChart()
{
  if (swings_)
    swings_->DetachChart();
  chartOverlays_->SetMainChart(nullptr);
  chart_.reset();
  Invalidate();
}

QString TQvChartBox::Title() const
{
  const QString name = chart_ ? chart_->GetName() : QString();
  if (!settings_.IsSpread)
    return name;
  // With names A and B, operation "-" and factors 0.5, 2 and 1, the title reads "Spread -
  // 0.5*(2*A, B)". A blank operation is titled like "/", as a ratio.
  const QChar op = settings_.SpreadOperation;
  const QString kind = op == QChar('*')   ? QStringLiteral("Product")
                       : op == QChar('-') ? QStringLiteral("Spread")
                                          : QStringLiteral("Ratio");
  return QStringLiteral("%1 - %2(%3%4, %5%6)")
      .arg(kind, FactorText(settings_.SpreadFactor1), FactorText(settings_.SpreadFactor2), name,
           FactorText(settings_.SpreadFactor3), settings_.SpreadChartName);
}

// ---- queries

char TQvChartBox::IntervalLetter() const { return chart_ ? chart_->Interval() : 0; }

int32_t TQvChartBox::FirstVisibleBar() const { return view_ ? view_->FirstVisibleBar() : 1; }

int32_t TQvChartBox::LastVisibleBar() const { return view_ ? view_->LastVisibleBar() : 1; }

QString TQvChartBox::SymbolText() const { return chart_ ? chart_->SymbolText() : QString(); }

QString TQvChartBox::IntervalText() const { return chart_ ? chart_->IntervalText() : QString(); }

bool TQvChartBox::AllSessions() const { return chart_ && chart_->AllSessions(); }

bool TQvChartBox::Reload() { return chart_ && chart_->Reload(); }

bool TQvChartBox::ReloadBars(int32_t count)
{
  if (!chart_ || !chart_->Bars())
    return false;
  // A file chart is cut off within its own bars, not at the file's first ones.
  return chart_->IsLive() ? chart_->Bars()->ReloadCount(count) : chart_->Bars()->ReloadCutoff(count);
}

float TQvChartBox::BarX(int32_t bar) const { return view_->BarX(bar); }

float TQvChartBox::PivotX(const TBar& pivot) const
{
  if (!chart_ || chart_->BarCount() == 0 || pivot.Date < chart_->Bar(1).Date)
    return -1;
  return state_.CalendarDays() ? float(pivot.Date) : float(chart_->BarOfDate(pivot.Date));
}

// ---- swings

void TQvChartBox::SetSwingsManager(std::unique_ptr<TBoxSwings> manager)
{
  // Frees the old manager. If no bars are loaded yet, the new one stays unattached here and
  // AttachChart connects it once a chart arrives.
  swings_ = std::move(manager);
  if (swings_ && chart_ && chart_->BarCount() > 0) {
    swings_->AttachChart(chart_.get());
    MarkLastSwing();
  }
}

bool TQvChartBox::HasPrimarySwings() const { return swings_ && swings_->HasPrimary(); }

bool TQvChartBox::HasReferenceSwings() const { return swings_ && swings_->HasReference(); }

namespace {

// One asker serves every box in the program. The setter and the getter both go through this
// reference.
TQvChartBox::TConvertSwingsAsker& ConvertAsker()
{
  static TQvChartBox::TConvertSwingsAsker asker;
  return asker;
}

}  // namespace

void TQvChartBox::SetConvertSwingsAsker(TConvertSwingsAsker asker)
{
  ConvertAsker() = std::move(asker);
}

const TQvChartBox::TConvertSwingsAsker& TQvChartBox::ConvertSwingsAsker() { return ConvertAsker(); }

// Like the other swing commands below, this hands the box to the layers object, which does the
// work. Without one nothing happens, so AtrSwings can still return nullptr afterwards.
void TQvChartBox::UseAtrSwings()
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->UseAtrSwings(*this);
}

void TQvChartBox::UseManualSwings()
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->UseManualSwings(*this);
}

// Needs a chart with interval letter "I"; on daily, weekly or monthly charts the call does
// nothing.
void TQvChartBox::AddDayProjection()
{
  if (TChartBoxLayers* layers = ChartBoxLayers(); layers && chart_ && IsIntraday())
    layers->BuildDayProjection(*this);
}

void TQvChartBox::AddDailyPivots()
{
  if (TChartBoxLayers* layers = ChartBoxLayers(); layers && chart_ && IsIntraday())
    layers->BuildDailyPivots(*this);
}

void TQvChartBox::RemoveDayProjection()
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->RemoveDayProjection(*this);
}

void TQvChartBox::RemoveDailyPivots()
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->RemoveDailyPivots(*this);
}

// Every kind other than manual counts as automatic. Without a manager both this and
// HasManualSwings are false, so neither is simply the opposite of the other.
bool TQvChartBox::HasAutoSwings() const
{
  return swings_ && swings_->Kind() != TBoxSwings::kManualKind;
}

bool TQvChartBox::HasManualSwings() const
{
  return swings_ && swings_->Kind() == TBoxSwings::kManualKind;
}

bool TQvChartBox::PrimarySwingsChanged() const { return swings_ && swings_->PrimaryChanged(); }
bool TQvChartBox::ReferenceSwingsChanged() const { return swings_ && swings_->ReferenceChanged(); }

void TQvChartBox::SelectPrimary(int32_t key)
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->SelectPrimary(*this, key);
}

void TQvChartBox::SelectReference(int32_t key)
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->SelectReference(*this, key);
}

void TQvChartBox::ClosePrimary()
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->ClosePrimary(*this);
}

void TQvChartBox::CloseReference()
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->CloseReference(*this);
}

// Without layers the answer is true, as nothing can cancel the conversion; IsPivotAtHotBar answers
// false in the same case.
bool TQvChartBox::EnsureManualSwings()
{
  TChartBoxLayers* layers = ChartBoxLayers();
  return !layers || layers->EnsureManualSwings(*this);
}

bool TQvChartBox::IsPivotAtHotBar(bool primary)
{
  TChartBoxLayers* layers = ChartBoxLayers();
  return layers && layers->IsPivotAtHotBar(*this, primary);
}

void TQvChartBox::TogglePivotAtHotBar(bool primary, float price)
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->TogglePivotAtHotBar(*this, primary, price);
}

void TQvChartBox::EditSwingKey(QChar key, bool primary)
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->EditSwingKey(*this, key, primary);
}

void TQvChartBox::LabelSwings(bool lows, bool highs)
{
  if (TChartBoxLayers* layers = ChartBoxLayers())
    layers->LabelSwings(*this, lows, highs);
  Invalidate();
}

bool TQvChartBox::SnapsToPivots() const { return hotPivots_ && HasPrimarySwings(); }

void TQvChartBox::MarkLastSwing()
{
  if (!HasPrimarySwings() || !chart_)
    return;
  const int32_t last = swings_->LastPrimaryPivot();
  // A pivot number of 0 or less means there is none, and the marker then stays where it is.
  if (last > 0)
    marker_->SetPosition(chart_->Bar(last));
}

int32_t TQvChartBox::BarToPixel(int32_t n) const { return XToPixel(BarX(n)); }

double TQvChartBox::BarToPixelF(int32_t n) const { return XToPixelF(BarX(n)); }

// Each call stores its answer, so switching FreezeScale on holds the range last used. If 98 to 104
// was stored, later calls return 98 to 104 whichever bars are asked for. Both stored values start
// at -1, meaning not set, so a first call with the freeze already on still measures the bars.
void TQvChartBox::PriceRange(int32_t first, int32_t last, float& low, float& high)
{
  if (settings_.FreezeScale && settings_.FrozenLow > -1 && settings_.FrozenHigh > -1) {
    low = settings_.FrozenLow;
    high = settings_.FrozenHigh;
  } else if (chart_) {
    // HighLowBetween takes the high before the low, the reverse of this method's own parameters.
    chart_->HighLowBetween(first, last, high, low);
  } else {
    low = high = 0;
  }
  settings_.FrozenLow = low;
  settings_.FrozenHigh = high;
}

// ---- crosshair and hints

void TQvChartBox::ShowValuesAt(int32_t bar)
{
  // Asking for the bar already shown causes no repaint.
  if (valuesBar_ == bar)
    return;
  valuesBar_ = bar;
  update();  // the tags are drawn over the kept picture
}

TDateTime TQvChartBox::CrosshairDate() const
{
  // The total bar count is tested first, so the view is not asked to turn a pixel into a date for
  // a chart without bars.
  return chart_ && chart_->TotalBarCount() > 0 ? view_->PixelToDate(crosshair_.x()) : 0;
}

int32_t TQvChartBox::CrosshairBar() const
{
  return chart_ && chart_->TotalBarCount() > 0
             ? view_->BarAtPixel(crosshair_.x(), crosshair_.y(), ' ')
             : 0;
}

float TQvChartBox::CrosshairPrice() const
{
  return chart_ ? view_->PixelToPrice(crosshair_.y()) : 0.0f;
}

void TQvChartBox::ShowPriceMarker(float price)
{
  if (priceBox_)
    priceBox_->ShowPriceMarker(price);
}

QString TQvChartBox::HintAt(int32_t x, int32_t y) const
{
  int distance = 10;
  return mainLines_ ? mainLines_->HintAt(x, y, distance) : QString();
}

// ---- study

void TQvChartBox::ClearStudy()
{
  hits_.reset();
  study_.reset();
  studyName_.clear();
}

// Scans from bar 1 to the last bar into a fresh hit list, so results of an earlier run do not pile
// up. Without a study or a chart the existing hits are left alone.
void TQvChartBox::RunStudy()
{
  if (!study_ || !chart_)
    return;
  hits_ = std::make_unique<THits>();
  study_->Scan(chart_.get(), 1, *hits_, chart_->BarCount());
}

// ---- training

int TQvChartBox::ReloadTo(int32_t n)
{
  TBusyCursor busy;
  if (!ReloadBars(n))
    return -1;
  // The training position is only ever lowered here, never set to n. At position 500 with 300 bars
  // loaded it becomes 300; at 150 it stays 150. chart_ is known to exist because ReloadBars
  // succeeded.
  settings_.TrainingLastBar = std::min(settings_.TrainingLastBar, chart_->BarCount());
  return 0;
}

// Moves the training position by delta and reloads up to it. False means that the reload failed.
bool TQvChartBox::StepTraining(int32_t delta)
{
  // A step to bar 0 or below is ignored and still answers true: from position 3, a delta of -5
  // changes nothing.
  if (settings_.TrainingLastBar + delta <= 0)
    return true;
  settings_.TrainingLastBar += delta;
  const bool ok = ReloadBars(settings_.TrainingLastBar);
  // Stops the position at the bars really loaded: from 298, a step of 5 asks for 303, and if 300
  // bars come back the position is 300.
  if (ok)
    settings_.TrainingLastBar = std::min(settings_.TrainingLastBar, chart_->BarCount());
  return ok;
}

// ---- after new bars

void TQvChartBox::RefreshAnalyses()
{
  // The swings are brought up to date first, because the marker may be placed from them. No
  // repaint is requested in this method itself.
  if (!chart_ || chart_->BarCount() == 0)
    return;
  if (swings_) {
    swings_->UpdateOnNewBars();
    // Trimming uses the dates of the first and last bar now loaded, so pivots outside a shortened
    // chart are removed before the marker is checked.
    swings_->TrimToDates(chart_->Bar(1).Date, chart_->LastBar().Date);
    // A marker left beyond the bars (a cut-off) goes back to the last swing.
    if (marker_->Number > chart_->BarCount())
      MarkLastSwing();
  }
  if (mainLines_)
    mainLines_->UpdateOnNewBars();
  // Adding again replaces the old lines, so the projection follows the new bars without doubling.
  if (state_.DayProjectionShown())
    AddDayProjection();
  hotBar_->Assign(&chart_->LastBar());
  for (auto& indicator : indicators_) {
    if (!indicator)
      continue;
    // The try block sits inside the loop, so an exception from one indicator is logged with its
    // name and the remaining slots are still recalculated.
    try {
      indicator->Recalculate();
    } catch (const std::exception& e) {
      LogError(QStringLiteral("Exception in Indicator: ") + indicator->ElementName() +
               QStringLiteral(" - ") + QString::fromUtf8(e.what()));
    }
  }
}
