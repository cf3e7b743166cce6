/*
 * Paints the connection state onto a tool button and opens the status window, both through the
 * form that QuoteComStatusForm() returns.
 */
#include "shell/main/quotecomstatus.h"

#include <QToolButton>

#include "feeds/feedconnect.h"
#include "feeds/quotecom/connectionstatusform.h"

void ShowQuoteComStatus(QToolButton* button)
{
  if (!button)
    return;
  const TConnectionStatusForm* form = QuoteComStatusForm();
  // Without a form the button shows state 0, so it has a text and a colour while no window exists.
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
