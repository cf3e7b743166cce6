/*
 * Packs a numbered message and its two parameters into a Qt event, posts it to a receiver, and
 * reads the number back from an event that arrives.
 */
#include "core/widgets/postedmessage.h"

#include <QCoreApplication>

TPostedMessage::TPostedMessage(int message, intptr_t wParam, intptr_t lParam)
    : QEvent(PostedMessageType(message)), message_(message), wParam_(wParam), lParam_(lParam)
{
}

QEvent::Type PostedMessageType(int message)
{
  return static_cast<QEvent::Type>(QEvent::User + (message - kWmUser));
}

int PostedMessageNumber(const QEvent* event)
{
  if (!event || event->type() < QEvent::User || event->type() > QEvent::MaxUser)
    return 0;
  // Other events may use this type range too, so the cast decides.
  const auto* posted = dynamic_cast<const TPostedMessage*>(event);
  return posted ? posted->Message() : 0;
}

bool PostMessageTo(QObject* receiver, int message, intptr_t wParam, intptr_t lParam)
{
  if (!receiver)
    return false;
  QCoreApplication::postEvent(receiver, new TPostedMessage(message, wParam, lParam));
  return true;
}
