/*
 * Shows the bar-label options as check boxes, stores them and acts on the user's choice. The
 * constructor fills the boxes from the saved options and files each one under a key; Options reads
 * them back by the same keys, and OK and Auto both save through it before closing.
 * RunBarLabelOptions shows the dialog modally and branches on its result code.
 */
#include "drawing/tools/text/barlabeloptionsform.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "drawing/tools/text/texttools.h"
#include "drawing/tools/toolstart.h"

TfrmBarLabelOptions::TfrmBarLabelOptions(char interval, bool hasPrimarySwings, QWidget* parent)
  : QDialog(parent)
{
  setObjectName(QStringLiteral("TfrmBarLabelOptions"));
  setWindowTitle(QStringLiteral("Bar Date-Price Label Options"));
  auto* layout = new QVBoxLayout(this);
  const TBarLabelOptions o = TBarLabelOptions::Create();
  auto add = [&](const char* key, const char* caption, bool on) {
    QCheckBox* box = AddItem(key, caption, on);
    layout->addWidget(box);
    return box;
  };
  add("Date", " Date", o.Date);
  add("Price", " Price", o.Price);
  add("PriceChange", " Price Change", o.PriceChange);
  add("PercentChange", " Price Percent Change", o.PercentChange);
  add("DeltaTD", " Number of TDs (#Bars)", o.DeltaTD);
  QCheckBox* cd = add("DeltaCD", " Number of CDs", o.DeltaCD);
  add("ROC", " ROC (Bars)", o.ROC);
  add("SwingRatios", "Ret and APP Ratios", o.SwingRatios);
  add("ShowClose", " Use closing prices", o.ShowClose);
  // Cleared as well as disabled, because Options reads the check mark whether or not the box is
  // enabled.
  if (interval != 'D') {
    cd->setChecked(false);
    cd->setEnabled(false);
  }

  auto* swings = new QGroupBox(this);
  auto* swingRow = new QHBoxLayout(swings);
  highs_ = new QCheckBox(QStringLiteral(" Label swing pivot highs"), swings);
  lows_ = new QCheckBox(QStringLiteral(" Label swing pivot lows"), swings);
  auto_ = new QPushButton(QStringLiteral("Auto"), swings);
  swingRow->addWidget(highs_);
  swingRow->addWidget(lows_);
  swingRow->addWidget(auto_);
  layout->addWidget(swings);
  // The casts give the braced list a single element type, which the loop needs to deduce it.
  for (QWidget* w : {static_cast<QWidget*>(highs_), static_cast<QWidget*>(lows_),
                     static_cast<QWidget*>(auto_)})
    w->setEnabled(hasPrimarySwings);

  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &TfrmBarLabelOptions::OkClicked);
  connect(auto_, &QPushButton::clicked, this, &TfrmBarLabelOptions::AutoClicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog owns the box as its parent; items_ only keeps a pointer for lookup by key.
QCheckBox* TfrmBarLabelOptions::AddItem(const char* key, const char* caption, bool checked)
{
  auto* box = new QCheckBox(QString::fromLatin1(caption), this);
  box->setChecked(checked);
  items_.append({QString::fromLatin1(key), box});
  return box;
}

// Searches in the order the items were added; an unknown key gives null.
QCheckBox* TfrmBarLabelOptions::Item(const QString& key) const
{
  for (const auto& [k, box] : items_)
    if (k == key)
      return box;
  return nullptr;
}

// Item's result is used without a null test, so each key here must match one passed to add in the
// constructor. Renaming a key on one side only would dereference null.
TBarLabelOptions TfrmBarLabelOptions::Options() const
{
  TBarLabelOptions o;
  o.Date = Item(QStringLiteral("Date"))->isChecked();
  o.Price = Item(QStringLiteral("Price"))->isChecked();
  o.PriceChange = Item(QStringLiteral("PriceChange"))->isChecked();
  o.PercentChange = Item(QStringLiteral("PercentChange"))->isChecked();
  o.DeltaTD = Item(QStringLiteral("DeltaTD"))->isChecked();
  o.DeltaCD = Item(QStringLiteral("DeltaCD"))->isChecked();
  o.ROC = Item(QStringLiteral("ROC"))->isChecked();
  o.SwingRatios = Item(QStringLiteral("SwingRatios"))->isChecked();
  o.ShowClose = Item(QStringLiteral("ShowClose"))->isChecked();
  return o;
}

// A disabled box counts as unchecked, so without primary swings both answers are false.
bool TfrmBarLabelOptions::LabelHighs() const { return highs_->isEnabled() && highs_->isChecked(); }
bool TfrmBarLabelOptions::LabelLows() const { return lows_->isEnabled() && lows_->isChecked(); }

void TfrmBarLabelOptions::OkClicked()
{
  Options().Save();
  done(QDialog::Accepted);
}

// Closes with its own code, 3, which differs from Accepted (1) and Rejected (0), so the caller can
// tell Auto from OK and Cancel.
void TfrmBarLabelOptions::AutoClicked()
{
  Options().Save();
  done(AutoResult);
}

void RunBarLabelOptions(TQvChartBox* box, QWidget* parent, const std::function<void()>& prepare,
                        const std::function<void()>& cancel)
{
  if (!box || !box->Chart())
    return;
  TfrmBarLabelOptions dialog(box->IntervalLetter(), box->HasPrimarySwings(), parent);
  const int result = dialog.exec();
  if (result == QDialog::Accepted) {
    if (prepare)
      prepare();
    // OK has already saved the options by now; none are passed to the tool here.
    StartLineTool(box, std::make_unique<TBarLabelsTool>(box->View()));
    return;
  }
  // Reached by Auto and by Cancel alike, so the current tool is cancelled before the swings are
  // labelled.
  if (cancel)
    cancel();
  // The dialog is closed but still exists on the stack, so its boxes can be read. LabelSwings
  // takes the lows first, then the highs.
  if (result == TfrmBarLabelOptions::AutoResult)
    box->LabelSwings(dialog.LabelLows(), dialog.LabelHighs());
}
