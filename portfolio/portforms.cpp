/*
 * Lays out small dialogs by hand from the window size and runs them. ShowFailureList hands a
 * failure list either to the installed observer or to a new form, which ShowModalAndFree runs and
 * deletes. The observer is one variable shared by all callers and stays in force until it is
 * replaced. The please-wait window reuses the message box and changes only its buttons, modality
 * and position.
 */
#include "portfolio/portforms.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

namespace {
TFailureListObserver g_failureObserver;
}

// Takes ownership, so the form must come from new and the caller's pointer is dead afterwards; the
// result is read before the delete.
int ShowModalAndFree(QDialog* form)
{
  const int result = form->exec();
  delete form;
  return result;
}

TFailureListForm::TFailureListForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TFailureListForm"));
  setWindowTitle(QStringLiteral("Notification"));
  // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent does not
  // reach LayOutButtons before the children below exist.
  resize(360, 260);
  lblDescription_ = new QLabel(QStringLiteral("The following have failed."), this);
  lblDescription_->setObjectName(QStringLiteral("lblDescription"));
  lstFailures_ = new QListWidget(this);
  lstFailures_->setObjectName(QStringLiteral("lstFailures"));
  cmdClose_ = new QPushButton(QStringLiteral("Close"), this);
  cmdClose_->setObjectName(QStringLiteral("cmdClose"));
  cmdHelp_ = new QPushButton(QStringLiteral("Help"), this);
  cmdHelp_->setObjectName(QStringLiteral("cmdHelp"));
  cmdHelp_->hide();
  connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
  LayOutButtons();
}

void TFailureListForm::SetDescription(const QString& text) { lblDescription_->setText(text); }

void TFailureListForm::SetItems(const QStringList& items)
{
  lstFailures_->clear();
  lstFailures_->addItems(items);
}

void TFailureListForm::SetHelpContext(int context)
{
  helpContext_ = context;
  cmdHelp_->setVisible(context != 0);
  // The context decides where Close goes, and no resize event follows this change.
  LayOutButtons();
}

void TFailureListForm::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  LayOutButtons();
}

void TFailureListForm::LayOutButtons()
{
  const int w = width(), h = height();
  lblDescription_->setGeometry(8, 8, w - 16, 20);
  lstFailures_->setGeometry(8, 32, w - 16, h - 32 - 45);
  // At 360 x 260 the buttons start at y 225, 10 below the list's end. Close stands at x 142 alone,
  // or at 100 with Help at 185.
  const int bw = 75, bh = 25, top = h - 35;
  if (helpContext_ != 0) {
    cmdClose_->setGeometry(w / 2 - bw - 5, top, bw, bh);
    cmdHelp_->setGeometry(w / 2 + 5, top, bw, bh);
  } else {
    cmdClose_->setGeometry((w - bw) / 2, top, bw, bh);
  }
}

TFailureListObserver SetFailureListObserver(TFailureListObserver observer)
{
  // After the swap the parameter holds the former observer, which the caller can keep and install
  // again.
  std::swap(g_failureObserver, observer);
  return observer;
}

void ShowFailureList(const QString& description, const QStringList& items, int helpContext, QWidget* parent)
{
  if (items.isEmpty())
    return;
  // Tested after the empty check, so the observer is not called for an empty list; no window is
  // created on this path.
  if (g_failureObserver) {
    g_failureObserver(description, items);
    return;
  }
  auto* form = new TFailureListForm(parent);
  if (!description.isEmpty())
    form->SetDescription(description);
  form->SetItems(items);
  form->SetHelpContext(helpContext);
  ShowModalAndFree(form);
}

TQvMessage::TQvMessage(const QString& text, QWidget* parent) : TQvMessageBox(text, QString(), parent)
{
  setObjectName(QStringLiteral("TQvMessage"));
  setModal(false);
  for (QPushButton* b : findChildren<QPushButton*>())
    b->hide();
}

void TQvMessage::showEvent(QShowEvent* event)
{
  TQvMessageBox::showEvent(event);
  move(x(), y() + 40);
  // Lets the window paint now, since the caller goes on working without returning to the event
  // loop.
  QApplication::processEvents();
}
