/*
 * Turns a set of plain facts about the chart and workspace into a map from command name to
 * enabled, checked and visible flags. ComputeCommandStates changes nothing outside its result, so
 * equal facts give equal states. Within it order matters: an entry is first assigned, then given
 * its check, and a few later entries are derived from earlier ones. The two report lists are used
 * there as keys, and the remaining functions build short texts for the user.
 */
#include "shell/main/commandstates.h"

namespace {

// Leaves SetsChecked false, so a command set by this alone keeps whatever check it has.
TCommandState On(bool enabled) { return TCommandState{enabled, false, true}; }

// Must follow the assignment of the entry, since assigning On() again would drop the check.
void Check(TCommandState& s, bool checked)
{
  s.Checked = checked;
  s.SetsChecked = true;
}

}  // namespace

const QStringList& ReportCommands()
{
  static const QStringList names = {cmd::ReportVtp, cmd::ReportFtb, cmd::ReportCtp, cmd::ReportCpp};
  return names;
}

const QStringList& RhythmZoneCommands()
{
  static const QStringList names = {cmd::ReportTrz, cmd::ReportPrz};
  return names;
}

// Tests the primary first, so with both series absent the message about the primary is the one
// given.
QString StatisticsMenuHint(const TChartFacts& f)
{
  if (!f.Primary)
    return QStringLiteral("A primary swing file is required for statistic reports.");
  if (!f.Reference)
    return QStringLiteral("Swing table reports require primary and reference swing files.");
  return QString();
}

TCommandStates ComputeCommandStates(const TChartFacts& f)
{
  TCommandStates s;
  const bool chart = f.Chart;
  // Swing facts count only with a chart.
  const bool primary = chart && f.Primary;
  const bool reference = chart && f.Reference;
  const bool daily = chart && f.Interval == 'D';
  const bool intraday = chart && f.Interval == 'I';

  for (const QString& k : {cmd::NewChart, cmd::OpenWorkspace, cmd::NewWorkspace, cmd::FileMenu,
                           cmd::ToolsMenu, cmd::PortfolioManager, cmd::TradeSetupScanner,
                           cmd::AlertScanner})
    s[k] = On(true);
  for (const QString& k : {cmd::ChartMenu, cmd::IndicatorsMenu, cmd::StatisticsMenu, cmd::WhatIf,
                           cmd::LogScale, cmd::PrintChart, cmd::LoadPrimary, cmd::ManualSwings,
                           cmd::AutoSwings, cmd::Setups, cmd::ViewBars, cmd::Notes,
                           cmd::TimeBetweenDates, cmd::FuturePastDates, cmd::MoreBars,
                           cmd::FewerBars, cmd::Taller, cmd::Shorter, cmd::ToggleBars,
                           cmd::ShiftUp, cmd::ShiftDown, cmd::ShiftLeft, cmd::ShiftRight,
                           cmd::OHLCBars, cmd::Candles, cmd::ColorBars, cmd::CloseLine, cmd::ZoomIn,
                           cmd::DrawingTools, cmd::DateCounts, cmd::SnapToBar, cmd::StatusPanel,
                           cmd::PivotLabels, cmd::AddText})
    s[k] = On(chart);
  // The panel is hidden without a chart, not just disabled.
  s[cmd::StatusPanel].Visible = chart;

  s[cmd::LastBar] = On(chart);
  Check(s[cmd::LastBar], chart && f.LastBarDisplay);

  s[cmd::SaveTemplateAs] = On(chart && f.CanSaveTemplate);
  // Automatic swings can be neither unloaded nor saved, but the edit commands below stay open to
  // them.
  s[cmd::UnloadPrimary] = On(primary && !f.AutoSwings);
  s[cmd::SavePrimaryAs] = On(primary && !f.AutoSwings);
  // Plain Save also needs the series to be stored already; Save As does not.
  s[cmd::SavePrimary] = On(primary && f.PrimaryStored && !f.AutoSwings);
  for (const QString& k : {cmd::LoadReference, cmd::EditPrimary, cmd::Anniversary, cmd::SwingTable})
    s[k] = On(primary);
  s[cmd::UnloadReference] = On(reference && !f.AutoSwings);
  s[cmd::SaveReferenceAs] = On(reference && !f.AutoSwings);
  s[cmd::SaveReference] = On(reference && f.ReferenceStored && !f.AutoSwings);
  s[cmd::EditReference] = On(reference);

  // The radio pair keeps the previous choice unless that item is disabled.
  bool editPrimary = f.EditPrimaryChecked;
  // Both edit entries must be assigned before this point: operator[] would create a missing one
  // with Enabled true. With only a reference series the choice moves to the reference.
  if (!s[cmd::EditPrimary].Enabled && s[cmd::EditReference].Enabled)
    editPrimary = false;
  // Runs last, so with neither series present the primary is checked though disabled. Exactly one
  // of the pair is checked in every case; with both series present the earlier choice stands.
  if (!s[cmd::EditReference].Enabled)
    editPrimary = true;
  Check(s[cmd::EditPrimary], editPrimary);
  Check(s[cmd::EditReference], !editPrimary);
  // Follows the choice just settled: a reference series alone makes editPrimary false and still
  // enables the mouse editing.
  s[cmd::EditSwingsWithMouse] =
      On((editPrimary && primary) || (!editPrimary && reference));
  Check(s[cmd::EditSwingsWithMouse], chart && f.MouseMode == 7);

  s[cmd::CompareTwoSwings] = On(primary);
  s[cmd::ToggleSwings] = On(primary);

  // Shown only on a daily chart; on other intervals it is disabled, hidden and unchecked.
  s[cmd::CalendarDays] = TCommandState{daily, false, daily};
  s[cmd::MatrixCycles] = On(daily);
  Check(s[cmd::CalendarDays], daily && f.CalendarDays);
  Check(s[cmd::LogScale], chart && f.LogScale);
  s[cmd::PDL] = On(intraday);
  s[cmd::DPL] = On(intraday);
  s[cmd::ColorByPeriod] = On(daily || intraday);

  // Only OHLC bars and bars coloured by period offer a thickness. The checks below ignore the bar
  // type, so a candle chart has both items disabled with one still checked.
  const bool thickable = chart && (f.BarType == 2 || f.BarType == 4);
  s[cmd::Thick] = On(thickable);
  s[cmd::Thin] = On(thickable);
  Check(s[cmd::Thick], chart && f.ThickBars);
  Check(s[cmd::Thin], chart && !f.ThickBars);

  s[cmd::UnZoom] = On(chart && f.Zoomed);
  s[cmd::HideIndicators] = On(chart);
  // Checked while the indicators are painted, not while they are hidden.
  Check(s[cmd::HideIndicators], chart && f.IndicatorsShown);
  s[cmd::HotPivots] = On(primary);
  Check(s[cmd::HotPivots], primary && f.HotPivots);
  s[cmd::Crosshair] = On(chart);
  Check(s[cmd::Crosshair], chart && f.CrosshairOn);

  // Built in a local copy because the buttons below need the final check. An updating or live
  // chart loses both flags, so TrainingMode true with AutoUpdateOrLive true ends disabled and
  // unchecked, with the buttons hidden.
  TCommandState training = On(daily || intraday);
  Check(training, chart && f.TrainingMode);
  if (chart && f.AutoUpdateOrLive) {
    training.Enabled = false;
    training.Checked = false;
  }
  s[cmd::TrainingMode] = training;
  s[cmd::TrainingButtons] = TCommandState{training.Checked, false, training.Checked};

  // The projection reports need primary swings and the chart to themselves.
  for (const QString& k : ReportCommands())
    s[k] = On(primary && !f.ToolWindowOpen);
  // The rhythm zones need the reference series as well as the primary.
  for (const QString& k : RhythmZoneCommands())
    s[k] = On(primary && reference && !f.ToolWindowOpen);

  s[cmd::SaveWorkspace] = On(f.HasWindows);
  s[cmd::SaveWorkspaceAs] = On(f.HasWindows);
  s[cmd::TileButtons] = On(f.HasWindows);
  // A workspace file with no windows open can still be closed, though not saved.
  s[cmd::CloseWorkspace] = On(f.HasWindows || f.HasWorkspaceFile);
  return s;
}

// Each ratio is written only when above zero, with three decimals. The separator depends on the
// first part being there: 0 and 1.272 give "1.272a " with no comma, while 0.618 and 0 give
// "0.618r" with no trailing space.
QString SwingRatiosText(double r, double a)
{
  QString text;
  if (r == 0 && a == 0)
    return text;
  if (r > 0)
    text = QString::number(r, 'f', 3) + QLatin1Char('r');
  if (a > 0) {
    if (!text.isEmpty())
      text += QStringLiteral(", ");
    text += QString::number(a, 'f', 3) + QStringLiteral("a ");
  }
  return text;
}
