/*
 * Loads, stores and edits the four numbers that steer how long a chart waits for its bars. The
 * dialog fills its boxes from the settings, and only OK writes them back; the preset buttons
 * change just the boxes. The bar list reads the settings each time a chart is made, so a change
 * applies from the next chart on.
 */
#include "feeds/quotecom/retrysettings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/settings/qvinifile.h"

namespace {
const QString kSection = QStringLiteral("QuoteCom");
}

// Only lower limits are applied: a delay of 10 becomes 50 and MaxAttempts 0 becomes 2, but 120
// percent passes. MinBarsPercent 0 ends the waiting as soon as one bar has come.
TQuoteComRetrySettings TQuoteComRetrySettings::Read()
{
  TQuoteComRetrySettings s;
  s.MinBarsPercent = std::max(0, ReadGlobalInt(kSection, QStringLiteral("MinBarsPercent"), 50));
  s.DelayBetweenAttempts = std::max(50, ReadGlobalInt(kSection, QStringLiteral("DelayBetweenAttempts"), 100));
  s.MaxAttempts = std::max(2, ReadGlobalInt(kSection, QStringLiteral("MaxAttempts"), 50));
  s.MaxAttemptsForRequest = std::max(2, ReadGlobalInt(kSection, QStringLiteral("MaxAttemptsForRequest"), 20));
  return s;
}

// Writes the values unchecked; the limits are applied when they are read again.
void TQuoteComRetrySettings::Write() const
{
  WriteGlobalInt(kSection, QStringLiteral("MinBarsPercent"), MinBarsPercent);
  WriteGlobalInt(kSection, QStringLiteral("DelayBetweenAttempts"), DelayBetweenAttempts);
  WriteGlobalInt(kSection, QStringLiteral("MaxAttempts"), MaxAttempts);
  WriteGlobalInt(kSection, QStringLiteral("MaxAttemptsForRequest"), MaxAttemptsForRequest);
}

// The values stand in field order: percent, delay in ms, attempts, attempts for the request. They
// equal the defaults in Read. An empty set that is not loading is given up after 21 pauses of 100
// ms, about 2.1 seconds.
TQuoteComRetrySettings TQuoteComRetrySettings::Broadband()
{
  return {50, 100, 50, 20};
}

// Here the same case takes 31 pauses of 200 ms, about 6.2 seconds.
TQuoteComRetrySettings TQuoteComRetrySettings::DialUp()
{
  return {50, 200, 60, 30};
}

TQuoteComSettingsForm::TQuoteComSettingsForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("QuoteComSettingsForm"));
  setWindowTitle(QStringLiteral("QuoteCom Settings"));
  // The key is both the object name that Field looks up and the name of the setting, so the two
  // must stay alike.
  const auto spin = [this](const char* key, int lo, int hi) {
    auto* b = new QSpinBox(this);
    b->setObjectName(QString::fromLatin1(key));
    b->setRange(lo, hi);
    return b;
  };
  minBars_ = spin("MinBarsPercent", 0, 100);
  // The box clips to its range: a stored delay of 2000 shows as 999 and is saved as 999 on OK.
  delay_ = spin("DelayBetweenAttempts", 50, 999);
  maxAttempts_ = spin("MaxAttempts", 2, 100);
  maxForRequest_ = spin("MaxAttemptsForRequest", 2, 100);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Minimum bars (% of the requested):"), minBars_);
  form->addRow(QStringLiteral("Delay between attempts (ms):"), delay_);
  form->addRow(QStringLiteral("Maximum attempts:"), maxAttempts_);
  form->addRow(QStringLiteral("Maximum attempts for request:"), maxForRequest_);
  auto* broadband = new QPushButton(QStringLiteral("Set defaults for broadband connection"), this);
  auto* dialUp = new QPushButton(QStringLiteral("Set defaults for dial-up connection"), this);
  // A preset can still be adjusted, or dropped with Cancel, since nothing is stored here.
  connect(broadband, &QPushButton::clicked, this, [this] { Show(TQuoteComRetrySettings::Broadband()); });
  connect(dialUp, &QPushButton::clicked, this, [this] { Show(TQuoteComRetrySettings::DialUp()); });
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &TQuoteComSettingsForm::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(broadband);
  layout->addWidget(dialUp);
  layout->addWidget(box);
  // Has to come after all four boxes exist, as Show writes to each of them.
  Show(TQuoteComRetrySettings::Read());
}

void TQuoteComSettingsForm::Show(const TQuoteComRetrySettings& s)
{
  minBars_->setValue(s.MinBarsPercent);
  delay_->setValue(s.DelayBetweenAttempts);
  maxAttempts_->setValue(s.MaxAttempts);
  maxForRequest_->setValue(s.MaxAttemptsForRequest);
}

TQuoteComRetrySettings TQuoteComSettingsForm::Shown() const
{
  return {minBars_->value(), delay_->value(), maxAttempts_->value(), maxForRequest_->value()};
}

// Stores first, then closes, so the new values are in place when exec returns.
void TQuoteComSettingsForm::accept()
{
  Shown().Write();
  QDialog::accept();
}

// Gives null for a key that names no box.
QSpinBox* TQuoteComSettingsForm::Field(const char* key) const
{
  return findChild<QSpinBox*>(QString::fromLatin1(key));
}

void ShowQuoteComSettings(QWidget* parent)
{
  TQuoteComSettingsForm form(parent);
  form.exec();
}
