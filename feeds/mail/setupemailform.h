#pragma once
// "Email": e-mails a chart picture as a GIF or bitmap attachment.

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TSetupEmailForm : public QDialog {
  Q_OBJECT
public:
  TSetupEmailForm(const QImage& picture, const QString& name, QWidget* parent = nullptr);

  // Shows the dialog modally for the picture; returns its modal result.
  static int EmailChart(const QImage& picture, const QString& name, QWidget* parent = nullptr);

  // Sends; on success the settings are saved and the dialog closes, on failure
  // it stays open with everything typed.
  void SendClick();

private:
  void UpdateSend();
  void SaveSettings();

  QImage picture_;
  QGroupBox* serverPanel_;
  QLineEdit* server_;
  QLineEdit* userName_;
  QLineEdit* password_;
  QCheckBox* savePassword_;
  QLabel* storeNote_;
  QCheckBox* plainLogin_;
  QPushButton* configure_;
  QLineEdit* sender_;
  QPlainTextEdit* recipients_;
  QLineEdit* subject_;
  QPlainTextEdit* body_;
  QLineEdit* fileName_;
  QComboBox* format_;
  QPushButton* send_;
};
