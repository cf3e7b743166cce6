/*
 * A small tool window whose bar is set up by SetMax and advanced one unit at a time by Step.
 */
#include "shell/workspace/progressform.h"

#include <QProgressBar>
#include <QVBoxLayout>

TprogressForm::TprogressForm(QWidget* parent) : QWidget(parent, Qt::Tool)
{
  setWindowTitle(QStringLiteral("Loading..."));
  auto* layout = new QVBoxLayout(this);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar1"));
  layout->addWidget(bar_);
  resize(300, 60);
}

void TprogressForm::SetMax(int n)
{
  bar_->setRange(0, n);
  bar_->setValue(0);
}

// Held at the maximum, so extra steps change nothing.
void TprogressForm::Step() { bar_->setValue(qMin(bar_->maximum(), bar_->value() + 1)); }
int TprogressForm::Position() const { return bar_->value(); }
int TprogressForm::Maximum() const { return bar_->maximum(); }
