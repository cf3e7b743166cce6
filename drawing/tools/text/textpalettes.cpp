/*
 * Runs two floating palettes that put text on a chart: one for typed text with a font and colour,
 * the other a grid of ready-made pivot labels. Both reach the rest of the program through Hooks,
 * which the Create functions at the end fill in after construction, and both ask it for the active
 * box each time a tool starts. A start frees the current line tool, builds the new one, detaches
 * the popup of the chart's window and then passes the tool to StartLineTool.
 */
#include "drawing/tools/text/textpalettes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <algorithm>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "chart/box/chartwindowhost.h"
#include "drawing/linetool.h"
#include "drawing/objects/textobjects.h"
#include "drawing/tools/text/texttools.h"
#include "drawing/tools/toolstart.h"

namespace {

void DetachPopupOf(TQvChartBox* box)
{
  if (TChartWindowHost* host = box ? box->WindowHost() : nullptr)
    host->DetachPopup();
}

// A hook may be left unset, and calling an empty std::function would throw.
void Run(const std::function<void()>& f)
{
  if (f)
    f();
}

}  // namespace

QFont ClampTextFont(const QFont& font)
{
  QFont out = font;
  out.setPointSize(std::clamp(LabelFontSize(font), kMinTextFontSize, kMaxTextFontSize));
  return out;
}

// ---- TfrmAddText

TfrmAddText::TfrmAddText(QWidget* parent)
  : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
    font_(MakeLabelFont(QStringLiteral("Arial"), 10))
{
  setObjectName(QStringLiteral("TfrmAddText"));
  setWindowTitle(QStringLiteral("Add Text"));
  setProperty("helpContext", 10003);
  auto* layout = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo"));
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(memo_);
  auto* row = new QHBoxLayout;
  auto* font = new QPushButton(QStringLiteral("&Font"), this);
  font->setObjectName(QStringLiteral("FontButton"));
  auto* colour = new QPushButton(QStringLiteral("Color"), this);
  colour->setObjectName(QStringLiteral("ColorButton"));
  wordWrap_ = new QCheckBox(QStringLiteral(" Use word wrap"), this);
  row->addWidget(font);
  row->addWidget(colour);
  row->addWidget(wordWrap_);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* go = new QPushButton(QStringLiteral("Continue"), this);
  go->setObjectName(QStringLiteral("ContinueButton"));
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  buttons->addWidget(go);
  buttons->addWidget(close);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  connect(font, &QPushButton::clicked, this, &TfrmAddText::FontClicked);
  connect(colour, &QPushButton::clicked, this, [this] {
    // A cancelled colour dialog returns an invalid colour, which leaves the current one in place.
    const QColor c = QColorDialog::getColor(ColorToQColor(color_), this);
    if (c.isValid())
      SetTextColor(QColorToColor(c));
  });
  connect(wordWrap_, &QCheckBox::toggled, this, [this](bool on) {
    memo_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  });
  connect(go, &QPushButton::clicked, this, &TfrmAddText::ContinueClicked);
  connect(close, &QPushButton::clicked, this, &TfrmAddText::CloseClicked);
  ApplyFont(font_);
  resize(320, 220);
}

// Two fonts are in play: font_ keeps the clamped font that is later given to the tool, while the
// memo shows the one DisplayedFont makes from it.
void TfrmAddText::ApplyFont(const QFont& font)
{
  font_ = ClampTextFont(font);
  memo_->setFont(DisplayedFont(font_));
}

void TfrmAddText::SetTextColor(TColor color)
{
  color_ = color;
  QPalette p = memo_->palette();
  p.setColor(QPalette::Text, ColorToQColor(color));
  memo_->setPalette(p);
}

void TfrmAddText::FontClicked()
{
  // FontChooser, when set, takes the place of the standard dialog and starts from the current
  // font. If either one reports no choice, ok is false and the font stays as it was.
  QFont chosen = font_;
  bool ok = false;
  if (FontChooser)
    ok = FontChooser(chosen);
  else
    chosen = QFontDialog::getFont(&ok, font_, this, QStringLiteral("Font"));
  if (ok)
    ApplyFont(chosen);
}

// Loads the palette and then acts as if Continue had been pressed, so empty text leads to the
// default mouse mode instead of a tool. The lines are joined with line feeds, the character
// StartTool splits on.
void TfrmAddText::SetText(const QString& text, const QFont& font, TColor color)
{
  memo_->setPlainText(SplitTextLines(text).join(QLatin1Char('\n')));
  ApplyFont(font);
  SetTextColor(color);
  ContinueClicked();
}

void TfrmAddText::ContinueClicked()
{
  if (memo_->toPlainText().isEmpty()) {
    Run(Hooks.DefaultMouseMode);
    return;
  }
  // Pending window messages run first.
  QMetaObject::invokeMethod(this, [this] { StartTool(); }, Qt::QueuedConnection);
}

// Runs later from the event loop, so the box, its chart and the text are tested again: any of them
// may have changed since Continue was pressed. Because the queued call is bound to this palette,
// Qt drops it if the palette is destroyed first.
void TfrmAddText::StartTool()
{
  TQvChartBox* box = Hooks.ActiveBox ? Hooks.ActiveBox() : nullptr;
  if (!box || !box->Chart() || memo_->toPlainText().isEmpty())
    return;
  FreeCurrentLineTool();
  const QStringList lines = memo_->toPlainText().split(QLatin1Char('\n'));
  auto tool = std::make_unique<TAddTextTool>(box->View(), lines, font_, color_);
  DetachPopupOf(box);
  StartLineTool(box, std::move(tool));
}

void TfrmAddText::CloseClicked()
{
  Run(Hooks.DefaultMouseMode);
  // Closing hides the window, so hideEvent then reports it through ToolWindowShown.
  close();
}

void TfrmAddText::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  if (Hooks.ToolWindowShown)
    Hooks.ToolWindowShown(true);
}

void TfrmAddText::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  if (Hooks.ToolWindowShown)
    Hooks.ToolWindowShown(false);
}

// ---- TLabelButton

void TLabelButton::paintEvent(QPaintEvent*)
{
  // Draws the button without the base class, so the displayed font and caption can differ from the
  // stored ones. text() and font() stay unchanged.
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  const QFont shown = DisplayedFont(font());
  option.text = DisplayedCaption(text(), font());
  option.font = shown;
  // Set together with the font, because the style measures the caption with the option's own
  // metrics.
  option.fontMetrics = QFontMetrics(shown);
  painter.setFont(shown);
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

// ---- TfrmPivotLabels

TfrmPivotLabels::TfrmPivotLabels(QWidget* parent)
  : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("TfrmPivotLabels"));
  setWindowTitle(QStringLiteral("Pivot Labels"));
  setProperty("helpContext", 10001);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->setSpacing(1);
  group_ = new QButtonGroup(this);
  // An exclusive group would not let the user raise the last button that is down. PressButton
  // keeps at most one button down instead.
  group_->setExclusive(false);
  const auto& buttons = PivotLabelButtons();
  for (int i = 0; i < int(buttons.size()); ++i) {
    const TPivotButton& b = buttons[size_t(i)];
    auto* button = new TLabelButton(this);
    button->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    button->setText(b.Caption);
    button->setFont(b.Font);
    button->setCheckable(true);
    button->setMinimumSize(40, 24);
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, ColorToQColor(b.Color));
    button->setPalette(p);
    // Ids start at 1 so that 0 can mean no button. The grid has five columns: the seventh button
    // has i = 6, id 7, and sits in row 1, column 1, counted from 0.
    group_->addButton(button, i + 1);
    grid->addWidget(button, i / 5, i % 5);
  }
  layout->addLayout(grid);
  hotPivots_ = new QPushButton(QStringLiteral("Hot pivots"), this);
  hotPivots_->setObjectName(QStringLiteral("HotPivotsButton"));
  hotPivots_->setCheckable(true);
  auto* row = new QHBoxLayout;
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  row->addWidget(hotPivots_);
  row->addWidget(help);
  row->addWidget(close);
  layout->addLayout(row);
  connect(group_, &QButtonGroup::idToggled, this, &TfrmPivotLabels::ButtonToggled);
  connect(hotPivots_, &QPushButton::clicked, this, &TfrmPivotLabels::HotPivotsClicked);
  connect(close, &QPushButton::clicked, this, &TfrmPivotLabels::CloseClicked);
}

// The cast holds because the constructor puts only TLabelButton objects in the group; an id not in
// the group gives null.
TLabelButton* TfrmPivotLabels::Button(int n) const
{
  return static_cast<TLabelButton*>(group_->button(n));
}

int TfrmPivotLabels::DownButton() const
{
  for (QAbstractButton* b : group_->buttons())
    if (b->isChecked())
      return group_->id(b);
  return 0;
}

// Leaves button n down and raises the others; 0 raises them all. Signals are blocked on the group
// and on each button, otherwise setting a check mark would come back through ButtonToggled and
// start another tool.
void TfrmPivotLabels::PressButton(int n)
{
  const QSignalBlocker block(group_);
  for (QAbstractButton* b : group_->buttons()) {
    const QSignalBlocker blockButton(b);
    b->setChecked(group_->id(b) == n);
  }
}

void TfrmPivotLabels::ButtonToggled(int id, bool checked)
{
  if (!checked)
    return;  // raising a button does nothing
  // With button 1 down, a click on 3 leaves both down for a moment; this raises 1 silently before
  // the tool for 3 starts.
  PressButton(id);
  StartTool(id);
}

void TfrmPivotLabels::StartTool(int n)
{
  TQvChartBox* box = Hooks.ActiveBox ? Hooks.ActiveBox() : nullptr;
  if (!box || !box->Chart())
    return;
  FreeCurrentLineTool();
  auto tool = std::make_unique<TPivotLabelsTool>(box->View(), n);
  // The tool is handed over to the chart and may call OnAdvance after the palette has been
  // destroyed; the QPointer is null by then and the call does nothing.
  QPointer<TfrmPivotLabels> self(this);
  // Moves the pressed button along with the tool. PressButton sends no signal, so the running tool
  // is not replaced.
  tool->OnAdvance = [self](int next) {
    if (self)
      self->PressButton(next);
  };
  DetachPopupOf(box);
  StartLineTool(box, std::move(tool));
}

void TfrmPivotLabels::SetHotPivots(bool down)
{
  const QSignalBlocker block(hotPivots_);
  hotPivots_->setChecked(down);
}

// The button follows the active box: hidden when the box has no primary swings or there is no box,
// and down when the box's hot pivots are on.
void TfrmPivotLabels::UpdateHotPivots()
{
  TQvChartBox* box = Hooks.ActiveBox ? Hooks.ActiveBox() : nullptr;
  hotPivots_->setVisible(box && box->HasPrimarySwings());
  SetHotPivots(box && box->HotPivots());
}

// The click has already flipped the button, but the hook decides the real state, so the button is
// set again from the box afterwards. If no line tool is current after that and a label is still
// down, its tool is started again.
void TfrmPivotLabels::HotPivotsClicked()
{
  Run(Hooks.HotPivots);
  UpdateHotPivots();
  if (!CurrentLineTool() && DownButton() > 0)
    StartTool(DownButton());
}

void TfrmPivotLabels::CloseClicked()
{
  if (TQvChartBox* box = Hooks.ActiveBox ? Hooks.ActiveBox() : nullptr)
    box->setCursor(Qt::ArrowCursor);
  // Raises the labels without a signal, so no tool starts while closing and the palette next opens
  // with none down.
  PressButton(0);
  close();
  Run(Hooks.DefaultMouseMode);
}

void TfrmPivotLabels::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  // Read again at each showing, since the active box may have changed while the palette was
  // hidden.
  UpdateHotPivots();
  if (Hooks.ToolWindowShown)
    Hooks.ToolWindowShown(true);
}

void TfrmPivotLabels::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  if (Hooks.ToolWindowShown)
    Hooks.ToolWindowShown(false);
}

// The palette has no parent, so the caller owns it through the returned pointer. Hooks is assigned
// after the constructor has run, so constructor code cannot rely on it.
std::unique_ptr<TfrmAddText> CreateAddTextPalette(const TTextPaletteHooks& hooks)
{
  auto palette = std::make_unique<TfrmAddText>();
  palette->Hooks = hooks;
  palette->hide();
  return palette;
}

std::unique_ptr<TfrmPivotLabels> CreatePivotLabelsPalette(const TTextPaletteHooks& hooks)
{
  auto palette = std::make_unique<TfrmPivotLabels>();
  palette->Hooks = hooks;
  palette->hide();
  return palette;
}
