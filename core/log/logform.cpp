/*
 * Shows log lines in a read-only text window and keeps them in book_, which must be cleared
 * together with the shown text. The constructor builds the widgets, restores the pin state,
 * installs the window as log sink and replays the lines logged earlier; the destructor hands the
 * sink back. In between, a routed line reaches AddLogLine, which stores it, appends it in its
 * level's colour and raises the window when asked. g_logForm holds the one instance made by
 * CreateLogForm, while the settings hooks are plain function pointers shared by the process.
 */
#include "core/log/logform.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/settings/qvinifile.h"
#include "core/widgets/workarea.h"

namespace {
TLogSettingReader g_readSetting = ReadGlobalBool;
TLogSettingWriter g_writeSetting = WriteGlobalBool;
TLogForm* g_logForm = nullptr;

const char* const kSection = "log";
const char* const kStayOnTopKey = "stayOnTop";
}  // namespace

void SetLogFormSettingsHooks(TLogSettingReader reader, TLogSettingWriter writer)
{
  g_readSetting = reader ? reader : ReadGlobalBool;
  g_writeSetting = writer ? writer : WriteGlobalBool;
}

bool TLogForm::ReadStayOnTop()
{
  const bool byDefault = true;
  return g_readSetting ? g_readSetting(kSection, kStayOnTopKey, byDefault) : byDefault;
}

void TLogForm::WriteStayOnTop(bool on)
{
  if (g_writeSetting)
    g_writeSetting(kSection, kStayOnTopKey, on);
}

TLogForm::TLogForm(const QStringList& arguments, QWidget* parent) : QWidget(parent, Qt::Window)
{
  setWindowTitle(QStringLiteral("Qv Log"));
  resize(600, 300);
  // This sets the process-wide flag, so it also turns debug logging off when no argument asks for
  // it.
  InitLogDebugFromArguments(arguments);

  text_ = new QTextEdit(this);
  text_->setObjectName(QStringLiteral("LogText"));
  text_->setReadOnly(true);
  text_->setAcceptRichText(true);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  pin_ = new QToolButton(this);
  pin_->setObjectName(QStringLiteral("PinButton"));
  pin_->setText(QStringLiteral("Pin"));
  pin_->setCheckable(true);
  pin_->setToolTip(QStringLiteral("If Down, this window will stay on top"));

  clear_ = new QPushButton(QStringLiteral("Clear Log"), this);
  clear_->setObjectName(QStringLiteral("ClearButton"));
  copy_ = new QPushButton(QStringLiteral("Copy to clipboard"), this);
  copy_->setObjectName(QStringLiteral("CopyButton"));
  close_ = new QPushButton(QStringLiteral("Close"), this);
  close_->setObjectName(QStringLiteral("CloseButton"));

  auto* panel = new QHBoxLayout;
  panel->addWidget(pin_);
  panel->addStretch(1);
  panel->addWidget(clear_);
  panel->addWidget(copy_);
  panel->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_, 1);
  layout->addLayout(panel);

  // The pin is set before its signal is connected, so restoring the state does not write it back
  // to the settings.
  const bool onTop = ReadStayOnTop();
  pin_->setChecked(onTop);
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);

  connect(pin_, &QToolButton::toggled, this, [this](bool on) {
    SetStayOnTop(on);
    WriteStayOnTop(on);
  });
  connect(clear_, &QPushButton::clicked, this, [this] { ClearLog(); });
  connect(copy_, &QPushButton::clicked, text_, &QTextEdit::copy);
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  // copyAvailable reports a selection appearing or vanishing; it is remembered because
  // UpdateButtons also runs on plain text changes.
  connect(text_, &QTextEdit::copyAvailable, this, [this](bool yes) {
    hasSelection_ = yes;
    UpdateButtons();
  });
  connect(text_->document(), &QTextDocument::contentsChanged, this, [this] { UpdateButtons(); });
  UpdateButtons();

  // From here on lines can arrive, so text_ and the buttons must exist already.
  previousSink_ = SetLogSink(this);
  // What was said before the window existed; shown once.
  bool show = false;
  for (const TPendingLogLine& l : TakePendingLogLines()) {
    // Replayed with show off, so the window opens once for the whole batch; each line gets the
    // time of the replay as its stamp.
    AddLogLine(l.level, l.text, false);
    show = show || l.show;
  }
  // Shown once the loop runs, when the main window is there to open in.
  if (show)
    QTimer::singleShot(0, this, [this] {
      this->show();
      raise();
    });
}

void TLogForm::showEvent(QShowEvent* event)
{
  KeepInWorkArea(this);
  QWidget::showEvent(event);
}

TLogForm::~TLogForm()
{
  // Give the sink back only when nobody replaced us meanwhile.
  TLogSink* current = SetLogSink(previousSink_);
  // When another sink was installed later, the exchange has just taken it out, so it goes back in.
  if (current != this)
    SetLogSink(current);
  if (g_logForm == this)
    g_logForm = nullptr;
}

void TLogForm::AddLogLine(int level, const QString& text, bool show)
{
  if (book_.Add(level, text))
    text_->clear();
  QTextCursor cursor(text_->document());
  cursor.movePosition(QTextCursor::End);
  // An empty document already has its first block; a new one would leave a blank line on top.
  if (!text_->document()->isEmpty())
    cursor.insertBlock();
  QTextCharFormat format;
  format.setForeground(TLogBook::LevelColour(level));
  cursor.insertText(TLogBook::LineText(book_.Entries().back()), format);
  if (show) {
    this->show();
    raise();
  }
}

// The :: is needed: without it the member would call itself.
void TLogForm::LogError(const QString& text) { ::LogError(text); }
void TLogForm::LogInfo(const QString& text) { ::LogInfo(text); }
void TLogForm::LogWarning(const QString& text) { ::LogWarning(text); }
void TLogForm::LogDebug(const QString& text) { ::LogDebug(text); }
void TLogForm::LogTrace(const QString& text) { ::LogTrace(text); }

bool TLogForm::DebugFlag() const
{
  return LogDebugEnabled();
}

bool TLogForm::StaysOnTop() const
{
  return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TLogForm::ClearLog()
{
  book_.Clear();
  text_->clear();
}

void TLogForm::SetStayOnTop(bool on)
{
  if (StaysOnTop() == on)
    return;
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // Changing the flags hides a shown window.
  if (wasVisible)
    show();
}

void TLogForm::UpdateButtons()
{
  clear_->setEnabled(!text_->document()->isEmpty());
  copy_->setEnabled(hasSelection_);
}

TLogForm* CreateLogForm(const QStringList& arguments)
{
  // A second call returns the existing window and ignores its arguments.
  if (!g_logForm)
    g_logForm = new TLogForm(arguments);
  return g_logForm;
}

TLogForm* LogForm()
{
  return g_logForm;
}

void FreeLogForm()
{
  delete g_logForm;
  g_logForm = nullptr;
}
