/*
 * Drives the copy window as a user would: each test builds a previous and a new installation in a
 * temporary folder, clicks buttons and then checks labels, the error list and the files on disk.
 * Message boxes are answered by a responder that the fixture installs, while real modal windows
 * are answered by a timer from AnswerModal. That timer has to be started before the click, because
 * the click does not return until the modal window has closed. The answers run inside the click,
 * so what they store in local variables can be checked right after it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "core/store/chartrec.h"
#include "support/testsupport.h"
#include "update/copyfilesform.h"
#include "update/installcompleteform.h"
#include "update/tablefile.h"
#include "update/updatefixture.h"

namespace {

// Hands the next modal window to `answer` once it is up; a window that should
// not come up is closed, so a test never hangs on it. The watch ends with the
// first modal window; delete it when none is to come.
QPointer<QTimer> AnswerModal(std::function<void(QWidget*)> answer)
{
  auto* timer = new QTimer(qApp);  // freed with the application if no window comes
  // Polled, since the window does not exist yet when the watch starts; the nested event loop of
  // the modal window delivers the timeouts.
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      // Stopped before the answer runs, so that a timeout during the answer cannot handle the same
      // window twice. The timer is deleted later because this code runs inside its own signal.
      timer->stop();
      timer->deleteLater();
      answer(w);
    }
  });
  timer->start();
  // The QPointer turns null once the timer is gone, so a caller may delete what it points to
  // whether or not a window came up.
  return timer;
}

// Pointers to widgets that belong to the form; they are valid for as long as that form lives.
struct TFormParts {
  QPushButton* copy;
  QPushButton* close;
  QLabel* status;
  QListWidget* errors;
};

// Looks the widgets up by object name. A name the form does not have gives a null pointer, which
// the first test checks for.
TFormParts PartsOf(TForm1& form)
{
  return {form.findChild<QPushButton*>("CopyButton"), form.findChild<QPushButton*>("CloseButton"),
          form.findChild<QLabel*>("StatusLabel"), form.findChild<QListWidget*>("ErrorList")};
}

class CopyFormTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    MakePreviousInstall(t_);
    MakeNewInstall(t_);
    // Records the text of each question and replies with answer_ as it stands at that moment, so a
    // test can change its reply between two clicks.
    previousResponder_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      asked_ << r.text;
      return answer_;
    });
  }
  // The responder captures this fixture, so it has to be replaced before asked_ and answer_ are
  // destroyed.
  void TearDown() override { SetMessageBoxResponder(previousResponder_); }

  TTwoInstalls t_;
  TLogCapture log_;
  QStringList asked_;
  int answer_ = mrYes;
  TMessageBoxResponder previousResponder_;
};

}  // namespace

TEST_F(CopyFormTest, CopyThenCloseThroughTheInstructions)
{
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.windowTitle(), "Copy Previous Qv Files");
  // The window frame offers no close button, which steers the user to CloseButton and the
  // instructions behind it.
  EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
  const TFormParts p = PartsOf(form);
  ASSERT_TRUE(p.copy && p.close && p.status && p.errors);
  EXPECT_TRUE(p.copy->isDefault());
  EXPECT_EQ(p.close->text(), "Do Not Copy");
  EXPECT_FALSE(p.status->isVisible());
  EXPECT_FALSE(p.errors->isVisible());

  QTest::mouseClick(p.copy, Qt::LeftButton);
  EXPECT_TRUE(p.status->isVisible());
  EXPECT_EQ(p.status->text(), "Copy Complete !");
  EXPECT_FALSE(p.errors->isVisible());
  EXPECT_EQ(p.close->text(), "Close");
  // The previous folder lies where the form expects it, so there was nothing to ask.
  EXPECT_TRUE(asked_.isEmpty());

  QString title, text;
  bool readOnly = false;
  // Capturing locals by reference works here because the modal window, and with it this answer,
  // ends within the mouseClick below.
  AnswerModal([&](QWidget* w) {
    title = w->windowTitle();
    if (auto* edit = w->findChild<QPlainTextEdit*>("InstructionText")) {
      readOnly = edit->isReadOnly();
      text = edit->toPlainText();
    }
    if (auto* ok = w->findChild<QPushButton*>("OkButton"))
      ok->click();
    else
      w->close();
  });
  QTest::mouseClick(p.close, Qt::LeftButton);
  EXPECT_EQ(title, "Qv Installation Complete");
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(text.contains(t_.Root() + "bin/Qv4")) << text.toStdString();
  // The three tables named are the ones the fixture makes in the older layout. Swings and Pivots
  // come from the record store's current definitions, need no change and are not listed.
  EXPECT_TRUE(text.contains("The tables charts.cds, Symbols.cds, SymbolGroups.cds needed changes and were "
                            "backed up first, in the folder\n    " +
                            t_.Root() + "db/ResturctureBackup"))
      << text.toStdString();
  EXPECT_FALSE(form.isVisible());

  // The new installation opens the previous workspace's charts, and a chart
  // name longer than the old width of 30 is stored whole.
  EXPECT_EQ(ReadBytes(t_.New("Groups/Main.qvw")), ReadBytes(t_.Old("Groups/Main.qvw")));
  // Chart 3 is the Gold row that NarrowChartsSql puts in the previous Charts.cds, so finding it
  // shows that rows survive both the copy and the widening.
  auto gold = TChartRec::CreateByKey(3);
  ASSERT_TRUE(gold);
  EXPECT_EQ(gold->Name(), "Gold");
  EXPECT_EQ(gold->Dir, "/data/metals");
  const QString longName = "Soybean meal continuation, back-adjusted, weekly";
  {
    // The first session reads the layout that the file really has and the second opens the table
    // with it, so the stored width applies and not one built into the program. The name has 48
    // characters: too long for 30, short enough for 60. The block closes both sessions before the
    // row is read back.
    TDbSession s(GetDbDir());
    OpenExistingTable(s, "Charts.cds");
    TDbSession w(GetDbDir());
    w.OpenTable(StoredTableDef(s, "Charts.cds"));
    TDataSet ds(w, "Charts.cds");
    ds.Open();
    ds.Append();
    ds.SetFieldValue("ChartNo", 9);
    ds.SetFieldValue("Name", longName);
    ds.Post();
  }
  auto soy = TChartRec::CreateByKey(9);
  ASSERT_TRUE(soy);
  EXPECT_EQ(soy->Name(), longName);
}

TEST_F(CopyFormTest, PreviousFolderElsewhereIsAskedForAndPicked)
{
  const QString elsewhere = t_.Base() + "Old Qv4 copy";
  // With the folder renamed, the place where the form looks for the previous installation is
  // empty, so it has to ask.
  ASSERT_TRUE(QDir().rename(t_.Previous(), elsewhere));
  TForm1 form;
  form.show();
  const TFormParts p = PartsOf(form);

  // No: nothing is copied.
  answer_ = mrNo;
  QTest::mouseClick(p.copy, Qt::LeftButton);
  ASSERT_EQ(asked_.size(), 1);
  EXPECT_EQ(asked_[0], "Cannot find original Qv4 folder. Do you want locate it?\n\n  ( Expected path is \"" +
                           t_.Previous() + "\" )\n");
  // Declining leaves the window in its starting state, and the same form is used for a second
  // attempt below.
  EXPECT_FALSE(p.status->isVisible());
  EXPECT_EQ(p.close->text(), "Do Not Copy");
  EXPECT_FALSE(QFileInfo::exists(t_.New("Groups/Main.qvw")));

  // Yes, then the folder dialog: the copy runs from the folder picked.
  answer_ = mrYes;
  AnswerModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    if (!dialog) {
      w->close();
      return;
    }
    dialog->setDirectory(elsewhere);
    dialog->selectFile(elsewhere);
    // QFileDialog makes accept protected while it is public in QDialog. The call is virtual, so it
    // still reaches the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::mouseClick(p.copy, Qt::LeftButton);
  EXPECT_EQ(asked_.size(), 2);
  EXPECT_EQ(form.PreviousDir(), elsewhere);
  EXPECT_EQ(p.status->text(), "Copy Complete !");
  EXPECT_EQ(ReadBytes(t_.New("Groups/Metals/Gold.qvw")), ReadBytes(elsewhere + "/Groups/Metals/Gold.qvw"));
}

TEST_F(CopyFormTest, NothingElseStartsWhileTheCopyRuns)
{
  TForm1 form;
  form.show();
  const TFormParts p = PartsOf(form);
  bool checked = false, copying = false, copyEnabled = true, closeEnabled = true, stayedOpen = false;
  bool modalCameUp = false;
  QPointer<QTimer> watch;
  // Fires in the first turn of events that the copy lets through.
  QTimer::singleShot(0, &form, [&] {
    checked = true;
    copying = form.Copying();
    copyEnabled = p.copy->isEnabled();
    closeEnabled = p.close->isEnabled();
    // Started before the two attempts below, so that a modal window raised by either is noticed
    // and closed instead of blocking the test.
    watch = AnswerModal([&](QWidget* w) {
      modalCameUp = true;
      w->close();
    });
    // Calling reject does not depend on CloseButton being disabled, so the form has to hold itself
    // open here. A click on a disabled button does nothing.
    form.reject();
    p.copy->click();
    stayedOpen = form.isVisible();
  });
  QTest::mouseClick(p.copy, Qt::LeftButton);
  ASSERT_TRUE(checked);
  EXPECT_TRUE(copying);
  EXPECT_FALSE(copyEnabled);
  EXPECT_FALSE(closeEnabled);
  EXPECT_TRUE(stayedOpen);
  // The watch polls every 10 ms, so this leaves time for several polls in case a window is still
  // on its way.
  QTest::qWait(50);
  EXPECT_FALSE(modalCameUp);
  // With no window the watch is still running and could close a modal window of a later test. Had
  // it fired, the pointer would be null by now and the delete would do nothing.
  delete watch.data();
  EXPECT_EQ(p.status->text(), "Copy Complete !");
  EXPECT_TRUE(p.copy->isEnabled());
}

TEST_F(CopyFormTest, ErrorsAreListedInRed)
{
  // The missing folder accounts for the single error expected below; the status shows that the
  // copy still ran to its end.
  QDir(t_.Old("Dates")).removeRecursively();
  TForm1 form;
  form.show();
  const TFormParts p = PartsOf(form);
  QTest::mouseClick(p.copy, Qt::LeftButton);
  EXPECT_EQ(p.status->text(), "Copy Complete with errors.");
  EXPECT_TRUE(p.errors->isVisible());
  ASSERT_EQ(p.errors->count(), 1);
  EXPECT_EQ(p.errors->item(0)->text(), "Path \"" + t_.Old("Dates") + "\" cannot be found.");
  EXPECT_EQ(p.errors->item(0)->foreground().color(), QColor(Qt::red));
}

// The instructions shown after the window closes.
QString InstructionsOnClose(TForm1& form)
{
  QString text;
  AnswerModal([&](QWidget* w) {
    if (auto* edit = w->findChild<QPlainTextEdit*>("InstructionText"))
      text = edit->toPlainText();
    // Closing the window ends its modal loop, which lets the mouseClick below return.
    w->close();
  });
  QTest::mouseClick(PartsOf(form).close, Qt::LeftButton);
  return text;
}

TEST_F(CopyFormTest, InstructionsNameBackupsOnlyWhenTablesWereBackedUp)
{
  {
    TForm1 form;
    form.show();
    // This form is closed without copying, and the instructions still come up.
    const QString text = InstructionsOnClose(form);
    EXPECT_TRUE(text.contains("Price data files were not copied")) << text.toStdString();
    EXPECT_FALSE(text.contains("backed up")) << text.toStdString();
  }
  // Tables that are already wide: copied, but nothing to back up.
  for (const char* table : {"Charts.cds", "Symbols.cds", "SymbolGroups.cds"})
    QFile::remove(t_.Old(QString("db/") + table));
  // With the three older tables gone, the tables left to copy are Swings.cds and Pivots.cds, which
  // the record store made at their current widths.
  TForm1 form;
  form.show();
  QTest::mouseClick(PartsOf(form).copy, Qt::LeftButton);
  EXPECT_EQ(PartsOf(form).status->text(), "Copy Complete !");
  const QString text = InstructionsOnClose(form);
  // Guards the next check: InstructionsOnClose gives an empty text when it finds no instructions,
  // and that would not mention backups either.
  EXPECT_FALSE(text.isEmpty());
  EXPECT_FALSE(text.contains("backed up")) << text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(t_.New("db/ResturctureBackup")));
}

TEST_F(CopyFormTest, NewInstallationFoundAsThePreviousOneIsRefused)
{
  // An installation whose own folder is named Qv4 finds itself beside itself.
  const QString root = t_.Previous() + '/';
  // With base/Qv4/ as the root, the Qv4 folder beside it is that same folder, so source and
  // destination coincide. The destructor of TTwoInstalls puts the variable back.
  qputenv("TESSALINE_ROOT", root.toLocal8Bit());
  QDir().mkpath(root + "bin");
  // Read before the form exists, so the comparison at the end covers everything from its
  // construction to the refused copy.
  const QByteArray ini = ReadBytes(root + "QV.INI");
  const QByteArray charts = ReadBytes(root + "db/Charts.cds");
  TForm1 form;
  form.show();
  ASSERT_EQ(form.PreviousDir(), t_.Previous());
  const TFormParts p = PartsOf(form);
  QTest::mouseClick(p.copy, Qt::LeftButton);
  EXPECT_EQ(p.status->text(), "Nothing was copied.");
  EXPECT_TRUE(p.errors->isVisible());
  ASSERT_EQ(p.errors->count(), 1);
  EXPECT_EQ(p.errors->item(0)->text(),
            "The folder \"" + t_.Previous() + "\" is this installation itself; nothing was copied.");
  EXPECT_EQ(ReadBytes(root + "QV.INI"), ini);
  EXPECT_EQ(ReadBytes(root + "db/Charts.cds"), charts);
  EXPECT_FALSE(QFileInfo::exists(root + "db/ResturctureBackup"));
  EXPECT_FALSE(InstructionsOnClose(form).contains("backed up"));
}
