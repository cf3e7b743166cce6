/*
 * Lets the user pick pivot relations and day counts on toggle buttons, draws the picks on the
 * chart, and on Done copies them into the time projection report and runs it. showEvent binds the
 * form to the active chart box and gives that box two scratch line sets; closeEvent takes them
 * back. In between, RebuildPreview and Clear work on the bound box, even if another one becomes
 * active. The tool buttons start drawing tools through startTool, and their results return through
 * a hook to AskToAdd, which adds a custom row to the report.
 */
#include "timing/reports/ctpbuildform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "chart/view/qvstate.h"
#include "core/data/chart.h"
#include "core/log/messagebox.h"
#include "core/text/colors.h"
#include "core/widgets/rollbar.h"
#include "drawing/line.h"
#include "drawing/lineset.h"
#include "drawing/objects/timeline.h"
#include "drawing/objects/trend.h"
#include "drawing/tools/timetools.h"
#include "drawing/tools/toolstart.h"
#include "timing/reports/reporthost.h"
#include "timing/reports/runreportform.h"
#include "timing/sets/editsetsform.h"
#include "timing/sets/ratiosets.h"
#include "timing/swings/swingsmanager.h"

namespace {

// from and to are pivot numbers as RebuildPreview passes them to SwingNBeforeMarker. In each row
// from is the larger one, so lines run from pivot from to pivot to.
struct TRelation {
  const char* name;
  int from, to;
  TColor color;
};

// The row index is shared: relation i is button i here and switch i of the report in Done.
// Reordering the rows would silently change which switch a button sets.
const TRelation kRelations[9] = {
    {"TR.1", 2, 1, clNavy},  {"TR.3", 4, 1, clGreen}, {"TR.5", 6, 1, 0x0000FF}, {"ATP.1", 3, 2, 0xFF00FF},
    {"ATP.2", 5, 4, clPurple}, {"C:C", 3, 1, clTeal},   {"C", 4, 2, 0xFF0000},   {"C:DC", 6, 2, clOlive},
    {"DC:C", 6, 4, clMaroon}};

// Parallel to toolNames in the constructor. Entry 2, skCTC, is the one showEvent disables on
// charts that are not daily.
const int kToolKinds[4] = {skCT2, skCT3, skCTC, skCTT};

// The button starts without a parent and gets one when its layout is installed in the dialog,
// which then owns it.
QToolButton* Toggle(const QString& text)
{
  auto* b = new QToolButton;
  b->setText(text);
  b->setCheckable(true);
  return b;
}

}  // namespace

// Both host and report may be null. The destructor writes to a report that was passed in, so that
// report has to outlive the builder.
TfrmCTPbuild::TfrmCTPbuild(TReportHost* host, TfrmRunReport* report, QWidget* parent)
    : QDialog(parent), host_(host), report_(report)
{
  auto* v = new QVBoxLayout(this);
  auto* rel = new QGridLayout;
  for (int i = 0; i < 9; ++i) {
    relations_[size_t(i)] = Toggle(QString::fromLatin1(kRelations[i].name));
    // Five to a row: relation 7, "C:DC", lands in row 1, column 2.
    rel->addWidget(relations_[size_t(i)], i / 5, i % 5);
  }
  v->addLayout(rel);
  auto* counts = new QGridLayout;
  counts->addWidget(new QLabel(QStringLiteral("CD:")), 0, 0);
  counts->addWidget(new QLabel(QStringLiteral("TD:")), 1, 0);
  for (int n = 1; n <= 7; ++n) {
    cd_[size_t(n - 1)] = Toggle(QString::number(n));
    td_[size_t(n - 1)] = Toggle(QString::number(n));
    counts->addWidget(cd_[size_t(n - 1)], 0, n);
    counts->addWidget(td_[size_t(n - 1)], 1, n);
  }
  v->addLayout(counts);
  // Tied to clicked, which Qt does not emit for setChecked. PressAll and PressNone can therefore
  // change many buttons and rebuild the preview once at the end.
  auto onToggle = [this] {
    ReleaseTools();
    RebuildPreview();
  };
  for (QToolButton* b : relations_)
    connect(b, &QToolButton::clicked, this, onToggle);
  for (QToolButton* b : cd_)
    connect(b, &QToolButton::clicked, this, onToggle);
  for (QToolButton* b : td_)
    connect(b, &QToolButton::clicked, this, onToggle);

  auto* toolsRow = new QHBoxLayout;
  const char* const toolNames[4] = {"Time2", "Time3", "CD Counts", "TD Counts"};
  for (int i = 0; i < 4; ++i) {
    tools_[size_t(i)] = Toggle(QString::fromLatin1(toolNames[i]));
    // A right click emits no clicked signal, so eventFilter watches for it to open the set editor.
    tools_[size_t(i)]->installEventFilter(this);
    toolsRow->addWidget(tools_[size_t(i)]);
    connect(tools_[size_t(i)], &QToolButton::clicked, this, [this, i] { ToolClicked(i); });
  }
  v->addLayout(toolsRow);

  auto* row = new QHBoxLayout;
  auto add = [&](const QString& text, const QString& hint, auto slot) {
    auto* b = new QPushButton(text);
    b->setToolTip(hint);
    row->addWidget(b);
    connect(b, &QPushButton::clicked, this, slot);
    return b;
  };
  add(QStringLiteral("All"), QString(), [this] { PressAll(); });
  add(QStringLiteral("None"), QString(), [this] { PressNone(); });
  // editSets is read at the moment of the click, so a replacement assigned later takes effect.
  add(QStringLiteral("Sets"), QString(), [this] {
    if (editSets)
      editSets(ReadLastSetType());
  });
  add(QStringLiteral("Clear"), QStringLiteral("Start over"), [this] { Clear(); });
  v->addLayout(row);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(hot_ = Toggle(QStringLiteral("Hot pivots")));
  connect(hot_, &QToolButton::clicked, this, [this](bool on) {
    if (TQvChartBox* box = Box())
      box->SetHotPivots(on);
  });
  auto* done = new QPushButton(QStringLiteral("Done"));
  done->setToolTip(QStringLiteral("Close and build report"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setToolTip(QStringLiteral("Close without building report"));
  auto* help = new QPushButton(QStringLiteral("Help"));
  row2->addWidget(done);
  row2->addWidget(cancel);
  row2->addWidget(help);
  connect(done, &QPushButton::clicked, this, &TfrmCTPbuild::Done);
  connect(cancel, &QPushButton::clicked, this, &TfrmCTPbuild::Cancel);
  v->addLayout(row2);

  editSets = [this](int kind) {
    TfrmEditSets editor(this);
    editor.ShowPage(kind);
    editor.exec();
  };
  rollBar_ = new TQvRollBar(this);
  rollBar_->SetCaption(QStringLiteral("Cust Time Proj."));
  startTool = [this](int kind) {
    TQvChartBox* box = Box();
    if (!box || !box->View())
      return;
    // The two count kinds, skCTC and skCTT, share one tool class that is told the kind; the ratio
    // kinds have a class each.
    std::unique_ptr<TLineTool> tool;
    if (kind == skCT2)
      tool = std::make_unique<TTime2ForCustomPriceReportTool>(box->View());
    else if (kind == skCT3)
      tool = std::make_unique<TTime3ForCustomPriceReportTool>(box->View());
    else
      tool = std::make_unique<TTimeLineForCustomPriceReportTool>(box->View(), kind);
    StartLineTool(box, std::move(tool));
  };
  // The hook asks only the question and ignores the line it is given, so a false answer leaves the
  // drawing to the caller. It captures this, which is why the destructor has to clear it.
  SetCustomTimeReportHook([this](int32_t a, int32_t b, int kind, TLine*, int32_t c) { return AskToAdd(a, b, kind, c); });
  if (report_) {
    report_->showBuilder = [this] { show(); };
    report_->closeBuilder = [this] {
      // Qt sends a close event even to a hidden widget, and closeEvent would then unroll the
      // report window although the builder was not open.
      if (isVisible())
        close();
    };
  }
}

// Clears everything that captured this: the tool hook and the two callbacks held by the report
// form. A later call to one of them would otherwise reach a destroyed builder.
TfrmCTPbuild::~TfrmCTPbuild()
{
  SetCustomTimeReportHook({});
  if (report_) {
    report_->showBuilder = nullptr;
    report_->closeBuilder = nullptr;
  }
}

TQvChartBox* TfrmCTPbuild::Box() const { return host_ ? host_->ActiveChartBox() : nullptr; }

// Null while the builder is closed, because closeEvent resets attached_.
TLineSet* TfrmCTPbuild::PreviewSet() const { return attached_ ? attached_->ScratchLineSet(kPreviewSet) : nullptr; }

TLineSet* TfrmCTPbuild::CustomSet() const { return attached_ ? attached_->ScratchLineSet(kCustomSet) : nullptr; }

// Starts each showing from nothing: buttons up, custom rows gone, two empty scratch sets on the
// active box.
void TfrmCTPbuild::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Spontaneous events come from the window system, for example on restoring a minimised window.
  // Handling them would wipe the user's picks.
  if (event->spontaneous())
    return;
  if (QWidget* main = host_ ? host_->MainWindow() : nullptr)
    move(main->geometry().left() + 10, main->geometry().top() + 23);
  // Rolls the report window up to uncover the chart; closeEvent rolls it down again.
  if (report_ && report_->RollBar() && !report_->RollBar()->IsRolledUp())
    report_->RollBar()->ToggleRollUp();
  for (QToolButton* b : relations_)
    b->setChecked(false);
  for (QToolButton* b : cd_)
    b->setChecked(false);
  for (QToolButton* b : td_)
    b->setChecked(false);
  ReleaseTools();
  if (report_)
    report_->Report().ClearCustomTimeRows();
  TQvChartBox* box = Box();
  // From here on the preview belongs to this box until the builder closes.
  attached_ = box;
  const bool daily = box && box->Chart() && box->Chart()->Interval() == 'D';
  if (box) {
    box->SetScratchLineSet(kPreviewSet, std::make_unique<TLineSet>(box->View()));
    box->SetScratchLineSet(kCustomSet, std::make_unique<TLineSet>(box->View()));
    hot_->setChecked(box->SnapsToPivots());
  }
  // Calendar day counts are offered on daily charts only. PressAll reads this enabled state, so it
  // leaves disabled CD buttons up.
  for (QToolButton* b : cd_)
    b->setEnabled(daily);
  tools_[2]->setEnabled(daily);
}

// Builds a complete new line set from the buttons and swaps it in, so no line has to be found and
// removed when a button is released. With "TR.1" pressed it adds one navy line from pivot 2 to
// pivot 1.
void TfrmCTPbuild::RebuildPreview()
{
  TQvChartBox* box = attached_;
  if (!box)
    return;
  auto set = std::make_unique<TLineSet>(box->View());
  TSwingsManager* m = box->SwingsManager();
  TChart* chart = box->Chart();
  // Finds pivot k back from the marker and fills in its date and price. It returns false without a
  // primary swing or when there is no such pivot, and the caller then skips that line.
  auto pivot = [&](int k, TChartPoint& point) {
    int32_t bar = 0;
    if (!m || !chart || !m->HasPrimary() || !m->SwingNBeforeMarker(chart->Bar(box->MarkerBarNumber()), k, bar))
      return false;
    const TBar& b = chart->Bar(bar);
    const TSwingPoint p = m->PrimarySwingNearBar(b);
    point.Date = b.Date;
    // A pivot of kind 'H' takes the bar's high; any other case, a missing swing point included,
    // takes the low.
    point.Price = p.Exists() && p.Kind == QChar('H') ? b.High : b.Low;
    return true;
  };
  for (int i = 0; i < 9; ++i) {
    TChartPoint a, b;
    if (!relations_[size_t(i)]->isChecked() || !pivot(kRelations[i].from, a) || !pivot(kRelations[i].to, b))
      continue;
    auto line = std::make_unique<TTrend>(box->View(), a);
    line->SetPoint1(a);
    line->SetPoint2(b);
    line->SetColor(kRelations[i].color);
    line->SetWidth(3);
    line->SetExtension(0);
    set->Add(std::move(line));
  }
  for (const auto* toggles : {&cd_, &td_}) {
    for (int n = 1; n <= 7; ++n) {
      TChartPoint a;
      if (!(*toggles)[size_t(n - 1)]->isChecked() || !pivot(n, a))
        continue;
      auto line = std::make_unique<TTime>(box->View(), a);
      line->SetPoint1(a);
      TChartPoint b = a;
      // Both points share one date, which makes the line vertical; the 100 merely keeps the second
      // point apart from the first.
      b.Price = a.Price + 100;
      line->SetPoint2(b);
      line->SetColor(clSilver);
      line->SetExtension(2);
      line->SetWidth(21);
      set->Add(std::move(line));
    }
  }
  box->SetScratchLineSet(kPreviewSet, std::move(set));
  box->update();
}

// setChecked emits no clicked signal, so raising the buttons does not run ToolClicked.
void TfrmCTPbuild::ReleaseTools()
{
  for (QToolButton* b : tools_)
    b->setChecked(false);
}

void TfrmCTPbuild::PressAll()
{
  for (QToolButton* b : relations_)
    b->setChecked(true);
  for (QToolButton* b : cd_)
    b->setChecked(b->isEnabled());
  for (QToolButton* b : td_)
    b->setChecked(true);
  ReleaseTools();
  RebuildPreview();
}

void TfrmCTPbuild::PressNone()
{
  for (QToolButton* b : relations_)
    b->setChecked(false);
  for (QToolButton* b : cd_)
    b->setChecked(false);
  for (QToolButton* b : td_)
    b->setChecked(false);
  RebuildPreview();
}

// Removes the custom rows and the tool drawings together, so no drawing stays on the chart without
// its row in the report.
void TfrmCTPbuild::Clear()
{
  PressNone();
  ReleaseTools();
  if (report_)
    report_->Report().ClearCustomTimeRows();
  if (attached_) {
    attached_->SetScratchLineSet(kCustomSet, std::make_unique<TLineSet>(attached_->View()));
    attached_->update();
  }
}

// Keeps at most one tool button down. The exclusion is done by hand so that a second click can
// also release the pressed button.
void TfrmCTPbuild::ToolClicked(int i)
{
  for (int k = 0; k < 4; ++k)
    if (k != i)
      tools_[size_t(k)]->setChecked(false);
  // The button has changed state before clicked arrives, so unchecked here means the user released
  // it and no tool is to start.
  if (!tools_[size_t(i)]->isChecked())
    return;
  if (TQvChartBox* box = Box()) {
    box->setCursor(Qt::ArrowCursor);
    box->State().SetMouseMode(2);
  }
  if (startTool)
    startTool(kToolKinds[i]);
}

// A right press on a tool button opens the set editor on that tool's kind. Returning true consumes
// the press; other events go on to QDialog.
bool TfrmCTPbuild::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    for (int i = 0; i < 4; ++i) {
      if (watched == tools_[size_t(i)]) {
        // Recorded so that the Sets button, which reads the last kind, opens the same page next
        // time.
        WriteLastSetType(kToolKinds[i]);
        if (editSets)
          editSets(kToolKinds[i]);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool TfrmCTPbuild::AskToAdd(int32_t barA, int32_t barB, int setKind, int32_t barC)
{
  // Done before the question, so the buttons are up whatever the answer.
  ReleaseTools();
  if (MessageDialog(QStringLiteral("Do you want to add this to the report?"), mbYes | mbNo) != mrYes)
    return false;
  if (report_)
    report_->Report().AddCustomTimeRow(barA, barB, setKind, barC);
  return true;
}

bool TfrmCTPbuild::AskAddToReport(int32_t barA, int32_t barB, int setKind, TLine* drawn, int32_t barC)
{
  if (AskToAdd(barA, barB, setKind, barC))
    return true;
  if (TLineSet* set = CustomSet(); set && drawn)
    set->Remove(drawn);
  if (attached_)
    attached_->update();
  return false;
}

// Copies the buttons into the report's switches before running it. RunReport leaves them as they
// are for report type 2 and turns all of them on for the other types.
void TfrmCTPbuild::Done()
{
  if (report_) {
    TTimeProjectionReport& r = report_->Report();
    for (int i = 0; i < 9; ++i)
      r.tcrSwitches[size_t(i)] = relations_[size_t(i)]->isChecked();
    // Switch 0 is the leftmost count column, pivot 7.
    for (int s = 0; s < 7; ++s) {
      // The columns run backwards: s = 0 reads index 6, the button for count 7, and s = 6 reads
      // index 0, the button for count 1.
      r.tradingDaySwitches[size_t(s)] = td_[size_t(6 - s)]->isChecked();
      r.calendarDaySwitches[size_t(s)] = cd_[size_t(6 - s)]->isChecked();
    }
    // Switches 7 to 11 have no button here and stay on.
    for (int s = 7; s < 12; ++s) {
      r.tradingDaySwitches[size_t(s)] = true;
      r.calendarDaySwitches[size_t(s)] = true;
    }
    report_->RunReport();
  }
  close();
}

void TfrmCTPbuild::Cancel() { close(); }

// Undoes what showEvent set up. Done, Cancel and the report form's closeBuilder all end here
// through close().
void TfrmCTPbuild::closeEvent(QCloseEvent* event)
{
  if (attached_) {
    attached_->SetScratchLineSet(kPreviewSet, nullptr);
    attached_->SetScratchLineSet(kCustomSet, nullptr);
    attached_->update();
  }
  // With no box attached, RebuildPreview returns at once and both set accessors give null until
  // the next show.
  attached_ = nullptr;
  if (report_) {
    if (report_->RollBar() && report_->RollBar()->IsRolledUp())
      report_->RollBar()->ToggleRollUp();
    report_->update();
  }
  event->accept();
}
