#pragma once
// How a QuoteCom chart retries its loading: QV.INI [QuoteCom] "MinBarsPercent",
// "DelayBetweenAttempts", "MaxAttempts", "MaxAttemptsForRequest", and the
// dialog that edits them.

#include <QDialog>
#include <cstdint>

class QSpinBox;

struct TQuoteComRetrySettings {
  int32_t MinBarsPercent = 50;
  int32_t DelayBetweenAttempts = 100;   // ms
  int32_t MaxAttempts = 50;
  int32_t MaxAttemptsForRequest = 20;

  // Missing keys give the defaults; each value is raised to its minimum.
  static TQuoteComRetrySettings Read();
  void Write() const;
  static TQuoteComRetrySettings Broadband();
  static TQuoteComRetrySettings DialUp();
};

class TQuoteComSettingsForm : public QDialog {
public:
  explicit TQuoteComSettingsForm(QWidget* parent = nullptr);
  void Show(const TQuoteComRetrySettings& s);
  TQuoteComRetrySettings Shown() const;
  // OK writes all four keys; Cancel writes nothing.
  void accept() override;
  QSpinBox* Field(const char* key) const;

private:
  QSpinBox* minBars_;
  QSpinBox* delay_;
  QSpinBox* maxAttempts_;
  QSpinBox* maxForRequest_;
};

// Opens the dialog modally over parent.
void ShowQuoteComSettings(QWidget* parent);
