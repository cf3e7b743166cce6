// The main window's side of the drawing-tool buttons: the left dock built from
// its table, right presses through the dialog registry, the price-line flyout
// and the Fibonacci set buttons of the top bar.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <QWidgetAction>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/widgets/postedmessage.h"
#include "core/widgets/tooldockbutton.h"
#include "drawing/linetool.h"
#include "drawing/tools/text/textpalettes.h"
#include "drawing/tools/tooldialogregistry.h"
#include "shell/main/mainform.h"
#include "shell/main/tooldock.h"
#include "shell/screen/screenmanager.h"
#include "window/chartchildwindow.h"

namespace {

// A row of the dock: the action the tool bar shows through the row's button.
class TToolRowAction : public QWidgetAction {
public:
  // Keeps a reference to the row, not a copy, so the row must outlive the action; those of
  // ToolDockRows() do.
  TToolRowAction(const TToolDockRow& row, QObject* parent) : QWidgetAction(parent), row_(row)
  {
    setObjectName(QString::fromLatin1(row.Name));
    setText(QString::fromLatin1(row.Hint));
    setToolTip(QString::fromLatin1(row.Hint));
    setCheckable(row.Command != TDockCommand::None);
  }
  // Called with each button createWidget makes. Set it before the action joins the tool bar,
  // because joining creates the button and a later hook would miss it.
  std::function<void(TToolDockButton*)> Made;

protected:
  QWidget* createWidget(QWidget* parent) override
  {
    TToolDockButton* b = MakeToolDockButton(row_, parent);
    b->setDefaultAction(this);
    // The section and extension travel on the button as dynamic properties, so they can be
    // replaced later without touching the row.
    if (row_.SetSection) {
      b->setProperty("SetSection", QString::fromLatin1(row_.SetSection));
      b->setProperty("SetExtension", QString::fromLatin1(row_.SetExtension));
    }
    if (Made)
      Made(b);
    return b;
  }

private:
  const TToolDockRow& row_;
};

// The flyout items' pictures: a level line or a vertical line with its letter.
QIcon PriceLineGlyph(int kind)
{
  // Only kind 5 draws the upright line. The letter is picked by position, so 2 gives L and 5 gives
  // V; a kind outside 0 to 5 shows a question mark over a level line.
  QPixmap pm(22, 22);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QPen(QColor(0, 0, 128), 2));
  if (kind == 5)
    p.drawLine(11, 2, 11, 20);
  else
    p.drawLine(2, 15, 20, 15);
  p.setPen(Qt::black);
  static const char letters[] = "OHLCPV";
  p.drawText(QRect(0, 0, 22, 13), Qt::AlignCenter, QString(QLatin1Char(kind >= 0 && kind < 6 ? letters[kind] : '?')));
  return QIcon(pm);
}

}  // namespace

// Fills the dock in table order, then builds the flyout menu and sets the arrow as the checked
// button. The order within each row matters: hook, signal and icon are in place before the action
// is added.
void TTessalineMainForm::BuildToolDock()
{
  RegisterLandedToolDialogs();
  auto* group = new QActionGroup(docLeft_);
  // Optional exclusivity allows at most one checked button but also none, so a click on the
  // checked one can release it.
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (const TToolDockRow& row : ToolDockRows()) {
    // The palettes keep the commands they have.
    QAction* existing = nullptr;
    if (row.Command == TDockCommand::FibPrice)
      existing = findChild<QAction*>(QStringLiteral("End Of Wave Price"));
    else if (row.Command == TDockCommand::PivotLabels)
      existing = Command(cmd::PivotLabels);
    else if (row.Command == TDockCommand::AddText)
      existing = Command(cmd::AddText);
    // A palette row whose command was not found drops through and gets an action of its own, for
    // which RunToolRow does nothing.
    if (existing) {
      docLeft_->addAction(existing);
      // Only the button takes the row's name; the shared action keeps its own, since other code
      // finds it by that.
      if (QWidget* b = docLeft_->widgetForAction(existing))
        b->setObjectName(QString::fromLatin1(row.Name));
      continue;
    }
    auto* a = new TToolRowAction(row, docLeft_);
    if (row.Command != TDockCommand::None)
      group->addAction(a);
    // Points into the static table, so the lambdas below may hold it long after this loop has
    // ended.
    const TToolDockRow* r = &row;
    a->Made = [this, r](TToolDockButton* b) {
      connect(b, &TToolDockButton::RightPressed, this, [this, r, b] { ToolRowRightPress(*r, b); });
      if (r->Command == TDockCommand::PriceLineFlyout) {
        // A press with another button starts the tool of the current kind; the
        // click itself only releases the Fibonacci buttons.
        connect(b, &QToolButton::pressed, this, &TTessalineMainForm::DoLineToolFlyout);
      }
    };
    // Runs for a click and also when a ratio-set button triggers its default action after a set
    // was chosen.
    connect(a, &QAction::triggered, this, [this, r] { RunToolRow(*r); });
    if (row.Command == TDockCommand::PriceLineFlyout)
      a->setIcon(PriceLineGlyph(priceLineKind_));
    docLeft_->addAction(a);
    // Visibility is set on the action, because a tool bar shows and hides its widgets by their
    // actions.
    a->setVisible(!row.Hidden);
  }

  // The flyout's menu of price-line kinds.
  priceLinesMenu_ = new QMenu(this);
  priceLinesMenu_->setObjectName(QStringLiteral("PriceLinesPopUpMenu"));
  for (const TPriceLineItem& item : PriceLineItems()) {
    QAction* a = priceLinesMenu_->addAction(PriceLineGlyph(item.Kind), QString::fromLatin1(item.Caption));
    a->setObjectName(QString::fromLatin1(item.Name));
    const int kind = item.Kind;
    connect(a, &QAction::triggered, this, [this, kind] { ConfigureLineToolFlyoutButton(kind); });
  }
  // A tool that ends gives the default mouse mode its button back.
  AddLineToolEndListener(this, [this] {
    // When one tool has already replaced another, the new one is current and its button must stay
    // checked. Only with no tool left does the arrow get the check, and the group then releases
    // the old button.
    if (!CurrentLineTool())
      if (QAction* arrow = docLeft_->findChild<QAction*>(QStringLiteral("xcmdArrow")))
        arrow->setChecked(true);
  });
  if (QAction* arrow = docLeft_->findChild<QAction*>(QStringLiteral("xcmdArrow")))
    arrow->setChecked(true);
  UpdateTimeCountsSection();
}

// Shared by left clicks and accepted right-press dialogs. The box is looked up through a callback
// at the start, and the Fibonacci buttons are released first unless the row keeps them.
void TTessalineMainForm::StartRowTool(const TLineToolMaker& make, bool keepFib)
{
  if (!keepFib)
    ReleaseFibSetButtons();
  StartOnActiveBox([this] { return ActiveChartBox(); }, [this] { SetupForNewTool(); }, make);
}

void TTessalineMainForm::RunToolRow(const TToolDockRow& row)
{
  QAction* own = docLeft_->findChild<QAction*>(QString::fromLatin1(row.Name));
  switch (row.Command) {
  case TDockCommand::Tool:
    StartRowTool(row.Tool, row.KeepFibButtons);
    break;
  case TDockCommand::Arrow:
    xcmdArrowClick();
    return;
  case TDockCommand::Crosshair:
    xcmdCrossHairClick();
    // The click has already flipped the checkable action, so the button is set again from the mode
    // itself.
    if (own)
      own->setChecked(crosshairOn_);
    return;
  case TDockCommand::PriceLineFlyout:
    ReleaseFibSetButtons();
    break;
  case TDockCommand::DateCounts: {
    if (QWidget* b = docLeft_->widgetForAction(own))
      ToolRowRightPress(row, b);  // a click asks for the date file as a right press does
    return;
  }
  default:
    return;
  }
  // Tool and flyout rows end here. If no tool came up, for example with no chart open, the check
  // the click left is taken off again.
  if (own)
    own->setChecked(CurrentLineTool() != nullptr);
}

// Runs the row's dialog and starts the tool on Ok. The flyout row opens its menu instead, and a
// row without a dialog key, or a press with no active chart, does nothing.
void TTessalineMainForm::ToolRowRightPress(const TToolDockRow& row, QWidget* button)
{
  if (row.Command == TDockCommand::PriceLineFlyout) {
    // The menu opens 30 pixels from the button's left edge at the height of the mouse. With the
    // button at (10, 200) and the mouse at (20, 212), the local height is 12 and the menu appears
    // at (40, 212).
    priceLinesMenu_->popup(button->mapToGlobal(QPoint(30, button->mapFromGlobal(QCursor::pos()).y())));
    return;
  }
  if (!row.DialogKey || !ActiveChartBox())
    return;
  const TToolButtonDialog dialog = ToolButtonDialog(QString::fromLatin1(row.DialogKey));
  if (!dialog)
    return;  // no dialog registered: nothing happens
  const QString name = QString::fromLatin1(row.Name);
  const bool squares = name == QLatin1String("xcmdPTSquares");
  const bool parallel = name == QLatin1String("xcmdParallelLine");
  // This row drops the running tool before its dialog opens; the others keep it until the result
  // is known.
  if (squares)
    CancelTool();
  auto* tool = qobject_cast<QToolButton*>(button);
  // The button looks pressed while the modal dialog is open and is let up as soon as it returns.
  if (tool)
    tool->setDown(true);
  TToolDialogCall call;
  call.Owner = this;
  call.Box = ActiveChartBox();
  call.AutoMode = autoFib_ && autoFib_->isChecked();
  call.Cancel = [this] { CancelTool(); };
  const TToolDialogResult result = dialog(call);
  if (tool)
    tool->setDown(false);
  // Lets events still waiting after the dialog be handled before the new tool starts.
  if (squares)
    QCoreApplication::processEvents();
  // The dialog has already cancelled or finished the work itself, so the tool state must be left
  // alone.
  if (result == TToolDialogResult::Handled)
    return;
  if (parallel || result != TToolDialogResult::Ok) {
    // The parallel-line dialog only sets the colour.
    CancelTool();
    return;
  }
  const TLineToolMaker make = row.Tool;
  StartRowTool(make, row.KeepFibButtons);
  // A right press does not toggle the action as a click does, so the check is set here from the
  // tool that is now current.
  if (QAction* own = docLeft_->findChild<QAction*>(name))
    own->setChecked(CurrentLineTool() != nullptr);
}

void TTessalineMainForm::xcmdArrowClick()
{
  CancelTool();
  if (TChartChildWindow* w = ActiveChartWindow())
    PostMessageTo(w, kMsgReattachPopup);
}

void TTessalineMainForm::xcmdCrossHairClick()
{
  ReleaseFibSetButtons();
  // Taken before the toggle, so the test below sees the mode the click found. Leaving crosshair
  // mode gives the check back to the arrow.
  const bool wasOn = crosshairOn_;
  ToggleCrosshair();
  if (wasOn)
    if (QAction* arrow = docLeft_->findChild<QAction*>(QStringLiteral("xcmdArrow")))
      arrow->setChecked(true);
}

// --- Price-line flyout ---------------------------------------------------------------

void TTessalineMainForm::DoLineToolFlyout()
{
  // The setup runs here directly, which is why null is passed below where StartRowTool passes its
  // setup callback.
  SetupForNewTool();
  ReleaseFibSetButtons();
  StartOnActiveBox([this] { return ActiveChartBox(); }, nullptr, PriceLineToolOfKind(priceLineKind_));
  if (QAction* own = docLeft_->findChild<QAction*>(QStringLiteral("PriceLineFlyoutButton")))
    own->setChecked(CurrentLineTool() != nullptr);
}

// The kind must be stored before DoLineToolFlyout, which reads it to choose the tool. The check
// set here is provisional: the same call sets it again by whether a tool is running.
void TTessalineMainForm::ConfigureLineToolFlyoutButton(int kind)
{
  priceLineKind_ = kind;
  QAction* own = docLeft_->findChild<QAction*>(QStringLiteral("PriceLineFlyoutButton"));
  if (own) {
    own->setIcon(PriceLineGlyph(kind));  // the button's glyph
    own->setData(kind);                  // and its tag
    own->setChecked(true);
  }
  DoLineToolFlyout();
}

// --- Fibonacci set buttons -----------------------------------------------------------

void TTessalineMainForm::ReleaseFibSetButtons()
{
  // Unchecking an action emits toggled but not triggered, so releasing the buttons cannot start a
  // tool through their triggered signals.
  for (QWidget* w : fibSetButtons_)
    if (auto* b = qobject_cast<QToolButton*>(w)) {
      if (b->defaultAction() && b->defaultAction()->isCheckable())
        b->defaultAction()->setChecked(false);
      b->setDown(false);
    }
}

// Points the RET and APP buttons at the automatic or the ordinary ratio sets, by the state of the
// auto box; a missing box counts as off. The EXP buttons are left as they are.
void TTessalineMainForm::UpdateAutoFibSections()
{
  const bool autoOn = autoFib_ && autoFib_->isChecked();
  auto set = [this](const char* name, const QString& section) {
    for (QWidget* w : fibSetButtons_)
      if (w->objectName() == QLatin1String(name))
        w->setProperty("SetSection", section);
  };
  const QString app = autoOn ? QStringLiteral("AutoFibPriceAPPRatios") : QStringLiteral("FibPriceAPPRatios");
  const QString ret = autoOn ? QStringLiteral("AutoFibPriceRETRatios") : QStringLiteral("FibPriceRETRatios");
  set("cmdAPPdn", app);
  set("cmdRETdn", ret);
  set("cmdAPPup", app);  // the up buttons take their down partner's section
  set("cmdRETup", ret);
}

void TTessalineMainForm::FibButtonPressed(QWidget* button, bool right)
{
  const QString name = button->objectName();
  if (right) {
    QString key;
    if (name.startsWith(QLatin1String("cmdRET")))
      key = QStringLiteral("TfrmPriceRatioRet");
    else if (name.startsWith(QLatin1String("cmdAPP")))
      key = QStringLiteral("TfrmPriceRatioApp");
    else if (name.startsWith(QLatin1String("cmdEXP")))
      key = QStringLiteral("TfrmPriceRatioExp");
    else if (name == QLatin1String("FastFibTButton"))
      key = QStringLiteral("TFastFibTProjectionsForm");
    if (const TToolButtonDialog dialog = ToolButtonDialog(key)) {
      TToolDialogCall call;
      call.Owner = this;
      call.Box = ActiveChartBox();
      call.AutoMode = autoFib_ && autoFib_->isChecked();  // the button is the main window's
      call.Cancel = [this] { CancelTool(); };
      // The result is dropped: unlike ToolRowRightPress, this path starts no tool after Ok.
      dialog(call);
    }
  }
  // The partner in the pair takes the pressed button's ratio sets.
  if (name.size() == 8 && name.startsWith(QLatin1String("cmd"))) {
    // The first six characters name the pair: "cmdRETup" gives "cmdRET" plus "dn". An ending other
    // than "up" is taken as the down button. This runs for left and right presses alike.
    const QString partner = name.left(6) + (name.endsWith(QLatin1String("up")) ? QStringLiteral("dn")
                                                                              : QStringLiteral("up"));
    for (QWidget* w : fibSetButtons_)
      if (w->objectName() == partner)
        w->setProperty("SetSection", button->property("SetSection"));
  }
}

// --- Text ------------------------------------------------------------------------------

void TTessalineMainForm::EditText(const QString& text, const QFont& font)
{
  TfrmAddText* palette = AddTextPalette();
  if (!palette)
    return;
  // The text is put in before the command is triggered, and the palette's current colour is passed
  // back so that only text and font change.
  palette->SetText(text, font, palette->TextColor());
  Command(cmd::AddText)->trigger();
}
