#pragma once
// Alerts and the main window's list of them. An alert watches one symbol (and
// for the full-chart kinds one interval) and triggers once when its condition
// holds on a finished bar or a live quote: it is marked triggered with the bar's
// time, a sound plays, an e-mail can go out, it pops up (or the alert button
// flashes) and the list's file "alerts.qv" is written. The list owns its alerts.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "core/data/bar.h"
#include "core/time/datetime.h"

class QWidget;
class TAlert;
class TAlertList;
class TChart;
class TFormula;
class TQvAnalysis;
class TQvChartBox;
class TSetupAlertForm;
class TVariables;

// Kind numbers of the factory, the paste command and the grid.
constexpr int32_t akBase = 0;
constexpr int32_t akLastBar = 1;
constexpr int32_t akGartley = 3;
constexpr int32_t akFullChart = 4;
constexpr int32_t akIndicator = 5;

// What the alerts ask of the screen manager; the shell installs it.
class TAlertScreen {
public:
  virtual ~TAlertScreen() = default;
  // The alert grids rebuild themselves.
  virtual void NotifyAlertsChanged() = 0;
  virtual bool HasChartFor(const QString& symbol, const QString& interval) const = 0;
  virtual bool HasChartById(const QString& id) const = 0;
  virtual bool ShowChartById(const QString& id) = 0;
  virtual void StopAutoFlip() = 0;
  virtual void FlashAlertButton() = 0;
};

// Plays an alert's wave file without waiting for it; tests replace it.
class TAlertSoundPlayer {
public:
  virtual ~TAlertSoundPlayer() = default;
  virtual void Play(const QString& path) = 0;
};
// The player in use (one over QSoundEffect until another is set). Setting
// nullptr restores that one.
TAlertSoundPlayer& AlertSoundPlayer();
void SetAlertSoundPlayer(std::unique_ptr<TAlertSoundPlayer> player);

// One feed subscription of a live alert. The quote listeners implement it.
class TAlertQuoteSource {
public:
  virtual ~TAlertQuoteSource() = default;
  // The latest quote of the symbol as a bar; false when there is none.
  virtual bool QuoteBar(TBar& bar) = 0;
  virtual bool Connected() const = 0;
  virtual void Resubscribe() = 0;
};
// Where live alerts subscribe. Subscribe answers the source for the alert (or
// none); the feed calls TAlert::Notify on the main thread when a quote came.
class TAlertQuoteFeed {
public:
  virtual ~TAlertQuoteFeed() = default;
  virtual TAlertQuoteSource* Subscribe(TAlert* alert, bool connect) = 0;
  virtual void Unsubscribe(TAlert* alert) = 0;
};
// The feed in use; none until the listeners install theirs.
void SetAlertQuoteFeed(TAlertQuoteFeed* feed);
TAlertQuoteFeed* AlertQuoteFeed();

// The one formula namespace of all alerts with its scratch chart (two equal
// bars dated now), made on first use and bound to the scratch chart, with the
// user's formula files loaded.
TVariables& AlertNamespace();
TChart& AlertScratchChart();
// Frees the namespace (its user formulas first) and then the scratch chart;
// the next use makes them again with the counter at 0.
void FreeAlertNamespace();

class TAlert {
public:
  TAlert(int32_t kind, const QString& symbol, const QString& interval, bool live,
         const QString& syntaxFormula, const QString& formula, const QString& userFormula,
         const QString& comment, const QString& scenario, TAlertList* list);
  virtual ~TAlert();
  TAlert(const TAlert&) = delete;
  TAlert& operator=(const TAlert&) = delete;

  int32_t AlertKind() const { return kind_; }
  QString Symbol() const { return symbol_; }
  QString Interval() const { return interval_; }
  bool Live() const { return live_; }
  QString Group() const { return group_; }
  QString SyntaxFormula() const { return syntaxFormula_; }
  QString Formula() const { return formula_; }
  QString UserFormula() const { return userFormula_; }
  QString Comment() const { return comment_; }
  QString Sound() const { return sound_; }
  QString EmailAddress() const { return email_; }
  QString Scenario() const { return scenario_; }
  bool Status() const { return status_; }
  TDateTime CandidateTime() const { return candidateTime_; }
  TDateTime TriggerTime() const { return triggerTime_; }
  TAlertList* List() const { return list_; }
  TFormula* CompiledFormula() const { return compiled_; }
  // The namespace is being freed: the compiled formula goes with it.
  void ForgetFormula() { compiled_ = nullptr; }
  // A number that no other alert of this run has; queued calls find the
  // alert by it.
  uint64_t Serial() const { return serial_; }

  void SetComment(const QString& text) { comment_ = text; }
  void SetSound(const QString& file) { sound_ = file; }
  void SetEmailAddress(const QString& address) { email_ = address; }

  // Full-chart kinds (the chart alert and its descendants).
  virtual bool IsFullChart() const { return false; }
  // A live quote of the symbol arrived.
  void Notify();
  // Registers the formula text as "formulaN" in the alert namespace.
  virtual void RegisterFormula();
  // The condition on the chart of the box (none for live quotes).
  virtual bool ConditionMet(TQvChartBox* box);
  // The set-up dialog of the kind, owned by the caller (parent given).
  virtual QWidget* CreateSetupForm(QWidget* parent);
  virtual void InitSetupForm(QWidget* dialog, bool triggeredView, std::function<void(int)> onClose,
                             bool lock);
  virtual void ReadSetupForm(QWidget* dialog);
  QString TriggerTimeText() const;
  virtual QString ElementName() const;
  virtual void LoadFromXML(const pugi::xml_node& element);
  virtual void SaveToXML(pugi::xml_node& element) const;
  virtual void RefreshDescription();
  // The trigger sequence; does nothing when triggered already.
  virtual void Trigger();
  // A bar finished on a chart of the symbol and interval.
  virtual void NewBar(const QString& symbol, const QString& interval, TQvChartBox* box);

  // Subscribes a live alert (the flag: connect to the feed now).
  void Connect(bool connect);
  bool IsConnected() const;
  void Resubscribe();
  // Armed again: status cleared, trigger time 0; a live alert subscribes again.
  void Reset();
  // The modal set-up dialog; true when confirmed with OK.
  bool EditModal(bool lock);
  // The modeless set-up dialog, made on first use and kept.
  void ShowSetupForm(bool triggeredView, bool lock);
  QWidget* SetupForm() const { return setupForm_.get(); }
  bool HasScenario() const { return !scenario_.isEmpty(); }
  bool ScenarioOpen() const;
  void ShowScenario() const;
  bool IsChartOpen() const;

protected:
  void SetUserFormula(const QString& text) { userFormula_ = text; }
  void SetCandidateTime(TDateTime t) { candidateTime_ = t; }
  // Formula value above 0 on the chart, logging evaluation errors; the
  // candidate time is the chart's last bar when it holds.
  bool FormulaHolds(TChart* chart);
  void Unsubscribe();

private:
  int32_t kind_;
  QString group_, symbol_, interval_;
  bool live_;
  QString syntaxFormula_, formula_, userFormula_, comment_, sound_, email_, scenario_;
  bool status_ = false;
  TDateTime candidateTime_ = 0;
  TDateTime triggerTime_ = 0;
  TAlertList* list_;
  TFormula* compiled_ = nullptr;
  TAlertQuoteSource* source_ = nullptr;
  uint64_t serial_;
  std::unique_ptr<QWidget> setupForm_;
  friend class TAlertList;
};

// Kind 1: the formula on the scratch chart, whose last bar is the bar reported.
class TLastBarAlert : public TAlert {
public:
  using TAlert::TAlert;
  bool ConditionMet(TQvChartBox* box) override;
  QString ElementName() const override;
};

// Kind 4: the formula on the chart of the reporting chart box.
class TFullChartAlert : public TAlert {
public:
  using TAlert::TAlert;
  bool IsFullChart() const override { return true; }
  bool ConditionMet(TQvChartBox* box) override;
  QString ElementName() const override;
};

// Kind 3: the Gartley 222 leg-ratio test on the chart box's primary swings.
class TGartley222Alert : public TFullChartAlert {
public:
  TGartley222Alert(const QString& symbol, const QString& interval, bool live,
                   const QString& syntaxFormula, const QString& formula, const QString& userFormula,
                   const QString& comment, const QString& scenario, TAlertList* list);
  int32_t Degree() const { return degree_; }
  int32_t RangePercent() const { return rangePercent_; }
  QString SwingName() const { return swingName_; }
  void RegisterFormula() override {}
  bool ConditionMet(TQvChartBox* box) override;
  void ReadSetupForm(QWidget* dialog) override;
  QString ElementName() const override;
  void LoadFromXML(const pugi::xml_node& element) override;
  void SaveToXML(pugi::xml_node& element) const override;
  // The ratio test alone: leg 1 over leg 2 within range percent of a Gartley ratio.
  static bool RatioMatches(double priceRatio, int32_t rangePercent);

private:
  int32_t degree_ = 1;
  int32_t rangePercent_ = 5;
  QString swingName_;
};

// Kind 5: reports the alert condition of an analysis, which it does not own.
class TIndicatorAlert : public TFullChartAlert {
public:
  TIndicatorAlert(const QString& symbol, const QString& interval, bool live,
                  const QString& formula, const QString& scenario, TQvAnalysis* analysis,
                  TAlertList* list);
  TQvAnalysis* Analysis() const { return analysis_; }
  void RegisterFormula() override {}
  // The analysis's IsAlertTriggered.
  bool ConditionMet(TQvChartBox* box) override;
  QWidget* CreateSetupForm(QWidget* parent) override;
  void InitSetupForm(QWidget* dialog, bool triggeredView, std::function<void(int)> onClose,
                     bool lock) override;
  void ReadSetupForm(QWidget*) override {}
  QString ElementName() const override;
  // Written as an empty element; never read back.
  void SaveToXML(pugi::xml_node&) const override {}
  // User formula := the analysis's alert description, comment := its alert
  // name; the alert is armed again and the windows refreshed.
  void RefreshDescription() override;

private:
  TQvAnalysis* analysis_;
};

class TAlertList {
public:
  // Without a path the list holds no file (nothing is read or written).
  TAlertList();
  // Reads the file of the alerts folder ("alerts.qv"); live alerts connect
  // with the flag until the first one that does not.
  TAlertList(TAlertScreen* screen, bool connect);
  // Reads and writes the given file.
  TAlertList(TAlertScreen* screen, bool connect, const QString& path);
  ~TAlertList();
  TAlertList(const TAlertList&) = delete;
  TAlertList& operator=(const TAlertList&) = delete;

  // The factory; nullptr for an unknown kind.
  std::unique_ptr<TAlert> CreateAlert(int32_t kind, const QString& symbol, TQvAnalysis* analysis,
                                      const QString& scenario, const QString& comment,
                                      const QString& userFormula, const QString& formula,
                                      const QString& syntaxFormula, bool live,
                                      const QString& interval);
  // Makes an alert of the kind; unless an analysis is given or a pasted alert
  // brings a formula text, its set-up dialog asks first and a cancelled alert
  // is dropped. A kept alert is appended, the file saved and the windows
  // refreshed. Returns the alert, owned by the list, or nullptr (the set-up
  // was cancelled, or the kind is unknown).
  TAlert* AddAlert(int32_t kind, const QString& symbol, TQvAnalysis* analysis, bool lock,
                   bool pasted, const QString& comment, const QString& scenario,
                   const QString& userFormula, const QString& formula,
                   const QString& syntaxFormula, bool live, const QString& interval);
  // Removes and frees the alert without saving; an alert not in the list is
  // left alone.
  void RemoveAlert(TAlert* alert);
  // RemoveAlert, then Save.
  void DeleteAlert(TAlert* alert);
  void DeleteAll();
  void DeleteTriggered();
  bool HasTriggered() const;
  bool HasDisconnectedAlerts() const;
  void Reconnect();
  void EditAlert(TAlert* alert);
  // The scratch chart's last bar := bar, then every alert's NewBar.
  void NewBar(const QString& symbol, const QString& interval, TQvChartBox* box, const TBar& bar);
  // Writes the file; false (and a log line) when it cannot be written.
  bool Save();
  void RefreshWindows();

  int Count() const { return int(alerts_.size()); }
  TAlert* Item(int i) const { return alerts_.at(size_t(i)).get(); }
  bool Contains(const TAlert* alert) const;
  TAlert* FindSerial(uint64_t serial) const;
  QString FileName() const { return path_; }
  TAlertScreen* Screen() const { return screen_; }
  void SetScreen(TAlertScreen* screen) { screen_ = screen; }
  // Reads [Alerts] popUp of QV.INI (on by default).
  bool PopUp() const { return popUp_; }
  void SetPopUp(bool on) { popUp_ = on; }

  // Called after every change of the list (before the windows are refreshed).
  void SetOnChanged(std::function<void()> handler) { onChanged_ = std::move(handler); }
  // Called with every alert that is about to leave the list.
  void SetOnRemoving(std::function<void(TAlert*)> handler) { onRemoving_ = std::move(handler); }

private:
  void Load(bool connect);
  void Changed();
  void Append(std::unique_ptr<TAlert> alert);
  void RemoveAt(size_t index);

  std::vector<std::unique_ptr<TAlert>> alerts_;
  TAlertScreen* screen_ = nullptr;
  QString path_;
  bool unreadable_ = false;  // the file did not parse: kept as ".bad" before the first save
  bool popUp_ = true;
  std::function<void()> onChanged_;
  std::function<void(TAlert*)> onRemoving_;
};

// The short threads of an alert, as queued calls on the main thread: each
// finds its alert again by its serial number and does nothing when the alert
// has left the list meanwhile.
class TTriggerThread {
public:
  // Queues the alert's Trigger.
  static void Start(TAlert* alert);
};
class TEmailThread {
public:
  // Queues composing the alert's e-mail; it is sent on a worker thread.
  static void Start(TAlert* alert);
  // The subject and body of the alert's e-mail at the time given.
  static QString Subject(const TAlert& alert);
  static QString Body(const TAlert& alert, TDateTime now);
};
// Where alert e-mails go (the mail sender by default); tests replace it.
// Called on a worker thread.
using TAlertMailSender = std::function<bool(const QString& address, const QString& subject,
                                            const QString& body)>;
void SetAlertMailSender(TAlertMailSender sender);
