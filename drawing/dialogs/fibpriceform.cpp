/*
 * Runs the floating palette that starts the price projection tools, either in the end-of-wave
 * layout or in the custom projection layout. The flag cppMode_ separates the two: when it is set,
 * tools also get the active chart's projection list, and closing asks about unsaved rows. The
 * owner supplies callbacks such as ActiveBox and ActiveGrid after construction, so they are tested
 * before use and may be missing. Settings are read when the palette is built and shown, and
 * written when a close goes through.
 */
#include "drawing/dialogs/fibpriceform.h"
#include "core/files/helptopic.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "chart/box/chartbox.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/widgets/colorbutton.h"
#include "core/widgets/rollbar.h"
#include "core/settings/vuzezoini.h"
#include "drawing/cpp/cppgridform.h"
#include "drawing/cpp/pricehistogram.h"
#include "drawing/dialogs/eowratiosform.h"
#include "drawing/tools/price/eowtools.h"
#include "drawing/tools/price/pricetools.h"
#include "drawing/tools/toolstart.h"
#include "timing/swings/swingsmanager.h"

namespace {

// Reading and writing share this section name, so both sides stay in step.
const QString kSection = QStringLiteral("FibPrice");

// A wave button whose right-button press opens its ratio dialog.
class TWaveButton : public QPushButton {
public:
  TWaveButton(const QString& text, int wave, QWidget* parent) : QPushButton(text, parent), wave_(wave) {}

protected:
  void mousePressEvent(QMouseEvent* e) override
  {
    // Returning without the base call means a right press neither checks the button nor emits
    // clicked, so no tool starts.
    if (e->button() == Qt::RightButton) {
      TfrmEOWRatios dialog(wave_, window());
      dialog.exec();
      return;
    }
    QPushButton::mousePressEvent(e);
  }

private:
  int wave_;
};

}  // namespace

TfrmFibPrice::TfrmFibPrice(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
  setWindowTitle(QStringLiteral("Fib Price"));
  rollBar_ = new TQvRollBar(this);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 2, 4, 4);
  grid->setVerticalSpacing(2);
  const char* names[6] = {"W2", "W3", "W4", "W5", "WC", "WG"};
  // Index and wave differ by 2: button 0 is "W2" and starts wave 2, button 5 is "WG" and starts
  // wave 7. WaveButton does the reverse.
  for (int i = 0; i < 6; ++i) {
    waves_[i] = new TWaveButton(QString::fromLatin1(names[i]), i + 2, this);
    waves_[i]->setCheckable(true);
    waves_[i]->setFixedHeight(22);
    grid->addWidget(waves_[i], 0, i);
    connect(waves_[i], &QPushButton::clicked, this, [this, i] { StartWaveTool(i + 2); });
  }
  waves_[5]->setToolTip(QStringLiteral("Gartley"));
  highLow_ = new QRadioButton(QStringLiteral("H-L"), this);
  closes_ = new QRadioButton(QStringLiteral("Closes"), this);
  highLow_->setChecked(true);
  grid->addWidget(highLow_, 1, 0, 1, 2);
  grid->addWidget(closes_, 1, 2, 1, 2);
  labels_ = new QCheckBox(QStringLiteral("Labels on"), this);
  showAll_ = new QCheckBox(QStringLiteral("Show all proj."), this);
  showRefs_ = new QCheckBox(QStringLiteral("Show reference lines"), this);
  grid->addWidget(labels_, 2, 0, 1, 3);
  grid->addWidget(showAll_, 2, 3, 1, 3);
  grid->addWidget(showRefs_, 3, 0, 1, 6);
  // The colours of the Ret, App and Exp tools.
  auto* colours = new QHBoxLayout;
  // The table holds the addresses of the member pointers, so the loop below fills ret_, app_ and
  // exp_ while it lays the buttons out.
  const struct {
    const char* label;
    TWin95ColorButton** button;
    TColor color;
  } picks[] = {{"Ret:", &ret_, 0xFF0000}, {"App:", &app_, 255}, {"Exp:", &exp_, 0x8000}};
  for (const auto& pick : picks) {
    colours->addWidget(new QLabel(QString::fromLatin1(pick.label), this));
    *pick.button = new TWin95ColorButton(this);
    (*pick.button)->SetColor(pick.color);
    colours->addWidget(*pick.button);
  }
  hotPivots_ = new QPushButton(QStringLiteral("HP"), this);
  hotPivots_->setToolTip(QStringLiteral("Hot pivots"));
  hotPivots_->setCheckable(true);
  hotPivots_->setFixedSize(30, 22);
  colours->addStretch();
  colours->addWidget(hotPivots_);
  grid->addLayout(colours, 4, 0, 1, 6);
  connect(hotPivots_, &QPushButton::clicked, this, [this](bool on) {
    // An owner that sets HotPivotsCommand takes over the switch completely; the chart is told
    // directly only when there is none.
    if (HotPivotsCommand)
      HotPivotsCommand(on);
    else if (TQvChartBox* box = ActiveBox ? ActiveBox() : nullptr)
      box->SetHotPivots(on);
    ReleaseToolButtons();
  });
  binLabel_ = new QLabel(QStringLiteral("Bar width"), this);
  binSize_ = new QDoubleSpinBox(this);
  binSize_->setDecimals(3);
  binSize_->setRange(0.0, 9.999);
  binSize_->setSingleStep(0.05);
  grid->addWidget(binLabel_, 5, 0, 1, 2);
  grid->addWidget(binSize_, 5, 2, 1, 2);
  connect(binSize_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    // Outside the custom projection layout the value changes nothing on the chart's study.
    if (TCPPGridForm* g = cppMode_ && ActiveGrid ? ActiveGrid() : nullptr)
      g->SetBinWidth(v);
  });
  details_ = new QPushButton(QStringLiteral("Detail table..."), this);
  details_->setToolTip(QStringLiteral("Show Detail table"));
  save_ = new QPushButton(QStringLiteral("Save..."), this);
  clear_ = new QPushButton(QStringLiteral("Clear"), this);
  clear_->setToolTip(QStringLiteral("Start over"));
  grid->addWidget(details_, 6, 0, 1, 2);
  grid->addWidget(save_, 6, 2, 1, 2);
  grid->addWidget(clear_, 6, 4, 1, 2);
  grid->setRowStretch(7, 1);
  connect(details_, &QPushButton::clicked, this, [this] {
    if (TCPPGridForm* g = ActiveGrid ? ActiveGrid() : nullptr)
      g->show();
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    if (TCPPGridForm* g = ActiveGrid ? ActiveGrid() : nullptr)
      g->SaveAs();
  });
  connect(clear_, &QPushButton::clicked, this, [this] {
    // Two things are emptied: the projection lines drawn on the chart here, and the rows through
    // the form below.
    ClearCppSet();
    if (TCPPGridForm* g = ActiveGrid ? ActiveGrid() : nullptr)
      g->Clear();
  });
  // "Close" and "Help" lie outside the layout, 10 pixels above the bottom.
  close_ = new QPushButton(QStringLiteral("Close"), this);
  help_ = new QPushButton(QStringLiteral("Help"), this);
  for (QPushButton* b : {close_, help_})
    b->resize(64, 24);
  // Replaces the margins set at the top. The 36 pixels at the bottom keep the grid clear of the
  // two buttons, which are 24 high and placed by hand.
  grid->setContentsMargins(4, 2, 4, 24 + 12);
  // The two layouts have fixed heights; the layout does not raise them.
  grid->setSizeConstraint(QLayout::SetNoConstraint);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  // The topic is read at the click, so it follows the layout shown at that time.
  connect(help_, &QPushButton::clicked, this, [this] { ShowHelpTopic(int(helpContext_)); });
  // A tool ended on the chart: its button goes up.
  AddLineToolEndListener(this, [this] { ReleaseToolButtons(); });
  resize(260, 202);
  // ActiveBox is not set yet, so this first read hides the "HP" button; showEvent reads the
  // settings again once a chart can be found.
  LoadSettings();
  ShowEowLayout();
}

QPushButton* TfrmFibPrice::WaveButton(int wave) const
{
  return wave >= 2 && wave <= 7 ? waves_[wave - 2] : nullptr;
}

TColor TfrmFibPrice::RetColor() const { return ret_->Color(); }
TColor TfrmFibPrice::AppColor() const { return app_->Color(); }
TColor TfrmFibPrice::ExpColor() const { return exp_->Color(); }

TWin95ColorButton* TfrmFibPrice::ColorButton(int kind) const
{
  // Any kind other than Ret and Exp gets the App button, just as StartFibTool falls back to the
  // App tools.
  return kind == TFibPriceTool::kRet ? ret_ : kind == TFibPriceTool::kExp ? exp_ : app_;
}

void TfrmFibPrice::SetColors(TColor ret, TColor app, TColor exp)
{
  ret_->SetColor(ret);
  app_->SetColor(app);
  exp_->SetColor(exp);
}

void TfrmFibPrice::PlaceBottomButtons()
{
  // At 260 by 202 with buttons of 64 by 24, y is 202 - 10 - 24 = 168, "Close" starts at 260 - 8 -
  // 64 = 188 and "Help" at 188 - 6 - 64 = 118.
  const int y = height() - 10 - close_->height();
  close_->move(width() - 8 - close_->width(), y);
  help_->move(close_->x() - 6 - help_->width(), y);
}

void TfrmFibPrice::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  PlaceBottomButtons();
}

void TfrmFibPrice::ShowEowLayout()
{
  cppMode_ = false;
  helpContext_ = 5110;
  rollBar_->SetCaption(QStringLiteral("EOW"));
  labels_->setVisible(true);
  for (QWidget* w : {static_cast<QWidget*>(binLabel_), static_cast<QWidget*>(binSize_),
                     static_cast<QWidget*>(details_), static_cast<QWidget*>(save_),
                     static_cast<QWidget*>(clear_)})
    w->setVisible(false);
  // A rolled-up palette keeps its height, otherwise switching the layout would open it.
  if (!rollBar_->IsRolledUp())
    resize(width(), 202);
  // Called directly as well, because no resize event comes when the size stays the same.
  PlaceBottomButtons();
}

// Switches to the custom projection layout and empties the projection lines on the chart, but
// leaves the rows of the list alone. StartCpp is the way to begin with an empty list.
void TfrmFibPrice::ShowCppLayout()
{
  cppMode_ = true;
  helpContext_ = 8060;
  rollBar_->SetCaption(QStringLiteral("Cust Price Proj."));
  labels_->setVisible(false);
  for (QWidget* w : {static_cast<QWidget*>(binLabel_), static_cast<QWidget*>(binSize_),
                     static_cast<QWidget*>(details_), static_cast<QWidget*>(save_),
                     static_cast<QWidget*>(clear_)})
    w->setVisible(true);
  if (!rollBar_->IsRolledUp())
    resize(width(), 288);
  PlaceBottomButtons();
  if (TQvChartBox* box = ActiveBox ? ActiveBox() : nullptr)
    SetHotPivots(box->SnapsToPivots());
  if (ShowCppStrip)
    ShowCppStrip();
  ClearCppSet();
}

void TfrmFibPrice::StartCpp()
{
  TCPPGridForm* grid = ActiveGrid ? ActiveGrid() : nullptr;
  // A study with unsaved rows is asked about before it is cleared.
  if (grid && grid->List().Modified()) {
    const int answer = MessageDialog(QStringLiteral("The CPP study has changed. Do you want to save it?"),
                                     mbYes | mbNo | mbCancel);
    // Cancelling the question, or answering yes and then not completing the save, returns before
    // the study or the layout has been touched.
    if (answer == mrCancel || (answer == mrYes && !grid->SaveAs()))
      return;
  }
  // Must come before the width is set, because the spin box passes its value on only while
  // cppMode_ is true.
  ShowCppLayout();
  binSize_->setValue(ReadDeskFloat(QStringLiteral("CPP"), QStringLiteral("BinSize"), 0.25));
  if (grid) {
    // The spin box sends no signal when the stored width equals the one it already shows, so the
    // grid is told explicitly.
    grid->SetBinWidth(binSize_->value());
    grid->Clear();
  }
}

void TfrmFibPrice::ClearCppSet()
{
  if (TQvChartBox* box = ActiveBox ? ActiveBox() : nullptr) {
    // An empty set takes the place of the old one; Invalidate then gets the chart redrawn without
    // the lines.
    box->SetScratchLineSet(kCppLineSet, std::make_unique<TLineSet>(box->View()));
    box->Invalidate();
  }
}

void TfrmFibPrice::LoadSettings()
{
  const TVuZezoIni vz;
  SetColors(TColor(vz.ReadInt(kSection, "RetColor", 0xFF0000)), TColor(vz.ReadInt(kSection, "AppColor", 255)),
            TColor(vz.ReadInt(kSection, "ExpColor", 0x8000)));
  labels_->setChecked(vz.ReadSwitch(kSection, "LabelsOn", true));
  showAll_->setChecked(vz.ReadSwitch(kSection, "ShowAllProjections", false));
  showRefs_->setChecked(vz.ReadSwitch(kSection, "ShowReferenceLines", true));
  ReleaseToolButtons();
  const TQvChartBox* box = ActiveBox ? ActiveBox() : nullptr;
  // The "HP" button is offered only when the active chart has primary swings, and it then shows
  // the chart's current snapping state.
  const bool swings = box && box->SwingsManager() && box->SwingsManager()->HasPrimary();
  hotPivots_->setVisible(swings);
  if (swings)
    SetHotPivots(box->SnapsToPivots());
}

// Stores the colours and the three check boxes. The choice between "H-L" and "Closes" is not
// written, so it starts at "H-L" in a new palette.
void TfrmFibPrice::SaveSettings() const
{
  TVuZezoIni().WriteKeys(kSection, {{"RetColor", QString::number(RetColor())},
                                    {"AppColor", QString::number(AppColor())},
                                    {"ExpColor", QString::number(ExpColor())},
                                    {"LabelsOn", labels_->isChecked() ? "1" : "0"},
                                    {"ShowAllProjections", showAll_->isChecked() ? "1" : "0"},
                                    {"ShowReferenceLines", showRefs_->isChecked() ? "1" : "0"}});
}

// Checking a button from code does not emit clicked, so this shows a state without sending the
// command again.
void TfrmFibPrice::SetHotPivots(bool down) { hotPivots_->setChecked(down); }

void TfrmFibPrice::ReleaseToolButtons()
{
  for (QPushButton* b : waves_)
    if (b)
      b->setChecked(false);
}

void TfrmFibPrice::StartFibTool(int kind, bool up, bool autoMode)
{
  TQvChartBox* box = ActiveBox ? ActiveBox() : nullptr;
  if (!box)
    return;
  // A null list goes to the tool in the end-of-wave layout, so a list form is neither looked up
  // nor made there.
  TCPPGridForm* grid = cppMode_ && ActiveGrid ? ActiveGrid() : nullptr;
  TCppList* list = grid ? &grid->List() : nullptr;
  TChartView* view = box->View();
  std::unique_ptr<TLineTool> tool;
  switch (kind) {
  case TFibPriceTool::kRet:
    // The first branch is wrapped in the base pointer type because the two tools are different
    // classes and the conditional needs a common type.
    tool = up ? std::unique_ptr<TLineTool>(std::make_unique<TFibRetUpTool>(view, RetColor(), cppMode_, list, autoMode))
              : std::make_unique<TFibRetDnTool>(view, RetColor(), cppMode_, list, autoMode);
    break;
  case TFibPriceTool::kExp:
    // The Exp tools have no auto mode, so the argument is left out here.
    tool = up ? std::unique_ptr<TLineTool>(std::make_unique<TFibExpUpTool>(view, ExpColor(), cppMode_, list))
              : std::make_unique<TFibExpDnTool>(view, ExpColor(), cppMode_, list);
    break;
  default:
    tool = up ? std::unique_ptr<TLineTool>(std::make_unique<TFibAppUpTool>(view, AppColor(), cppMode_, list, autoMode))
              : std::make_unique<TFibAppDnTool>(view, AppColor(), cppMode_, list, autoMode);
    break;
  }
  if (DetachChartPopup)
    DetachChartPopup();
  StartLineTool(box, std::move(tool));
}

void TfrmFibPrice::StartWaveTool(int wave)
{
  TQvChartBox* box = ActiveBox ? ActiveBox() : nullptr;
  if (!box) {
    // The click has already checked the button; without a chart no tool starts, so it is raised
    // again.
    ReleaseToolButtons();
    return;
  }
  if (DisableToolDocks)
    DisableToolDocks();
  TCPPGridForm* grid = cppMode_ && ActiveGrid ? ActiveGrid() : nullptr;
  TFibWave2Tool::TOptions o;
  o.RetColor = RetColor();
  o.AppColor = AppColor();
  // The option is the reverse of the check box: "Show all proj." ticked means that passed
  // projections are not removed.
  o.RemovePassed = !showAll_->isChecked();
  o.ShowLabels = labels_->isChecked();
  o.UseCloses = closes_->isChecked();
  o.CppMode = cppMode_;
  o.Grid = grid ? &grid->List() : nullptr;
  TChartView* view = box->View();
  std::unique_ptr<TLineTool> tool;
  switch (wave) {
  case 3: tool = std::make_unique<TFibWave3Tool>(view, o); break;
  case 4: tool = std::make_unique<TFibWave4Tool>(view, o); break;
  case 5: tool = std::make_unique<TFibWave5Tool>(view, o); break;
  case 6: tool = std::make_unique<TFibWaveCTool>(view, o); break;
  case 7: tool = std::make_unique<TFibWaveGartleyTool>(view, o); break;
  default: tool = std::make_unique<TFibWave2Tool>(view, o); break;
  }
  if (DetachChartPopup)
    DetachChartPopup();
  StartLineTool(box, std::move(tool));
  // The button is pressed after the tool has started. The listener for ended tools raises all wave
  // buttons, so if starting this tool ends a running one, an earlier press would be lost.
  ReleaseToolButtons();
  if (QPushButton* b = WaveButton(wave))
    b->setChecked(true);
}

// Answers whether the palette may close. The end-of-wave layout agrees at once; the custom layout
// stores the bar width, deals with unsaved rows and closes the list form too.
bool TfrmFibPrice::CloseRequested()
{
  if (!cppMode_)
    return true;
  // Written before the question, so the width is remembered even when the user then cancels the
  // close.
  WriteDeskFloat(QStringLiteral("CPP"), QStringLiteral("BinSize"), binSize_->value());
  TCPPGridForm* grid = ActiveGrid ? ActiveGrid() : nullptr;
  if (grid && grid->List().Modified()) {
    const int answer = MessageDialog(QStringLiteral("The CPP study has changed. Do you want to save it?"),
                                     mbYes | mbNo | mbCancel);
    if (answer == mrCancel)
      return false;
    // Answering yes but leaving the save unfinished counts as a cancel, so the rows are not lost.
    if (answer == mrYes && !grid->SaveAs())
      return false;
    if (answer == mrNo)
      if (TPriceHistogram* h = grid->Histogram())
        h->SetHistogramNumber(-1);
  }
  if (grid)
    grid->close();
  return true;
}

void TfrmFibPrice::showEvent(QShowEvent* event)
{
  // Choices made on the palette but not yet saved are replaced by the stored ones each time it is
  // shown.
  LoadSettings();
  QWidget::showEvent(event);
}

void TfrmFibPrice::closeEvent(QCloseEvent* event)
{
  // Every way of closing (button, close box, roll-up strip) runs the same flow.
  if (!CloseRequested()) {
    // Ignoring the event keeps the palette open with its tool and settings untouched.
    event->ignore();
    return;
  }
  ReleaseToolButtons();
  SaveSettings();
  // The flag is tested before it is reset below; in the other order the projection lines would
  // stay on the chart.
  if (cppMode_)
    ClearCppSet();
  cppMode_ = false;
  FreeCurrentLineTool();
  event->accept();
  // Comes last, so the owner is told after the tool has been freed and the mode reset.
  if (Closed)
    Closed();
}

void TfrmFibPrice::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  // Spontaneous events come from the window system, for example when the window is minimised.
  // Hidden is called only when the program itself hides the palette, which includes closing it.
  if (Hidden && !event->spontaneous())
    Hidden();
}
