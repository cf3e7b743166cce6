#pragma once
// Small helpers of the portfolio manager's dialogs: showing a form modally and
// freeing it, the "Notification" list of failures and the please-wait window.

#include <QDialog>
#include <QStringList>
#include <functional>

#include "core/log/messagebox.h"

class QLabel;
class QListWidget;
class QPushButton;

// Runs the form modally and deletes it; its modal result.
int ShowModalAndFree(QDialog* form);

// "Notification": a description line, the failed items, "Close" and, with a
// help context, "Help".
class TFailureListForm : public QDialog {
  Q_OBJECT
public:
  explicit TFailureListForm(QWidget* parent = nullptr);
  void SetDescription(const QString& text);
  void SetItems(const QStringList& items);
  void SetHelpContext(int context);

  QLabel* Description() const { return lblDescription_; }
  QListWidget* Items() const { return lstFailures_; }
  QPushButton* HelpButton() const { return cmdHelp_; }
  QPushButton* CloseButton() const { return cmdClose_; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void LayOutButtons();

  QLabel* lblDescription_ = nullptr;
  QListWidget* lstFailures_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QPushButton* cmdHelp_ = nullptr;
  int helpContext_ = 0;
};

// While set, the observer sees every failure list instead of the modal window.
using TFailureListObserver = std::function<void(const QString& description, const QStringList& items)>;
TFailureListObserver SetFailureListObserver(TFailureListObserver observer);
// Shows "Notification" with the items (nothing for an empty list).
void ShowFailureList(const QString& description, const QStringList& items, int helpContext = 0,
                     QWidget* parent = nullptr);

// A modeless please-wait window: the message box without its button, 40
// pixels lower. The caller shows it, works and frees it.
class TQvMessage : public TQvMessageBox {
  Q_OBJECT
public:
  explicit TQvMessage(const QString& text, QWidget* parent = nullptr);

protected:
  void showEvent(QShowEvent* event) override;
};
