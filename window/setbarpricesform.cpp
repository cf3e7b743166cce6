/*
 * Lets a user type open, high, low and close for the last bar of a chart and writes them into the
 * chart as they change. The first show loads the fields from that bar; after it, each edit's
 * Changed signal runs Apply, which copies the bar, replaces its four prices and refreshes the
 * window. The updating_ flag starts true and holds Apply back until that first load is done.
 */
#include "window/setbarpricesform.h"
#include "core/files/helptopic.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/data/chart.h"
#include "core/log/log.h"
#include "core/widgets/priceedit.h"
#include "window/chartchildwindow.h"

TSetBarPricesForm::TSetBarPricesForm(TChartChildWindow* window) : QDialog(window), window_(window)
{
  setObjectName(QStringLiteral("SetBarPricesForm"));
  setWindowTitle(QStringLiteral("Set What-If Bar Prices"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  if (TChart* chart = window_->Chart())
    denominator_ = chart->PriceDenominator();

  auto* grid = new QGridLayout;
  TPriceEdit** edits[] = {&OpenPriceEdit, &HighPriceEdit, &LowPriceEdit, &ClosePriceEdit};
  const char* captions[] = {"Open", "High", "Low", "Close"};
  for (int i = 0; i < 4; ++i) {
    auto* edit = new TPriceEdit(this);
    edit->setFixedWidth(110);
    grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), i, 0);
    grid->addWidget(edit, i, 1);
    connect(edit, &TPriceEdit::Changed, this, [this] {
      if (!updating_)
        Apply();
    });
    *edits[i] = edit;
  }
  denomLabel = new QLabel(QStringLiteral("1/"), this);
  grid->addWidget(denomLabel, 4, 1, Qt::AlignRight);

  OkButton = new QPushButton(QStringLiteral("Ok"), this);
  OkButton->setDefault(true);
  RemoveButton = new QPushButton(QStringLiteral("Remove Bar"), this);
  RemoveButton->setToolTip(QStringLiteral("Remove bar and close this dialog"));
  HelpButton = new QPushButton(QStringLiteral("Help"), this);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(OkButton);
  buttons->addWidget(RemoveButton);
  buttons->addWidget(HelpButton);
  buttons->addStretch();

  auto* outer = new QHBoxLayout(this);
  outer->addLayout(grid);
  outer->addLayout(buttons);

  connect(OkButton, &QPushButton::clicked, this, [this] {
    Apply();
    accept();
  });
  // The bar itself is not touched here. Escape also ends in reject, so RemoveRequested() is what
  // tells the two apart.
  connect(RemoveButton, &QPushButton::clicked, this, [this] {
    remove_ = true;
    reject();
  });
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpTopic(10006); });
}

void TSetBarPricesForm::showEvent(QShowEvent* event)
{
  remove_ = false;
  TChart* chart = window_->Chart();
  // At this point updating_ is still true only on the first show, so a later show keeps what the
  // fields hold instead of reading the bar again.
  if (updating_ && chart && chart->BarCount() > 0) {
    const TBar& bar = chart->LastBar();
    const float prices[] = {bar.Open, bar.High, bar.Low, bar.Close};
    TPriceEdit* edits[] = {OpenPriceEdit, HighPriceEdit, LowPriceEdit, ClosePriceEdit};
    for (int i = 0; i < 4; ++i) {
      edits[i]->SetDenominator(denominator_);
      edits[i]->SetValue(prices[i]);
    }
  }
  updating_ = false;
  denomLabel->setText(QStringLiteral("1/%1").arg(denominator_));
  // A denominator divisible by 10 needs no label: 100 % 10 is 0 and hides it, while 32 % 10 is 2
  // and shows 1/32.
  denomLabel->setVisible(denominator_ % 10 != 0);
  QDialog::showEvent(event);
}

void TSetBarPricesForm::Apply()
{
  TChart* chart = window_->Chart();
  if (!chart || chart->BarCount() == 0)
    return;
  // A fraction still being typed counts.
  TPriceEdit* edits[] = {OpenPriceEdit, HighPriceEdit, LowPriceEdit, ClosePriceEdit};
  // Should taking a fraction emit Changed, the flag keeps Apply from running inside itself.
  const bool wasUpdating = updating_;
  updating_ = true;
  for (TPriceEdit* e : edits)
    e->TakeTypedFraction();
  updating_ = wasUpdating;
  // Working on a copy keeps the bar's other fields as they were.
  TBar bar = chart->LastBar();
  bar.Open = float(OpenPriceEdit->Value());
  bar.High = float(HighPriceEdit->Value());
  bar.Low = float(LowPriceEdit->Value());
  bar.Close = float(ClosePriceEdit->Value());
  chart->ReplaceLastBar(bar);
  window_->RefreshAndFocus();
}
