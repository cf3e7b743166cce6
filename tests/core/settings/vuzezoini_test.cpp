#include "core/settings/vuzezoini.h"

#include <gtest/gtest.h>

#include "support/testsupport.h"

namespace {
TEST(VuZezoIni, CT2RatiosSection)
{
  const TTempRoot root;
  root.WriteFile("vuzezo.ini",
                 "[ct2ratios]\nR1=1,0.618\nR2=0,1,272\nR3=x,bad\nUseInternal=true\nUseLongLines=True\n"
                 "CurrentSet=Mine\n");
  TVuZezoIni vz;
  TCT2Ratios r = vz.ReadCT2Ratios();
  EXPECT_TRUE(r.Selected(1));
  EXPECT_DOUBLE_EQ(r.Ratio(1), 0.618);
  EXPECT_FALSE(r.Selected(2));
  EXPECT_DOUBLE_EQ(r.Ratio(2), 1.272);
  EXPECT_DOUBLE_EQ(r.Ratio(3), 0.0);
  EXPECT_EQ(r.Rows[17], "");
  EXPECT_FALSE(r.Selected(19));
  EXPECT_FALSE(r.UseInternal);  // only the exact text "True"
  EXPECT_TRUE(r.UseLongLines);
  EXPECT_EQ(r.CurrentSet, "Mine");
  EXPECT_TRUE(r.ShowLabels);

  r.Rows[17] = "1,4.236";
  r.ShowLabels = false;
  r.UseInternal = true;
  ASSERT_TRUE(vz.WriteCT2Ratios(r));
  const TIniFile raw(root.FilePath("vuzezo.ini"));
  EXPECT_EQ(raw.ReadString("CT2Ratios", "R18", ""), "1,4.236");
  EXPECT_EQ(raw.ReadString("CT2Ratios", "R2", ""), "0,1,272");
  EXPECT_EQ(raw.ReadString("CT2Ratios", "ShowLabels", ""), "False");
  EXPECT_EQ(raw.ReadString("CT2Ratios", "UseInternal", ""), "True");
  const TCT2Ratios back = TVuZezoIni().ReadCT2Ratios();
  EXPECT_TRUE(back.Selected(18));
  EXPECT_DOUBLE_EQ(back.Ratio(18), 4.236);
  EXPECT_FALSE(back.ShowLabels);

  // A set name with a line break is refused whole: nothing of the section changes.
  TLogCapture log;
  TCT2Ratios planted = back;
  planted.Rows[0] = "0,2.0";
  planted.CurrentSet = "Mine\n[Other]\nx=1";
  EXPECT_FALSE(vz.WriteCT2Ratios(planted));
  EXPECT_TRUE(log.Contains("Settings write refused"));
  const TCT2Ratios after = TVuZezoIni().ReadCT2Ratios();
  EXPECT_EQ(after.Rows[0], back.Rows[0]);
  EXPECT_FALSE(raw.SectionExists("Other"));
}
}  // namespace
