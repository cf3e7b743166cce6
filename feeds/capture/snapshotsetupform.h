#pragma once
// "Capture or Print": how a chart window is captured (printed, or saved as a
// GIF or bitmap picture to a file or by FTP).

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QGroupBox;

class TsnapshotSetupForm : public QDialog {
  Q_OBJECT
public:
  explicit TsnapshotSetupForm(QWidget* parent = nullptr);

  // The message line, set by the chart window.
  void SetMessage(const QString& text);
  QString Message() const { return message_; }
  // 0 print, 1 GIF, 2 bitmap; valid after Capture.
  int Kind() const { return kind_; }
  bool IsFTP() const;

private:
  void FormatChanged();

  QString message_;
  int kind_ = 1;
  QLabel* messageLine_;
  QListWidget* format_;
  QGroupBox* destination_;
  QRadioButton* file_;
  QRadioButton* ftp_;
  QPushButton* credits_;
};

// The window-side steps of a capture or chart e-mail, for the chart window's
// commands: names made of the window's default caption and a date.
QString ChartEmailName(const QString& defaultCaption, double date);        // "Qv5_<caption> Mar 05 2007"
QString ChartUploadName(const QString& defaultCaption, double date, int kind);  // "Qv5_<caption>_Mar_05_07.gif"
// Encodes the picture (1 GIF, 2 bitmap) into memory and shows "Upload File"
// with it; nothing is uploaded when the encoding fails. Returns the modal result.
int UploadChartPicture(const QImage& picture, int kind, const QString& defaultCaption, QWidget* parent);
// Shows "Email" for the picture; returns the modal result.
int EmailChartPicture(const QImage& picture, const QString& defaultCaption, QWidget* parent);
