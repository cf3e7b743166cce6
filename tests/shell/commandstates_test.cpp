/*
 * Checks the rules that turn a set of chart facts into the enabled, visible and checked state of
 * the program's commands. Each test fills a plain TChartFacts value, passes it to
 * ComputeCommandStates and reads the answer by command name, so no window or running application
 * is needed. Single command states go through the table, while rules that tie several commands or
 * facts together have tests of their own. Two text helpers, the statistics hint and the swing
 * ratios, are tested at the end in the same input and output style.
 */
#include <gtest/gtest.h>

#include "shell/main/commandstates.h"

namespace {

// Facts for an open chart with windows and nothing else set: no swings, no training, no live
// update. Tests switch on just what they need, so a changed result can be put down to that one
// fact.
TChartFacts ChartOf(char interval)
{
  TChartFacts f;
  f.Chart = true;
  f.Interval = interval;
  f.HasWindows = true;
  return f;
}

// One row asks about one command. The text in what is printed on failure, as several rows share
// the same facts.
struct TStateCase {
  const char* what;
  TChartFacts facts;
  QString command;
  bool enabled;
  bool visible;
};

class CommandStatesTable : public ::testing::TestWithParam<TStateCase> {};

TEST_P(CommandStatesTable, EnabledAndVisible)
{
  const TStateCase& c = GetParam();
  const TCommandStates s = ComputeCommandStates(c.facts);
  // The fatal check comes first because at() needs an existing key; a command left out of the
  // result is reported by its row name instead of failing inside the lookup.
  ASSERT_TRUE(s.count(c.command)) << c.what;
  EXPECT_EQ(s.at(c.command).Enabled, c.enabled) << c.what << " " << c.command.toStdString();
  EXPECT_EQ(s.at(c.command).Visible, c.visible) << c.what << " " << c.command.toStdString();
}

// Takes the facts by value and returns the changed copy, so it can wrap ChartOf or an empty
// TChartFacts. The second use gives primary swings with no chart, a mix that must still leave
// SavePrimary disabled.
TChartFacts Primary(TChartFacts f, bool autoSwings, bool stored)
{
  f.Primary = true;
  f.AutoSwings = autoSwings;
  f.PrimaryStored = stored;
  return f;
}

// Disabled and hidden are separate answers. Without a chart ChartMenu is greyed but stays in sight
// (false, true), while StatusPanel disappears (false, false). CalendarDays shows the interval
// rule: 'D' gives true, true, but 'I' and 'W' give false, false. A new command or interval rule
// needs its own row here.
INSTANTIATE_TEST_SUITE_P(
    Facts, CommandStatesTable,
    ::testing::Values(
        TStateCase{"no chart", TChartFacts{}, cmd::NewChart, true, true},
        TStateCase{"no chart", TChartFacts{}, cmd::ChartMenu, false, true},
        TStateCase{"no chart", TChartFacts{}, cmd::PrintChart, false, true},
        TStateCase{"no chart", TChartFacts{}, cmd::SaveWorkspace, false, true},
        TStateCase{"no chart", TChartFacts{}, cmd::CloseWorkspace, false, true},
        TStateCase{"no chart", TChartFacts{}, cmd::StatusPanel, false, false},
        TStateCase{"no chart", TChartFacts{}, cmd::CalendarDays, false, false},
        TStateCase{"daily", ChartOf('D'), cmd::ChartMenu, true, true},
        TStateCase{"daily", ChartOf('D'), cmd::CalendarDays, true, true},
        TStateCase{"daily", ChartOf('D'), cmd::PDL, false, true},
        TStateCase{"daily", ChartOf('D'), cmd::ColorByPeriod, true, true},
        TStateCase{"daily", ChartOf('D'), cmd::TrainingMode, true, true},
        TStateCase{"daily", ChartOf('D'), cmd::StatusPanel, true, true},
        TStateCase{"daily without swings", ChartOf('D'), cmd::CompareTwoSwings, false, true},
        TStateCase{"intraday", ChartOf('I'), cmd::CalendarDays, false, false},
        TStateCase{"intraday", ChartOf('I'), cmd::PDL, true, true},
        TStateCase{"intraday", ChartOf('I'), cmd::DPL, true, true},
        TStateCase{"intraday", ChartOf('I'), cmd::ColorByPeriod, true, true},
        TStateCase{"weekly", ChartOf('W'), cmd::CalendarDays, false, false},
        TStateCase{"weekly", ChartOf('W'), cmd::ColorByPeriod, false, true},
        TStateCase{"weekly", ChartOf('W'), cmd::PDL, false, true},
        TStateCase{"weekly", ChartOf('W'), cmd::TrainingMode, false, true},
        TStateCase{"ATR swings", Primary(ChartOf('D'), true, true), cmd::SavePrimary, false, true},
        TStateCase{"ATR swings", Primary(ChartOf('D'), true, true), cmd::UnloadPrimary, false, true},
        TStateCase{"ATR swings", Primary(ChartOf('D'), true, true), cmd::CompareTwoSwings, true, true},
        TStateCase{"never stored", Primary(ChartOf('D'), false, false), cmd::SavePrimary, false, true},
        TStateCase{"never stored", Primary(ChartOf('D'), false, false), cmd::SavePrimaryAs, true, true},
        TStateCase{"swings without chart", Primary(TChartFacts{}, false, true), cmd::SavePrimary, false,
                   true}));

// The wish to edit primary swings is set although only reference swings exist. The choice must
// fall to the item that can be edited, so EditReference is checked in spite of EditPrimaryChecked.
TEST(CommandStates, OnlyReferenceEditableChoosesEditReference)
{
  TChartFacts f = ChartOf('D');
  f.Reference = true;  // reference swings without primary ones
  f.EditPrimaryChecked = true;
  const TCommandStates s = ComputeCommandStates(f);
  EXPECT_FALSE(s.at(cmd::EditPrimary).Enabled);
  EXPECT_TRUE(s.at(cmd::EditReference).Checked);
  EXPECT_TRUE(s.at(cmd::EditSwingsWithMouse).Enabled);

  // The mirror case reuses the same facts with the swings exchanged: now only primary swings
  // exist, and the cleared flag must not leave the choice on the reference item.
  f.Reference = false;
  f.Primary = true;
  f.EditPrimaryChecked = false;
  const TCommandStates t = ComputeCommandStates(f);
  EXPECT_TRUE(t.at(cmd::EditPrimary).Checked) << "a disabled reference item gives primary";
}

// TrainingMode stays true in both halves and only AutoUpdateOrLive changes. The update flag
// therefore overrides the training fact, and the check mark and buttons return once it is cleared.
TEST(CommandStates, LiveOrAutoUpdatingChartCannotTrain)
{
  TChartFacts f = ChartOf('I');
  f.TrainingMode = true;
  f.AutoUpdateOrLive = true;
  const TCommandStates s = ComputeCommandStates(f);
  EXPECT_FALSE(s.at(cmd::TrainingMode).Enabled);
  EXPECT_FALSE(s.at(cmd::TrainingMode).Checked);
  EXPECT_FALSE(s.at(cmd::TrainingButtons).Visible);

  f.AutoUpdateOrLive = false;
  const TCommandStates t = ComputeCommandStates(f);
  EXPECT_TRUE(t.at(cmd::TrainingMode).Checked);
  EXPECT_TRUE(t.at(cmd::TrainingButtons).Visible);
}

TEST(CommandStates, ThickAndThinFollowBarType)
{
  TChartFacts f = ChartOf('D');
  for (int type : {0, 1, 2, 3, 4}) {
    f.BarType = type;
    f.ThickBars = true;
    const TCommandStates s = ComputeCommandStates(f);
    // Only bar types 2 and 4 can be thick or thin. The check marks follow ThickBars alone: for
    // type 0 both items are disabled, yet Thick still shows as checked.
    const bool thickable = type == 2 || type == 4;
    EXPECT_EQ(s.at(cmd::Thick).Enabled, thickable) << type;
    EXPECT_EQ(s.at(cmd::Thin).Enabled, thickable) << type;
    EXPECT_TRUE(s.at(cmd::Thick).Checked);
    EXPECT_FALSE(s.at(cmd::Thin).Checked);
  }
}

// No chart is set here, so the workspace file by itself must enable closing. Saving under another
// name stays disabled with the same facts.
TEST(CommandStates, WorkspaceFileAloneAllowsClosing)
{
  TChartFacts f;
  f.HasWorkspaceFile = true;
  const TCommandStates s = ComputeCommandStates(f);
  EXPECT_TRUE(s.at(cmd::CloseWorkspace).Enabled);
  EXPECT_FALSE(s.at(cmd::SaveWorkspaceAs).Enabled);
}

TEST(CommandStates, StatisticsHint)
{
  TChartFacts f = ChartOf('D');
  // The hints come in order: a missing primary file is reported first, then a missing reference
  // file, and an empty text means that nothing is lacking.
  EXPECT_EQ(StatisticsMenuHint(f), "A primary swing file is required for statistic reports.");
  f.Primary = true;
  EXPECT_EQ(StatisticsMenuHint(f), "Swing table reports require primary and reference swing files.");
  f.Reference = true;
  EXPECT_TRUE(StatisticsMenuHint(f).isEmpty());
}

TEST(CommandStates, SwingRatiosText)
{
  // Ratios are written with three decimals, and a zero ratio is left out together with its
  // separator. The second part carries a trailing blank, the first does not: (0.5, 0) gives
  // "0.500r" and (0, 1.5) gives "1.500a ".
  EXPECT_EQ(SwingRatiosText(0.618, 1.272).toStdString(), "0.618r, 1.272a ");
  EXPECT_EQ(SwingRatiosText(0.5, 0).toStdString(), "0.500r");
  EXPECT_EQ(SwingRatiosText(0, 1.5).toStdString(), "1.500a ");
  EXPECT_TRUE(SwingRatiosText(0, 0).isEmpty());
}

}  // namespace
