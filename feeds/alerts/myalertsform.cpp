/*
 * Shows alert groups and their alerts from a formula list and lets the user edit, save, reorder
 * and delete them. Commands read the selected row, turn it into a list index through shown_,
 * change the list, save it, then refill the widgets. ListGroup rebuilds shown_ together with the
 * visible rows, so it has to run after a change that moves indexes. The edit panel's hidden state
 * works as the mode flag: while the panel is open the list commands return early and UpdateButtons
 * greys them out. A condition handed over by SetCondition waits in markup_ until the dialog is
 * shown.
 */
#include "feeds/alerts/myalertsform.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/log/messages.h"
#include "formulas/clause/editformulaframe.h"
#include "formulas/lists/formulalist.h"

TMyAlertsForm::TMyAlertsForm(QWidget* parent)
  : QDialog(parent), list_(std::make_unique<TFormulaList>(QStringLiteral("MyAlerts.xml")))
{
  setWindowTitle(QStringLiteral("My Alerts"));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(QStringLiteral("Alert groups"), this), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("Alerts"), this), 0, 1);
  groups_ = new QListWidget(this);
  alerts_ = new QListWidget(this);
  lists->addWidget(groups_, 1, 0);
  lists->addWidget(alerts_, 1, 1);
  layout->addLayout(lists);
  commentText_ = new QLabel(this);
  commentText_->setWordWrap(true);
  layout->addWidget(commentText_);

  panel_ = new QWidget(this);
  auto* form = new QGridLayout(panel_);
  form->addWidget(new QLabel(QStringLiteral("Save to this group"), panel_), 0, 0);
  groupBox_ = new QComboBox(panel_);
  groupBox_->setEditable(true);
  form->addWidget(groupBox_, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("Name"), panel_), 1, 0);
  name_ = new QLineEdit(panel_);
  form->addWidget(name_, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("Comment"), panel_), 2, 0);
  comment_ = new QLineEdit(panel_);
  form->addWidget(comment_, 2, 1);
  frame_ = new TEditFormulaFrame(panel_);
  frame_->setMinimumHeight(70);
  form->addWidget(frame_, 3, 0, 1, 2);
  auto* panelButtons = new QHBoxLayout;
  form->addLayout(panelButtons, 4, 0, 1, 2);
  layout->addWidget(panel_);

  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  // The layout moves each button to the widget that owns its row, so Save, Cancel and the first
  // Help become children of the panel and hide with it, although all are created on the dialog.
  auto add = [this](QBoxLayout* row, const QString& caption, auto handler) {
    auto* b = new QPushButton(caption, this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text field
    // would then click one of them.
    b->setAutoDefault(false);
    row->addWidget(b);
    connect(b, &QPushButton::clicked, this, handler);
    buttons_.push_back(b);
    return b;
  };
  add(panelButtons, QStringLiteral("Save"), [this] { SaveItem(); });
  add(panelButtons, QStringLiteral("Cancel"), [this] { CancelEdit(); });
  add(panelButtons, QStringLiteral("Help"), [] {});
  add(buttons, QStringLiteral("Edit..."), [this] { EditItem(); });
  add(buttons, QStringLiteral("Delete"), [this] { DeleteItem(); });
  add(buttons, QStringLiteral("Move Up"), [this] { MoveItem(-1); });
  add(buttons, QStringLiteral("Move Down"), [this] { MoveItem(1); });
  add(buttons, QStringLiteral("Delete Group..."), [this] { DeleteGroup(); });
  buttons->addStretch(1);
  add(buttons, QStringLiteral("Close"), [this] { accept(); });
  add(buttons, QStringLiteral("Help"), [] {});

  connect(groups_, &QListWidget::currentRowChanged, this, [this] {
    ListGroup(SelectedGroup());
    commentText_->clear();
    UpdateButtons();
  });
  connect(alerts_, &QListWidget::currentRowChanged, this, [this] {
    const int i = SelectedItem();
    commentText_->setText(i >= 0 ? list_->GetComment(i) : QString());
    UpdateButtons();
  });
  // With a handed-over condition the lists are disabled and keep their content while the user
  // picks a target group. In the other states the alerts list follows the box.
  connect(groupBox_, &QComboBox::currentTextChanged, this, [this](const QString& g) {
    if (!panel_->isHidden() && !groups_->isEnabled())
      return;
    ListGroup(g);
  });
  connect(name_, &QLineEdit::textChanged, this, &TMyAlertsForm::UpdateButtons);
  connect(groupBox_, &QComboBox::editTextChanged, this, &TMyAlertsForm::UpdateButtons);
  // The panel is hidden before the first UpdateButtons, which takes its hidden state as "not
  // editing".
  panel_->hide();
  FillGroups();
  UpdateButtons();
  resize(520, 420);
}

TMyAlertsForm::~TMyAlertsForm() = default;

// Captions serve as keys, so a caption changed in the constructor must change in UpdateButtons
// too. Of two equal captions the one added first is returned.
QPushButton* TMyAlertsForm::Button(const QString& caption) const
{
  // The panel's Help and Cancel come first; the lists' commands after them.
  for (QPushButton* b : buttons_)
    if (b->text() == caption)
      return b;
  return nullptr;
}

void TMyAlertsForm::SetCondition(const QString& markup, const QString& comment)
{
  markup_ = markup;
  handedComment_ = comment;
}

void TMyAlertsForm::showEvent(QShowEvent* event)
{
  // An empty markup leaves the dialog in its list state. The check for a hidden panel keeps a
  // repeated show from overwriting what the user has typed.
  QDialog::showEvent(event);
  if (!markup_.isEmpty() && panel_->isHidden()) {
    OpenPanel(markup_, QString(), handedComment_, SelectedGroup());
    // Disabled only after OpenPanel, because the group box handler reads this state to tell a
    // handed-over condition from a plain edit.
    groups_->setEnabled(false);
    alerts_->setEnabled(false);
  }
}

void TMyAlertsForm::FillGroups()
{
  QStringList groups;
  list_->GetGroups(groups);
  // Read before the clear below, which drops the current item.
  const QString keep = SelectedGroup();
  // Signals are blocked so that the half-filled lists do not trigger relisting. The setCurrentRow
  // at the end runs unblocked and relists the alerts of the kept group. If that group is gone, no
  // row is selected here and the caller has to refresh the alerts.
  groups_->blockSignals(true);
  groups_->clear();
  groups_->addItems(groups);
  groups_->blockSignals(false);
  groupBox_->blockSignals(true);
  groupBox_->clear();
  groupBox_->addItems(groups);
  groupBox_->blockSignals(false);
  const int at = groups.indexOf(keep);
  if (at >= 0)
    groups_->setCurrentRow(at);
}

// Fills captions and shown_ in parallel, so row n of the widget is list index shown_[n]. The
// blocked signals also keep the comment line from updating, which is why callers clear it
// themselves.
void TMyAlertsForm::ListGroup(const QString& group)
{
  QStringList captions;
  list_->GetGroupItems(captions, group, &shown_);
  alerts_->blockSignals(true);
  alerts_->clear();
  alerts_->addItems(captions);
  alerts_->blockSignals(false);
  UpdateButtons();
}

QString TMyAlertsForm::SelectedGroup() const
{
  const QListWidgetItem* item = groups_->currentItem();
  return item ? item->text() : QString();
}

// Returns a list index, not a row: with shown_ holding 2, 5, 7, row 1 gives 5. The range check
// gives -1 for no selection or a row beyond shown_.
int TMyAlertsForm::SelectedItem() const
{
  const int row = alerts_->currentRow();
  return row >= 0 && row < int(shown_.size()) ? shown_[size_t(row)] : -1;
}

void TMyAlertsForm::OpenPanel(const QString& markup, const QString& name, const QString& comment,
                              const QString& group)
{
  frame_->SetMarkup(markup);
  frame_->Build();
  name_->setText(name);
  comment_->setText(comment);
  // Set while the panel is still hidden, so a changed text relists the alerts of that group. The
  // caption for ungrouped alerts becomes an empty box, and Save stays disabled until a group is
  // entered.
  groupBox_->setCurrentText(group == NotGroupedText() ? QString() : group);
  panel_->show();
  UpdateButtons();
}

void TMyAlertsForm::ClosePanel()
{
  panel_->hide();
  groups_->setEnabled(true);
  alerts_->setEnabled(true);
  UpdateButtons();
}

void TMyAlertsForm::UpdateButtons()
{
  const bool open = !panel_->isHidden();
  const int item = SelectedItem();
  const int row = alerts_->currentRow();
  if (QPushButton* b = Button(QStringLiteral("Edit...")))
    b->setEnabled(!open && item >= 0);
  if (QPushButton* b = Button(QStringLiteral("Delete")))
    b->setEnabled(!open && item >= 0);
  if (QPushButton* b = Button(QStringLiteral("Move Up")))
    b->setEnabled(!open && item >= 0 && row > 0);
  // With three alerts the last row is 2, and 2 < 2 is false, so it cannot move down.
  if (QPushButton* b = Button(QStringLiteral("Move Down")))
    b->setEnabled(!open && item >= 0 && row < alerts_->count() - 1);
  if (QPushButton* b = Button(QStringLiteral("Delete Group...")))
    b->setEnabled(!open && groups_->currentItem() && !SelectedGroup().trimmed().isEmpty());
  if (QPushButton* b = Button(QStringLiteral("Close")))
    b->setEnabled(!open);
  // Mirrors the guard in SaveItem; blanks alone do not count as a group or name.
  if (QPushButton* b = Button(QStringLiteral("Save")))
    b->setEnabled(open && !groupBox_->currentText().trimmed().isEmpty() && !name_->text().trimmed().isEmpty());
}

void TMyAlertsForm::EditItem()
{
  const int i = SelectedItem();
  if (i < 0 || !panel_->isHidden())
    return;
  // All values are fetched before OpenPanel runs, since its group box change can relist the alerts
  // and lose the selected row.
  OpenPanel(list_->GetSyntaxFormula(i), list_->GetCaption(i), list_->GetComment(i), list_->GetMenuGroup(i));
}

void TMyAlertsForm::SaveItem()
{
  const QString group = groupBox_->currentText().trimmed();
  const QString name = name_->text().trimmed();
  if (panel_->isHidden() || group.isEmpty() || name.isEmpty())
    return;
  // The match goes by the typed group and name, not by the item opened for editing. Declining the
  // replacement leaves the panel open with its input.
  const int existing = list_->IndexOf(group, name);
  if (existing >= 0) {
    if (!ConfirmReplace(group + QStringLiteral("/") + name))
      return;
    list_->Delete(existing);
  }
  list_->Add(std::make_unique<TFormulaItem>(name, comment_->text().trimmed(), frame_->GetMarkup(), group,
                                            QString()));
  QString message;
  if (!list_->Save(&message) && !message.isEmpty())
    ShowMessageBox(message);
  FillGroups();
  // Groups are compared by key instead of by raw text, so the row is found even when the listed
  // spelling differs from the typed one.
  for (int r = 0; r < groups_->count(); ++r)
    if (FormulaGroupKey(groups_->item(r)->text()) == FormulaGroupKey(group))
      groups_->setCurrentRow(r);
  ListGroup(group);
  commentText_->clear();
  // Left set, the markup would open the panel again the next time the dialog is shown.
  markup_.clear();
  ClosePanel();
}

void TMyAlertsForm::CancelEdit()
{
  markup_.clear();
  ClosePanel();
}

void TMyAlertsForm::DeleteItem()
{
  const int i = SelectedItem();
  // The question comes last in the condition, so it is asked only for a valid selection in list
  // state.
  if (i < 0 || !panel_->isHidden() || !ConfirmDeleteQuoted(list_->GetCaption(i)))
    return;
  list_->Delete(i);
  // Relisted at once, because shown_ still holds the indexes from before the deletion.
  ListGroup(SelectedGroup());
  commentText_->clear();
  list_->Save();
}

void TMyAlertsForm::MoveItem(int step)
{
  const int row = alerts_->currentRow();
  const int other = row + step;
  if (!panel_->isHidden() || row < 0 || other < 0 || other >= int(shown_.size()))
    return;
  // Neighbours on screen need not be neighbours in the list, so the two list indexes are swapped.
  // With shown_ holding 2, 5, 7, moving row 1 up exchanges 5 and 2, and the selection then follows
  // to row 0.
  list_->Exchange(shown_[size_t(row)], shown_[size_t(other)]);
  ListGroup(SelectedGroup());
  alerts_->setCurrentRow(other);
  list_->Save();
}

void TMyAlertsForm::DeleteGroup()
{
  const QString group = SelectedGroup();
  if (!panel_->isHidden() || group.trimmed().isEmpty())
    return;
  if (MessageDialog(QStringLiteral("Are you sure you want to delete the group \"%1\" and the alerts it contains")
                        .arg(group),
                    mbYes | mbNo) != mrYes)
    return;
  list_->DeleteGroup(group);
  list_->Save();
  FillGroups();
  // The deleted group can no longer be reselected by FillGroups, so its alerts and their indexes
  // are cleared by hand.
  alerts_->clear();
  shown_.clear();
  commentText_->clear();
  UpdateButtons();
}
