/*
 * Covers the message windows on three levels: button placement as plain arithmetic, the dialogs
 * themselves driven by clicks and keys, and the helper functions that ask fixed questions. Helpers
 * are tested by replacing the box with a responder, which records the request and supplies the
 * answer. Calls that really run modally block their caller, so a timer started beforehand finds
 * the window and answers it from within its event loop. Links go to a made-up URL scheme caught by
 * a local object, so no browser starts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "core/log/messagebox.h"
#include "support/testsupport.h"

namespace {
// Answers every box with `answer` and keeps what was asked.
class TResponder {
public:
  explicit TResponder(int answer = mrOk) : answer_(answer)
  {
    // The lambda holds `this`, so the object must stay alive and in place for as long as it is
    // installed.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      requests.push_back(r);
      return answer_;
    });
  }
  // Puts back the responder found at construction, so nested or successive responders unwind in
  // order and no call reaches a dead object.
  ~TResponder() { SetMessageBoxResponder(previous_); }
  std::vector<TMessageRequest> requests;

private:
  int answer_;
  TMessageBoxResponder previous_;
};

class TUrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public slots:
  // QDesktopServices calls this by its name, so it must be a slot, and the class needs Q_OBJECT
  // and the moc include at the end.
  void Open(const QUrl& url) { urls.push_back(url); }
};

// Runs `answer` on the modal window as soon as one is up.
void AnswerModal(std::function<void(QWidget*)> answer)
{
  // Must be called before the modal call, which does not return until the window closes; the timer
  // then fires inside that window's own event loop.
  auto* timer = new QTimer(qApp);  // freed with the application if no window comes
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before answering, because the answer may run events and a further tick would
      // answer twice. The deletion is deferred since this code runs inside the timer's own signal.
      timer->stop();
      timer->deleteLater();
      answer(modal);
    }
  });
  timer->start();
}

std::vector<QString> VisibleButtonsLeftToRight(const QDialog& dialog)
{
  std::vector<QPushButton*> shown;
  // Visibility counts the parents too, so the dialog must be shown before this is called, or the
  // list comes out empty.
  for (QPushButton* b : dialog.findChildren<QPushButton*>())
    if (b->isVisible())
      shown.push_back(b);
  // findChildren returns creation order, so sorting by x is what makes this the order on screen.
  std::sort(shown.begin(), shown.end(),
            [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  std::vector<QString> names;
  for (QPushButton* b : shown)
    names.push_back(b->objectName());
  return names;
}
}  // namespace

TEST(MessageDialogLayout, ButtonsCentredTenApart)
{
  // (330 + 10 - 3*75 - 3*10) / 2 = 42 with the half taken as an integer.
  EXPECT_EQ(MessageDialogButtonLefts(330, 75, 3), (std::vector<int>{42, 127, 212}));
  EXPECT_TRUE(MessageDialogButtonLefts(330, 75, 0).empty());
  // The odd width leaves a remainder for some counts. Two buttons: (331 + 10 - 150 - 20) / 2 = 85
  // on the left, and 331 - (170 + 75) = 86 on the right, hence the tolerance of one pixel.
  for (int n = 1; n <= 4; ++n) {
    const std::vector<int> lefts = MessageDialogButtonLefts(331, 75, n);
    ASSERT_EQ(lefts.size(), size_t(n));
    for (int i = 1; i < n; ++i)
      EXPECT_EQ(lefts[i] - lefts[i - 1], 85);
    const int leftSpace = lefts.front();
    const int rightSpace = 331 - (lefts.back() + 75);
    EXPECT_LE(std::abs(leftSpace - rightSpace), 1) << n << " buttons";
  }
}

TEST(MessageDialogForm, VisibleButtonsFollowTheBitsInTabOrder)
{
  // The bits add up: 3 is Yes with No, 4 is OK, and 8 more adds Cancel, so 11 shows three buttons
  // and 15 all four.
  const struct {
    int buttons;
    std::vector<QString> shown;
  } cases[] = {
      {11, {"YesButton", "NoButton", "CancelButton"}},
      {4, {"OKButton"}},
      {3, {"YesButton", "NoButton"}},
      {15, {"OKButton", "YesButton", "NoButton", "CancelButton"}},
  };
  for (const auto& c : cases) {
    TQvMessageDialogForm dialog(QStringLiteral("Question?"), c.buttons);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tessaline"));
    EXPECT_EQ(VisibleButtonsLeftToRight(dialog), c.shown) << "buttons " << c.buttons;
    auto* ok = dialog.findChild<QPushButton*>("OKButton");
    // The width is taken from the OK button even when that is hidden, since the buttons share one
    // width. Only shown buttons count towards the layout, so hidden ones leave no gap.
    const std::vector<int> lefts =
        MessageDialogButtonLefts(dialog.width(), ok->width(), int(c.shown.size()));
    for (size_t i = 0; i < c.shown.size(); ++i) {
      auto* b = dialog.findChild<QPushButton*>(c.shown[i]);
      EXPECT_EQ(b->x(), lefts[i]) << c.shown[i].toStdString();
      EXPECT_EQ(b->width(), ok->width());
    }
  }
}

TEST(MessageDialogForm, ButtonsAnswerTheirResults)
{
  const struct {
    const char* name;
    QString caption;
    int result;
  } cases[] = {
      {"OKButton", "Ok", mrOk},
      {"YesButton", "&Yes", mrYes},
      {"NoButton", "&No", mrNo},
      {"CancelButton", "&Cancel", mrCancel},
  };
  for (const auto& c : cases) {
    // 15 shows all four buttons, so each case finds its button visible and clickable.
    TQvMessageDialogForm dialog(QStringLiteral("Question?"), 15);
    dialog.show();
    auto* button = dialog.findChild<QPushButton*>(c.name);
    ASSERT_NE(button, nullptr) << c.name;
    EXPECT_EQ(button->text(), c.caption);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible()) << c.name;
    EXPECT_EQ(dialog.result(), c.result) << c.name;
  }
}

TEST(MessageDialogForm, EscapeAndCloseAnswerCancel)
{
  {
    TQvMessageDialogForm dialog(QStringLiteral("Save first?"), 11);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrCancel);
  }
  {
    TQvMessageDialogForm dialog(QStringLiteral("Sure?"), mbYes | mbNo);
    dialog.show();
    // Escape works only by way of the Cancel button. Without one the question stays open, but
    // closing the window still answers mrCancel, a value the caller must handle even for a Yes/No
    // question.
    QTest::keyClick(&dialog, Qt::Key_Escape);  // no Cancel button to press
    EXPECT_TRUE(dialog.isVisible());
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), mrCancel);
  }
}

TEST(MessageDialog, ModalDialogReturnsTheClickedButtonAndRestoresTheCursor)
{
  // Puts a wait cursor on the stack, as a caller in the middle of long work would. The box must
  // show an arrow over it and remove only its own entry.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Starts with a shape that neither side uses, so an answer that never ran cannot pass for the
  // arrow.
  Qt::CursorShape during = Qt::BlankCursor;
  AnswerModal([&](QWidget* modal) {
    if (QGuiApplication::overrideCursor())
      during = QGuiApplication::overrideCursor()->shape();
    QTest::mouseClick(modal->findChild<QPushButton*>("NoButton"), Qt::LeftButton);
  });
  EXPECT_EQ(MessageDialog(QStringLiteral("Keep it?"), mbYes | mbNo), mrNo);
  EXPECT_EQ(during, Qt::ArrowCursor);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Removes this test's own entry; the check after it shows that the dialog left nothing extra on
  // the stack.
  QGuiApplication::restoreOverrideCursor();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(MessageBox, LinkLabelOnlyWithALink)
{
  {
    TQvMessageBox box(QStringLiteral("Plain note"), QString());
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Quorvane"));
    EXPECT_EQ(box.findChild<QLabel*>("MessageLabel")->text(), QStringLiteral("Plain note"));
    EXPECT_FALSE(box.findChild<QLabel*>("LinkLabel")->isVisible());
    auto* ok = box.findChild<QPushButton*>("OKButton");
    EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(box.result(), mrOk);
  }
  TUrlCatcher catcher;
  // Qt sends URLs of this scheme to the catcher instead of to the system.
  QDesktopServices::setUrlHandler(QStringLiteral("tesstest"), &catcher, "Open");
  {
    TQvMessageBox box(QStringLiteral("See the page"), QStringLiteral("tesstest://owners/page"));
    box.show();
    auto* link = box.findChild<QLabel*>("LinkLabel");
    EXPECT_TRUE(link->isVisible());
    EXPECT_TRUE(link->text().contains(QStringLiteral("tesstest://owners/page")));
    // The signal carries only the text "link", yet the address given to the constructor is opened,
    // so the box does not rely on the signal's argument.
    emit link->linkActivated(QStringLiteral("link"));
  }
  // Done before the ASSERT, which leaves the test at once on failure and would keep a handler
  // pointing at a destroyed local.
  QDesktopServices::unsetUrlHandler(QStringLiteral("tesstest"));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls.front(), QUrl(QStringLiteral("tesstest://owners/page")));
}

TEST(MessageBox, ShowMessageBoxRunsTheModalBox)
{
  QString title;
  bool linkShown = true;
  // Capturing locals by reference works because ShowMessageBox returns only after this has run and
  // closed the window.
  AnswerModal([&](QWidget* modal) {
    title = modal->windowTitle();
    linkShown = modal->findChild<QLabel*>("LinkLabel")->isVisible();
    QTest::mouseClick(modal->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
  });
  ShowMessageBox(QStringLiteral("Done."), QString());
  EXPECT_EQ(title, QStringLiteral("Quorvane"));
  EXPECT_FALSE(linkShown);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(MessageBox, MessageLabelIsCentredOnTheBevel)
{
  TQvMessageDialogForm dialog(QStringLiteral("Short"), mbOK);
  dialog.show();
  auto* label = dialog.findChild<QLabel*>("MessageLabel");
  auto* bevel = dialog.findChild<QWidget*>("Bevel");
  ASSERT_TRUE(label && bevel);
  const QRect r = label->geometry();
  // QRect::right() is left + width - 1, hence the extra 1. With a bevel 100 wide and a label at 10
  // that is 80 wide, right() is 89 and the gap is 100 - 89 - 1 = 10.
  EXPECT_LE(std::abs(r.left() - (bevel->width() - r.right() - 1)), 1);
  EXPECT_LE(std::abs(r.top() - (bevel->height() - r.bottom() - 1)), 1);
  EXPECT_EQ(label->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

TEST(Questions, TextsButtonsAndAnswers)
{
  // Line feed first, then carriage return; the texts are compared exactly, so the order matters.
  const QString crlf = QStringLiteral("\n\r");
  const struct {
    const char* name;
    // Returning int lets one table hold both the functions that answer with a result code and
    // those that answer yes or no.
    std::function<int()> ask;
    QString text;
    int buttons;
    int answer;
    // AskSaveWorkspaceFirst passes the code through, so its caller can tell No from Cancel. The
    // Confirm functions give 1 for mrYes only; mrNo and mrCancel both become 0.
    int expected;
  } cases[] = {
      {"AskSaveWorkspaceFirst", [] { return AskSaveWorkspaceFirst(); },
       "Do you want to save your current workspace first?", 11, mrCancel, mrCancel},
      {"ConfirmYesNo yes", [] { return int(ConfirmYesNo("Go on?")); }, "Go on?", 3, mrYes, 1},
      {"ConfirmYesNo cancel", [] { return int(ConfirmYesNo("Go on?")); }, "Go on?", 3, mrCancel,
       0},
      {"ConfirmCloseWithoutSaving", [] { return int(ConfirmCloseWithoutSaving()); },
       "Do you want to close without saving?", 3, mrYes, 1},
      {"ConfirmDelete", [] { return int(ConfirmDelete("this chart")); },
       "Are you sure you want to" + crlf + "delete this chart?", 3, mrNo, 0},
      {"ConfirmDeleteQuoted", [] { return int(ConfirmDeleteQuoted("Gold")); },
       "Are you sure you want to" + crlf + "delete \"Gold\"?", 3, mrYes, 1},
      {"ConfirmReplace", [] { return int(ConfirmReplace("Weekly.wsp")); },
       "\"Weekly.wsp\" alread exists." + crlf + "Do you want to replace it?", 3, mrYes, 1},
  };
  for (const auto& c : cases) {
    TResponder responder(c.answer);
    EXPECT_EQ(c.ask(), c.expected) << c.name;
    // Exactly one request per question; the ASSERT also guards the indexing below.
    ASSERT_EQ(responder.requests.size(), 1u) << c.name;
    EXPECT_EQ(responder.requests[0].kind, TMessageRequest::kMessageDialog);
    EXPECT_EQ(responder.requests[0].text, c.text) << c.name;
    EXPECT_EQ(responder.requests[0].buttons, c.buttons) << c.name;
  }
}

TEST(FixedMessages, BoxesAndLogLines)
{
  {
    TResponder responder;
    ShowSettingsExceedBars();
    ShowESignalSettingsHelp();
    // An empty address is reported through a message box with error code 2.
    LaunchBrowser(QString());
    ASSERT_EQ(responder.requests.size(), 3u);
    for (const TMessageRequest& r : responder.requests) {
      EXPECT_EQ(r.kind, TMessageRequest::kMessageBox);
      EXPECT_TRUE(r.link.isEmpty());
    }
    EXPECT_EQ(responder.requests[0].text, QStringLiteral("Settings exceeds number of bars."));
    EXPECT_EQ(responder.requests[1].text,
              QStringLiteral("For complete instructions about eSignal symbol settings, "
                             "download \n\rthe \"Qv eSignal Settings User's Guide\" from the "
                             "Qv Owners page."));
    EXPECT_EQ(responder.requests[2].text,
              QStringLiteral("Unabled to launch browser. Error code #2"));
  }
  TLogCapture capture;
  LogCannotOpenFile();
  LogCannotAccessDataFile();
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].level, llError);
  EXPECT_EQ(capture.Lines()[0].text,
            QStringLiteral("Unable to open file. It may be missing or corrupted"));
  EXPECT_TRUE(capture.Lines()[0].show);
  EXPECT_EQ(capture.Lines()[1].level, llError);
  EXPECT_EQ(capture.Lines()[1].text,
            QStringLiteral("Cannot access data file. Check symbol and try again."));
}

TEST(FixedMessages, BrowserOpensTheLinkWithoutAMessage)
{
  TUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("tesstest"), &catcher, "Open");
  // Installed so that an error box would be recorded and answered instead of waiting for a click.
  TResponder responder;
  LaunchBrowser(QStringLiteral("tesstest://help"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("tesstest"));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls.front(), QUrl(QStringLiteral("tesstest://help")));
  EXPECT_TRUE(responder.requests.empty());
}

#include "messagebox_test.moc"
