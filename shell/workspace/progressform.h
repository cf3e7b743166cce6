#pragma once
// The "Loading..." form shown while a large workspace loads.

#include <QWidget>

class QProgressBar;

class TprogressForm : public QWidget {
  Q_OBJECT
public:
  explicit TprogressForm(QWidget* parent = nullptr);
  void SetMax(int n);
  void Step();
  int Position() const;
  int Maximum() const;

private:
  QProgressBar* bar_ = nullptr;
};
