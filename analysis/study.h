#pragma once
// Set-up studies run bar by bar over a chart: the base TStudy, TOptionStudy with
// its options in a settings section and a dialog, and the signal record.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "analysis/hits.h"
#include "chart/box/boxlayers.h"

class QWidget;
class TChart;
class TQvIniFile;

// Name (at most 24 characters) and description (at most 50) of a study class.
struct TStudyDescriptor {
  const char* Name;
  const char* Description;
};

// One signal of one study at one bar; the caller of Evaluate owns it.
class TStudyResult {
public:
  // The names cut to 60 and 24 characters; references one blank, texts empty.
  TStudyResult(const QString& chartName, const QString& studyName);

  // Close text and change text of the bar (each at most 20 characters).
  void SetBarTexts(const TChart& chart, int32_t bar);
  // The bar texts; buy reference the bar's high, sell reference its low.
  void SetRefsFromBar(const TChart& chart, int32_t bar, bool buy, bool sell);
  // The bar texts; the asked references are the close text.
  void SetRefsFromClose(const TChart& chart, int32_t bar, bool buy, bool sell);

  QString ChartName;
  QString StudyName;
  QString CloseText;
  QString ChangeText;
  QString BuyReference = QStringLiteral(" ");
  QString SellReference = QStringLiteral(" ");
  std::unique_ptr<THit> Hit;  // an extra marker at another bar, or none
  uint8_t Kind = 0;
};

// What a study's options dialog offers the study; the dialog classes implement it.
class TStudyOptionsForm {
public:
  virtual ~TStudyOptionsForm() = default;
  // Fills the fields from the settings.
  virtual void Init(TQvIniFile* options) = 0;
  virtual void SetHelpContext(int32_t context) = 0;
  // Shows the dialog modally; 1 when closed with OK.
  virtual int Exec() = 0;
};
// Creates the options dialog of a study, owned by owner.
using TStudyFormClass = std::function<std::unique_ptr<TStudyOptionsForm>(QWidget* owner)>;

class TStudy : public TBoxStudy {
public:
  TStudy(const QString& name, const QString& description);
  explicit TStudy(const TStudyDescriptor& descriptor);
  ~TStudy() override;
  TStudy(const TStudy&) = delete;
  TStudy& operator=(const TStudy&) = delete;

  // Virtual operations, in slot order.
  virtual bool EditOptions(QWidget* owner);  // base: false, nothing shown
  // Tests the set-up at a 1-based bar; sets the buy and sell signals.
  virtual std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t bar) = 0;
  // EditOptions when the study has an options form, else false.
  virtual bool EditOptionsIfAny(QWidget* owner);
  // Clears hits, evaluates bars first..last and adds each result's own hit, then
  // the evaluated bar's; answers the number of hits.
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;

  // 2 with a buy signal, else 1.
  uint8_t SignalKind() const { return buySignal_ ? 2 : 1; }

  QString Name() const { return name_; }
  // Name, " - " and description, at most 127 characters (the scanner's list).
  QString DisplayText() const { return (name_ + QStringLiteral(" - ") + description_).left(127); }
  QString Description() const { return description_; }
  uint8_t Category() const { return category_; }
  void SetCategory(uint8_t c) { category_ = c; }
  bool Scannable() const { return scannable_; }
  bool BuySignal() const { return buySignal_; }
  bool SellSignal() const { return sellSignal_; }
  int32_t HelpContext() const { return helpContext_; }
  bool UsesSwings() const { return usesSwings_; }
  bool HasOptionsForm() const { return bool(formClass_); }

protected:
  void SetFormClass(TStudyFormClass formClass) { formClass_ = std::move(formClass); }
  const TStudyFormClass& FormClass() const { return formClass_; }
  void SetHelpContext(int32_t c) { helpContext_ = c; }
  void SetScannable(bool on) { scannable_ = on; }
  void SetUsesSwings(bool on) { usesSwings_ = on; }
  void SetSignals(bool buy, bool sell)
  {
    buySignal_ = buy;
    sellSignal_ = sell;
  }

private:
  TStudyFormClass formClass_;
  uint8_t category_ = 0;
  QString name_;
  QString description_;
  bool scannable_ = true;
  bool buySignal_ = false;
  bool sellSignal_ = false;
  int32_t helpContext_ = 0;
  bool usesSwings_ = false;
};

class TOptionStudy : public TStudy {
public:
  // The options object is not owned and must outlive every LoadOptions and
  // EditOptions of the study.
  TOptionStudy(TQvIniFile* options, const TStudyDescriptor& descriptor,
               TStudyFormClass formClass);
  TOptionStudy(TQvIniFile* options, int32_t helpContext, const TStudyDescriptor& descriptor,
               TStudyFormClass formClass);

  // Shows the options dialog; OK sets options changed and answers true.
  bool EditOptions(QWidget* owner) override;
  virtual void LoadOptions() = 0;

  // Clears the signals; rereads the options when they changed.
  void BeginEvaluate();

  TQvIniFile* Options() const { return options_; }
  bool OptionsChanged() const { return optionsChanged_; }

protected:
  // The next BeginEvaluate rereads the options.
  void MarkOptionsChanged() { optionsChanged_ = true; }

private:
  TQvIniFile* options_;
  bool optionsChanged_ = false;
};
