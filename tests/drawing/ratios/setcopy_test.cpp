// Copying a set file into a VuZezo.Ini section: the rows as the tools read
// them, the keys kept, and a refused file that writes nothing.

#include <gtest/gtest.h>

#include <QFile>

#include "core/log/messagebox.h"
#include "core/settings/vuzezoini.h"
#include "drawing/ratios/setcopy.h"
#include "support/testsupport.h"

namespace {

// Wraps row elements in the header and the Qv4 and set elements that a set file needs. The caller
// passes complete row elements, each ending in a line break.
QByteArray SetFile(const char* rows)
{
  return QByteArray("<?xml version=\"1.0\"?>\n<Qv4 version=\"4.01\">\n  <set>\n") + rows + "  </set>\n</Qv4>\n";
}

// Runs CopySetToSection on files in a temporary root. A test writes the settings and the set file,
// makes the copy, then looks at the result code, the settings file and the message texts gathered
// in shown.
class SetCopyTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Answers each message box with OK and keeps its text, so no box waits for a user. The earlier
    // responder is put back in TearDown.
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      shown << r.text;
      return int(mrOk);
    });
  }
  void TearDown() override { SetMessageBoxResponder(previous_); }
  // Returns the raw bytes, so comments and line ends count in a comparison. A file that cannot be
  // opened gives an empty array, the same as an empty file.
  QByteArray Ini() const
  {
    QFile f(root.FilePath("VuZezo.Ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  TTempRoot root;
  TLogCapture log;
  QStringList shown;
  TMessageBoxResponder previous_;
};

TEST_F(SetCopyTest, RowsGoInAsTheTableEditorWritesThem)
{
  // R3, Width2, Color2 and TicsPerBar are there beforehand to show what a copy leaves alone. The
  // file below has two rows, and its second one names no tick, width or colour.
  root.WriteFile("VuZezo.Ini", "[GannOptions]\nR3=1,3x1\nWidth2=3\nColor2=255\nTicsPerBar=7\n");
  root.WriteFile("QvSets/fan.ga", SetFile("    <row selected=\"1\" value=\"4\" value1=\"1\" width=\"3\" color=\"65280\"/>\n"
                                          "    <row value=\"1\" value1=\"2\"/>\n"));
  // The second argument is the section for the rows, the last one the section that gets
  // CurrentSet. Here they are the same; the next test keeps them apart.
  EXPECT_EQ(CopySetToSection(root.FilePath("QvSets/fan.ga"), "GannOptions", "fan", "GannOptions"),
            TSetCopy::kCopied);
  const TVuZezoIni vz;
  // Flag, comma, first value, x, second value: the form the tools read.
  EXPECT_EQ(vz.ReadText("GannOptions", "R1"), QStringLiteral("1,4x1"));
  // A row without a selected attribute is written as not ticked.
  EXPECT_EQ(vz.ReadText("GannOptions", "R2"), QStringLiteral("0,1x2"));
  EXPECT_EQ(vz.ReadText("GannOptions", "Width1"), QStringLiteral("3"));
  EXPECT_EQ(vz.ReadText("GannOptions", "Color1"), QStringLiteral("65280"));
  // Absent widths and colours, rows beyond the file and other keys stay.
  EXPECT_EQ(vz.ReadText("GannOptions", "Width2"), QStringLiteral("3"));
  EXPECT_EQ(vz.ReadText("GannOptions", "Color2"), QStringLiteral("255"));
  EXPECT_EQ(vz.ReadText("GannOptions", "R3"), QStringLiteral("1,3x1"));
  EXPECT_EQ(vz.ReadText("GannOptions", "TicsPerBar"), QStringLiteral("7"));
  EXPECT_EQ(vz.ReadText("GannOptions", "CurrentSet"), QStringLiteral("fan"));
  // Reads the section back through the tools' own ratio list, which shows that the text is not
  // just as expected but also usable. Row 1 is the first row of the file.
  const TRatioList gann = TRatioList::CreateGann();
  EXPECT_TRUE(gann.Row(1).Selected);
  EXPECT_FLOAT_EQ(gann.Row(1).Value, 4.0f);
  EXPECT_TRUE(shown.isEmpty());
}

TEST_F(SetCopyTest, AMissingValueIsWrittenZero)
{
  root.WriteFile("VuZezo.Ini", "");
  root.WriteFile("QvSets/a.RET", SetFile("    <row selected=\"1\"/>\n"));
  EXPECT_EQ(CopySetToSection(root.FilePath("QvSets/a.RET"), "FibPriceRetRatios", "a", "AnyNonBlank"),
            TSetCopy::kCopied);
  // No value becomes 0, and without a value1 no x part is added.
  EXPECT_EQ(TVuZezoIni().ReadText("FibPriceRetRatios", "R1"), QStringLiteral("1,0"));
  EXPECT_EQ(TVuZezoIni().ReadText("AnyNonBlank", "CurrentSet"), QStringLiteral("a"));
}

TEST_F(SetCopyTest, ARefusedFileWritesNothing)
{
  // The comment line, the Windows line ends, R1 and CurrentSet would each give away a rewrite,
  // even a partial one.
  const QByteArray seed = "; kept\r\n[GannOptions]\r\nR1=0,1x1\r\nCurrentSet=old\r\n";
  // In the second case a good row precedes the bad one, so the rows must all be checked before the
  // first is written. In the last case the file is fine, but a line break in the name would split
  // the CurrentSet line in two.
  const struct {
    const char* name;
    QByteArray file;
    const char* setName;
  } cases[] = {
    {"broken XML", "<Qv4><set><row value=\"1\"", "s"},
    {"value no number", SetFile("    <row selected=\"1\" value=\"4\"/>\n    <row value=\"abc\"/>\n"), "s"},
    {"second value no number", SetFile("    <row selected=\"1\" value=\"4\" value1=\"abc\"/>\n"), "s"},
    {"line break in the name", SetFile("    <row selected=\"1\" value=\"4\" value1=\"1\"/>\n"), "a\nb"},
  };
  for (const auto& c : cases) {
    // Settings are seeded afresh for each case, so one failure does not carry over into the next.
    root.WriteFile("VuZezo.Ini", seed);
    root.WriteFile("QvSets/x.ga", c.file);
    shown.clear();
    EXPECT_EQ(CopySetToSection(root.FilePath("QvSets/x.ga"), "GannOptions", c.setName, "GannOptions"),
              TSetCopy::kUnreadable)
      << c.name;
    EXPECT_EQ(Ini(), seed) << c.name;
    // The refused name is reported with the same text and result as an unreadable file, and there
    // is exactly one box per case.
    EXPECT_EQ(shown, QStringList{"Unable to open \"" + root.FilePath("QvSets/x.ga") + "\""}) << c.name;
  }
  // A file that is gone does nothing at all.
  EXPECT_EQ(CopySetToSection(root.FilePath("QvSets/gone.ga"), "GannOptions", "gone", "GannOptions"),
            TSetCopy::kMissing);
  EXPECT_EQ(Ini(), seed);
}

}  // namespace
