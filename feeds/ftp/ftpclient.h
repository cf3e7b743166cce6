#pragma once
// An FTP session over libcurl: log in, change to a folder, list names, store a
// file. Control and data go over explicit TLS ("host:990" is implicit TLS);
// without TLS the server is refused before the user name is sent, unless
// QV.INI [PlainLogin] allows it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

typedef void CURL;

class TFtpClient {
public:
  enum TStatusKind { skConnecting, skConnected, skStatusText, skDisconnected };

  TFtpClient();
  ~TFtpClient();
  TFtpClient(const TFtpClient&) = delete;
  TFtpClient& operator=(const TFtpClient&) = delete;

  // Called with every status change.
  std::function<void(TStatusKind kind, const QString& text)> OnStatus;

  bool Connect(const QString& host, const QString& userName, const QString& password, QString& error);
  bool Connected() const { return curl_ != nullptr; }
  // The folder on the server, "/"-separated, relative to the login folder.
  bool ChangeDir(const QString& folder, QString& error);
  bool ListNames(QStringList& names, QString& error);
  // Stores data under name in the current folder, replacing a file of that name.
  bool Upload(const QByteArray& data, const QString& name, QString& error);
  void Disconnect();

private:
  QByteArray FolderUrl(const QString& folder) const;
  bool Perform(QString& error);
  void Status(TStatusKind kind, const QString& text);

  CURL* curl_ = nullptr;
  QByteArray base_;  // scheme://host:port
  QByteArray user_, password_, ca_;
  QString folder_;
  char errorBuffer_[256] = {};  // CURL_ERROR_SIZE
};
