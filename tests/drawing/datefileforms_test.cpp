/*
 * Tests the editor for date files and the form that picks which of them to use. Lines of text are
 * parsed into the editor's controls, and the controls are written back as lines in the file's own
 * date format, then read again with the parser the tool uses. Each test works in its own temporary
 * root, and questions to the user are answered and recorded by a scoped responder.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTimeEdit>

#include "core/files/directories.h"
#include "core/log/messages.h"
#include "core/settings/vuzezoini.h"
#include "core/text/datefile.h"
#include "core/widgets/colorcombo.h"
#include "drawing/tools/datefileforms.h"
#include "support/testsupport.h"

namespace {

// Answers each message box with one fixed button and records the texts while it lives, then puts
// the earlier responder back. The responder holds this object's address, so the object must stay
// where it was created.
struct TAnswer {
  explicit TAnswer(int answer)
  {
    previous = SetMessageBoxResponder([this, answer](const TMessageRequest& r) {
      texts << r.text;
      return answer;
    });
  }
  ~TAnswer() { SetMessageBoxResponder(previous); }
  QStringList texts;
  TMessageBoxResponder previous;
};

// A file that can't be opened reads as empty text.
QString ReadText(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

}  // namespace

TEST(DateCountEditor, SelectingALineFillsTheControlsInEitherLocale)
{
  TTempRoot root;
  for (const char* locale : {"en_US", "de_DE"}) {
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    const QString path = root.FilePath("Dates/moon.txt");
    // The first line has all fields, with a 12-hour time. The second has a date only, no colour
    // and a thickness that isn't a number, so it must fall back to black and 1.
    root.WriteFile("Dates/moon.txt", "1/15/2004 10:30:00 AM,Full moon,Red,2\r\n2004-02-01,no colour,,x\r\n");
    TDateCountEditor editor(path, 0);
    ASSERT_EQ(editor.Lines().size(), 2) << locale;
    editor.SelectLine(0);
    EXPECT_EQ(editor.DateEdit()->date(), QDate(2004, 1, 15)) << locale;
    EXPECT_EQ(editor.TimeEdit()->time(), QTime(10, 30)) << locale;
    EXPECT_EQ(editor.Label()->text(), "Full moon");
    EXPECT_EQ(editor.Color()->Color(), TColor(0x0000FF));
    EXPECT_EQ(editor.Thickness()->value(), 2);
    editor.SelectLine(1);
    EXPECT_TRUE(editor.DateOnly()->isChecked());
    EXPECT_EQ(editor.Color()->Color(), TColor(0));  // no identifier: black
    EXPECT_EQ(editor.Thickness()->value(), 1);
    // Date only: exactly four fields, no time; the fixed form without a format line.
    editor.Label()->setText("new");
    editor.AddLine();
    EXPECT_EQ(editor.Lines().last(), "2004-02-01,new,Black,1");
    // Deleting and closing asks first; No keeps the editor open.
    editor.show();
    editor.DeleteLine();
    // Put in place only now, so the recorded texts hold just the question asked on closing.
    TAnswer no(mrNo);
    editor.reject();
    EXPECT_EQ(no.texts, QStringList{"Do you want to exit without saving?"});
    EXPECT_TRUE(editor.isVisible());
  }
  QLocale::setDefault(QLocale::c());
}

TEST(DateCountEditor, LineAddedToAFormatFileReadsBackInTheTool)
{
  TTempRoot root;
  // The first line gives the date format for the rest of the file. It is no entry itself, which is
  // why two entries come back after one line is added.
  root.WriteFile("Dates/eu.txt", "dd.mm.yyyy\r\n15.01.2004,a,Red,1\r\n");
  TDateCountEditor editor(root.FilePath("Dates/eu.txt"), 0);
  editor.DateEdit()->setDate(QDate(2004, 3, 2));
  editor.TimeEdit()->setTime(QTime(14, 45));
  editor.Label()->setText("timed");
  editor.AddLine();
  EXPECT_EQ(editor.Lines().last(), "02.03.2004 14:45,timed,Black,1");
  ASSERT_TRUE(editor.Save());
  const std::vector<TDateFileEntry> e = ParseDateFileText(ReadText(root.FilePath("Dates/eu.txt")), 0xFF00FF);
  ASSERT_EQ(e.size(), 2u);
  // The time is the fraction of the day: 14:45 is 885 of 1440 minutes, about 0.6146. The tolerance
  // of 1e-8 days is just under a millisecond.
  EXPECT_NEAR(e[1].Date, EncodeDateTime(2004, 3, 2, 14, 45), 1e-8);
}

TEST(DateCountEditor, SaveAsWritesIntoTheDatesFolderOnly)
{
  TTempRoot root;
  TDateCountEditor editor(QString(), 1);
  editor.AddLine();
  // The second argument picks the file type: 1 gives the extension .geo.
  ASSERT_TRUE(editor.SaveAs("venus", 1));
  EXPECT_EQ(editor.Path(), GetDatesDir() + "/venus.geo");
  EXPECT_TRUE(QFile::exists(GetDatesDir() + "/venus.geo"));
  EXPECT_FALSE(editor.Modified());
  TAnswer ok(mrOk);
  // Each of these names would lead out of the dates folder or into a subfolder. Each must be
  // refused with one message and leave the path from the last good save in place.
  for (const char* bad : {"../x", "a/b", ".."}) {
    EXPECT_FALSE(editor.SaveAs(bad, 0)) << bad;
    EXPECT_EQ(editor.Path(), GetDatesDir() + "/venus.geo");
  }
  EXPECT_EQ(ok.texts.size(), 3);
  // This is where "../x" would have ended up, one level above the dates folder.
  EXPECT_FALSE(QFile::exists(root.FilePath("x.txt")));
}

TEST(DateFileCountsForm, OkWritesTheOptionsAndCancelNothing)
{
  TTempRoot root;
  root.WriteFile("Dates/a.txt", "2004-01-15,a,Red,1\r\n");
  root.WriteFile("Dates/b.geo", "2004-01-15,b,Red,1\r\n");
  {
    TDateFileCountsForm form;
    EXPECT_EQ(form.Files()->count(), 2);
    form.SelectFile("b.geo");
    form.reject();
  }
  // The options are read afresh from the settings here, so an empty name shows that the cancelled
  // choice was not stored.
  EXPECT_TRUE(TDateFileOptions::Create().DataFileName.isEmpty());
  TDateFileCountsForm form;
  form.SelectFile("b.geo");
  form.Ok();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(TDateFileOptions::Create().DataFileName, GetDatesDir() + "/b.geo");
  // A new form starts on the stored file, which proves the round trip through the settings.
  TDateFileCountsForm again;
  EXPECT_EQ(again.SelectedPath(), GetDatesDir() + "/b.geo");
}
