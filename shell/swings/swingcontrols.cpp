/*
 * Turns the swing state of the active chart into button and menu states, and clicks back into
 * calls on that chart. SwingFactsOf gathers the facts, SwingCommandStates maps them to flags
 * without touching a widget, and UpdateCommandStates applies the flags to the actions. The active
 * window is not cached: handlers ask activeWindow_ again when they run, act on what it answers and
 * normally finish in Changed, which refreshes the actions and emits CommandsChanged. Right presses
 * are answered only after AddToToolBar has installed the event filter on the buttons.
 */
#include "shell/swings/swingcontrols.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "chart/box/chartbox.h"
#include "window/chartchildwindow.h"
#include "core/log/messagebox.h"
#include "drawing/wavebands/wavebandoptionsform.h"
#include "drawing/wavebands/wavebands.h"
#include "shell/main/commandstates.h"
#include "timing/dialogs/deleteswingsform.h"
#include "timing/swings/swingsmanager.h"

// A null box, or a box without a chart, gives facts where only EditPrimaryChecked is filled in; a
// chart without a swings manager leaves the series facts at their defaults.
TChartFacts SwingFactsOf(const TQvChartBox* box, bool editPrimary)
{
  TChartFacts f;
  f.EditPrimaryChecked = editPrimary;
  f.Chart = box && box->Chart();
  if (!f.Chart)
    return f;
  f.SwingsShown = box->State().SwingsShown();
  f.MouseMode = box->State().MouseMode();
  if (const TSwingsManager* m = box->SwingsManager()) {
    f.Primary = m->HasPrimary();
    f.Reference = m->HasReference();
    f.AutoSwings = m->Kind() == TSwingsManager::kATRKind;
    f.ManualSwings = m->Kind() == TSwingsManager::kManualKind;
    f.PrimaryStored = m->PrimaryStored();
    f.ReferenceStored = m->ReferenceStored();
    f.PrimaryDegree = m->PrimarySeries();
    f.ReferenceDegree = m->ReferenceSeries();
  }
  return f;
}

// A pure function of the facts, so it can be called without any window. With no chart, all flags
// stay false, including the load commands.
TSwingCommandStates SwingCommandStates(const TChartFacts& f)
{
  TSwingCommandStates s;
  if (!f.Chart)
    return s;
  // Whatever is not manual counts as automatic here; f.AutoSwings is not consulted.
  const bool automatic = !f.ManualSwings;
  s.manualDown = f.ManualSwings;
  s.manualButtonsVisible = f.ManualSwings;
  s.autoDown = automatic && f.SwingsShown;
  s.degreesEnabled = automatic && f.SwingsShown;
  // Hidden swings leave all degree buttons up and disabled. With swings shown, primary degree 2
  // and reference degree 3 set primaryDown[2] and referenceDown[3] and nothing else.
  if (s.degreesEnabled) {
    for (int n = 1; n <= 4; ++n)
      s.primaryDown[size_t(n)] = f.Primary && f.PrimaryDegree == n;
    for (int n = 2; n <= 4; ++n)
      s.referenceDown[size_t(n)] = f.Reference && f.ReferenceDegree == n;
  }
  s.manualPrimaryEnabled = f.ManualSwings;
  s.manualPrimaryDown = f.ManualSwings && f.Primary;
  // A reference needs a primary first: the manual button and, below, the load command stay
  // disabled until one exists.
  s.manualReferenceEnabled = f.ManualSwings && f.Primary;
  s.manualReferenceDown = f.ManualSwings && f.Reference;
  s.bandsEnabled = f.Primary;
  s.loadPrimaryEnabled = true;
  s.loadReferenceEnabled = f.Primary;
  s.unloadPrimaryEnabled = f.ManualSwings && f.Primary;
  s.unloadReferenceEnabled = f.ManualSwings && f.Reference;
  s.savePrimaryEnabled = f.ManualSwings && f.Primary;
  s.saveReferenceEnabled = f.ManualSwings && f.Reference;
  // The Edit Primary / Edit Reference choice picks which series must exist. With only a primary
  // loaded and Edit Reference chosen, mouse editing is disabled.
  s.editWithMouseEnabled = f.EditPrimaryChecked ? f.Primary : f.Reference;
  return s;
}

// The final UpdateCommandStates calls activeWindow already during construction, so the function
// passed in must be able to answer by then.
TSwingControls::TSwingControls(QWidget* owner, std::function<TChartChildWindow*()> activeWindow,
                               std::function<QAction*(const QString&)> commandOf)
    : QObject(owner), owner_(owner), activeWindow_(std::move(activeWindow)), ownsMenuStates_(!commandOf)
{
  menu_ = new QMenu(owner);
  menu_->setObjectName(QStringLiteral("SwingsPopupMenu"));
  // The caption is also the key: MenuAction finds an action by its exact text, so a caption
  // changed here must be changed in UpdateCommandStates too. When commandOf has no action for a
  // caption, the menu makes its own.
  auto item = [this, commandOf](const QString& caption, std::function<void()> run) {
    QAction* a = commandOf ? commandOf(caption) : nullptr;
    if (a)
      menu_->addAction(a);
    else
      a = menu_->addAction(caption);
    // With this object as the context, the connection ends when the controls are destroyed, even
    // if a main window action lives on.
    connect(a, &QAction::triggered, this, [run] { run(); });
    return a;
  };
  // Asked when a command runs, not when the menu is built, so the command reaches the window
  // active at that moment.
  auto window = [this] { return activeWindow_ ? activeWindow_() : nullptr; };
  item(QStringLiteral("Make New Manual Swing File..."), [this, window] {
    if (TChartChildWindow* w = window())
      w->MakeManualSwingFile();
    Changed();
  });
  menu_->addSeparator();
  QAction* loadPrimary = item(QStringLiteral("Load Primary Swing File..."), [this, window] {
    if (TChartChildWindow* w = window())
      w->LoadPrimarySwings();
    Changed();
  });
  loadPrimary->setShortcut(QKeySequence(Qt::Key_F5));
  loadPrimary->setShortcutContext(Qt::WidgetShortcut);  // served by the keyboard map
  item(QStringLiteral("Unload Primary Swings"), [this, window] {
    if (TChartChildWindow* w = window())
      w->ClosePrimarySwings();
    Changed();
  });
  menu_->addSeparator();
  QAction* loadReference = item(QStringLiteral("Load Reference Swing File..."), [this, window] {
    if (TChartChildWindow* w = window())
      w->LoadReferenceSwings();
    Changed();
  });
  loadReference->setShortcut(QKeySequence(Qt::Key_F4));
  loadReference->setShortcutContext(Qt::WidgetShortcut);
  item(QStringLiteral("Unload Reference Swings"), [this, window] {
    if (TChartChildWindow* w = window())
      w->CloseReferenceSwings();
    Changed();
  });
  menu_->addSeparator();
  item(QStringLiteral("Save Primary Swing File"), [this] {
    // Saves only when a primary series is loaded; the refresh below happens either way.
    if (TQvChartBox* b = Box(); b && b->HasPrimarySwings())
      b->SwingsManager()->SavePrimary();
    Changed();
  });
  item(QStringLiteral("Save Primary Swing File As..."), [this] { SavePrimarySwingsAs(); });
  menu_->addSeparator();
  item(QStringLiteral("Save Reference Swing File"), [this] {
    if (TQvChartBox* b = Box(); b && b->HasReferenceSwings())
      b->SwingsManager()->SaveReference();
    Changed();
  });
  item(QStringLiteral("Save Reference Swing File As..."), [this] { SaveReferenceSwingsAs(); });
  menu_->addSeparator();
  auto* editGroup = new QActionGroup(this);
  // The handlers are empty because the pair only holds a choice, which EditPrimary reads when the
  // states are computed.
  editPrimary_ = item(QStringLiteral("Edit Primary"), [] {});
  editReference_ = item(QStringLiteral("Edit Reference"), [] {});
  // The action group is exclusive by default, so checking one of the two unchecks the other.
  for (QAction* a : {editPrimary_, editReference_}) {
    a->setCheckable(true);
    editGroup->addAction(a);
  }
  editPrimary_->setChecked(true);
  item(QStringLiteral("Edit Swings With Mouse"), [this, window] {
    if (TChartChildWindow* w = window())
      w->StartMouseSwingEdit();
    Changed();
  });

  manual_ = NewAction(QString(), QStringLiteral("Manual swings"));
  manual_->setObjectName(QStringLiteral("ManualSwingsAction"));
  connect(manual_, &QAction::triggered, this, [this] {
    // A click has already flipped this checkable action, so its mark is set back to the real state
    // before the menu opens.
    manual_->setChecked(SwingCommandStates(SwingFactsOf(Box())).manualDown);
    menu_->popup(QCursor::pos());
  });
  auto_ = NewAction(QString(), QStringLiteral("Auto swings"));
  auto_->setObjectName(QStringLiteral("AutoSwingsAction"));
  connect(auto_, &QAction::triggered, this, [this] { AutoSwingsClicked(); });
  // Indexes equal degrees, so slot 0 stays null and is never used; the reference row below starts
  // at 2, leaving slot 1 null as well.
  for (int n = 1; n <= 4; ++n) {
    primary_[size_t(n)] = NewAction(QString::number(n));
    // Ctrl+1 .. Ctrl+4 of the keyboard map.
    primary_[size_t(n)]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + n)));
    // The key works from any window of the application, but not while the action is disabled,
    // which UpdateCommandStates sees to when swings are manual or hidden.
    primary_[size_t(n)]->setShortcutContext(Qt::ApplicationShortcut);
    connect(primary_[size_t(n)], &QAction::triggered, this, [this, n] { SelectPrimaryDegree(n); });
  }
  for (int n = 2; n <= 4; ++n) {
    reference_[size_t(n)] = NewAction(QString::number(n));
    connect(reference_[size_t(n)], &QAction::triggered, this, [this, n] { SelectReferenceDegree(n); });
  }
  manualPrimary_ = NewAction(QStringLiteral("Primary"));
  connect(manualPrimary_, &QAction::triggered, this, [this, window] {
    TChartChildWindow* w = window();
    // Works as a toggle: a loaded primary is closed, otherwise one is loaded. The reference button
    // below does the same for its series.
    if (TQvChartBox* b = Box(); w && b) {
      if (b->HasPrimarySwings())
        w->ClosePrimarySwings();
      else
        w->LoadPrimarySwings();
    }
    Changed();
  });
  manualReference_ = NewAction(QStringLiteral("Reference"));
  connect(manualReference_, &QAction::triggered, this, [this, window] {
    TChartChildWindow* w = window();
    if (TQvChartBox* b = Box(); w && b) {
      if (b->HasReferenceSwings())
        w->CloseReferenceSwings();
      else
        w->LoadReferenceSwings();
    }
    Changed();
  });
  // The position in this list is the band number given to ToggleBand and IsSelected, so the order
  // must not change on its own: "C" is band 4, "G" is 5 and "B" is 6.
  const QString bandTexts[7] = {"2", "3", "4", "5", "C", "G", "B"};
  for (int n = 0; n < 7; ++n)
    bands_[size_t(n)] = NewAction(bandTexts[n]);
  bands_[5]->setToolTip(QStringLiteral("Gartley Band"));
  bands_[6]->setToolTip(QStringLiteral("Butterfly Band"));
  for (int n = 0; n < 7; ++n)
    connect(bands_[size_t(n)], &QAction::triggered, this, [this, n] {
      // Without a chart or wave bands nothing is toggled, and Changed then takes back the check
      // mark the click itself had set.
      if (TQvChartBox* b = Box(); b && b->WaveBands()) {
        b->WaveBands()->ToggleBand(n);
        b->Invalidate();
      }
      Changed();
    });
  // Must come last, as it dereferences the actions created above.
  UpdateCommandStates();
}

TSwingControls::~TSwingControls()
{
  // A menu with a parent is deleted by that parent, so deleting it here is left to the parentless
  // case.
  if (menu_ && !menu_->parent())
    delete menu_;  // made without an owner window
}

// The action belongs to this object and is checkable, so a click flips its mark by itself;
// handlers rely on UpdateCommandStates to set the true state afterwards.
QAction* TSwingControls::NewAction(const QString& text, const QString& hint)
{
  auto* a = new QAction(text, this);
  a->setCheckable(true);
  if (!hint.isEmpty())
    a->setToolTip(hint);
  return a;
}

// Compares the whole text, trailing dots included, and answers null when nothing matches.
QAction* TSwingControls::MenuAction(const QString& caption) const
{
  for (QAction* a : menu_->actions())
    if (a->text() == caption)
      return a;
  return nullptr;
}

bool TSwingControls::EditPrimary() const { return editPrimary_->isChecked(); }

// Null when there is no callback, no active window or no box in it; callers must test the result.
TQvChartBox* TSwingControls::Box() const
{
  TChartChildWindow* w = activeWindow_ ? activeWindow_() : nullptr;
  return w ? w->ChartBox() : nullptr;
}

// States are refreshed before the signal goes out, so listeners find the actions already up to
// date.
void TSwingControls::Changed()
{
  UpdateCommandStates();
  emit CommandsChanged();
}

void TSwingControls::AddToToolBar(QToolBar* bar)
{
  bar->addAction(manual_);
  bar->addAction(auto_);
  // The button exists only once the action is on the bar, so it is looked up after addAction. The
  // filter is needed because an action reports no right presses.
  autoButton_ = bar->widgetForAction(auto_);
  if (autoButton_)
    autoButton_->installEventFilter(this);
  for (int n = 1; n <= 4; ++n)
    bar->addAction(primary_[size_t(n)]);
  for (int n = 2; n <= 4; ++n)
    bar->addAction(reference_[size_t(n)]);
  bar->addAction(manualPrimary_);
  bar->addAction(manualReference_);
  bar->addWidget(new QLabel(QStringLiteral("Wave Bands"), bar));
  for (QAction* a : bands_) {
    bar->addAction(a);
    if (QWidget* button = bar->widgetForAction(a)) {
      button->installEventFilter(this);
      bandButtons_.push_back(button);
    }
  }
}

void TSwingControls::BandRightPressed()
{
  // Repaints only when the options form answers true.
  TQvChartBox* b = Box();
  if (b && b->WaveBands() && TWaveBandOptionsForm::Execute(b->WaveBands(), owner_))
    b->Invalidate();
}

bool TSwingControls::eventFilter(QObject* watched, QEvent* event)
{
  // The type is tested before the cast, which is valid only for mouse events. Returning true
  // swallows the press, so the button does not react to it as well.
  if (watched == autoButton_ && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    AutoSwingsRightPressed();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton &&
      std::find(bandButtons_.begin(), bandButtons_.end(), watched) != bandButtons_.end()) {
    BandRightPressed();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void TSwingControls::UpdateCommandStates()
{
  UpdateCommandStates(SwingFactsOf(Box(), EditPrimary()));
}

// The facts decide everything except which bands are checked; those are read from the active box,
// so facts of another chart would give a mixed picture.
void TSwingControls::UpdateCommandStates(const TChartFacts& facts)
{
  const TSwingCommandStates s = SwingCommandStates(facts);
  // setChecked emits toggled but not triggered, so setting the marks here does not run the click
  // handlers again.
  manual_->setChecked(s.manualDown);
  auto_->setChecked(s.autoDown);
  for (int n = 1; n <= 4; ++n) {
    // Degree buttons and the manual pair share the bar by turns: manual swings hide all seven
    // degree buttons and show Primary and Reference instead.
    primary_[size_t(n)]->setVisible(!s.manualButtonsVisible);
    primary_[size_t(n)]->setEnabled(s.degreesEnabled);
    primary_[size_t(n)]->setChecked(s.primaryDown[size_t(n)]);
  }
  for (int n = 2; n <= 4; ++n) {
    reference_[size_t(n)]->setVisible(!s.manualButtonsVisible);
    reference_[size_t(n)]->setEnabled(s.degreesEnabled);
    reference_[size_t(n)]->setChecked(s.referenceDown[size_t(n)]);
  }
  manualPrimary_->setVisible(s.manualButtonsVisible);
  manualPrimary_->setEnabled(s.manualPrimaryEnabled);
  manualPrimary_->setChecked(s.manualPrimaryDown);
  manualReference_->setVisible(s.manualButtonsVisible);
  manualReference_->setEnabled(s.manualReferenceEnabled);
  manualReference_->setChecked(s.manualReferenceDown);
  const TQvChartBox* box = Box();
  for (int n = 0; n < 7; ++n) {
    bands_[size_t(n)]->setEnabled(s.bandsEnabled);
    bands_[size_t(n)]->setChecked(s.bandsEnabled && box && box->WaveBands() && box->WaveBands()->IsSelected(n));
  }
  if (!ownsMenuStates_)
    return;  // the main window sets the menu's states
  const bool hasBox = facts.Chart;
  // A caption the menu does not have is skipped silently.
  auto enable = [this](const char* caption, bool on) {
    if (QAction* a = MenuAction(QString::fromLatin1(caption)))
      a->setEnabled(on);
  };
  enable("Make New Manual Swing File...", hasBox);
  enable("Load Primary Swing File...", s.loadPrimaryEnabled);
  enable("Unload Primary Swings", s.unloadPrimaryEnabled);
  enable("Load Reference Swing File...", s.loadReferenceEnabled);
  enable("Unload Reference Swings", s.unloadReferenceEnabled);
  enable("Save Primary Swing File", s.savePrimaryEnabled);
  enable("Save Primary Swing File As...", s.savePrimaryEnabled);
  enable("Save Reference Swing File", s.saveReferenceEnabled);
  enable("Save Reference Swing File As...", s.saveReferenceEnabled);
  enable("Edit Swings With Mouse", s.editWithMouseEnabled);
}

// Tells whether a degree choice makes sense now; the two select methods themselves ask only for a
// swings manager.
bool TSwingControls::CanSelectDegree() const
{
  const TQvChartBox* b = Box();
  return b && b->HasAutoSwings() && b->State().SwingsShown();
}

void TSwingControls::SelectPrimaryDegree(int32_t n)
{
  TQvChartBox* b = Box();
  if (!b || !b->SwingsManager())
    return;
  TSwingsManager* m = b->SwingsManager();
  // Choosing the current degree again clears it: with primary 3 selected, 3 removes the primary,
  // while 2 switches to degree 2.
  if (m->HasPrimary() && m->PrimarySeries() == n)
    m->ClearPrimary();
  else
    m->SelectPrimary(n);
  // Runs after both selecting and clearing, so the mark is made from the new primary; the
  // reference counterpart has no such step.
  b->MarkLastSwing();
  b->Invalidate();
  Changed();
}

void TSwingControls::SelectReferenceDegree(int32_t n)
{
  TQvChartBox* b = Box();
  if (!b || !b->SwingsManager())
    return;
  TSwingsManager* m = b->SwingsManager();
  if (m->HasReference() && m->ReferenceSeries() == n)
    m->ClearReference();
  else
    m->SelectReference(n);
  b->Invalidate();
  Changed();
}

void TSwingControls::SavePrimarySwingsAs()
{
  if (TQvChartBox* b = Box(); b && b->HasPrimarySwings())
    b->SwingsManager()->SaveSeriesAs(true);
  Changed();
}

void TSwingControls::SaveReferenceSwingsAs()
{
  if (TQvChartBox* b = Box(); b && b->HasReferenceSwings())
    b->SwingsManager()->SaveSeriesAs(false);
  Changed();
}

void TSwingControls::AutoSwingsClicked()
{
  TChartChildWindow* w = activeWindow_ ? activeWindow_() : nullptr;
  TQvChartBox* b = Box();
  if (!w || !b)
    return;
  // Three cases: without automatic swings the window is told to use them; with them, each click
  // hides or shows the swings and leaves the series selected.
  if (!b->HasAutoSwings()) {
    w->UseAutoSwings(false);
  } else if (b->State().SwingsShown()) {
    b->State().HideSwings();
  } else {
    b->State().ShowSwings();
  }
  b->Invalidate();
  Changed();
}

void TSwingControls::AutoSwingsRightPressed()
{
  // Passes true where the left click passes false, and does so whether or not automatic swings are
  // already in use.
  if (TChartChildWindow* w = activeWindow_ ? activeWindow_() : nullptr)
    w->UseAutoSwings(true);
  Changed();
}

// Static, so the caller must say whether a chart is open; if one is, the message is shown and the
// form is never built.
void TSwingControls::DeleteSwingFile(bool anyChartOpen, QWidget* parent)
{
  if (anyChartOpen) {
    ShowMessageBox(QStringLiteral("Cannot delete swings while any chart is open."));
    return;
  }
  TDeleteSwingsForm form(parent);
  form.SetupDelete();
  form.exec();
}
