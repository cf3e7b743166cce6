#pragma once
// Numbered messages between the program's own windows: a custom event posted to
// the receiver, delivered in order after the current event. The number is the
// message's offset from WM_USER (1024), kept as the event type's offset.

#include <QEvent>
#include <QObject>
#include <cstdint>

constexpr int kWmUser = 1024;

class TPostedMessage : public QEvent {
public:
  TPostedMessage(int message, intptr_t wParam, intptr_t lParam);
  int Message() const { return message_; }  // for example kWmUser + 1
  intptr_t WParam() const { return wParam_; }
  intptr_t LParam() const { return lParam_; }

private:
  int message_;
  intptr_t wParam_;
  intptr_t lParam_;
};

// The event type of a message number (QEvent::User + number - WM_USER).
QEvent::Type PostedMessageType(int message);
// The message number of an event, or 0 when it is no posted message.
int PostedMessageNumber(const QEvent* event);
// Posts the message to the receiver; false when there is no receiver.
bool PostMessageTo(QObject* receiver, int message, intptr_t wParam = 0, intptr_t lParam = 0);
