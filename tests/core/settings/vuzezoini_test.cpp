/*
 * Checks how the drawing tools' settings are read from an ini file and written back. Each test
 * first creates a TTempRoot, because the option objects are given no path and find the file under
 * that root. It then plants ini text, or none at all, and builds the objects, which take their
 * values at that moment. Saves are judged by the raw text seen through TIniFile, by a freshly
 * built object, or by both, so a value merely kept in memory cannot pass.
 */
#include "core/settings/vuzezoini.h"

#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace {
// The section is planted as [ct2ratios] and read back as "CT2Ratios", so section names must match
// without regard to case. A row is stored as text in the form flag, comma, ratio, and is parsed
// only when Selected or Ratio is asked for it.
TEST(VuZezoIni, CT2RatiosSection)
{
  const TTempRoot root;
  root.WriteFile("vuzezo.ini",
                 "[ct2ratios]\nR1=1,0.618\nR2=0,1,272\nR3=x,bad\nUseInternal=true\nUseLongLines=True\n"
                 "CurrentSet=Mine\n");
  TVuZezoIni vz;
  TCT2Ratios r = vz.ReadCT2Ratios();
  // Selected and Ratio count rows from 1 like the keys R1, R2 and so on, while the Rows array
  // counts from 0, so Rows[17] is R18.
  EXPECT_TRUE(r.Selected(1));
  EXPECT_DOUBLE_EQ(r.Ratio(1), 0.618);
  EXPECT_FALSE(r.Selected(2));
  // Only the first comma separates: "0,1,272" splits into the flag 0 and the ratio "1,272", whose
  // comma is then taken as the decimal mark, giving 1.272.
  EXPECT_DOUBLE_EQ(r.Ratio(2), 1.272);
  // A row that cannot be parsed, here "x,bad", yields 0.0 instead of an error.
  EXPECT_DOUBLE_EQ(r.Ratio(3), 0.0);
  EXPECT_EQ(r.Rows[17], "");
  EXPECT_FALSE(r.Selected(19));
  EXPECT_FALSE(r.UseInternal);  // only the exact text "True"
  EXPECT_TRUE(r.UseLongLines);
  EXPECT_EQ(r.CurrentSet, "Mine");
  // The planted text has no ShowLabels key, so this is the default.
  EXPECT_TRUE(r.ShowLabels);

  r.Rows[17] = "1,4.236";
  r.ShowLabels = false;
  r.UseInternal = true;
  ASSERT_TRUE(vz.WriteCT2Ratios(r));
  const TIniFile raw(root.FilePath("vuzezo.ini"));
  EXPECT_EQ(raw.ReadString("CT2Ratios", "R18", ""), "1,4.236");
  // The record keeps a row's text rather than its number, so an untouched row goes back with its
  // decimal comma and is not rewritten as 1.272.
  EXPECT_EQ(raw.ReadString("CT2Ratios", "R2", ""), "0,1,272");
  EXPECT_EQ(raw.ReadString("CT2Ratios", "ShowLabels", ""), "False");
  EXPECT_EQ(raw.ReadString("CT2Ratios", "UseInternal", ""), "True");
  // Read through a new TVuZezoIni, so the values must come from the file and not from anything vz
  // may hold.
  const TCT2Ratios back = TVuZezoIni().ReadCT2Ratios();
  EXPECT_TRUE(back.Selected(18));
  EXPECT_DOUBLE_EQ(back.Ratio(18), 4.236);
  EXPECT_FALSE(back.ShowLabels);

  // A set name with a line break is refused whole: nothing of the section changes.
  TLogCapture log;
  TCT2Ratios planted = back;
  // A valid change goes along with the bad name. If rows were written before the name was checked,
  // R1 would differ afterwards.
  planted.Rows[0] = "0,2.0";
  // Written as it stands, this text would end the CurrentSet line early and open a section [Other]
  // with a key of its own.
  planted.CurrentSet = "Mine\n[Other]\nx=1";
  EXPECT_FALSE(vz.WriteCT2Ratios(planted));
  EXPECT_TRUE(log.Contains("Settings write refused"));
  const TCT2Ratios after = TVuZezoIni().ReadCT2Ratios();
  EXPECT_EQ(after.Rows[0], back.Rows[0]);
  EXPECT_FALSE(raw.SectionExists("Other"));
}
}  // namespace

namespace {

// Nothing is planted in the root, so the values below are the built-in ones. Tables have a fixed
// number of rows: where the built-in values run out, the remaining rows still exist and hold zero.
TEST(ToolSettings, MissingFileGivesTheBuiltInTables)
{
  const TTempRoot root;
  const TRatioList price = TRatioList::CreatePrice("FibPriceRetRatios");
  ASSERT_EQ(price.Count(), 16);
  EXPECT_FLOAT_EQ(price.Row(1).Value, 0.382f);
  EXPECT_FLOAT_EQ(price.Row(11).Value, 4.236f);
  EXPECT_FLOAT_EQ(price.Row(12).Value, 0.0f);
  EXPECT_FALSE(price.HasSelectedRow());
  EXPECT_FALSE(price.PercentMode);
  EXPECT_FALSE(price.UseCloses);
  EXPECT_TRUE(price.ShowLabels && price.ShowReferenceLines && price.ShowAllProjections);
  // The section name also chooses the built-in values: this table starts at 0.236, the one above
  // at 0.382.
  EXPECT_FLOAT_EQ(TRatioList::CreatePrice("FibWave4RetW1_3").Row(1).Value, 0.236f);

  const TRatioList time2 = TRatioList::CreateTime2();
  ASSERT_EQ(time2.Count(), 18);
  EXPECT_FLOAT_EQ(time2.Row(9).Value, 4.236f);
  EXPECT_FLOAT_EQ(time2.Row(10).Value, 0.0f);
  EXPECT_EQ(time2.Row(18).Name, "R18");
  EXPECT_FALSE(time2.UseInternal);
  EXPECT_TRUE(time2.ShowLabels);
  EXPECT_EQ(time2.LineColor, 0);

  const TCountsList cd = TCountsList::CreateCalendarDays();
  ASSERT_EQ(cd.Count(), 36);
  EXPECT_EQ(cd.Row(20).Count, 6765);
  EXPECT_EQ(cd.Row(21).Count, 0);
  EXPECT_EQ(cd.LineColor, 0x8000);
  EXPECT_EQ(TCountsList::CreateTradingDays().LineColor, 0xFF0000);
  EXPECT_EQ(TCountsList::CreatePriceCounts().Row(11).Count, 15);

  const TCycleAccordionOptions cycle = TCycleAccordionOptions::Create();
  EXPECT_EQ(cycle.LineCount, 4);
  EXPECT_TRUE(cycle.LongLines);
  EXPECT_EQ(cycle.LineColor, 0xFF0000);
  const TDateFileOptions dates = TDateFileOptions::Create();
  EXPECT_EQ(dates.LineColor, 0xFF00FF);
  EXPECT_TRUE(dates.DataFileName.isEmpty());
  EXPECT_FLOAT_EQ(TRegressionOptions::Create().UpperSDs, 1.0f);
}

// One table row is spread over several keys: R3 holds flag and value, Color3 the colour and Width3
// the width.
TEST(ToolSettings, RowsAndKeysAsStored)
{
  const TTempRoot root;
  // Section and key names in other cases; value forms by key kind.
  root.WriteFile("VuZezo.Ini",
                 "[time2ratios]\nr3=1,0.5\nCOLOR3=255\nwidth3=3\nR4=1,0.381966011\nr5=1,1,618\n"
                 "showlabels=true\nUseInternal=True\nLINE COLOR=16711680\n"
                 "[FibPriceRetRatios]\nShowLabels=True\nOption=Percent\nPrices=close\n"
                 "[GannOptions]\nR1=1,3x2\nR2=1,4\nR3=1,1x0\nDrawDir=Down\n"
                 "[CycleAccordion]\nlinecount=7\nLinecolor=255\nToEndOfScreen=yes\n");
  const TRatioList t = TRatioList::CreateTime2();
  EXPECT_TRUE(t.Row(3).Selected);
  EXPECT_FLOAT_EQ(t.Row(3).Value, 0.5f);
  // AsText writes three decimals, so 0.5 becomes "0.500". The saving test below finds the same
  // form in the file.
  EXPECT_EQ(t.Row(3).AsText(), "1,0.500");
  EXPECT_EQ(t.Row(3).Color, 255);
  EXPECT_EQ(t.Row(3).Width, 3);
  EXPECT_FLOAT_EQ(t.Row(4).Value, 0.38196601f);  // cut after ten characters
  EXPECT_FLOAT_EQ(t.Row(5).Value, 1.618f);       // either decimal mark
  EXPECT_FALSE(t.ShowLabels);                    // only "True" is true
  EXPECT_TRUE(t.UseInternal);
  // 16711680 is 0xFF0000. The key has a space here, "Line Color", whereas CycleAccordion spells it
  // "LineColor"; only case may differ, not the spacing.
  EXPECT_EQ(t.LineColor, 0xFF0000);

  const TRatioList p = TRatioList::CreatePrice("FibPriceRetRatios");
  EXPECT_TRUE(p.ShowLabels);  // a 1/0 switch: "True" is no number, the default stays
  EXPECT_TRUE(p.PercentMode);
  EXPECT_FALSE(p.UseCloses);  // words compare exactly

  const TRatioList g = TRatioList::CreateGann();
  // Gann values are written as a pair: "3x2" is 3 / 2 = 1.5. Text without an x ("4") and a zero
  // divisor ("1x0") both give 1.0.
  EXPECT_FLOAT_EQ(g.Row(1).Value, 1.5f);
  EXPECT_FLOAT_EQ(g.Row(2).Value, 1.0f);
  EXPECT_FLOAT_EQ(g.Row(3).Value, 1.0f);
  EXPECT_FLOAT_EQ(g.Row(4).Value, 1.5f);  // default 3x2
  EXPECT_FALSE(g.DrawUp);
  EXPECT_EQ(g.TicsPerBar, 10);

  const TCycleAccordionOptions c = TCycleAccordionOptions::Create();
  EXPECT_EQ(c.LineCount, 7);
  EXPECT_EQ(c.LineColor, 255);
  EXPECT_FALSE(c.ToEndOfScreen);  // not a number: the default
}

// A value that cannot be parsed costs only its own row. The row keeps its place, so the count
// stays 18 and R3 is still row 3, but it loses its flag too: "1,abc" comes back unselected
// although it starts with 1.
TEST(ToolSettings, BadRowIsLeftOutAndTheOthersServe)
{
  const TTempRoot root;
  root.WriteFile("VuZezo.Ini", "[Time2Ratios]\nR1=1,0.618\nR2=1,abc\nR3=1,1.000\n"
                               "[CDTimeCounts]\nR1=1,x13\nR2=1,21\n");
  TLogCapture log;
  const TRatioList t = TRatioList::CreateTime2();
  ASSERT_EQ(t.Count(), 18);
  EXPECT_TRUE(t.Row(1).Selected);
  EXPECT_FALSE(t.Row(2).Selected);
  EXPECT_FLOAT_EQ(t.Row(2).Value, 0.0f);
  EXPECT_TRUE(t.Row(3).Selected);
  EXPECT_FLOAT_EQ(t.Row(3).Value, 1.0f);
  // The log quotes key and text as stored, so the bad line can be found in the file.
  EXPECT_TRUE(log.Contains("R2=1,abc"));
  const TCountsList c = TCountsList::CreateCalendarDays();
  EXPECT_FALSE(c.Row(1).Selected);
  EXPECT_EQ(c.Row(2).Count, 21);
  EXPECT_TRUE(log.Contains("R1=1,x13"));
}

TEST(ToolSettings, SavesReadBackAndLeaveOtherKeys)
{
  const TTempRoot root;
  // Other is a key the test plants to see that saving changes single keys and does not replace the
  // section.
  root.WriteFile("VuZezo.Ini", "[Time2Ratios]\nColor1=255\nOther=keep\n");
  TRatioList t = TRatioList::CreateTime2();
  t.Rows[0].Selected = true;
  // Rows counts from 0, so index 12 is stored as R13.
  t.Rows[12].Selected = true;
  t.Rows[12].Value = 0.5f;
  t.UseInternal = true;
  t.ShowLabels = false;
  t.CurrentSet = "Mine";
  ASSERT_TRUE(t.SaveTime2());
  const TIniFile raw(root.FilePath("VuZezo.Ini"));
  EXPECT_EQ(raw.ReadString("Time2Ratios", "R13", ""), "1,0.500");
  EXPECT_EQ(raw.ReadString("Time2Ratios", "ShowLabels", ""), "False");
  EXPECT_EQ(raw.ReadString("Time2Ratios", "Other", ""), "keep");
  const TRatioList back = TRatioList::CreateTime2();
  EXPECT_TRUE(back.Row(1).Selected);
  EXPECT_EQ(back.Row(1).Color, 255);
  EXPECT_FLOAT_EQ(back.Row(13).Value, 0.5f);
  EXPECT_TRUE(back.UseInternal);
  EXPECT_FALSE(back.ShowLabels);
  EXPECT_EQ(back.CurrentSet, "Mine");

  TCountsList counts = TCountsList::CreateTradingDays();
  counts.RepeatEnabled = true;
  counts.Rows[1].Selected = true;
  ASSERT_TRUE(counts.SaveTradingDays());
  // Only the flag was set; the count 21 is the built-in one and is saved with it. raw was created
  // before this save, so the check also relies on TIniFile seeing later writes.
  EXPECT_EQ(raw.ReadString("TDTimeCounts", "R2", ""), "1,21");
  EXPECT_TRUE(TCountsList::CreateTradingDays().RepeatEnabled);

  TCycleAccordionOptions cycle;
  cycle.ToEndOfScreen = true;
  cycle.LineCount = 9;
  ASSERT_TRUE(cycle.Save());
  // This section stores switches as 1 and 0, while Time2Ratios stores "True" and "False". Reader
  // and writer must agree per section, or a saved switch falls back to its default.
  EXPECT_EQ(raw.ReadString("CycleAccordion", "ToEndOfScreen", ""), "1");
  EXPECT_EQ(TCycleAccordionOptions::Create().LineCount, 9);
}

// The starting text must select rows in each table checked here. The built-in price table selects
// none, as the missing-file test shows, so a tool relying on it would have no selected ratio.
TEST(ToolSettings, NewInstallationTextGivesDrawingTables)
{
  const TTempRoot root;
  root.WriteFile("VuZezo.Ini", DemoToolSettingsText());
  const TRatioList t = TRatioList::CreateTime2();
  ASSERT_EQ(t.Count(), 18);
  EXPECT_TRUE(t.Row(4).Selected);
  EXPECT_FLOAT_EQ(t.Row(4).Value, 1.0f);
  EXPECT_FALSE(t.Row(2).Selected);
  EXPECT_TRUE(t.UseLongLines);
  EXPECT_TRUE(TRatioList::CreateTime3().HasSelectedRow());
  EXPECT_TRUE(TRatioList::CreateFibTimeAutoApp().HasSelectedRow());
  EXPECT_TRUE(TCountsList::CreateTradingDays().Row(2).Selected);
  EXPECT_EQ(TCountsList::CreateCalendarDays().LineColor, 0x8000);
  EXPECT_TRUE(TDateFileOptions::Create().ShowLabels);

  // The price and line tools' tables too, each with its usual rows.
  const TRatioList ret = TRatioList::CreatePrice(QStringLiteral("FibPriceRetRatios"));
  EXPECT_TRUE(ret.Row(3).Selected);
  EXPECT_FLOAT_EQ(ret.Row(3).Value, 0.618f);
  EXPECT_FALSE(ret.Row(4).Selected);
  const TRatioList gann = TRatioList::CreateGann();
  EXPECT_TRUE(gann.Row(5).Selected);
  EXPECT_FLOAT_EQ(gann.Row(5).Value, 1.0f);
  EXPECT_FALSE(gann.Row(1).Selected);
  // The Andrews and Babson options are converted to TRatioList so that all entries of the braced
  // list have one type.
  for (const TRatioList& list :
       {TRatioList::CreatePrice(QStringLiteral("AUTOFibPriceAppRatios")),
        TRatioList::CreatePrice(QStringLiteral("FibPriceExpRatios")),
        TRatioList::CreatePrice(QStringLiteral("FibWave4RetW1_3")),
        TRatioList::CreatePrice(QStringLiteral("FibWaveGartleyRet")), TRatioList::CreatePricePct(),
        TRatioList::CreateRetAngle(), TRatioList(TAndrewsOptions::Create()),
        TRatioList(TBabsonOptions::Create()), TRatioList::CreateNamed(QStringLiteral("PTSquareAngleRatios"), 12)})
    EXPECT_TRUE(list.HasSelectedRow());
  EXPECT_TRUE(TCountsList::CreatePriceCounts().Row(2).Selected);
}

// The first half runs without a file and sees defaults. The file is written midway, and only
// objects created after that pick it up.
TEST(ToolSettings, SingleToolSections)
{
  const TTempRoot root;
  EXPECT_FLOAT_EQ(TRatioList::CreatePricePct().Row(1).Value, 17.5f);
  EXPECT_EQ(TRatioList::CreatePricePct().LineColor, 0xFF00FF);
  const TRatioList square = TRatioList::CreatePTSquare();
  EXPECT_EQ(square.PriceUnits, 100);
  EXPECT_TRUE(square.DrawBorder);
  EXPECT_EQ(square.BoxColor, 0x808080);
  EXPECT_TRUE(square.Rows.empty());

  root.WriteFile("VuZezo.Ini", "[AndrewsOptions]\nUpperLineCnt=-2\nLowerLineCnt=3\nAutoSchiff=yes\n"
                               "[RetAngleRatios]\nUse Closes=1\nAutomatic=0\n"
                               "[PTSquareOptions]\nDefine1x1=PricePerBar\nUnits=Tics\n");
  const TAndrewsOptions andrews = TAndrewsOptions::Create();
  // A negative count, here -2, is read as 0.
  EXPECT_EQ(andrews.UpperLineCount, 0);
  EXPECT_EQ(andrews.LowerLineCount, 3);
  EXPECT_FALSE(andrews.AutoSchiff);  // only "Yes"
  EXPECT_EQ(andrews.Count(), 10);
  EXPECT_TRUE(TRatioList::CreateRetAngle().UseCloses);
  // The planted section has no R keys, so the rows keep their built-in values beside the switches
  // that were read.
  EXPECT_FLOAT_EQ(TRatioList::CreateRetAngle().Row(4).Value, 0.382f);
  TRatioList sq = TRatioList::CreatePTSquare();
  EXPECT_TRUE(sq.PricePerBar);
  EXPECT_TRUE(sq.UseTics);
  // Define1x1 is one text key behind several flags. PricePerBar is cleared before DefineBySize is
  // set, so that just one choice stands when the key is written as "Spec".
  sq.PricePerBar = false;
  sq.DefineBySize = true;
  ASSERT_TRUE(sq.SavePTSquare());
  EXPECT_EQ(TIniFile(root.FilePath("VuZezo.Ini")).ReadString("PTSquareOptions", "Define1x1", ""), "Spec");
  TBabsonOptions babson = TBabsonOptions::Create();
  babson.FibDivisions = true;
  ASSERT_TRUE(babson.Save());
  EXPECT_TRUE(TBabsonOptions::Create().FibDivisions);
}

}  // namespace
