/*
 * Edits an alert's condition, comment and sound, and shows the same widgets read-only once the
 * alert has triggered. The condition lives in the clause frame; markup_ keeps the last text set
 * from outside as a fallback. ShowTriggeredView and ShowEditView switch between the views by
 * hiding, enabling and relabelling the shared widgets, and LockFormula narrows the edit view.
 * Sound controls depend on both the check box and whether sound files were found. Closing by
 * either button goes through done, which reports the result to the callback.
 */
#include "feeds/alerts/setupalertform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/log/messages.h"
#include "core/widgets/priceedit.h"
#include "feeds/alertlist.h"
#include "feeds/alerts/myalertsform.h"
#include "formulas/clause/editformulaframe.h"

TSetupAlertForm::TSetupAlertForm(QWidget* parent) : QDialog(parent)
{
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("Alert"));
  auto* layout = new QVBoxLayout(this);
  frame_ = new TEditFormulaFrame(this);
  frame_->setMinimumSize(460, 90);
  layout->addWidget(frame_);
  auto* commentRow = new QHBoxLayout;
  commentRow->addWidget(new QLabel(QStringLiteral("Comment"), this));
  comment_ = new QLineEdit(this);
  commentRow->addWidget(comment_);
  layout->addLayout(commentRow);
  auto* soundRow = new QHBoxLayout;
  playSound_ = new QCheckBox(QStringLiteral("Play Sound"), this);
  sounds_ = new QComboBox(this);
  play_ = new QPushButton(QStringLiteral(">"), this);
  play_->setToolTip(QStringLiteral("Play"));
  soundRow->addWidget(playSound_);
  soundRow->addWidget(sounds_, 1);
  soundRow->addWidget(play_);
  layout->addLayout(soundRow);
  auto* buttons = new QHBoxLayout;
  saveToMy_ = new QPushButton(QStringLiteral("Save to My Alerts..."), this);
  syntax_ = new QPushButton(QStringLiteral("Syntax"), this);
  showChart_ = new QPushButton(QStringLiteral("Show Chart"), this);
  edit_ = new QPushButton(QStringLiteral("Edit"), this);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  help_ = new QPushButton(QStringLiteral("Help"), this);
  for (QPushButton* b : {saveToMy_, syntax_, showChart_})
    buttons->addWidget(b);
  buttons->addStretch(1);
  for (QPushButton* b : {edit_, ok_, cancel_, help_})
    buttons->addWidget(b);
  layout->addLayout(buttons);
  // An auto-default button takes over Enter when it gets the focus; without this OK would not stay
  // the default.
  for (QPushButton* b : {saveToMy_, syntax_, showChart_, edit_, cancel_, help_, play_})
    b->setAutoDefault(false);
  ok_->setDefault(true);

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(edit_, &QPushButton::clicked, this, &TSetupAlertForm::ShowEditView);
  // screen_ is null until ShowTriggeredView supplies it.
  connect(showChart_, &QPushButton::clicked, this, [this] {
    if (screen_)
      screen_->ShowChartById(scenarioId_);
  });
  connect(playSound_, &QCheckBox::toggled, this, &TSetupAlertForm::UpdateSoundControls);
  connect(play_, &QPushButton::clicked, this, [this] {
    if (sounds_->count() > 0)
      AlertSoundPlayer().Play(GetSoundsDir() + sounds_->currentText());
  });
  connect(saveToMy_, &QPushButton::clicked, this, &TSetupAlertForm::SaveToMyAlerts);
  // Installed on these two fields only, so Enter keeps its usual effect in the comment field. The
  // frame may have no price field.
  frame_->NumberEdit()->installEventFilter(this);
  if (TSimplePriceEdit* price = frame_->PriceEdit())
    price->installEventFilter(this);

  // Sounds come first: ShowEditView ends by updating the sound controls, which needs
  // soundsUsable_.
  FillSounds();
  ShowEditView();
  resize(560, 220);
}

TSetupAlertForm::~TSetupAlertForm() = default;

// A missing directory and an empty one each show a message and leave the list empty. The check box
// is then disabled, so the user cannot ask for a sound that does not exist.
void TSetupAlertForm::FillSounds()
{
  const QDir dir(GetSoundsDir());
  if (!dir.exists() || !dir.isReadable()) {
    ShowMessageBox(QStringLiteral("Cannot find sounds directory"));
  } else {
    // Sorting ignores case, so b.wav comes before C.wav.
    const QStringList files = dir.entryList({QStringLiteral("*.wav"), QStringLiteral("*.WAV")}, QDir::Files,
                                            QDir::Name | QDir::IgnoreCase);
    sounds_->addItems(files);
    if (files.isEmpty())
      ShowMessageBox(QStringLiteral("No files in sounds directory"));
  }
  soundsUsable_ = sounds_->count() > 0;
  if (soundsUsable_)
    sounds_->setCurrentIndex(0);
  playSound_->setEnabled(soundsUsable_);
  UpdateSoundControls();
}

void TSetupAlertForm::UpdateSoundControls()
{
  const bool on = playSound_->isChecked() && soundsUsable_;
  sounds_->setEnabled(on);
  play_->setEnabled(on && sounds_->count() > 0);
}

void TSetupAlertForm::SetMarkup(const QString& markup)
{
  // Kept for ShowEditView, which falls back on it when the frame has no markup.
  markup_ = markup;
  frame_->SetMarkup(markup);
  frame_->Build();
}

// Asks the frame and not markup_, which holds only what was last set from outside.
QString TSetupAlertForm::Markup() const { return frame_->GetMarkup(); }
QString TSetupAlertForm::FormulaText() const { return frame_->GetFormulaText(); }
QString TSetupAlertForm::ShownText() const { return frame_->GetShownText(); }
void TSetupAlertForm::SetComment(const QString& text) { comment_->setText(text); }
QString TSetupAlertForm::Comment() const { return comment_->text(); }

void TSetupAlertForm::SetAlertCaption(const QString& symbol, const QString& interval)
{
  setWindowTitle(QStringLiteral("Alert: ") + symbol + QStringLiteral(" - ") + interval);
}

void TSetupAlertForm::SetSound(const QString& file)
{
  // MatchFixedString ignores case, so "ding.wav" selects "Ding.WAV". An empty name skips the
  // search and clears the box.
  const int i = file.isEmpty() ? -1 : sounds_->findText(file, Qt::MatchFixedString);
  if (i >= 0) {
    sounds_->setCurrentIndex(i);
    playSound_->setChecked(true);
  } else {
    if (sounds_->count() > 0)
      sounds_->setCurrentIndex(0);
    playSound_->setChecked(false);
  }
  // Needed because setChecked emits toggled only when the state changes.
  UpdateSoundControls();
}

QString TSetupAlertForm::Sound() const
{
  return playSound_->isChecked() && sounds_->count() > 0 ? sounds_->currentText() : QString();
}

// The screen pointer is stored without ownership, so the screen must live as long as Show Chart
// can be clicked.
void TSetupAlertForm::ShowTriggeredView(TAlertScreen* screen, const QString& scenarioId)
{
  screen_ = screen;
  scenarioId_ = scenarioId;
  helpContext_ = 11006;
  frame_->setEnabled(false);
  comment_->setEnabled(false);
  comment_->setStyleSheet(QStringLiteral("background: #d4d0c8;"));
  for (QWidget* w : std::initializer_list<QWidget*>{ok_, saveToMy_, syntax_, playSound_, sounds_, play_})
    w->hide();
  edit_->show();
  cancel_->setText(QStringLiteral("Close"));
  ok_->setDefault(false);
  // OK is hidden here, so Enter is given to the Close button, which rejects the dialog and reports
  // mrCancel.
  cancel_->setDefault(true);
  showChart_->setVisible(!scenarioId.isEmpty());
}

// Undoes each change of ShowTriggeredView. It also enables the frame and shows the save and syntax
// buttons, so it cancels an earlier LockFormula; lock after calling this, not before.
void TSetupAlertForm::ShowEditView()
{
  helpContext_ = 11005;
  edit_->hide();
  showChart_->hide();
  for (QWidget* w : std::initializer_list<QWidget*>{ok_, saveToMy_, syntax_, playSound_, sounds_, play_})
    w->show();
  cancel_->setText(QStringLiteral("Cancel"));
  cancel_->setDefault(false);
  ok_->setDefault(true);
  comment_->setStyleSheet(QString());
  comment_->setEnabled(true);
  frame_->setEnabled(true);
  // The frame's own markup wins, which keeps edits made since SetMarkup.
  frame_->SetMarkup(frame_->GetMarkup().isEmpty() ? markup_ : frame_->GetMarkup());
  frame_->Build();
  UpdateSoundControls();
}

// The comment and sound stay editable; only the formula and the commands that go with it are taken
// away.
void TSetupAlertForm::LockFormula()
{
  helpContext_ = 11007;
  saveToMy_->hide();
  syntax_->hide();
  frame_->setEnabled(false);
}

void TSetupAlertForm::SaveToMyAlerts()
{
  TMyAlertsForm form(this);
  // Must precede exec, because the form looks for a condition when it is shown. With an empty
  // markup it opens on its lists.
  form.SetCondition(Markup(), Comment());
  form.exec();
}

// Both accept and reject end here, so the callback needs no other hook. It runs after the base
// call, when the dialog is already hidden and its result set. Anything but Accepted is passed on
// as mrCancel.
void TSetupAlertForm::done(int result)
{
  QDialog::done(result);
  if (onClose_)
    onClose_(result == QDialog::Accepted ? mrOk : mrCancel);
}

bool TSetupAlertForm::eventFilter(QObject* watched, QEvent* event)
{
  // Enter in the number or price field moves on instead of closing the dialog.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Key_Return is the main key and Key_Enter the one on the keypad.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (auto* w = qobject_cast<QWidget*>(watched))
        w->nextInFocusChain()->setFocus();
      // Consumed here, the key never reaches the dialog, where it would press the default button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
