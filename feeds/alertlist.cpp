/*
 * Keeps price alerts: tests their conditions against quotes or chart bars, triggers them, shows
 * their dialogs and stores them as XML. Formulas compile into one shared namespace, which is
 * pointed at the chart concerned before each evaluation; quotes go into a scratch chart by
 * replacing its last bar. A condition that holds does not act at once: the alert is queued by
 * serial number, and Trigger later marks it, plays its sound, queues mail, shows a window or
 * flashes a button, and saves the list. The list owns its alerts and frees them only after taking
 * them out.
 */
#include "feeds/alertlist.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QThreadPool>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>

#include "analysis/qvanalysis.h"
#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/time/dateformat.h"
#include "feeds/alerts/setupalertform.h"
#include "feeds/mail/mailsender.h"
#include "formulas/language/formula.h"
#include "timing/swings/swingsmanager.h"

// --- Sounds ---------------------------------------------------------------------

namespace {

// Creates its effect at the first sound. An alert that sounds while another is still playing cuts
// the earlier one off.
class TEffectPlayer : public TAlertSoundPlayer {
public:
  void Play(const QString& path) override
  {
    if (!effect_)
      effect_ = std::make_unique<QSoundEffect>();
    effect_->stop();
    effect_->setSource(QUrl::fromLocalFile(path));
    effect_->play();
  }

private:
  std::unique_ptr<QSoundEffect> effect_;
};

// The slots here are function statics, built on first use, so they can be reached whatever the
// order in which static objects are set up.
std::unique_ptr<TAlertSoundPlayer>& PlayerSlot()
{
  static std::unique_ptr<TAlertSoundPlayer> player;
  return player;
}

TAlertQuoteFeed*& FeedSlot()
{
  static TAlertQuoteFeed* feed = nullptr;
  return feed;
}

TAlertMailSender& MailSenderSlot()
{
  static TAlertMailSender sender;
  return sender;
}

// A serial names one alert for the whole run. Delayed work looks alerts up by it, because the
// address of a freed alert may be given to a new one.
std::atomic<uint64_t> nextSerial{1};

}  // namespace

// Falls back to the sound effect player, also after a null player has been set.
TAlertSoundPlayer& AlertSoundPlayer()
{
  if (!PlayerSlot())
    PlayerSlot() = std::make_unique<TEffectPlayer>();
  return *PlayerSlot();
}

void SetAlertSoundPlayer(std::unique_ptr<TAlertSoundPlayer> player) { PlayerSlot() = std::move(player); }

// The feed is held as a plain pointer and not owned: whoever sets it must set null before freeing
// it.
void SetAlertQuoteFeed(TAlertQuoteFeed* feed) { FeedSlot() = feed; }
TAlertQuoteFeed* AlertQuoteFeed() { return FeedSlot(); }

// An empty sender makes TEmailThread use the mail login from the settings.
void SetAlertMailSender(TAlertMailSender sender) { MailSenderSlot() = std::move(sender); }

// --- The alert namespace ----------------------------------------------------------

namespace {

// vars holds a pointer to the scratch chart. Members are destroyed in reverse order, so with
// scratch declared first the chart outlives the variables.
struct TAlertSpace {
  std::unique_ptr<TChart> scratch;
  std::unique_ptr<TVariables> vars;
  // Numbers the names under which formulas are defined, so that two alerts do not share a name
  // within one namespace.
  int32_t counter = 0;
};

TAlertSpace& SpaceStorage()
{
  static TAlertSpace space;
  return space;
}

// Builds the namespace on first use, with vars as the mark that it exists. A formula folder that
// fails to load still leaves a usable namespace.
TAlertSpace& Space()
{
  TAlertSpace& space = SpaceStorage();
  if (!space.vars) {
    space.scratch = TChart::CreateSynthetic(NowDateTime(), 0, 0, 0, 0, 0, 0);
    space.vars = std::make_unique<TVariables>();
    space.vars->SetChart(space.scratch.get());
    try {
      const QString folder = GetFormulasDir();
      if (!folder.isEmpty())
        space.vars->LoadFormulaFiles(folder, [](const QString&) {});
    } catch (const std::exception&) {
      // The user's formulas are optional here.
    }
    space.counter = 0;
  }
  return space;
}

}  // namespace

TVariables& AlertNamespace() { return *Space().vars; }
TChart& AlertScratchChart() { return *Space().scratch; }

namespace {
// Declared ahead because its body needs the set of live lists, which is defined further down.
void ForgetCompiledFormulas();
}  // namespace

void FreeAlertNamespace()
{
  // Alerts that outlive the namespace must not free their formulas in the next one.
  ForgetCompiledFormulas();
  // Takes the storage directly, since Space() would build a namespace just to have it freed.
  TAlertSpace& s = SpaceStorage();
  if (s.vars)
    s.vars->ClearUserFormulas();
  s.vars.reset();
  s.scratch.reset();
  s.counter = 0;
}

// --- Trigger time texts ---------------------------------------------------------------

namespace {

// The fixed file form first, then the older forms that follow the system's
// date settings ("12/27/2026 11:05:00 AM", also without seconds or AM/PM).
bool ParseTriggerTime(const QString& text, TDateTime& value)
{
  if (XmlParseDate(text, QString(), value))
    return true;
  // Runs of blanks are reduced to one, as the patterns below expect single blanks.
  const QString t = text.simplified();
  // The separator decides the order of day and month: "3/4/2026 10:00" is read as 4 March and
  // "3.4.2026 10:00" as 3 April. The first pattern that fits wins.
  for (const char* pattern : {"M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm",
                              "M/d/yyyy", "d.M.yyyy H:mm:ss", "d.M.yyyy H:mm"}) {
    const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(pattern));
    if (dt.isValid()) {
      const QDate d = dt.date();
      const QTime tm = dt.time();
      value = EncodeDate(d.year(), d.month(), d.day()) +
              EncodeTime(tm.hour(), tm.minute(), tm.second(), 0);
      return true;
    }
  }
  return false;
}

}  // namespace

// --- TAlert -----------------------------------------------------------------------

TAlert::TAlert(int32_t kind, const QString& symbol, const QString& interval, bool live,
               const QString& syntaxFormula, const QString& formula, const QString& userFormula,
               const QString& comment, const QString& scenario, TAlertList* list)
  : kind_(kind), symbol_(symbol), interval_(interval), live_(live),
    syntaxFormula_(syntaxFormula), formula_(formula), userFormula_(userFormula),
    comment_(comment), scenario_(scenario), list_(list), serial_(nextSerial++)
{
}

// Unsubscribes first, so that the feed no longer refers to an alert being destroyed. The namespace
// is asked for only when there is a formula to delete; otherwise destroying an alert could build a
// new namespace.
TAlert::~TAlert()
{
  Unsubscribe();
  if (compiled_)
    AlertNamespace().DeleteFormula(compiled_);
  compiled_ = nullptr;
}

// The quote path: the bar goes into the scratch chart and the condition is tested without a chart
// box. Full-chart and Gartley alerts need a box, so they answer false here and react through
// NewBar instead.
void TAlert::Notify()
{
  if (!source_)
    return;
  TBar bar;
  if (!source_->QuoteBar(bar))
    return;
  AlertScratchChart().ReplaceLastBar(bar);
  if (ConditionMet(nullptr))
    TTriggerThread::Start(this);
}

// Replaces the compiled form of formula_, so it must run again whenever that text changes. The
// text is defined under a fresh name, for example "formula7 = " followed by the text. If it is
// empty, fails to become defined or throws, compiled_ stays null and FormulaHolds answers false.
void TAlert::RegisterFormula()
{
  TVariables& ns = AlertNamespace();
  // An emptied formula text leaves no old condition behind.
  if (compiled_)
    ns.DeleteFormula(compiled_);
  compiled_ = nullptr;
  if (formula_.isEmpty())
    return;
  const int32_t n = ++Space().counter;
  try {
    TFormula* f = ns.DefineFormula(QStringLiteral("formula%1 = ").arg(n) + formula_);
    compiled_ = f && f->Defined() ? f : nullptr;
    if (f && !compiled_)
      ns.DeleteFormula(f);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Exception in Alert C.T.: ") + userFormula_ + QStringLiteral(" : ") +
             QString::fromUtf8(e.what()));
  }
}

// The base kind has no condition of its own, so it is kept and saved but does not trigger from
// quotes or bars.
bool TAlert::ConditionMet(TQvChartBox*) { return false; }

// Any value above zero counts as true; zero, negative values and NaN do not. Bars count from 1, so
// BarCount() is the number of the last one, and its date is kept for Trigger to use as the trigger
// time. An alert that has already triggered answers false until Reset.
bool TAlert::FormulaHolds(TChart* chart)
{
  if (status_ || !compiled_ || !chart || chart->BarCount() == 0)
    return false;
  try {
    TVariables& ns = AlertNamespace();
    // The namespace is shared and may still point at the chart of the alert evaluated before this
    // one.
    ns.SetChart(chart);
    const double value = compiled_->GetValue();
    if (value > 0)
      candidateTime_ = chart->Bar(chart->BarCount()).Date;
    return value > 0;
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Exception in Alert C.T.: ") + userFormula_ + QStringLiteral(" : ") +
             QString::fromUtf8(e.what()));
    return false;
  }
}

QWidget* TAlert::CreateSetupForm(QWidget* parent) { return new TSetupAlertForm(parent); }

// Fills the standard dialog and ignores a widget of another type. The scenario is handed over only
// while its chart is open; otherwise the triggered view gets an empty one.
void TAlert::InitSetupForm(QWidget* dialog, bool triggeredView, std::function<void(int)> onClose,
                           bool lock)
{
  auto* form = qobject_cast<TSetupAlertForm*>(dialog);
  if (!form)
    return;
  form->ShowEditView();
  form->SetMarkup(syntaxFormula_);
  form->SetComment(comment_);
  form->SetAlertCaption(symbol_, interval_);
  form->SetSound(sound_);
  if (triggeredView)
    form->ShowTriggeredView(list_ ? list_->Screen() : nullptr,
                            ScenarioOpen() ? scenario_ : QString());
  if (lock)
    form->LockFormula();
  form->SetCloseCallback(std::move(onClose));
}

void TAlert::ReadSetupForm(QWidget* dialog)
{
  auto* form = qobject_cast<TSetupAlertForm*>(dialog);
  if (!form)
    return;
  syntaxFormula_ = form->Markup();
  formula_ = form->FormulaText();
  userFormula_ = form->ShownText();
  comment_ = form->Comment();
  sound_ = form->Sound();
  // The compiled formula still belongs to the old text, so it is built again from the new one.
  RegisterFormula();
}

QString TAlert::TriggerTimeText() const
{
  return status_ ? FormatDateTime(QStringLiteral("c"), triggerTime_) : QString();
}

// TAlertList::Load picks the class to create by this name, so the names here and there must agree.
QString TAlert::ElementName() const { return QStringLiteral("alert"); }

// Restores the fields without compiling or subscribing; Load does both afterwards. A trigger time
// that can't be read is logged and stays 0, while the triggered status is kept.
void TAlert::LoadFromXML(const pugi::xml_node& element)
{
  group_ = XmlAttrStr(element, "group", QString());
  symbol_ = XmlAttrStr(element, "symbol", QString());
  interval_ = XmlAttrStr(element, "interval", QString());
  live_ = XmlAttrBool(element, "live", false);
  status_ = XmlAttrBool(element, "status", false);
  syntaxFormula_ = XmlAttrStr(element, "syntaxFormula", QString());
  formula_ = XmlAttrStr(element, "formula", QString());
  userFormula_ = XmlAttrStr(element, "userFormula", QString());
  scenario_ = XmlAttrStr(element, "scenario", QString());
  comment_ = XmlAttrStr(element, "comment", QString());
  sound_ = XmlAttrStr(element, "sound", QString());
  triggerTime_ = 0;
  const QString when = XmlAttrStr(element, "triggerTime", QString()).trimmed();
  if (!when.isEmpty()) {
    TDateTime t = 0;
    if (ParseTriggerTime(when, t))
      triggerTime_ = t;
    else
      LogError(QStringLiteral("Error converting Alert time"));
  }
}

void TAlert::SaveToXML(pugi::xml_node& element) const
{
  XmlSetAttrStr(element, "group", group_);
  XmlSetAttrStr(element, "symbol", symbol_);
  XmlSetAttrStr(element, "interval", interval_);
  XmlSetAttrBool(element, "live", live_);
  XmlSetAttrBool(element, "status", status_);
  XmlSetAttrStr(element, "syntaxFormula", syntaxFormula_);
  XmlSetAttrStr(element, "formula", formula_);
  XmlSetAttrStr(element, "userFormula", userFormula_);
  XmlSetAttrStr(element, "scenario", scenario_);
  XmlSetAttrStr(element, "comment", comment_);
  XmlSetAttrStr(element, "sound", sound_);
  // An alert that has not triggered writes the attribute empty, which LoadFromXML takes as no
  // time.
  if (status_)
    XmlSetAttrDate(element, "triggerTime", triggerTime_, true);
  else
    XmlSetAttrStr(element, "triggerTime", QString());
}

void TAlert::RefreshDescription() {}

// Carries out the effects of a met condition once. Two quotes may each queue a trigger before the
// first one runs; the status set here makes the second return at once. The list is saved at the
// end, so the triggered state survives a restart.
void TAlert::Trigger()
{
  if (status_)
    return;
  status_ = true;
  if (live_)
    Unsubscribe();
  // This is the date of the bar that met the condition, not the moment at which this code runs.
  triggerTime_ = candidateTime_;
  if (list_)
    list_->RefreshWindows();
  if (!sound_.isEmpty())
    AlertSoundPlayer().Play(GetSoundsDir() + sound_);
  if (!email_.isEmpty())
    TEmailThread::Start(this);
  TAlertScreen* screen = list_ ? list_->Screen() : nullptr;
  // An alert without a list has no pop-up setting to ask, so it shows its window.
  if (!list_ || list_->PopUp()) {
    if (screen)
      screen->StopAutoFlip();
    ShowSetupForm(true, false);
  } else if (screen) {
    screen->FlashAlertButton();
  }
  if (list_)
    list_->Save();
}

// Symbol and interval are compared without regard to case. The interval counts for full-chart
// kinds alone: another kind set up on a 5-minute chart is also tested when a bar of the same
// symbol arrives on a daily chart.
void TAlert::NewBar(const QString& symbol, const QString& interval, TQvChartBox* box)
{
  if (status_)
    return;
  if (IsFullChart() && interval.compare(interval_, Qt::CaseInsensitive) != 0)
    return;
  if (symbol.compare(symbol_, Qt::CaseInsensitive) == 0 && ConditionMet(box))
    TTriggerThread::Start(this);
}

// Does nothing for an alert that is not live or already has a source, so repeated calls don't
// subscribe twice. Without a feed source_ stays null, and IsConnected reports false.
void TAlert::Connect(bool connect)
{
  if (!live_ || source_)
    return;
  if (TAlertQuoteFeed* feed = AlertQuoteFeed())
    source_ = feed->Subscribe(this, connect);
}

void TAlert::Unsubscribe()
{
  if (!source_)
    return;
  // Cleared before the feed is told, so that a call back into Notify or Unsubscribe finds nothing
  // left to do.
  source_ = nullptr;
  if (TAlertQuoteFeed* feed = AlertQuoteFeed())
    feed->Unsubscribe(this);
}

// Alerts that are not live count as connected, which keeps them out of HasDisconnectedAlerts and
// Reconnect.
bool TAlert::IsConnected() const
{
  if (!live_)
    return true;
  return source_ && source_->Connected();
}

void TAlert::Resubscribe()
{
  if (source_)
    source_->Resubscribe();
  else
    Connect(true);
}

// Arms the alert again. Trigger gave up the subscription of a live alert, so it is taken out anew
// here.
void TAlert::Reset()
{
  status_ = false;
  triggerTime_ = 0;
  if (live_ && !source_)
    Connect(true);
}

bool TAlert::EditModal(bool lock)
{
  std::unique_ptr<QWidget> dialog(CreateSetupForm(nullptr));
  auto* form = qobject_cast<QDialog*>(dialog.get());
  if (!form)
    return false;
  // No close callback is needed, as exec() below returns the result directly.
  InitSetupForm(form, false, {}, lock);
  const bool ok = form->exec() == QDialog::Accepted;
  if (ok) {
    ReadSetupForm(form);
    Reset();
    // AddAlert calls this before the alert is in the list and saves by itself later, so saving
    // here is left to alerts already listed.
    if (list_ && list_->Contains(this))
      list_->Save();
  }
  return ok;
}

// Unlike EditModal this returns at once, and accepted edits are read back in the callback. The
// dialog is created once and kept by the alert, so showing it again fills the same window anew.
void TAlert::ShowSetupForm(bool triggeredView, bool lock)
{
  if (!setupForm_)
    setupForm_.reset(CreateSetupForm(nullptr));
  if (!setupForm_)
    return;
  TAlertList* list = list_;
  const uint64_t serial = serial_;
  // The callback finds the alert again: closing the dialog of an alert that
  // left the list meanwhile changes nothing.
  InitSetupForm(setupForm_.get(), triggeredView,
                [list, serial](int result) {
                  TAlert* a = list ? list->FindSerial(serial) : nullptr;
                  if (!a || result != mrOk)
                    return;
                  a->ReadSetupForm(a->setupForm_.get());
                  a->Reset();
                  list->Save();
                  list->RefreshWindows();
                },
                lock);
  setupForm_->show();
  setupForm_->raise();
}

bool TAlert::ScenarioOpen() const
{
  TAlertScreen* screen = list_ ? list_->Screen() : nullptr;
  return screen && HasScenario() && screen->HasChartById(scenario_);
}

void TAlert::ShowScenario() const
{
  if (TAlertScreen* screen = list_ ? list_->Screen() : nullptr)
    screen->ShowChartById(scenario_);
}

bool TAlert::IsChartOpen() const
{
  TAlertScreen* screen = list_ ? list_->Screen() : nullptr;
  return IsFullChart() && screen && screen->HasChartFor(symbol_, interval_);
}

// --- Kinds --------------------------------------------------------------------------

bool TLastBarAlert::ConditionMet(TQvChartBox*) { return FormulaHolds(&AlertScratchChart()); }
QString TLastBarAlert::ElementName() const { return QStringLiteral("barAlert"); }

// Evaluates on the box's own chart with its full history, where a last-bar alert sees just the
// scratch chart.
bool TFullChartAlert::ConditionMet(TQvChartBox* box) { return box && FormulaHolds(box->Chart()); }
QString TFullChartAlert::ElementName() const { return QStringLiteral("chartAlert"); }

TGartley222Alert::TGartley222Alert(const QString& symbol, const QString& interval, bool live,
                                   const QString& syntaxFormula, const QString& formula,
                                   const QString& userFormula, const QString& comment,
                                   const QString& scenario, TAlertList* list)
  : TFullChartAlert(akGartley, symbol, interval, live, syntaxFormula, formula, userFormula, comment,
                    scenario, list)
{
  // The formula text is "swing name;degree".
  const int semi = formula.indexOf(QLatin1Char(';'));
  // "Main;2" gives swing name "Main" and degree 2. Without a semicolon the whole text is the name,
  // and degree_ keeps its default; it does so too when the part after the semicolon is no number.
  swingName_ = semi < 0 ? formula : formula.left(semi);
  if (semi >= 0) {
    bool ok = false;
    const int d = formula.mid(semi + 1).trimmed().toInt(&ok);
    if (ok)
      degree_ = d;
  }
}

bool TGartley222Alert::RatioMatches(double priceRatio, int32_t rangePercent)
{
  for (const double r : {0.618, 0.786, 1.272, 1.618})
    if (std::fabs(1.0 - priceRatio / r) <= rangePercent / 100.0)
      return true;
  return false;
}

// Works from the swings and not from a compiled formula. The box's primary swing must carry the
// name the alert was made for, so switching the chart to another swing silences it. LegRatios also
// delivers a time ratio, but the price ratio alone decides.
bool TGartley222Alert::ConditionMet(TQvChartBox* box)
{
  if (Status() || !box)
    return false;
  TChart* chart = box->Chart();
  TSwingsManager* swings = box->SwingsManager();
  if (!chart || !swings || chart->BarCount() == 0 || swings->PrimaryName() != swingName_)
    return false;
  double price = 0, time = 0;
  const TBar& last = chart->Bar(chart->BarCount());
  if (!swings->LegRatios(last, false, false, 3, 0, 4, 3, price, time))
    return false;
  if (!RatioMatches(price, rangePercent_))
    return false;
  SetCandidateTime(last.Date);
  return true;
}

// Takes over comment and sound and leaves the formula fields alone, so unlike the base version it
// compiles nothing.
void TGartley222Alert::ReadSetupForm(QWidget* dialog)
{
  if (auto* form = qobject_cast<TSetupAlertForm*>(dialog)) {
    SetComment(form->Comment());
    SetSound(form->Sound());
  }
}

QString TGartley222Alert::ElementName() const { return QStringLiteral("gartleyAlert"); }

void TGartley222Alert::LoadFromXML(const pugi::xml_node& element)
{
  TAlert::LoadFromXML(element);
  degree_ = XmlAttrInt(element, "degree", 1);
  // As one made from text: a wider range would pass almost any leg ratio.
  rangePercent_ = XmlAttrInt(element, "rangePercent", 5);
  // Load constructs this alert with an empty formula, so the swing name has to come from its own
  // attribute and not from the constructor's split.
  swingName_ = XmlAttrStr(element, "swingName", QString());
}

void TGartley222Alert::SaveToXML(pugi::xml_node& element) const
{
  TAlert::SaveToXML(element);
  XmlSetAttrInt(element, "degree", degree_);
  XmlSetAttrInt(element, "rangePercent", rangePercent_);
  XmlSetAttrStr(element, "swingName", swingName_);
}

// The analysis supplies the shown formula and the comment. Without an analysis both are empty and
// the condition can't be met.
TIndicatorAlert::TIndicatorAlert(const QString& symbol, const QString& interval, bool live,
                                 const QString& formula, const QString& scenario,
                                 TQvAnalysis* analysis, TAlertList* list)
  : TFullChartAlert(akIndicator, symbol, interval, live, QString(), formula,
                    analysis ? analysis->GetAlertDescription() : QString(),
                    analysis ? analysis->GetAlertName() : QString(), scenario, list),
    analysis_(analysis)
{
}

bool TIndicatorAlert::ConditionMet(TQvChartBox*)
{
  if (Status() || !analysis_ || !analysis_->IsAlertTriggered())
    return false;
  const TChart* chart = analysis_->View() ? analysis_->View()->Chart() : nullptr;
  // Without a chart or bars there is no bar date to report, so the present time stands in.
  SetCandidateTime(chart && chart->BarCount() > 0 ? chart->Bar(chart->BarCount()).Date : NowDateTime());
  return true;
}

// Null without an analysis; EditModal and ShowSetupForm then give up without showing anything.
QWidget* TIndicatorAlert::CreateSetupForm(QWidget*)
{
  return analysis_ ? analysis_->CreateAlertSetupForm() : nullptr;
}

// The dialog belongs to the analysis, so nothing is filled in here, and the close callback passed
// in is dropped.
void TIndicatorAlert::InitSetupForm(QWidget*, bool, std::function<void(int)>, bool) {}

// Load has no case for this element and passes over it, so indicator alerts are not recreated from
// the file there.
QString TIndicatorAlert::ElementName() const { return QStringLiteral("indcatorAlert"); }

// Takes the texts from the analysis again. Reset also arms an alert that had already triggered.
void TIndicatorAlert::RefreshDescription()
{
  if (!analysis_)
    return;
  SetUserFormula(analysis_->GetAlertDescription());
  SetComment(analysis_->GetAlertName());
  Reset();
  if (List())
    List()->RefreshWindows();
}

// --- TAlertList ---------------------------------------------------------------------

namespace {

// The lists alive now: a queued call checks its list here before using it.
std::set<const TAlertList*>& LiveLists()
{
  static std::set<const TAlertList*> lists;
  return lists;
}

void ForgetCompiledFormulas()
{
  for (const TAlertList* list : LiveLists())
    for (int i = 0; i < list->Count(); ++i)
      list->Item(i)->ForgetFormula();
}

}  // namespace

TAlertList::TAlertList() { LiveLists().insert(this); }

TAlertList::TAlertList(TAlertScreen* screen, bool connect)
  : TAlertList(screen, connect, GetAlertsDir() + QStringLiteral("/alerts.qv"))
{
}

TAlertList::TAlertList(TAlertScreen* screen, bool connect, const QString& path)
  : screen_(screen), path_(path)
{
  LiveLists().insert(this);
  popUp_ = ReadGlobalBool(QStringLiteral("Alerts"), QStringLiteral("popUp"), true);
  Load(connect);
}

TAlertList::~TAlertList()
{
  // Work still queued for this list now finds it missing from the set and does nothing.
  LiveLists().erase(this);
  // Frees the alerts one by one while the list's other members still exist, as destroying an alert
  // calls the feed and the namespace.
  while (!alerts_.empty())
    alerts_.pop_back();
}

// A missing file is no error and gives an empty list. If an exception interrupts reading, the
// alerts read before it are kept.
void TAlertList::Load(bool connect)
{
  if (path_.isEmpty() || !QFileInfo::exists(path_))
    return;
  pugi::xml_document doc;
  QFile file(path_);
  const bool opened = file.open(QIODevice::ReadOnly);
  const QByteArray data = opened ? file.readAll() : QByteArray();
  if (!opened || !doc.load_buffer(data.constData(), size_t(data.size()))) {
    // Tells Save to set the damaged file aside before it writes a new one.
    unreadable_ = true;
    ShowMessageBox(QStringLiteral("error in \"") + path_ + QStringLiteral("\""));
    return;
  }
  try {
    const pugi::xml_node alerts = doc.document_element().child("alerts");
    // Once a live alert fails to connect, the rest subscribe with false, so one failed attempt is
    // not repeated for each alert in the file.
    bool flag = connect;
    for (pugi::xml_node e = alerts.first_child(); e; e = e.next_sibling()) {
      if (e.type() != pugi::node_element)
        continue;
      const QString name = QString::fromUtf8(e.name());
      std::unique_ptr<TAlert> alert;
      if (name == QLatin1String("alert"))
        alert = std::make_unique<TAlert>(akBase, QString(), QString(), false, QString(), QString(),
                                         QString(), QString(), QString(), this);
      else if (name == QLatin1String("barAlert"))
        alert = std::make_unique<TLastBarAlert>(akLastBar, QString(), QString(), false, QString(),
                                                QString(), QString(), QString(), QString(), this);
      else if (name == QLatin1String("chartAlert"))
        alert = std::make_unique<TFullChartAlert>(akFullChart, QString(), QString(), false, QString(),
                                                  QString(), QString(), QString(), QString(), this);
      else if (name == QLatin1String("gartleyAlert"))
        alert = std::make_unique<TGartley222Alert>(QString(), QString(), false, QString(), QString(),
                                                   QString(), QString(), QString(), this);
      else
        continue;
      alert->LoadFromXML(e);
      alert->RegisterFormula();
      // Triggered alerts stay without a subscription until Reset arms them.
      if (!alert->status_) {
        alert->Connect(flag);
        if (alert->live_ && flag && !alert->IsConnected())
          flag = false;
      }
      alerts_.push_back(std::move(alert));
    }
  } catch (const std::exception&) {
    LogError(QStringLiteral("Error loading alert list"));
  }
}

// Builds, compiles and subscribes an alert but does not put it in the list; the caller owns the
// result. Kinds without a case here, akBase among them, give null.
std::unique_ptr<TAlert> TAlertList::CreateAlert(int32_t kind, const QString& symbol,
                                                TQvAnalysis* analysis, const QString& scenario,
                                                const QString& comment, const QString& userFormula,
                                                const QString& formula, const QString& syntaxFormula,
                                                bool live, const QString& interval)
{
  std::unique_ptr<TAlert> alert;
  switch (kind) {
  case akLastBar:
    alert = std::make_unique<TLastBarAlert>(kind, symbol, interval, live, syntaxFormula, formula,
                                            userFormula, QString(), scenario, this);
    break;
  case akFullChart:
    alert = std::make_unique<TFullChartAlert>(kind, symbol, interval, live, syntaxFormula, formula,
                                              userFormula, QString(), scenario, this);
    break;
  case akGartley:
    alert = std::make_unique<TGartley222Alert>(symbol, interval, live, syntaxFormula, formula,
                                               userFormula, QString(), scenario, this);
    break;
  case akIndicator:
    alert = std::make_unique<TIndicatorAlert>(symbol, interval, live, QString(), scenario, analysis,
                                              this);
    break;
  default:
    return nullptr;
  }
  alert->RegisterFormula();
  alert->Connect(true);
  // Set only when given, because an indicator alert already has the name of its analysis as
  // comment.
  if (!comment.isEmpty())
    alert->SetComment(comment);
  return alert;
}

TAlert* TAlertList::AddAlert(int32_t kind, const QString& symbol, TQvAnalysis* analysis, bool lock,
                             bool pasted, const QString& comment, const QString& scenario,
                             const QString& userFormula, const QString& formula,
                             const QString& syntaxFormula, bool live, const QString& interval)
{
  if (analysis)
    kind = akIndicator;
  std::unique_ptr<TAlert> alert = CreateAlert(kind, symbol, analysis, scenario, comment, userFormula,
                                              formula, syntaxFormula, live, interval);
  if (!alert)
    return nullptr;
  // The dialog is skipped for an analysis and for a pasted alert that brings its formula.
  // Cancelling returns null, and the alert is destroyed on the way out, which also ends its
  // subscription and deletes its formula.
  if (!analysis && !(pasted && !formula.isEmpty()) && !alert->EditModal(lock))
    return nullptr;
  TAlert* result = alert.get();
  alerts_.push_back(std::move(alert));
  Save();
  Changed();
  return result;
}

void TAlertList::RemoveAt(size_t index)
{
  // Listeners hear of the removal while the alert is still whole and in the list.
  if (onRemoving_)
    onRemoving_(alerts_[index].get());
  // Out of the list first: what the alert frees may ask the list.
  std::unique_ptr<TAlert> alert = std::move(alerts_[index]);
  alerts_.erase(alerts_.begin() + std::ptrdiff_t(index));
  alert.reset();
}

// The pointer is compared and not followed, so one whose alert is already gone does no harm.
// Unlike DeleteAlert this does not save.
void TAlertList::RemoveAlert(TAlert* alert)
{
  const auto it = std::find_if(alerts_.begin(), alerts_.end(),
                               [&](const std::unique_ptr<TAlert>& a) { return a.get() == alert; });
  if (it == alerts_.end())
    return;
  RemoveAt(size_t(it - alerts_.begin()));
  Changed();
}

void TAlertList::DeleteAlert(TAlert* alert)
{
  if (!Contains(alert))
    return;
  RemoveAlert(alert);
  Save();
}

void TAlertList::DeleteAll()
{
  for (size_t i = alerts_.size(); i-- > 0;)
    RemoveAt(i);
  Changed();
  Save();
}

void TAlertList::DeleteTriggered()
{
  // Runs backwards, since removing an entry shifts the later ones down and a forward loop would
  // skip the next. Saving and notifying wait until the end and happen once.
  for (size_t i = alerts_.size(); i-- > 0;)
    if (alerts_[i]->Status())
      RemoveAt(i);
  Changed();
  Save();
}

bool TAlertList::HasTriggered() const
{
  return std::any_of(alerts_.begin(), alerts_.end(), [](const auto& a) { return a->Status(); });
}

bool TAlertList::HasDisconnectedAlerts() const
{
  return std::any_of(alerts_.begin(), alerts_.end(), [](const auto& a) { return !a->IsConnected(); });
}

// Stops at the first alert that stays disconnected, as the others would most likely meet the same
// feed failure.
void TAlertList::Reconnect()
{
  for (const auto& a : alerts_) {
    if (a->IsConnected())
      continue;
    a->Resubscribe();
    if (!a->IsConnected())
      break;
  }
}

void TAlertList::EditAlert(TAlert* alert)
{
  if (Contains(alert))
    alert->ShowSetupForm(false, false);
}

void TAlertList::NewBar(const QString& symbol, const QString& interval, TQvChartBox* box,
                        const TBar& bar)
{
  // Last-bar alerts read the scratch chart and not the box, so it must hold the new bar before
  // they are asked.
  AlertScratchChart().ReplaceLastBar(bar);
  // An alert that a bar's evaluation removes is not asked again.
  for (size_t i = 0; i < alerts_.size(); ++i)
    alerts_[i]->NewBar(symbol, interval, box);
}

bool TAlertList::Save()
{
  if (path_.isEmpty())
    return false;
  const QFileInfo info(path_);
  auto fail = [] {
    LogError(QStringLiteral(
        "Unable to save Alert list. \"alerts.qv\" may be Read Only, or open in another application"));
    return false;
  };
  // A read-only file stays as the user set it, though its folder would let
  // the write replace it.
  constexpr QFile::Permissions kAnyWrite =
      QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  if (info.exists() && (!info.isWritable() || !(info.permissions() & kAnyWrite)))
    return fail();
  // A file that could not be read is renamed, "alerts.qv" to "alerts.qv.bad", instead of being
  // overwritten. An older ".bad" goes first, because QFile::rename does not replace an existing
  // file. A failed rename is accepted if the original has vanished meanwhile. Clearing the flag
  // keeps later saves from moving the good file away.
  if (unreadable_) {
    const QString bad = path_ + QStringLiteral(".bad");
    QFile::remove(bad);
    if (!QFile::rename(path_, bad) && QFileInfo::exists(path_))
      return fail();
    unreadable_ = false;
  }
  std::unique_ptr<pugi::xml_document> doc = NewXmlDocument();
  pugi::xml_node root = doc->append_child("Qv5");
  XmlSetAttrStr(root, "version", QStringLiteral("4.01"));
  pugi::xml_node list = root.append_child("alerts");
  for (const auto& a : alerts_) {
    pugi::xml_node e = list.append_child(a->ElementName().toUtf8().constData());
    a->SaveToXML(e);
  }
  if (!XmlSaveFile(*doc, path_))
    return fail();
  return true;
}

void TAlertList::RefreshWindows()
{
  if (screen_)
    screen_->NotifyAlertsChanged();
}

bool TAlertList::Contains(const TAlert* alert) const
{
  return std::any_of(alerts_.begin(), alerts_.end(),
                     [&](const std::unique_ptr<TAlert>& a) { return a.get() == alert; });
}

TAlert* TAlertList::FindSerial(uint64_t serial) const
{
  for (const auto& a : alerts_)
    if (a->Serial() == serial)
      return a.get();
  return nullptr;
}

void TAlertList::Changed()
{
  if (onChanged_)
    onChanged_();
  RefreshWindows();
}

// --- The short threads -----------------------------------------------------------------

namespace {

// Runs work on the main thread after the current message, when the list still
// holds the alert.
void QueueForAlert(TAlert* alert, std::function<void(TAlert*)> work)
{
  TAlertList* list = alert ? alert->List() : nullptr;
  if (!list)
    return;
  // The queued call carries the serial and not the alert, which may be deleted before the call
  // runs.
  const uint64_t serial = alert->Serial();
  QObject* context = QCoreApplication::instance();
  if (!context)
    return;
  // The list may be freed before the call runs.
  QMetaObject::invokeMethod(
      context,
      [list, serial, work = std::move(work)] {
        // The lookup compares the address only, so it works for a list that has been freed.
        if (!LiveLists().count(list))
          return;
        if (TAlert* a = list->FindSerial(serial))
          work(a);
      },
      Qt::QueuedConnection);
}

}  // namespace

// No thread is started: the trigger is posted to the application's event loop. Trigger thus does
// not run inside the loop of NewBar, where opening windows or saving could disturb the alerts
// still to be tested.
void TTriggerThread::Start(TAlert* alert)
{
  QueueForAlert(alert, [](TAlert* a) { a->Trigger(); });
}

QString TEmailThread::Subject(const TAlert& alert)
{
  return QStringLiteral("Tessaline Alert triggered :") + alert.Symbol();
}

// The five texts go into one arg call, which fills the places in a single pass. Chained calls
// would replace a "%1" that happens to stand in the user's formula or comment.
QString TEmailThread::Body(const TAlert& alert, TDateTime now)
{
  return QStringLiteral("Your alert has been triggered at %1.%2\"%3\" %4%5")
      .arg(FormatDateTime(QStringLiteral("c"), now), QStringLiteral("\n"), alert.UserFormula(),
           QStringLiteral("\n"), alert.Comment());
}

// Collects address, texts and sender on the main thread, then sends from the pool so that a slow
// mail server does not block the windows. The pool job holds copies alone, so the alert may be
// deleted meanwhile. Without a set sender and a usable login no mail goes out.
void TEmailThread::Start(TAlert* alert)
{
  QueueForAlert(alert, [](TAlert* a) {
    const QString address = a->EmailAddress();
    const QString subject = Subject(*a);
    const QString body = Body(*a, NowDateTime());
    TAlertMailSender sender = MailSenderSlot();
    if (!sender) {
      const TAlertMailLogin login = ReadAlertMailLogin();
      if (!login.ok)
        return;
      sender = [login](const QString& to, const QString& s, const QString& b) {
        return SendAlertEmailWith(login, to, s, b);
      };
    }
    QThreadPool::globalInstance()->start([sender, address, subject, body] { sender(address, subject, body); });
  });
}
