#pragma once
// The local endpoint through which another program of the same user shares
// bars with the program, and the link to the quote collector's endpoint.
// Both live in the user's runtime folder; the endpoint's socket is open to its
// owner only.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/sharedbarframes.h"

class QLocalServer;
class QLocalSocket;

// The endpoint's full name for an installation root: one per installation, so
// that programs over other roots never take each other's bars.
QString SharedBarEndpointName(const QString& rootDir);
// The quote collector's endpoint of this user.
QString CollectorEndpointName();

class TSharedBarEndpoint : public QObject {
  Q_OBJECT
public:
  using TFrameHandler = std::function<void(const TSharedBarFrameEvent&)>;

  explicit TSharedBarEndpoint(TFrameHandler handler, QObject* parent = nullptr);
  ~TSharedBarEndpoint() override;

  // Listens under the name; a socket left by a program that ended is replaced,
  // one that answers is not. False with the reason when it cannot listen.
  bool Open(const QString& name, QString& reason);
  void Close();
  bool IsOpen() const;
  QString Name() const;

private:
  void Accept();
  void ReadFrom(QLocalSocket* socket);
  void Ended(QLocalSocket* socket);

  TFrameHandler handler_;
  QLocalServer* server_ = nullptr;
  std::unordered_map<QLocalSocket*, std::unique_ptr<TSharedBarFrameReader>> readers_;
};

// One message to the collector, answered by a whole number; false when no
// collector listens or it does not answer in time.
bool SendCollectorMessage(const QString& endpoint, const QString& message, qint64 wParam,
                          const QString& lParam, qint64& result);
