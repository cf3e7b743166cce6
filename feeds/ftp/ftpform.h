#pragma once
// "Upload File": uploads a picture held in memory to the user's FTP server.

#include <QDialog>
#include <memory>

#include "feeds/ftp/ftpclient.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFTPForm : public QDialog {
  Q_OBJECT
public:
  TFTPForm(const QByteArray& data, const QString& destination, QWidget* parent = nullptr);
  ~TFTPForm() override;

  // Shows the dialog modally for the stream's remaining bytes; returns its modal result.
  static int UploadStream(QIODevice& stream, const QString& destination, QWidget* parent = nullptr);

  void ConnectClick();
  void DisconnectClick();
  void UploadClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void UpdateButtons();
  void ListFolder();

  QByteArray data_;
  TFtpClient client_;
  bool ready_ = false;
  QLabel* status_;
  QLineEdit* host_;
  QLineEdit* userName_;
  QLineEdit* password_;
  QLineEdit* directory_;
  QCheckBox* savePassword_;
  QLabel* storeNote_;
  QCheckBox* plainLogin_;
  QLineEdit* destination_;
  QListWidget* files_;
  QPushButton* connect_;
  QPushButton* disconnect_;
  QPushButton* upload_;
};
