#pragma once
// The about box, also shown as the splash while the program starts.

#include <QDialog>

class QLabel;

class TAboutQv : public QDialog {
  Q_OBJECT
public:
  explicit TAboutQv(QWidget* parent = nullptr);
  QString VersionLabelText() const;

protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  QLabel* version_ = nullptr;
};
