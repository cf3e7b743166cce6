/*
 * Opens a study's settings object just around the reads or writes of the form's fields and closes
 * it again even when one of them throws. SaveOptions depends on an earlier Init and does nothing
 * while no settings object is set.
 */
#include "analysis/studies/optform.h"

#include <QGuiApplication>
#include <QScreen>

#include "core/settings/qvinifile.h"

TOptForm::TOptForm(QWidget* owner, const QString& caption) : TOptionDialog(owner, caption) {}

void TOptForm::Init(TQvIniFile* options)
{
  options_ = options;
  if (!options_)
    return;
  options_->Open();
  try {
    ReadFields(*options_);
  } catch (...) {
    options_->Close();
    throw;
  }
  options_->Close();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    adjustSize();
    move(screen->availableGeometry().center() - rect().center());
  }
}

void TOptForm::SaveOptions()
{
  if (!options_)
    return;
  options_->Open();
  try {
    WriteFields(*options_);
  } catch (...) {
    options_->Close();
    throw;
  }
  options_->Close();
}

void TOptForm::ReadFields(TQvIniFile&) {}
void TOptForm::WriteFields(TQvIniFile&) {}
