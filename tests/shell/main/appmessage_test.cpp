// The keyboard map as a pure function of the key and the window's state.

#include <gtest/gtest.h>

#include "shell/main/appmessage.h"

namespace {

using C = TKeyCommand;

// A chart box focused, with a chart, swings and every control enabled.
TKeyFacts ChartFocused()
{
  // KeyBusy, AutoFlipRunning and DrawingToolCurrent are not set here and keep their defaults; the
  // cases that need one of them switch it on.
  TKeyFacts f;
  f.LivePanelVisible = f.AlertListEnabled = f.NewChartEnabled = f.FlipEnabled = true;
  f.ChartActive = f.ChartFocused = f.HasChart = f.PrimarySwings = f.SwingsShown = true;
  f.PrintEnabled = f.LoadPrimaryEnabled = f.LoadReferenceEnabled = true;
  f.CandlesEnabled = f.CloseLineEnabled = f.OhlcEnabled = f.ColorBarsEnabled = true;
  f.ColorByPeriodEnabled = f.HideIndicatorsEnabled = f.SaveWorkspaceEnabled = true;
  f.ToggleSwingsEnabled = f.ToggleBarsEnabled = f.TrainingVisible = true;
  f.TallerEnabled = f.ShorterEnabled = f.MoreBarsEnabled = f.FewerBarsEnabled = true;
  return f;
}

// One key press and the result it must give. Command and Consumed are separate expectations: None
// with true is a key that is eaten, None with false is one left to others, and a command with
// false runs and still lets the key pass on, as Space does.
struct TCase {
  const char* Name;
  int Key;
  Qt::KeyboardModifiers Mods;
  // True for a key held down. A held M expects None but is still consumed, so the repeats do not
  // reach anyone else.
  bool Repeat;
  // Edits the full set of facts for this case. A plain function pointer is enough, as the changes
  // capture nothing.
  void (*Change)(TKeyFacts&);
  C Command;
  bool Consumed;
};

constexpr auto kNone = Qt::NoModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kShift = Qt::ShiftModifier;
// Marks keys of the numeric keypad, which share their key codes with the main keys. Key_Plus with
// kPad adds ten bars, and without it gives no command.
constexpr auto kPad = Qt::KeypadModifier;

void Same(TKeyFacts&) {}
// Starts from empty facts rather than clearing HasChart alone, since the focus and the flags of
// the chart's controls must go too.
void NoChart(TKeyFacts& f) { f = TKeyFacts{}; f.NewChartEnabled = true; }
void FlipOff(TKeyFacts& f) { f.FlipEnabled = false; }
// The effect depends on the key: PgUp and PgDn are eaten, while U gives no command and is left
// unconsumed.
void ToolCurrent(TKeyFacts& f) { f.DrawingToolCurrent = true; }
void NoSwings(TKeyFacts& f) { f.PrimarySwings = false; }
// Only the focus moves. The chart stays active and its controls enabled, so F1 and Ctrl+N still
// give their commands while G and Ctrl+Z give none.
void SymbolBoxFocused(TKeyFacts& f) { f.ChartFocused = false; }
// Ctrl+S is then not consumed, unlike J with candles disabled, which is eaten.
void SaveDisabled(TKeyFacts& f) { f.SaveWorkspaceEnabled = false; }
void SwingsDisabled(TKeyFacts& f) { f.ToggleSwingsEnabled = false; }
// PgDn is then left unconsumed for the menu, whereas FlipOff has it eaten.
void AutoFlip(TKeyFacts& f) { f.AutoFlipRunning = true; }
void Busy(TKeyFacts& f) { f.KeyBusy = true; }
void PanelHidden(TKeyFacts& f) { f.LivePanelVisible = false; }
void NoCandles(TKeyFacts& f) { f.CandlesEnabled = false; }

// Many rows come in pairs that differ in one input, which shows what decides the result: N alone
// draws OHLC bars and Ctrl+N opens a new chart. Rows do not affect each other, so their order is
// free. A new row should state both the command and whether the key is consumed, as the two do not
// follow from each other.
const TCase kCases[] = {
    {"PgDn flips", Qt::Key_PageDown, kNone, false, Same, C::NextWorkspace, true},
    {"PgUp flips", Qt::Key_PageUp, kNone, false, Same, C::PreviousWorkspace, true},
    {"PgDn, flipping off: eaten", Qt::Key_PageDown, kNone, false, FlipOff, C::None, true},
    {"PgUp, flipping off: eaten", Qt::Key_PageUp, kNone, false, FlipOff, C::None, true},
    {"PgDn with a tool: eaten", Qt::Key_PageDown, kNone, false, ToolCurrent, C::None, true},
    {"PgUp with a tool: eaten", Qt::Key_PageUp, kNone, false, ToolCurrent, C::None, true},
    {"Shift+PgDn next window", Qt::Key_PageDown, kShift, false, Same, C::NextWindow, true},
    {"Shift+PgUp previous window", Qt::Key_PageUp, kShift, false, Same, C::PreviousWindow, true},
    {"F9 without a chart", Qt::Key_F9, kNone, false, NoChart, C::None, false},
    {"F9 prints", Qt::Key_F9, kNone, false, Same, C::Print, true},
    {"F5 loads primary", Qt::Key_F5, kNone, false, Same, C::LoadPrimary, true},
    {"F4 loads reference", Qt::Key_F4, kNone, false, Same, C::LoadReference, true},
    {"M toggles the marker", Qt::Key_M, kNone, false, Same, C::Marker, true},
    {"held M: once only", Qt::Key_M, kNone, true, Same, C::None, true},
    {"M without swings", Qt::Key_M, kNone, false, NoSwings, C::None, false},
    {"Shift+M is M", Qt::Key_M, kShift, false, Same, C::Marker, true},
    {"Home without swings", Qt::Key_Home, kNone, false, NoSwings, C::None, false},
    {"Ctrl+Right marker", Qt::Key_Right, kCtrl, false, Same, C::Marker, true},
    {"Right shifts", Qt::Key_Right, kNone, false, Same, C::ShiftRight, true},
    {"Ctrl+N new chart, not OHLC", Qt::Key_N, kCtrl, false, Same, C::NewChart, true},
    {"N bars", Qt::Key_N, kNone, false, Same, C::OhlcBars, true},
    {"Ctrl+H left to tiling", Qt::Key_H, kCtrl, false, Same, C::None, false},
    {"H makes a pivot", Qt::Key_H, kNone, false, Same, C::EditSwing, true},
    {"Ctrl+V left to tiling", Qt::Key_V, kCtrl, false, Same, C::None, false},
    {"Ctrl+1 left to its action", Qt::Key_1, kCtrl, false, Same, C::None, false},
    {"Ctrl+I once", Qt::Key_I, kCtrl, false, Same, C::HideIndicators, true},
    {"Ctrl+S saves", Qt::Key_S, kCtrl, false, Same, C::SaveWorkspace, true},
    {"Ctrl+S, save disabled", Qt::Key_S, kCtrl, false, SaveDisabled, C::None, false},
    {"S toggles swings", Qt::Key_S, kNone, false, Same, C::ToggleSwings, true},
    {"S, even with save enabled", Qt::Key_S, kShift, false, Same, C::ToggleSwings, true},
    {"S, toggle disabled", Qt::Key_S, kNone, false, SwingsDisabled, C::None, false},
    {"Ctrl+Z undoes", Qt::Key_Z, kCtrl, false, Same, C::Undo, true},
    {"Z cycles", Qt::Key_Z, kNone, false, Same, C::CycleRange, true},
    {"Ctrl+Z outside a chart box", Qt::Key_Z, kCtrl, false, SymbolBoxFocused, C::None, false},
    {"G in the symbol box", Qt::Key_G, kNone, false, SymbolBoxFocused, C::None, false},
    {"Ctrl+N in the symbol box", Qt::Key_N, kCtrl, false, SymbolBoxFocused, C::NewChart, true},
    {"F1 opens the help, eaten", Qt::Key_F1, kNone, false, Same, C::HelpTopics, true},
    {"F1 in the symbol box", Qt::Key_F1, kNone, false, SymbolBoxFocused, C::HelpTopics, true},
    {"F2 no letter", Qt::Key_F2, kNone, false, Same, C::None, false},
    {"F6 no letter", Qt::Key_F6, kNone, false, Same, C::None, false},
    {"F7 no letter", Qt::Key_F7, kNone, false, Same, C::None, false},
    {"F8 left to auto flip", Qt::Key_F8, kNone, false, Same, C::None, false},
    {"F10 no letter", Qt::Key_F10, kNone, false, Same, C::None, false},
    {"F11 no letter", Qt::Key_F11, kNone, false, Same, C::None, false},
    {"keypad 5", Qt::Key_5, kPad, false, Same, C::None, false},
    {"keypad multiply", Qt::Key_Asterisk, kPad, false, Same, C::None, false},
    {"keypad divide", Qt::Key_Slash, kPad, false, Same, C::None, false},
    {"keypad decimal no page", Qt::Key_Period, kPad, false, Same, C::None, false},
    {"period pages back", Qt::Key_Period, kNone, false, Same, C::PageBack, true},
    {"comma pages forward", Qt::Key_Comma, kNone, false, Same, C::PageForward, true},
    {"keypad plus ten bars", Qt::Key_Plus, kPad, false, Same, C::TenMoreBars, true},
    {"Ctrl+keypad plus taller", Qt::Key_Plus, kPad | kCtrl, false, Same, C::TallerBars, true},
    {"Shift+keypad minus", Qt::Key_Minus, kPad | kShift, false, Same, C::FewerBarsLeft, true},
    {"main plus is not the keypad", Qt::Key_Plus, kNone, false, Same, C::None, false},
    {"auto flip: PgDn left to the menu", Qt::Key_PageDown, kNone, false, AutoFlip, C::None, false},
    {"U while busy", Qt::Key_U, kNone, false, Busy, C::None, false},
    {"U with a tool", Qt::Key_U, kNone, false, ToolCurrent, C::None, false},
    {"U updates", Qt::Key_U, kNone, false, Same, C::UpdateAllCharts, true},
    {"Ctrl+A alert grid, passes on", Qt::Key_A, kCtrl, false, Same, C::AlertGrid, false},
    {"Ctrl+A, panel hidden", Qt::Key_A, kCtrl, false, PanelHidden, C::None, false},
    {"Ctrl+Q quote list", Qt::Key_Q, kCtrl, false, Same, C::QuoteList, false},
    {"J, candles disabled: eaten", Qt::Key_J, kNone, false, NoCandles, C::None, true},
    {"held P: once", Qt::Key_P, kNone, true, Same, C::None, true},
    {"Ctrl+P prints", Qt::Key_P, kCtrl, false, Same, C::Print, true},
    {"Space passes on", Qt::Key_Space, kNone, false, Same, C::TrainingNextBar, false},
};

TEST(AppMessage, TableOfKeys)
{
  for (const TCase& c : kCases) {
    // Built afresh for each row, because Change edits it in place and one row's change must not
    // reach the next.
    TKeyFacts f = ChartFocused();
    c.Change(f);
    const TKeyResult r = AppMessage({c.Key, c.Mods, c.Repeat}, f);
    // Compared as int so that a failure prints readable numbers. Both checks are EXPECT, so a
    // wrong row reports each mismatch and the remaining rows still run.
    EXPECT_EQ(int(r.Command), int(c.Command)) << c.Name;
    EXPECT_EQ(r.Consumed, c.Consumed) << c.Name;
  }
}

// Every letter, whatever the modifiers, runs at most one command, and none
// at all away from a chart box unless it is a stage-one shortcut.
TEST(AppMessage, LettersOnlyInChartBoxOrStageOne)
{
  const Qt::KeyboardModifiers mods[] = {kNone, kShift, kCtrl, kCtrl | kShift};
  // Qt's letter codes run without gaps from A to Z and equal the ASCII capitals, which is why k
  // can be counted up here and printed as a char below. With four modifier sets this makes 26 * 4
  // = 104 calls.
  for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
    for (Qt::KeyboardModifiers m : mods) {
      TKeyFacts f = ChartFocused();
      // Everything else stays enabled, so a letter that gives nothing does so because of the focus
      // and not because its control is off.
      f.ChartFocused = false;
      const TKeyResult r = AppMessage({k, m, false}, f);
      // Shift is ignored here: Ctrl+Shift+N counts as a stage-one shortcut just as Ctrl+N does.
      // Five letters under two of the modifier sets make 10 of the 104 calls that must give a
      // command.
      const bool stageOne = m.testFlag(Qt::ControlModifier) &&
                            (k == Qt::Key_A || k == Qt::Key_N || k == Qt::Key_O ||
                             k == Qt::Key_Q || k == Qt::Key_W);
      // Works both ways: it fails when a letter runs a command away from the chart, and also when
      // a stage-one shortcut gives none. Adding such a shortcut to the map means adding its letter
      // to the list above.
      EXPECT_EQ(r.Command != C::None, stageOne) << char(k) << int(m);
    }
}

}  // namespace
