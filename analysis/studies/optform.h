#pragma once
// The base of the study option forms: an option dialog that the study fills
// from its settings object and that writes the fields back on OK.

#include "analysis/study.h"
#include "core/widgets/optiondialog.h"

class TOptForm : public TOptionDialog, public TStudyOptionsForm {
  Q_OBJECT
public:
  explicit TOptForm(QWidget* owner, const QString& caption = QString());

  // Remembers the settings object and fills the fields from it.
  void Init(TQvIniFile* options) override;
  void SetHelpContext(int32_t context) override { SetDialogHelpContext(context); }
  int Exec() override { return exec(); }

  // Writes the fields back, the settings object open around the writes.
  virtual void SaveOptions();

protected:
  // Reads the fields from the open settings object; base: nothing.
  virtual void ReadFields(TQvIniFile& options);
  // Writes the fields to the open settings object; base: nothing.
  virtual void WriteFields(TQvIniFile& options);
  void SaveSettings() override { SaveOptions(); }
  TQvIniFile* OptionsObject() const { return options_; }

private:
  TQvIniFile* options_ = nullptr;
};
