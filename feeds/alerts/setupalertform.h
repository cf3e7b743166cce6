#pragma once
// The set-up dialog of an alert: the clause editor for its condition, a
// comment and a sound. Three views: editing, editing with the formula locked
// (alerts made from a "My Alerts" item), and the triggered view that pops up
// when the alert triggers. It stays on top.

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TAlertScreen;
class TEditFormulaFrame;

class TSetupAlertForm : public QDialog {
  Q_OBJECT
public:
  explicit TSetupAlertForm(QWidget* parent = nullptr);
  ~TSetupAlertForm() override;

  void SetMarkup(const QString& markup);
  QString Markup() const;
  QString FormulaText() const;
  QString ShownText() const;
  void SetComment(const QString& text);
  QString Comment() const;
  // "Alert: " + symbol + " - " + interval.
  void SetAlertCaption(const QString& symbol, const QString& interval);
  // Selects the file and ticks "Play Sound" when the list holds it; otherwise
  // the first file is selected and the box is cleared.
  void SetSound(const QString& file);
  // The selected file while "Play Sound" is ticked, else empty.
  QString Sound() const;
  // The view shown when the alert triggers; "Show Chart" shows when an id is given.
  void ShowTriggeredView(TAlertScreen* screen, const QString& scenarioId);
  // Back to the edit view (the "Edit" button).
  void ShowEditView();
  void LockFormula();
  // Receives the modal result when the dialog closes.
  void SetCloseCallback(std::function<void(int)> callback) { onClose_ = std::move(callback); }
  int HelpContext() const { return helpContext_; }

  // Parts, for the tests and the key handling.
  TEditFormulaFrame* Frame() const { return frame_; }
  QLineEdit* CommentEdit() const { return comment_; }
  QCheckBox* PlaySoundBox() const { return playSound_; }
  QComboBox* SoundList() const { return sounds_; }
  QPushButton* PlayButton() const { return play_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* ShowChartButton() const { return showChart_; }
  QPushButton* SaveToMyAlertsButton() const { return saveToMy_; }
  QPushButton* SyntaxButton() const { return syntax_; }

  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FillSounds();
  void UpdateSoundControls();
  void SaveToMyAlerts();

  TEditFormulaFrame* frame_;
  QLineEdit* comment_;
  QCheckBox* playSound_;
  QComboBox* sounds_;
  QPushButton* play_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* help_;
  QPushButton* edit_;
  QPushButton* showChart_;
  QPushButton* saveToMy_;
  QPushButton* syntax_;
  QString markup_;
  bool soundsUsable_ = false;
  TAlertScreen* screen_ = nullptr;
  QString scenarioId_;
  int helpContext_ = 11005;
  std::function<void(int)> onClose_;
};
