#include "shell/main/quotecomstatus.h"

#include <QToolButton>

#include "feeds/feedconnect.h"
#include "feeds/quotecom/connectionstatusform.h"

QToolButton* CreateQuoteComStatusButton(QWidget* parent)
{
  auto* b = new QToolButton(parent);
  b->setObjectName(QStringLiteral("QuoteComStatusButton"));
  b->setText(QStringLiteral("QuoteCom"));
  b->setAutoRaise(false);
  b->setAutoFillBackground(true);
  QObject::connect(b, &QToolButton::clicked, b, [parent] { OpenQuoteComStatusWindow(parent); });
  ShowQuoteComStatus(b);
  return b;
}

void ShowQuoteComStatus(QToolButton* button)
{
  if (!button)
    return;
  const TConnectionStatusForm* form = QuoteComStatusForm();
  const QString text = form ? form->GetStatusText() : QuoteComStateText(0);
  const QColor color = form ? form->StatusColor() : QuoteComStateColor(0);
  button->setToolTip(QStringLiteral("Connection status: ") + text + QStringLiteral("\nClick for status window"));
  QPalette p = button->palette();
  p.setColor(QPalette::Button, color);
  button->setPalette(p);
}

void OpenQuoteComStatusWindow(QWidget*)
{
  if (!QuoteComStatusForm() && !ConnectQuoteCom())
    return;
  TConnectionStatusForm* form = QuoteComStatusForm();
  form->show();
  form->raise();
}
