#pragma once
// Alerts and the main window's list of them, as far as the analyses that raise
// indicator alerts need them: adding an alert bound to an analysis and deleting
// it again. The list owns its alerts.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TAlertList;
class TQvAnalysis;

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
  QString SyntaxFormula() const { return syntaxFormula_; }
  QString Formula() const { return formula_; }
  QString UserFormula() const { return userFormula_; }
  QString Comment() const { return comment_; }
  QString Scenario() const { return scenario_; }
  bool Status() const { return status_; }
  double TriggerTime() const { return triggerTime_; }
  TAlertList* List() const { return list_; }

  // Armed again: status cleared, trigger time 0.
  void Reset();
  // Empty but in the indicator alert.
  virtual void RefreshDescription();

protected:
  void SetUserFormula(const QString& text) { userFormula_ = text; }
  void SetComment(const QString& text) { comment_ = text; }

private:
  int32_t kind_;
  QString symbol_, interval_;
  bool live_;
  QString syntaxFormula_, formula_, userFormula_, comment_, scenario_;
  bool status_ = false;
  double triggerTime_ = 0;
  TAlertList* list_;
};

// Kind 5: reports the alert condition of an analysis, which it does not own.
class TIndicatorAlert : public TAlert {
public:
  TIndicatorAlert(const QString& symbol, const QString& interval, bool live,
                  const QString& formula, const QString& scenario, TQvAnalysis* analysis,
                  TAlertList* list);
  TQvAnalysis* Analysis() const { return analysis_; }
  // User formula := the analysis's alert description, comment := its alert
  // name; the alert is armed again.
  void RefreshDescription() override;
  // The analysis's IsAlertTriggered.
  bool ConditionMet() const;

private:
  TQvAnalysis* analysis_;
};

class TAlertList {
public:
  TAlertList();
  ~TAlertList();
  TAlertList(const TAlertList&) = delete;
  TAlertList& operator=(const TAlertList&) = delete;

  // Makes an alert of the kind and appends it; with an analysis the alert is
  // an indicator alert bound to it. Returns the alert, owned by the list.
  TAlert* AddAlert(int32_t kind, const QString& symbol, TQvAnalysis* analysis, bool lock,
                   bool pasted, const QString& comment, const QString& scenario,
                   const QString& userFormula, const QString& formula,
                   const QString& syntaxFormula, bool live, const QString& interval);
  // Removes and frees the alert; an alert not in the list is left alone.
  void DeleteAlert(TAlert* alert);

  int Count() const { return int(alerts_.size()); }
  TAlert* Item(int i) const { return alerts_.at(size_t(i)).get(); }
  bool Contains(const TAlert* alert) const;

  // Called after every change of the list (where the list saves its file and
  // refreshes its windows).
  void SetOnChanged(std::function<void()> handler) { onChanged_ = std::move(handler); }

private:
  void Changed();

  std::vector<std::unique_ptr<TAlert>> alerts_;
  std::function<void()> onChanged_;
};
