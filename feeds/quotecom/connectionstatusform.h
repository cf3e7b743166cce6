#pragma once
// The QuoteCom connection: the status window that holds the client control,
// the state texts and colours, and where the simulated servers come from
// (QV.INI [QuoteCom] "StartPath", "Socket", "Arguments"; prices from
// [Simulator] "Seed" or "TickFile" as for eSignal).

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/time/datetime.h"

class QLabel;
class QTimer;
class TQcomClient;

// Posted to the status receiver (the main window) whenever the status shows.
constexpr int kQuoteComStatusMessage = 1031;

QString QuoteComStateText(int32_t code);
QColor QuoteComStateColor(int32_t code);
// Up in "Connected" and "Questionable".
bool QuoteComStateIsUp(int32_t code);

class TConnectionStatusForm : public QDialog {
public:
  // Makes the client control; throws std::runtime_error("Cannot find
  // ContinuumClient") when the servers' program is not installed.
  explicit TConnectionStatusForm(QWidget* parent = nullptr);
  ~TConnectionStatusForm() override;

  // Starts the servers when none listen, then connects; true when the attempt started.
  bool Connect();
  bool IsConnected() const;
  QString GetStatusText() const;
  QColor StatusColor() const;
  TQcomClient* Client() const { return client_.get(); }
  // The 1-second refresh: server, state, response time, then the receiver told.
  void Refresh();
  QTimer* RefreshTimer() const { return timer_; }
  QLabel* Value(const QString& caption) const;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  bool StartServers();
  void StatusMessage(const QString& text);
  std::unique_ptr<TQcomClient> client_;
  QTimer* timer_ = nullptr;
  QLabel* statusMessage_ = nullptr;
  QLabel* betterServer_ = nullptr;
  QLabel* ready_ = nullptr;
  QLabel* server_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* responseTime_ = nullptr;
};

// The program's status window, made (hidden) by ConnectQuoteCom; none before.
TConnectionStatusForm* QuoteComStatusForm();
// Makes it when missing; nullptr (with the reason in why) when it cannot be made.
TConnectionStatusForm* EnsureQuoteComStatusForm(QString* why = nullptr);
void FreeQuoteComStatusForm();
// Where kQuoteComStatusMessage goes (the main window sets itself).
void SetQuoteComStatusReceiver(QObject* receiver);
QObject* QuoteComStatusReceiver();
// True when the status window exists and its connection is up.
bool QuoteComConnected();
// Moves the manual clock and tells the servers (they send what fell due).
void AdvanceQuoteComClock(TDateTime localNow);
