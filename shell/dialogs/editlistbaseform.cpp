/*
 * Edits a list of strings kept in the ini file: the entries are loaded when the dialog is
 * prepared, changed in the list widget alone, and written back by OK, so Cancel drops the edits.
 * Sorting and a manual order exclude each other, so Move does nothing while sorting is on. The
 * list widget's sorting flag is the state that counts; the check box mirrors it, and UpdateButtons
 * works out the enabled buttons from it, the current row and the count.
 */
#include "shell/dialogs/editlistbaseform.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/log/messagebox.h"
#include "core/settings/inicontrols.h"

namespace {
const QString kSymbols = QStringLiteral("Symbols");
}

TEditListBaseForm::TEditListBaseForm(QWidget* parent) : QDialog(parent, Qt::Tool)
{
  auto* layout = new QHBoxLayout(this);
  list_ = new QListWidget(this);
  auto* side = new QVBoxLayout;
  delete_ = new QPushButton(QStringLiteral("Delete"), this);
  up_ = new QPushButton(QStringLiteral("Up"), this);
  down_ = new QPushButton(QStringLiteral("Down"), this);
  clearAll_ = new QPushButton(QStringLiteral("Clear All"), this);
  sorted_ = new QCheckBox(QStringLiteral("Sorted"), this);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  for (QWidget* w : std::initializer_list<QWidget*>{delete_, up_, down_, clearAll_, sorted_})
    side->addWidget(w);
  side->addStretch();
  side->addWidget(ok);
  side->addWidget(cancel);
  layout->addWidget(list_);
  layout->addLayout(side);

  connect(delete_, &QPushButton::clicked, this, &TEditListBaseForm::DeleteSelected);
  connect(up_, &QPushButton::clicked, this, &TEditListBaseForm::MoveUp);
  connect(down_, &QPushButton::clicked, this, &TEditListBaseForm::MoveDown);
  connect(clearAll_, &QPushButton::clicked, this, &TEditListBaseForm::ClearAll);
  connect(sorted_, &QCheckBox::toggled, this, &TEditListBaseForm::SetSorted);
  connect(list_, &QListWidget::currentRowChanged, this, &TEditListBaseForm::UpdateButtons);
  connect(ok, &QPushButton::clicked, this, [this] {
    // SaveList is virtual, so a derived editor's own version runs here.
    SaveList();
    done(mrOk);
  });
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  UpdateButtons();
}

void TEditListBaseForm::LoadList()
{
  LoadListBoxFromIni(kSymbols, list_);
  // Without the block, setChecked would call SetSorted through the toggled signal while the list
  // is still being loaded.
  sorted_->blockSignals(true);
  sorted_->setChecked(list_->isSortingEnabled());
  sorted_->blockSignals(false);
  UpdateButtons();
}

void TEditListBaseForm::SaveList() { SaveListBoxToIni(kSymbols, list_); }

void TEditListBaseForm::SetTitle() { setWindowTitle(QStringLiteral("Edit Symbol History")); }

// Kept out of the constructor because SetTitle and LoadList are virtual, and a call from there
// would not reach a derived class. A direct call loads again each time and discards unsaved edits.
void TEditListBaseForm::Prepare()
{
  prepared_ = true;
  SetTitle();
  LoadList();
}

void TEditListBaseForm::showEvent(QShowEvent* event)
{
  // A caller that has already called Prepare, or a second show, keeps the list as it stands.
  if (!prepared_)
    Prepare();
  if (parentWidget())
    move(parentWidget()->frameGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

void TEditListBaseForm::DeleteSelected()
{
  const int row = list_->currentRow();
  if (row < 0)
    return;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete list_->takeItem(row);
  list_->setFocus();
  // The row that moved into the gap becomes current, or the new last one: deleting index 4 of five
  // entries leaves four, and min(4, 3) selects 3.
  if (list_->count() > 0)
    list_->setCurrentRow(qMin(row, list_->count() - 1));
  UpdateButtons();
}

void TEditListBaseForm::Move(int delta)
{
  const int row = list_->currentRow();
  const int to = row + delta;
  // The row needs its own test: with no current row it is -1, and a delta of 1 would give 0, which
  // is a valid target.
  if (row < 0 || list_->isSortingEnabled() || to < 0 || to >= list_->count())
    return;
  // Once the item is out, the target is its final index in both directions: moving index 1 of a,
  // b, c down inserts b at 2 of a, c and gives a, c, b.
  QListWidgetItem* item = list_->takeItem(row);
  list_->insertItem(to, item);
  list_->setCurrentRow(to);
  UpdateButtons();
}

void TEditListBaseForm::MoveUp() { Move(-1); }
void TEditListBaseForm::MoveDown() { Move(1); }

void TEditListBaseForm::ClearAll()
{
  if (list_->count() == 0)
    return;
  // Any answer but Yes keeps the entries, and even after Yes the stored list stays until OK.
  if (MessageDialog(QStringLiteral("Are you sure you want to delete your symbol history?"),
                    mbYes | mbNo) == mrYes)
    list_->clear();
  UpdateButtons();
}

void TEditListBaseForm::SetSorted(bool on)
{
  // Turning sorting off leaves the entries in their sorted order; the earlier order does not come
  // back.
  list_->setSortingEnabled(on);
  if (on)
    list_->sortItems();
  // A click has already changed the box, but a call from code has not. The blocked signals keep
  // the correction from calling this method again.
  if (sorted_->isChecked() != on) {
    sorted_->blockSignals(true);
    sorted_->setChecked(on);
    sorted_->blockSignals(false);
  }
  UpdateButtons();
}

void TEditListBaseForm::UpdateButtons()
{
  const int row = list_->currentRow();
  const bool sorted = list_->isSortingEnabled();
  delete_->setEnabled(row >= 0);
  up_->setEnabled(row > 0 && !sorted);
  down_->setEnabled(row >= 0 && row < list_->count() - 1 && !sorted);
  clearAll_->setEnabled(list_->count() > 0);
}
