/*
 * Tests the dialogs that choose the ratios for end-of-wave price projections, one dialog per wave
 * with a tab per projection. Buttons on a panel tick preset ratios, and the boxes are compared by
 * caption with the expected values. Other tests check that captions come from the settings section
 * of the tab and that ticks and values reach the settings only through OK, where they are read
 * back as ratio lists.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <set>

#include "core/log/messages.h"
#include "core/settings/vuzezoini.h"
#include "drawing/dialogs/eowratiosform.h"
#include "support/testsupport.h"

namespace {

// A ticked row without a caption is reported by its number, such as "R12", so a leftover tick on a
// user row makes the comparison fail instead of vanishing.
std::set<QString> Ticked(const TEowRatioPanel& panel)
{
  std::set<QString> out;
  for (int n = 1; n <= 16; ++n)
    if (panel.Box(n)->isChecked())
      out.insert(panel.Box(n)->text().isEmpty() ? QStringLiteral("R%1").arg(n) : panel.Box(n)->text());
  return out;
}

// Formats the values the way the captions are written, so 0.5 becomes "0.500" and the sets can be
// compared as text.
std::set<QString> Texts(const std::vector<double>& values)
{
  std::set<QString> out;
  for (double v : values)
    out.insert(QString::asprintf("%5.3f", v));
  return out;
}

struct TTabCase {
  int wave;
  const char* tab;
  std::vector<double> defaults, longList;  // empty long list: no button
};

TEST(EowRatioDialogs, DefaultsAndLongListOfEveryTab)
{
  TTempRoot root;
  const TTabCase cases[] = {
    {2, "Ret W1", {0.5, 0.618, 0.786}, {0.382, 0.5, 0.618, 0.786}},
    {3, "App W1", {1.0, 1.618}, {1.0, 1.618, 2.618}},
    {3, "Ret W2", {1.618, 2.618}, {1.618, 2.618, 4.236}},
    {4, "Ret W3", {0.382, 0.5}, {0.382, 0.5, 0.618}},
    {4, "App W2", {1.0}, {0.618, 1.0, 1.618}},
    {4, "Ret W1-3", {0.236, 0.382, 0.5}, {0.236, 0.382, 0.5, 0.618}},
    {5, "App W1", {1.0}, {1.0, 1.618}},
    {5, "App W1-3", {0.382, 0.618}, {0.382, 0.618, 1.0}},
    {5, "Ret W4", {1.272, 1.618}, {1.272, 1.618, 2.618}},
    {5, "3-5 Ret 2", {2.618, 4.236}, {2.618, 4.236}},
    {6, "App WA", {0.618, 1.0}, {0.618, 1.0, 1.618}},
    {6, "Ext Ret WB", {1.618, 2.618}, {1.272, 1.618, 2.618}},
    {7, "App WA", {1.0}, {}},
    {7, "Ext Ret WB", {1.272, 1.618}, {}},
    {7, "Ret", {0.5, 0.618, 0.786}, {}},
  };
  for (const TTabCase& c : cases) {
    TfrmEOWRatios form(c.wave);
    TEowRatioPanel* panel = nullptr;
    // The tab is found by its caption, not by a fixed index. The same caption can occur for
    // several waves, as "App W1" does for 3 and 5, but each form holds the tabs of one wave only.
    for (int i = 0; i < form.TabCount(); ++i)
      if (form.Tabs()->tabText(i) == c.tab)
        panel = form.Panel(i);
    ASSERT_NE(panel, nullptr) << c.wave << " " << c.tab;
    panel->Box(12)->setChecked(true);  // a user row: "Defaults" clears it
    panel->DefaultsButton()->click();
    EXPECT_EQ(Ticked(*panel), Texts(c.defaults)) << c.wave << " " << c.tab;
    // The tabs of wave 7 have no long list, and there the panel returns null instead of a button.
    if (c.longList.empty()) {
      EXPECT_EQ(panel->LongListButton(), nullptr);
      continue;
    }
    ASSERT_NE(panel->LongListButton(), nullptr);
    panel->LongListButton()->click();
    EXPECT_EQ(Ticked(*panel), Texts(c.longList)) << c.wave << " " << c.tab;
  }
  const char* captions[] = {"End of Wave 2 Price Projections", "End of Wave 3  Price Projections",
                            "End of Wave 4 Price Projections", "End of Wave 5 Price Projections",
                            "End of Wave C Price Projections", "End of Wave G Price Projections"};
  // Waves 2 to 7 map to entries 0 to 5, so wave 6 is expected to be called "Wave C" and wave 7
  // "Wave G". The two blanks in the caption of wave 3 are part of the expected text.
  for (int wave = 2; wave <= 7; ++wave)
    EXPECT_EQ(TfrmEOWRatios(wave).windowTitle(), captions[wave - 2]);
}

TEST(EowRatioDialogs, CaptionsFollowTheSection)
{
  TTempRoot root;
  // The entry for row 3 holds the tick and the value, 0.650 in place of the usual 0.618.
  root.WriteFile("VuZezo.Ini", "[FibWave2RetW1]\nR3=1,0.650\n");
  TfrmEOWRatios form(2);
  TEowRatioPanel& panel = *form.Panel(0);
  EXPECT_EQ(panel.Box(3)->text(), "0.650");
  EXPECT_TRUE(panel.Box(3)->isChecked());
  panel.DefaultsButton()->click();
  EXPECT_FALSE(panel.Box(3)->isChecked());
  // The defaults are matched by value, not by row. 0.618 is no longer on the panel, so of 0.5,
  // 0.618 and 0.786 only two can be ticked, and row 3 loses its tick.
  EXPECT_EQ(Ticked(panel), Texts({0.5, 0.786}));
}

TEST(EowRatioDialogs, OkWritesEveryTabAndCancelNothing)
{
  TTempRoot root;
  {
    TfrmEOWRatios form(4);
    TEowRatioPanel& w13 = *form.Panel(2);
    ASSERT_EQ(form.Tabs()->tabText(2), "Ret W1-3");
    EXPECT_EQ(w13.Box(1)->text(), "0.236");
    // Row 12 can be edited by the user, while row 16 is locked and repeats the 0.236 of row 1.
    EXPECT_DOUBLE_EQ(w13.Field(12)->value(), 4.236);
    EXPECT_DOUBLE_EQ(w13.Field(16)->value(), 0.236) << "shows what OK stores";
    EXPECT_FALSE(w13.Field(16)->isEnabled());
    form.Panel(0)->Box(1)->setChecked(true);
    form.Panel(1)->Field(12)->setValue(1.414);
    form.Panel(1)->Box(12)->setChecked(true);
    form.CancelButton()->click();
    EXPECT_EQ(form.result(), mrCancel);
  }
  EXPECT_FALSE(QFile::exists(root.FilePath("VuZezo.Ini"))) << "Cancel writes nothing";

  // Makes the same changes as the cancelled form above, so that only the button pressed accounts
  // for the different outcome.
  TfrmEOWRatios form(4);
  EXPECT_EQ(form.HelpContext(), 5111);
  form.Panel(0)->Box(1)->setChecked(true);
  form.Panel(1)->Field(12)->setValue(1.414);
  form.Panel(1)->Box(12)->setChecked(true);
  form.OkButton()->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Each tab has its own section, read here straight from the settings and not from the form:
  // panel 0 is RetW3, panel 1 AppW2 and panel 2 RetW1_3.
  const TRatioList w3 = TRatioList::CreatePrice("FibWave4RetW3");
  EXPECT_TRUE(w3.Row(1).Selected);
  const TRatioList w2 = TRatioList::CreatePrice("FibWave4AppW2");
  EXPECT_TRUE(w2.Row(12).Selected);
  EXPECT_FLOAT_EQ(w2.Row(12).Value, 1.414f);
  const TRatioList w13 = TRatioList::CreatePrice("FibWave4RetW1_3");
  // Nothing was changed on this tab, yet its locked row must come back with the value it showed.
  EXPECT_FLOAT_EQ(w13.Row(16).Value, 0.236f);
  EXPECT_FLOAT_EQ(w13.Row(1).Value, 0.236f);
}

}  // namespace
