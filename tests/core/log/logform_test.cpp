/*
 * Drives the log window as a user and as logging code would. Messages enter through static
 * functions that name no window and reach the form that exists at that moment, which stores them
 * in its book and shows them in its text field. Settings go through two hook functions backed by a
 * map in memory, so no settings file is involved. The hooks and the debug switch are global, so
 * the fixture installs them before each test and resets them afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>
#include <map>
#include <thread>

#include "core/log/logform.h"

namespace {
std::map<QString, bool> g_settings;
int g_writes = 0;

// The key is joined as "section/key", the form in which tests preset values, for example
// "log/stayOnTop". A missing entry gives back the caller's default, which lets a test see what the
// form assumes when nothing is stored.
bool ReadSetting(const QString& section, const QString& key, bool defaultValue)
{
  auto it = g_settings.find(section + '/' + key);
  return it == g_settings.end() ? defaultValue : it->second;
}

void WriteSetting(const QString& section, const QString& key, bool value)
{
  // Counting calls, not only keeping values, lets a test tell "nothing written" from "the same
  // value written again".
  ++g_writes;
  g_settings[section + '/' + key] = value;
}

const QStringList kNoDebug{"/opt/tessaline/bin/Qv4"};
const QStringList kDebug{"/opt/tessaline/bin/Qv4", "debug"};

class LogFormTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The map and the counter outlive each test, so they are emptied before the hooks can be used
    // by a form.
    g_settings.clear();
    g_writes = 0;
    SetLogFormSettingsHooks(ReadSetting, WriteSetting);
  }
  void TearDown() override
  {
    SetLogFormSettingsHooks(nullptr, nullptr);
    // A form built with the "debug" argument leaves the switch on for the whole process, which
    // would let debug lines through in later tests.
    SetLogDebugEnabled(false);
  }
  static QTextEdit* Text(TLogForm& f) { return f.findChild<QTextEdit*>("LogText"); }
  static QPushButton* Button(TLogForm& f, const char* name)
  {
    return f.findChild<QPushButton*>(name);
  }
  static QColor FirstColour(TLogForm& f)
  {
    // Takes the colour from the first fragment of the first block, so the document must hold text
    // when this is called.
    QTextBlock block = Text(f)->document()->firstBlock();
    return block.begin().fragment().charFormat().foreground().color();
  }
};

// Records the thread each line arrives on.
class TThreadCheckingForm : public TLogForm {
public:
  using TLogForm::TLogForm;
  void AddLogLine(int level, const QString& text, bool show) override
  {
    // Notes the thread before passing the line on, so the record covers the same call that changes
    // the book and the text field.
    threads.push_back(QThread::currentThread());
    TLogForm::AddLogLine(level, text, show);
  }
  std::vector<QThread*> threads;
};
}  // namespace

TEST_F(LogFormTest, LevelsColourAndShow)
{
  const struct {
    void (*log)(const QString&);
    QColor colour;
    bool shows;
  } cases[] = {
      {&TLogForm::LogError, QColor(255, 0, 0), true},
      {&TLogForm::LogInfo, QColor(0, 0, 0), true},
      {&TLogForm::LogWarning, QColor(0, 0, 0), true},
      {&TLogForm::LogDebug, QColor(128, 0, 0), false},
      {&TLogForm::LogTrace, QColor(192, 192, 192), false},
  };
  int i = 0;
  for (const auto& c : cases) {
    // A new form for each case starts hidden and with an empty book. Visibility afterwards
    // therefore depends on this level alone: errors, infos and warnings bring the window up, debug
    // and trace lines are kept without showing it.
    TLogForm form(kDebug);
    c.log(QStringLiteral("message %1").arg(i));
    ASSERT_EQ(form.Book().Entries().size(), 1u) << "case " << i;
    EXPECT_EQ(FirstColour(form), c.colour) << "case " << i;
    EXPECT_EQ(form.isVisible(), c.shows) << "case " << i;
    EXPECT_EQ(Text(form)->toPlainText(),
              TLogBook::LineText(form.Book().Entries().front()));
    EXPECT_TRUE(Text(form)->toPlainText().endsWith(QStringLiteral("\tmessage %1").arg(i)));
    ++i;
  }
}

TEST_F(LogFormTest, DebugAndTraceNeedTheDebugArgument)
{
  TLogForm form(kNoDebug);
  EXPECT_FALSE(form.DebugFlag());
  TLogForm::LogDebug(QStringLiteral("hidden"));
  TLogForm::LogTrace(QStringLiteral("hidden"));
  // Without the argument the lines are dropped before the book, not merely left out of the text
  // field.
  EXPECT_TRUE(form.Book().IsEmpty());
  EXPECT_TRUE(Text(form)->document()->isEmpty());
  EXPECT_FALSE(form.isVisible());
}

TEST_F(LogFormTest, WindowClearsPastFiveHundredLines)
{
  TLogForm form(kNoDebug);
  // The last argument is false, so even info lines, which LogInfo would show, leave the window
  // hidden.
  for (int i = 1; i <= 501; ++i)
    form.AddLogLine(llInfo, QStringLiteral("line %1").arg(i), false);
  EXPECT_EQ(Text(form)->document()->blockCount(), 501);
  form.AddLogLine(llInfo, QStringLiteral("line 502"), false);
  // The text field has to be emptied together with the book: 501 blocks become 1, holding only the
  // new line.
  EXPECT_EQ(Text(form)->document()->blockCount(), 1);
  EXPECT_TRUE(Text(form)->toPlainText().endsWith(QStringLiteral("\tline 502")));
  EXPECT_FALSE(form.isVisible());
}

TEST_F(LogFormTest, ClearCopyAndCloseButtons)
{
  TLogForm form(kNoDebug);
  QPushButton* clear = Button(form, "ClearButton");
  QPushButton* copy = Button(form, "CopyButton");
  EXPECT_FALSE(clear->isEnabled());
  EXPECT_FALSE(copy->isEnabled());

  TLogForm::LogInfo(QStringLiteral("copy me"));
  ASSERT_TRUE(form.isVisible());
  EXPECT_TRUE(clear->isEnabled());
  // Clear depends on there being text, Copy on there being a selection, so one new line enables
  // only the first.
  EXPECT_FALSE(copy->isEnabled());

  Text(form)->selectAll();
  EXPECT_TRUE(copy->isEnabled());
  // Emptied first, so the text found afterwards must come from the click.
  QApplication::clipboard()->clear();
  QTest::mouseClick(copy, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), Text(form)->toPlainText());

  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_TRUE(Text(form)->document()->isEmpty());
  EXPECT_TRUE(form.Book().IsEmpty());
  EXPECT_FALSE(clear->isEnabled());
  EXPECT_FALSE(copy->isEnabled());

  QTest::mouseClick(Button(form, "CloseButton"), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(LogFormTest, PinFollowsAndWritesStayOnTop)
{
  {
    TLogForm form(kNoDebug);  // nothing stored: stays on top
    EXPECT_TRUE(form.StaysOnTop());
    EXPECT_TRUE(form.findChild<QToolButton*>("PinButton")->isChecked());
    // Setting the pin to its initial state must not count as a change by the user, or opening the
    // window would already write the setting.
    EXPECT_EQ(g_writes, 0);
  }
  // Stored before the form is built, since the form takes its initial state from the setting.
  g_settings["log/stayOnTop"] = false;
  TLogForm form(kNoDebug);
  QToolButton* pin = form.findChild<QToolButton*>("PinButton");
  EXPECT_EQ(pin->toolTip(), QStringLiteral("If Down, this window will stay on top"));
  EXPECT_FALSE(pin->isChecked());
  EXPECT_FALSE(form.StaysOnTop());

  form.show();
  QTest::mouseClick(pin, Qt::LeftButton);
  EXPECT_TRUE(form.StaysOnTop());
  // Qt hides a widget when its window flags change, so a visible form has to be shown again after
  // the switch.
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(g_settings["log/stayOnTop"]);
  QTest::mouseClick(pin, Qt::LeftButton);
  EXPECT_FALSE(form.StaysOnTop());
  EXPECT_FALSE(g_settings["log/stayOnTop"]);
  EXPECT_EQ(g_writes, 2);
}

TEST_F(LogFormTest, LineFromAnotherThreadArrivesOnMainThread)
{
  TThreadCheckingForm form(kNoDebug);
  std::thread worker([] { TLogForm::LogWarning(QStringLiteral("from worker")); });
  // Joining before any events are processed shows that the worker does not wait for the main
  // thread; if it did, this would hang.
  worker.join();
  EXPECT_TRUE(form.Book().IsEmpty());  // not delivered on the worker
  // The line waits in the main thread's event queue until this call delivers it.
  QCoreApplication::processEvents();
  ASSERT_EQ(form.Book().Entries().size(), 1u);
  EXPECT_EQ(form.Book().Entries().front().text, QStringLiteral("from worker"));
  ASSERT_EQ(form.threads.size(), 1u);
  EXPECT_EQ(form.threads.front(), qApp->thread());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(LogFormTest, GlobalWindowIsTheSinkUntilFreed)
{
  TLogForm* form = CreateLogForm(kNoDebug);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(LogForm(), form);
  // A second call hands back the existing window instead of making another.
  EXPECT_EQ(CreateLogForm(kNoDebug), form);
  TLogForm::LogInfo(QStringLiteral("to the window"));
  EXPECT_EQ(form->Book().Entries().size(), 1u);
  FreeLogForm();
  // The pointer must be cleared along with the window, or later callers would get a dangling one.
  EXPECT_EQ(LogForm(), nullptr);
  LogInfo(QStringLiteral("after the window"));  // default sink again, no crash
}
