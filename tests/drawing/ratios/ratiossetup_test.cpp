// The ratio table editor: its layout rules, settings rows, set files and the
// current-set and internal-ratio behaviour.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/files/xmlattr.h"
#include "core/log/messages.h"
#include "core/widgets/colorbutton.h"
#include "drawing/ratios/ratiossetup.h"
#include "support/commalocale.h"
#include "support/testsupport.h"

namespace {

// Gives each test a fresh temporary settings root, a log capture and a list of message box texts.
// Editors write to and read from the files under that root, so a round trip compares two editors
// that share nothing but a file.
class RatiosSetupTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The setter hands back the responder it replaces, and TearDown puts that one back. The lambda
    // holds this, so it must not stay installed after the test object is gone.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_.push_back(r.text);
      return mrOk;
    });
  }
  void TearDown() override { SetMessageBoxResponder(previous_); }

  // An 18-row editor with two fields, width toggles and colour buttons.
  static void Gann(TQvRatiosSetup& e)
  {
    e.SetHasWidthControl(true);
    e.SetHasColorControl(true);
    e.SetEditCount(2);
    e.SetRatioCount(6);
    e.SetDecimalDigits(3);
  }
  // Puts the whole editor into one string, one part per row: ticked flag, fields joined by x,
  // width, colour. A ticked row with 9 and 8, width 1 and colour 0 reads "1:9x8/1/0". Parts are
  // split by a single blank, which lets a test cut off the first row with section().
  QString Rows(const TQvRatiosSetup& e) const
  {
    QStringList out;
    for (int i = 0; i < e.RatioCount(); ++i) {
      QString r = (e.RowSelected(i) ? "1:" : "0:") + e.FieldText(i);
      for (int k = 1; k < e.EditCount(); ++k)
        r += "x" + e.FieldText(i, k);
      out << r + "/" + QString::number(e.RowWidth(i)) + "/" + QString::number(e.RowColor(i));
    }
    return out.join(' ');
  }

  TTempRoot root_;
  TLogCapture log_;
  TMessageBoxResponder previous_;
  std::vector<QString> messages_;
};

TEST_F(RatiosSetupTest, RowsFillWholeColumnsAndFollowTheLayoutRules)
{
  TQvRatiosSetup e;
  EXPECT_EQ(e.RatioCount(), 1);
  e.SetColumnCount(3);
  e.SetRatioCount(16);
  // 16 rows do not fill three columns evenly, so the count goes up to the next multiple: 3 x 6 =
  // 18.
  EXPECT_EQ(e.RatioCount(), 18);
  EXPECT_EQ(e.RowsPerColumn(), 6);
  e.SetHasWidthControl(true);
  e.SetHasColorControl(true);
  // 50 + 42 + 55 wide; column 1 starts 10 + 147 + 10 in.
  EXPECT_EQ(e.ColumnWidth(), 147);
  // Rows run down a column first. With 6 rows per column, row 6 is the top of column 1.
  EXPECT_EQ(e.RowCheckBox(6)->x(), 10 + 147 + 10);
  // Row 7 is the second row of its column. Rows count from 0 but LineMiddle counts lines from 1,
  // hence 2.
  EXPECT_EQ(e.RowCheckBox(7)->geometry().center().y(), e.LineMiddle(2));
  // Left margin 10, check box 13 and a gap of 5 put the field at 28. The 18 in the next two checks
  // is that same box and gap.
  EXPECT_EQ(e.Field(0)->x(), 10 + 13 + 5);
  EXPECT_EQ(e.WidthControl(0)->x(), 10 + 18 + 50 + 5);
  EXPECT_EQ(e.ColorControl(0)->x(), 10 + 18 + 50 + 5 + 19 + 5);
  // Three columns, two spaces of 10 between them and a margin of 10 on either side: 441 + 20 + 20
  // = 481.
  EXPECT_EQ(e.width(), 3 * 147 + 20 + 20);
  EXPECT_EQ(e.height(), 6 * 25 + 20 + 10);
  e.SetColumnSpace(-4);
  EXPECT_EQ(e.ColumnSpace(), 10) << "a negative space is ignored";

  TQvRatiosWithSetsSetup sets;
  // A new editor shows "None". That differs from the empty name left behind by an edit.
  EXPECT_EQ(sets.GetCurrentSetName(), "None");
  EXPECT_EQ(sets.SaveSetButton()->text(), "&Save Set");
  EXPECT_GE(sets.width(), 2 * 70 + 5 + 100);
  EXPECT_GT(sets.SaveSetButton()->y(), sets.RowCheckBox(0)->y());
}

TEST_F(RatiosSetupTest, SettingsRowsSplitOnXAndKeepRowsThatAreNoNumbers)
{
  // Keys count from 1 and editor rows from 0, so R2, Width2 and Color2 belong to row 1. R3 has a
  // good flag but no number, and R6 has a flag and no value at all.
  root_.WriteFile("VuZezo.Ini", "[T]\nR1=0,0.618\nR2=1,1.000\nWidth2=3\nColor2=255\nR3=1,abc\n"
                                "R4=1,3x2\nR5=1,3x2\nR6=1\n");
  TQvRatiosSetup one;
  one.SetRatioCount(6);
  one.SetIniSection("T");
  // Filled before loading, so that a row left alone can be told from a row that was cleared.
  one.SetFieldText(2, 0, "7");
  one.LoadFromIni();
  EXPECT_EQ(one.FieldText(0), "0.618");
  // The text is read as a number and written anew, which drops the zeros of 1.000.
  EXPECT_EQ(one.FieldText(1), "1");
  EXPECT_EQ(one.FieldText(4), "3") << "a one-field table takes the part before the x";
  EXPECT_EQ(one.FieldText(2), "7") << "a row that is no number keeps what it shows";
  // R3 asks for a ticked row, yet the tick is not taken over either: a row is read whole or left
  // whole.
  EXPECT_FALSE(one.RowSelected(2));
  EXPECT_TRUE(log_.Contains("R3"));

  TQvRatiosSetup two;
  Gann(two);
  two.SetIniSection("T");
  two.LoadFromIni();
  // The same R5 line that gave the one-field table only 3 fills both fields here.
  EXPECT_TRUE(two.RowSelected(4));
  EXPECT_EQ(two.FieldText(4, 0), "3");
  EXPECT_EQ(two.FieldText(4, 1), "2");
  EXPECT_EQ(two.RowWidth(1), 3);
  EXPECT_EQ(two.RowColor(1), 255);
  // The section has no Width1, so row 0 keeps the starting width of 1.
  EXPECT_EQ(two.RowWidth(0), 1);

  two.SetFieldText(0, 1, "1,5");  // typed with a comma
  two.SetIniSection("Out");
  two.SaveToIni();
  TQvRatiosSetup back;
  Gann(back);
  back.SetIniSection("Out");
  back.LoadFromIni();
  // The whole table must come back equal, apart from the typed comma, which is saved as a point.
  EXPECT_EQ(Rows(back), Rows(two).replace("1,5", "1.5"));
}

TEST_F(RatiosSetupTest, SetFilesRoundTripAndRefuseBadFilesWhole)
{
  TQvRatiosWithSetsSetup e;
  Gann(e);
  // Values differ from row to row, so a mixed-up order would show. Row 3, for example, is unticked
  // with 4 and 1.5, width 3 and colour 48.
  for (int i = 0; i < 6; ++i) {
    e.SetRowSelected(i, i % 2 == 0);
    e.SetFieldText(i, 0, QString::number(i + 1));
    e.SetFieldText(i, 1, QString::number(0.5 * i));
    e.SetRowWidth(i, i == 3 ? 3 : 1);
    e.SetRowColor(i, 0x10 * i);
  }
  const QString saved = Rows(e);
  // Writing any file into QvSets makes sure the folder exists before SaveToFile needs it.
  root_.WriteFile("QvSets/placeholder", "");
  // The name has two dots on purpose: the set name shown later is cut at the first one, giving "My
  // Set".
  const QString path = root_.FilePath("QvSets/My Set.old.ga");
  ASSERT_TRUE(e.SaveToFile(path));
  pugi::xml_document doc;
  ASSERT_TRUE(XmlLoadFile(path, doc));
  const pugi::xml_node row = doc.child("Qv4").child("set").child("row");
  EXPECT_STREQ(doc.child("Qv4").attribute("version").value(), "4.01");
  // Row 0 has 0.5 x 0 as its second value. A zero is still written out, not left off.
  EXPECT_STREQ(row.attribute("value1").value(), "0");
  EXPECT_TRUE(row.attribute("width") && row.attribute("color"));

  TQvRatiosWithSetsSetup other;
  Gann(other);
  // Takes the place of the file dialog. LoadSet asks with save false and gets the path of the set
  // saved above.
  other.AskSetFile = [&](bool save) { return save ? QString() : path; };
  other.LoadSet();
  EXPECT_EQ(Rows(other), saved);
  EXPECT_EQ(other.GetCurrentSetName(), "My Set");
  EXPECT_EQ(other.CurrentSetLabel()->text(), "My Set");

  // Fewer rows change only the first ones.
  root_.WriteFile("QvSets/short.ga", "<?xml version=\"1.0\"?><Qv4 version=\"4.01\"><set>"
                                      "<row selected=\"True\" value=\"9\" value1=\"8\"/></set></Qv4>");
  ASSERT_TRUE(other.LoadFromFile(root_.FilePath("QvSets/short.ga")));
  // section(' ', 1) is everything from the second row on, so a file with one row may alter row 0
  // only.
  EXPECT_EQ(Rows(other).section(' ', 1), saved.section(' ', 1));
  // "True" ticks a row just as "1" does. The file names no width or colour, and row 0 still shows
  // the 1 and 0 it had.
  EXPECT_TRUE(Rows(other).startsWith("1:9x8/1/0")) << Rows(other).toStdString();

  // A bad value anywhere, or a malformed file: the rows stay as they were.
  const QString before = Rows(other);
  // The first text has a good row ahead of the bad one. The rows stay unchanged only if the entire
  // file is checked before the first row is applied. The second text breaks off inside a tag.
  const char* bad[] = {
    "<Qv4><set><row selected=\"1\" value=\"2\"/><row selected=\"1\" value=\"x2\"/></set></Qv4>",
    "<Qv4><set><row selected=\"1\" value=\"2\"",
  };
  for (const char* text : bad) {
    messages_.clear();
    root_.WriteFile("QvSets/bad.ga", text);
    EXPECT_FALSE(other.LoadFromFile(root_.FilePath("QvSets/bad.ga"))) << text;
    EXPECT_EQ(Rows(other), before) << text;
    // One refused file means one message box. This is an ASSERT because the next line reads
    // element 0.
    ASSERT_EQ(messages_.size(), 1u) << text;
    EXPECT_EQ(messages_[0], "Unable to open \"" + root_.FilePath("QvSets/bad.ga") + "\"");
  }
  // Fields left empty are saved as they show and read back as 0.
  TQvRatiosSetup blank;
  Gann(blank);
  ASSERT_TRUE(blank.SaveToFile(root_.FilePath("QvSets/blank.ga")));
  ASSERT_TRUE(other.LoadFromFile(root_.FilePath("QvSets/blank.ga")));
  EXPECT_EQ(other.FieldText(5, 1), "0");
  // Loads the good set again, so the rows hold varied values when the missing file is tried.
  other.LoadFromFile(path);
  const QString before2 = Rows(other);
  EXPECT_FALSE(other.LoadFromFile(root_.FilePath("QvSets/none.ga")));
  EXPECT_EQ(Rows(other), before2);
}

TEST_F(RatiosSetupTest, EditsClearTheCurrentSetInsteadOfRaisingChange)
{
  TQvRatiosWithSetsSetup sets;
  sets.SetRatioCount(3);
  sets.SetCurrentSetName("Mine");
  // The spy is attached after the setup calls, so it sees nothing but the click.
  QSignalSpy changed(&sets, &TQvRatiosSetup::Changed);
  QTest::mouseClick(sets.RowCheckBox(1), Qt::LeftButton);
  EXPECT_TRUE(sets.RowSelected(1));
  EXPECT_EQ(sets.GetCurrentSetName(), "");
  EXPECT_EQ(changed.count(), 0);

  TQvRatiosSetup base;
  base.SetRatioCount(3);
  QSignalSpy baseChanged(&base, &TQvRatiosSetup::Changed);
  QTest::keyClicks(base.Field(2), "5");
  QTest::mouseClick(base.RowCheckBox(0), Qt::LeftButton);
  // One typed character and one click make one notice each.
  EXPECT_EQ(baseChanged.count(), 2);
  base.LoadFromFile(root_.FilePath("none"));
  base.SetRowSelected(1, true);  // from code: no change notice
  EXPECT_EQ(baseChanged.count(), 2);
}

TEST_F(RatiosSetupTest, ValidateMaxLooksAtTickedRowsOfTheRange)
{
  TQvRatiosSetup e;
  e.SetRatioCount(18);
  e.SetDecimalDigits(3);
  e.show();
  e.SetRowSelected(13, true);
  e.SetFieldText(13, 0, "1");
  e.SetFieldText(2, 0, "5");  // outside the range
  e.SetRowSelected(2, true);
  e.SetFieldText(14, 0, "9");  // not ticked
  // Passes although row 2 holds 5 and row 14 holds 9: the first lies outside 12 to 17, the second
  // is not ticked. Row 13 equals the limit, which is allowed.
  EXPECT_TRUE(e.ValidateMax(12, 17, 1));
  // With three decimals this is the smallest step above the limit.
  e.SetFieldText(13, 0, "1.001");
  EXPECT_FALSE(e.ValidateMax(12, 17, 1));
  EXPECT_EQ(e.focusWidget(), e.Field(13)) << "the offending field takes the focus";
  e.SetFieldText(13, 0, "1");
  e.SetRowSelected(15, true);
  e.SetFieldText(15, 0, "2");
  // Moves the focus away first, so the check below proves that the second call set it. Row 14 with
  // its 9 is still passed over.
  e.Field(0)->setFocus();
  EXPECT_FALSE(e.ValidateMax(12, 17, 1));
  EXPECT_EQ(e.focusWidget(), e.Field(15));
}

TEST_F(RatiosSetupTest, NumberFieldsAcceptACommaAndWriteAPoint)
{
  TCommaLocale comma;
  TQvRatiosSetup e;
  e.SetRatioCount(2);
  e.SetDecimalDigits(3);
  e.SetIniSection("C");
  QTest::keyClicks(e.Field(0), "1,618");
  // The comma stays while the text is being typed; Return turns it into a point.
  EXPECT_EQ(e.FieldText(0), "1,618");
  QTest::keyClick(e.Field(0), Qt::Key_Return);
  EXPECT_EQ(e.FieldText(0), "1.618");
  QTest::keyClicks(e.Field(1), "2x");
  EXPECT_EQ(e.FieldText(1), "2") << "only numbers are typed";
  EXPECT_DOUBLE_EQ(e.FieldValue(0), 1.618);
  // A settings row already uses a comma between flag and value, so the number itself has to be
  // written with a point.
  e.SaveToIni();
  TQvRatiosSetup back;
  back.SetRatioCount(2);
  back.SetIniSection("C");
  back.LoadFromIni();
  EXPECT_EQ(back.FieldText(0), "1.618");
}

TEST_F(RatiosSetupTest, InternalSwitchColoursTheLastSixFirstFields)
{
  TQvRatiosWithInternal e;
  e.SetRatioCount(18);
  EXPECT_FALSE(e.GetUseInternal());
  QTest::mouseClick(e.InternalBox(), Qt::LeftButton);
  EXPECT_TRUE(e.GetUseInternal());
  // Six of 18 rows are coloured, 12 to 17; row 11 is the last one left as it was.
  EXPECT_TRUE(e.Field(12)->styleSheet().contains("red"));
  EXPECT_FALSE(e.Field(11)->styleSheet().contains("red"));
  EXPECT_TRUE(e.InternalBox()->styleSheet().contains("red"));
  // Switching from code has to undo the colours and also untick the box, just as a click would.
  e.SetUseInternal(false);
  EXPECT_TRUE(e.Field(17)->styleSheet().contains("black"));
  EXPECT_FALSE(e.InternalBox()->isChecked());
  // The switch lies between the rows and the button line.
  EXPECT_GT(e.InternalBox()->y(), e.RowCheckBox(5)->y());
  EXPECT_LT(e.InternalBox()->y(), e.SaveSetButton()->y());
}

}  // namespace
