/*
 * Two floating tool palettes that project rhythm zones from a chart's swing pivots, one into a
 * price strip and one into a time pane. Binding finds the first pivot and the project-from pivot,
 * and must succeed before the palette is shown. Showing starts the host's tool-window mode,
 * listens to the chart's marker and draws; after that each choice or accepted marker move ends in
 * the virtual Redraw, which drops the old report and sets a new one if there are enough pivots.
 * Hiding or destroying the palette undoes what showing started.
 */
#include "window/zones/rhythmzoneforms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/timestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/time/dateformat.h"
#include "core/widgets/rollbar.h"
#include "shell/mdi/mdihost.h"
#include "timing/stats/swstats.h"
#include "timing/swings/swingsmanager.h"
#include "timing/zones/przreport.h"
#include "timing/zones/trzreport.h"
#include "timing/zones/zoneforms.h"
#include "window/chartchildwindow.h"

namespace {

QRadioButton* Radio(const QString& caption, QVBoxLayout* into, const char* name)
{
  // The button has no parent yet; the layout gives it the group box as parent. Radio buttons
  // exclude each other within one parent, so each group box keeps its own choice.
  auto* b = new QRadioButton(caption);
  b->setObjectName(QString::fromLatin1(name));
  into->addWidget(b);
  return b;
}

}  // namespace

// ---- shared part

TRhythmZonePalette::TRhythmZonePalette(TChartChildWindow* window, const QString& caption,
                                       const QString& projectCaption)
    : QWidget(window, Qt::Tool), window_(window)
{
  setWindowTitle(caption);
  rollBar_ = new TQvRollBar(this);
  rollBar_->SetCaption(caption);
  rollBar_->SetShowClose(false);
  rollBar_->OnAfterRollup = [this] {
    if (window_)
      window_->setFocus();
  };

  body_ = new QWidget(this);
  auto* outer = new QVBoxLayout(this);
  // The roll bar is not part of the layout, so the top margin keeps its height free.
  outer->setContentsMargins(4, TRollBar::kBarHeight + 4, 4, 4);
  outer->addWidget(body_);
  auto* layout = new QVBoxLayout(body_);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* sets = new QGroupBox(QStringLiteral("Swings to use"), body_);
  auto* setsLayout = new QVBoxLayout(sets);
  optAll_ = Radio(QStringLiteral("Trading Range"), setsLayout, "optAll");
  optBull_ = Radio(QStringLiteral("Bull"), setsLayout, "optBull");
  optBear_ = Radio(QStringLiteral("Bear"), setsLayout, "optBear");
  optAll_->setChecked(true);
  layout->addWidget(sets);

  auto* dates = new QGridLayout;
  startPivot_ = new QLabel(body_);
  startPivot_->setObjectName(QStringLiteral("lblStartPivotDate"));
  projectFrom_ = new QLabel(body_);
  projectFrom_->setObjectName(QStringLiteral("lblProjectFromDate"));
  dates->addWidget(new QLabel(QStringLiteral("Date of first pivot:")), 0, 0);
  dates->addWidget(startPivot_, 0, 1);
  dates->addWidget(new QLabel(projectCaption), 1, 0);
  dates->addWidget(projectFrom_, 1, 1);
  discard_ = new QSpinBox(body_);
  discard_->setObjectName(QStringLiteral("txtHighLowDiscard"));
  discard_->setRange(0, 99);
  discard_->setSuffix(QStringLiteral("%"));
  discard_->setValue(10);
  dates->addWidget(new QLabel(QStringLiteral("High-Low discard:")), 2, 0);
  dates->addWidget(discard_, 2, 1);
  layout->addLayout(dates);

  // The clicked signal comes from the user's click, not from setChecked, so code can preset a
  // choice without drawing. Redraw is pure virtual in this class, which is fine here because the
  // slots run only after the derived constructor is done.
  for (QRadioButton* b : {optAll_, optBull_, optBear_})
    connect(b, &QRadioButton::clicked, this, [this] { Redraw(); });
  // Unlike clicked, valueChanged also fires when code sets the value; the visibility test keeps
  // SetDiscard on a hidden palette from drawing.
  connect(discard_, &QSpinBox::valueChanged, this, [this] {
    if (isVisible())
      Redraw();
  });
}

// Once the base destructor runs, this class's hideEvent is no longer reached, so the clean-up has
// to be called here. After a normal hide it finds nothing left to do.
TRhythmZonePalette::~TRhythmZonePalette()
{
  // A palette freed while shown ends its tool-window mode and its listener.
  EndShowing();
}

int32_t TRhythmZonePalette::PivotSet() const
{
  if (optBear_->isChecked())
    return kZoneSetBear;
  if (optBull_->isChecked())
    return kZoneSetBull;
  return kZoneSetAll;
}

int32_t TRhythmZonePalette::Discard() const { return discard_->value(); }

void TRhythmZonePalette::SetDiscard(int32_t percent) { discard_->setValue(percent); }

QString TRhythmZonePalette::PrimaryDateText(int32_t index) const
{
  const TSwingsManager* m = box_ ? box_->SwingsManager() : nullptr;
  TSwingPoint s;
  if (!m || !m->PrimarySwing(index, s) || !s.Exists())
    return QString();
  return FormatDateTime(QStringLiteral("dd-mmm-yy"), s.Bar->Date).left(15);
}

void TRhythmZonePalette::BindIndexes(TChartChildWindow* window)
{
  // These members are set before the checks, so a throw leaves the palette partly bound; it must
  // not be shown then.
  window_ = window;
  box_ = window ? window->ChartBox() : nullptr;
  const TSwingsManager* m = box_ ? box_->SwingsManager() : nullptr;
  if (!m || !m->HasReference())
    throw ECreateError(QStringLiteral("Reference Pivots are not loaded"));
  const TSwingPoint r = m->FirstVisibleReferenceSwing();
  TSwingPoint first;
  if (r.Exists())
    FirstIndex = m->NearestPrimarySwing(*r.Bar);
  // The nearest primary swing may lie on another bar, so equal dates are what prove a match. The
  // order of the tests matters: r.Bar is read only after r is known to exist.
  if (!r.Exists() || !m->PrimarySwing(FirstIndex, first) || !first.Exists() || first.Bar->Date != r.Bar->Date)
    throw ECreateError(QStringLiteral("First Reference Pivot does not coincide with a Primary Pivot"));
  const TMarkee* marker = box_->Marker();
  TSwingPoint pivot;
  if (marker)
    PivotIndex = m->NearestPrimarySwing(*marker);
  // Same exact-date test for the marker. Whether this pivot lies far enough behind the first one
  // is not checked here; Redraw decides that and otherwise sets no report.
  if (!marker || !m->PrimarySwing(PivotIndex, pivot) || !pivot.Exists() || pivot.Bar->Date != marker->Date)
    throw ECreateError(QStringLiteral("Markee is not positioned on a Primary Pivot"));
}

void TRhythmZonePalette::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  // Show events can come more than once; the flag keeps each BeginToolWindow paired with one
  // EndToolWindow.
  if (!inToolMode_ && window_) {
    window_->Host().BeginToolWindow();
    inToolMode_ = true;
  }
  if (listener_ < 0 && box_ && box_->Marker())
    listener_ = box_->Marker()->AddListener([this](int32_t bar) { MarkerMoved(bar); }, this);
  // Must come before Redraw: the price palette notes here whether its strip was visible, and
  // Redraw shows the strip.
  Showing();
  startPivot_->setText(PrimaryDateText(FirstIndex));
  projectFrom_->setText(PrimaryDateText(PivotIndex));
  // The palette already counts as visible here, so without the blocker a change from 25 back to 10
  // would draw once from the signal and again below. Each show resets the discard to 10, so a
  // value set beforehand does not last.
  const QSignalBlocker quiet(discard_);
  discard_->setValue(10);
  Redraw();
}

void TRhythmZonePalette::hideEvent(QHideEvent* event)
{
  EndShowing();
  QWidget::hideEvent(event);
}

void TRhythmZonePalette::EndShowing()
{
  // This also runs from the destructor, where an escaping exception would end the program.
  try {
    if (inToolMode_ && window_) {
      // Cleared before the call, so a throw cannot lead to a second EndToolWindow.
      inToolMode_ = false;
      window_->Host().EndToolWindow();
    }
    if (listener_ >= 0 && box_ && box_->Marker())
      box_->Marker()->RemoveListener(listener_);
    listener_ = -1;
  } catch (...) {
    listener_ = -1;
  }
}

void TRhythmZonePalette::MarkerMoved(int32_t bar)
{
  const TSwingsManager* m = box_ ? box_->SwingsManager() : nullptr;
  if (!m || !box_->Chart())
    return;
  const TBar& marked = box_->Chart()->Bar(bar);
  const int32_t i = m->NearestPrimarySwing(marked);
  TSwingPoint s;
  // A move to a bar that is not a primary pivot, or not later than the first pivot, changes
  // nothing: with FirstIndex 4, index 4 is ignored and 5 is taken. Label and report then stay as
  // they were.
  if (!m->PrimarySwing(i, s) || !s.Exists() || s.Bar->Date != marked.Date || FirstIndex >= i)
    return;
  PivotIndex = i;
  projectFrom_->setText(PrimaryDateText(PivotIndex));
  Redraw();
}

void TRhythmZonePalette::Ok()
{
  // The final draw is done while the palette is still shown; hiding then ends the listening but
  // leaves the report in place.
  Redraw();
  hide();
}

void TRhythmZonePalette::RebuildPivots()
{
  // The list depends on the chosen swing set and both indexes, so it is rebuilt at every Redraw.
  // The callers test it for null before use.
  pivots_ = ZonePivotList(PivotSet(), FirstIndex, box_ ? box_->SwingsManager() : nullptr, PivotIndex);
}

void TRhythmZonePalette::AddButtons(QWidget* row)
{
  // The cast relies on the vertical layout the constructor gave body_; rows appear in the order
  // they are added.
  static_cast<QVBoxLayout*>(body_->layout())->addWidget(row);
}

// ---- price palette

TfrmPriceRhythmZones::TfrmPriceRhythmZones(TChartChildWindow* window)
    : TRhythmZonePalette(window, QStringLiteral("Price Rhythm Zones"), QStringLiteral("Project from date:"))
{
  setObjectName(QStringLiteral("TfrmPriceRhythmZones"));
  auto* methods = new QWidget(Body());
  auto* row = new QHBoxLayout(methods);
  row->setContentsMargins(0, 0, 0, 0);
  auto* alt = new QGroupBox(QStringLiteral("Alternate method"), methods);
  auto* altLayout = new QVBoxLayout(alt);
  optAltRange_ = Radio(QStringLiteral("Price range"), altLayout, "optAltRange");
  optAltPct_ = Radio(QStringLiteral(" % Change"), altLayout, "optAltPct");
  optAltRange_->setChecked(true);
  auto* ret = new QGroupBox(QStringLiteral("Retracement method"), methods);
  auto* retLayout = new QVBoxLayout(ret);
  optRetPct_ = Radio(QStringLiteral("% Change"), retLayout, "optRetPct");
  optRetRange_ = Radio(QStringLiteral("Price range"), retLayout, "optRetRange");
  optRetRange_->setChecked(true);
  row->addWidget(alt);
  row->addWidget(ret);
  AddButtons(methods);
  for (QRadioButton* b : {optAltRange_, optAltPct_, optRetPct_, optRetRange_})
    connect(b, &QRadioButton::clicked, this, [this] { Redraw(); });

  auto* buttons = new QWidget(Body());
  auto* b = new QHBoxLayout(buttons);
  b->setContentsMargins(0, 0, 0, 0);
  auto* close = new QPushButton(QStringLiteral("Close PRZ"), buttons);
  close->setObjectName(QStringLiteral("cmdCLosePRZ"));
  auto* ok = new QPushButton(QStringLiteral("Ok"), buttons);
  ok->setObjectName(QStringLiteral("cmdOK"));
  auto* help = new QPushButton(QStringLiteral("Help"), buttons);
  help->setObjectName(QStringLiteral("cmdHelp"));
  for (QPushButton* p : {close, ok, help})
    b->addWidget(p);
  connect(close, &QPushButton::clicked, this, &TfrmPriceRhythmZones::ClosePRZ);
  connect(ok, &QPushButton::clicked, this, &TRhythmZonePalette::Ok);
  connect(help, &QPushButton::clicked, this, [] { LogInfo(QStringLiteral("Help topic %1").arg(8050)); });
  AddButtons(buttons);
  adjustSize();
}

// Throws ECreateError when the chart has no matching pivots, so the caller must be ready to catch
// it.
void TfrmPriceRhythmZones::BindChartWindow(TChartChildWindow* window) { BindIndexes(window); }

int32_t TfrmPriceRhythmZones::RetracementMethod() const { return optRetPct_->isChecked() ? 1 : 0; }

// Alternate codes are 2 and 3, retracement codes 0 and 1, so the two never overlap.
int32_t TfrmPriceRhythmZones::AlternateMethod() const { return optAltPct_->isChecked() ? 3 : 2; }

void TfrmPriceRhythmZones::Showing()
{
  TQvPriceStudyBox* strip = window_ ? window_->PrzBox() : nullptr;
  // Read before show(), or it would be true whenever there is a strip.
  stripWasVisible_ = strip && strip->isVisible();
  if (strip)
    strip->show();
}

void TfrmPriceRhythmZones::Redraw()
{
  TQvPriceStudyBox* strip = window_ ? window_->PrzBox() : nullptr;
  if (!strip || !box_)
    return;
  // Dropping the old report first means that too few pivots leave an empty strip, not zones from
  // an earlier choice.
  strip->SetAnalysis(nullptr);
  const int32_t ret = RetracementMethod();
  const int32_t alt = AlternateMethod();
  const int32_t set = PivotSet();
  const bool wasHidden = !strip->isVisible();
  strip->show();
  // Showing() may have made the strip visible without a new layout, and wasHidden is then false;
  // stripWasVisible_ still tells that the boxes must be laid out.
  if (!stripWasVisible_ || wasHidden)
    window_->LayoutBoxes();
  RebuildPivots();
  // Both tests are needed, as the list follows the chosen set while the indexes count primary
  // swings. With FirstIndex 4, PivotIndex 6 fails (4 < 4) and 7 passes (4 < 5). The report takes
  // the alternate code before the retracement code.
  if (pivots_ && pivots_->Count() >= 3 && FirstIndex < PivotIndex - 2)
    strip->SetAnalysis(std::make_unique<TPRZReport>(box_->View(), set, alt, ret, Discard(), PivotIndex, FirstIndex,
                                                    strip));
  // Runs without a report too, so that a cleared strip is repainted.
  strip->Invalidate();
}

void TfrmPriceRhythmZones::ClosePRZ()
{
  // The strip is hidden before the layout so that the other boxes can take its room; close() then
  // ends the tool-window mode through hideEvent.
  if (TQvPriceStudyBox* strip = window_ ? window_->PrzBox() : nullptr)
    strip->hide();
  if (window_)
    window_->LayoutBoxes();
  close();
}

// ---- time palette

TfrmTimeRhythmZones::TfrmTimeRhythmZones(TChartChildWindow* window)
    : TRhythmZonePalette(window, QStringLiteral("Time Rhythm Zones"), QStringLiteral("Project from:"))
{
  setObjectName(QStringLiteral("TfrmTimeRhythmZones"));
  auto* buttons = new QWidget(Body());
  auto* b = new QHBoxLayout(buttons);
  b->setContentsMargins(0, 0, 0, 0);
  auto* ok = new QPushButton(QStringLiteral("Ok"), buttons);
  ok->setObjectName(QStringLiteral("cmdOK"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel TRZ"), buttons);
  // The price palette's close button has the same object name, so a search by name should start
  // from the palette itself.
  cancel->setObjectName(QStringLiteral("cmdCLosePRZ"));
  auto* help = new QPushButton(QStringLiteral("Help"), buttons);
  help->setObjectName(QStringLiteral("cmdHelp"));
  auto* details = new QPushButton(QStringLiteral("Details..."), buttons);
  details->setObjectName(QStringLiteral("DetailsButton"));
  for (QPushButton* p : {ok, cancel, help, details})
    b->addWidget(p);
  connect(ok, &QPushButton::clicked, this, &TRhythmZonePalette::Ok);
  connect(cancel, &QPushButton::clicked, this, &TfrmTimeRhythmZones::CancelTRZ);
  connect(help, &QPushButton::clicked, this, [] { LogInfo(QStringLiteral("Help topic %1").arg(8030)); });
  connect(details, &QPushButton::clicked, this, &TfrmTimeRhythmZones::Details);
  AddButtons(buttons);
  // Replaces the handler set by the base class: focus goes to the chart box instead of the window.
  RollBar()->OnAfterRollup = [this] {
    if (box_)
      box_->setFocus();
  };
  adjustSize();
}

void TfrmTimeRhythmZones::Bind(TChartChildWindow* window, TQvTimeStudyBox* pane)
{
  // When binding throws, pane_ keeps its former value.
  BindIndexes(window);
  pane_ = pane;
}

void TfrmTimeRhythmZones::Redraw()
{
  if (!pane_ || !box_)
    return;
  // Cleared before the pivot test, so a choice with too few pivots shows no old zones.
  pane_->SetAnalysis(nullptr);
  const int32_t set = PivotSet();
  RebuildPivots();
  if (pivots_ && pivots_->Count() > 2 && FirstIndex < PivotIndex - 2) {
    // The pane is shown and laid out only when there is a report to put in it. window_ needs no
    // test: BindIndexes sets box_ only from a window, so a box means a window. Only this branch
    // marks the window as modified.
    pane_->show();
    window_->LayoutBoxes();
    pane_->SetAnalysis(std::make_unique<TTRZReport>(box_->View(), pane_, FirstIndex, PivotIndex, Discard(), set));
    window_->SetModified(true);
  }
  pane_->Invalidate();
}

void TfrmTimeRhythmZones::CancelTRZ()
{
  if (pane_ && window_)
    window_->RemoveTimeStudyBox(pane_);
  // Set to null at once, whenever the pane itself is deleted, so a later Redraw or Details returns
  // early.
  pane_ = nullptr;
  close();
}

void TfrmTimeRhythmZones::Details()
{
  // The cast gives null both for a pane without analysis and for an analysis of another kind.
  auto* report = pane_ ? dynamic_cast<TTRZReport*>(pane_->Analysis()) : nullptr;
  if (!report)
    return;
  TTimeRhythmZoneDetailForm form(this);
  form.SetReport(report);
  // The pane owns the report and the form only points to it. Being modal, the form blocks the
  // palette's controls, which would otherwise replace the report while it is on view.
  form.exec();
}
