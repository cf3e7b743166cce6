/*
 * Builds a grid of check boxes, one for each sub-band of the wave bands, and copies their states
 * back to the bands when the dialog is accepted. The constructor reads the present selection and
 * records every box in cells_ with its band and sub-band; Ok walks the same cells to write. Cancel
 * therefore leaves the bands as they were.
 */
#include "drawing/wavebands/wavebandoptionsform.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "drawing/wavebands/wavebands.h"

TWaveBandOptionsForm::TWaveBandOptionsForm(TWaveBands* bands, QWidget* parent)
  : QDialog(parent), bands_(bands)
{
  setWindowTitle(QStringLiteral("Wave Band Options"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const char* columns[3] = {"Minimum", "Typical", "Maximum"};
  for (int c = 0; c < 3; ++c)
    grid->addWidget(new QLabel(QString::fromLatin1(columns[c]), this), 0, c + 1);
  // Row caption, band, and the columns its sub-bands stand in (k from 0).
  struct TRow {
    const char* caption;
    int band;
    std::vector<int> columns;
  };
  // The band numbers must follow the order in which TWaveBands creates its bands. k is the
  // position in the column list, not the column itself: WG has one sub-band, k = 0, standing in
  // column 1, so its box goes to grid column 2 under "Typical".
  const TRow rows[] = {{"W2 or B", 0, {0}},      {"W3", 1, {0, 1, 2}}, {"W4", 2, {0}},
                       {"W5", 3, {0, 1, 2}},     {"WC", 4, {0, 1, 2}}, {"WG", 5, {1}},
                       {"Butterfly", 6, {1}}};
  int r = 1;
  for (const TRow& row : rows) {
    grid->addWidget(new QLabel(QString::fromLatin1(row.caption), this), r, 0);
    for (size_t k = 0; k < row.columns.size(); ++k) {
      auto* box = new QCheckBox(this);
      // Without bands the boxes start unchecked, and Ok then writes nothing.
      box->setChecked(bands_ && bands_->IsRangeSelected(row.band, int(k)));
      grid->addWidget(box, r, row.columns[k] + 1);
      cells_.push_back({row.band, int(k), box});
    }
    ++r;
  }
  layout->addLayout(grid);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TWaveBandOptionsForm::Ok);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TWaveBandOptionsForm::Execute(TWaveBands* bands, QWidget* parent)
{
  TWaveBandOptionsForm form(bands, parent);
  return form.exec() == QDialog::Accepted;
}

QCheckBox* TWaveBandOptionsForm::Box(int band, int k) const
{
  for (const TCell& c : cells_)
    if (c.band == band && c.k == k)
      return c.box;
  return nullptr;
}

void TWaveBandOptionsForm::Ok()
{
  if (bands_)
    for (const TCell& c : cells_)
      bands_->SetRangeSelected(c.band, c.k, c.box->isChecked());
  accept();
}
