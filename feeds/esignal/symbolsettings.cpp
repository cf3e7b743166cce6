/*
 * Reads session hours, time zone and daylight dates for a symbol's exchange and puts them into a
 * series request. The path runs from the symbol to an exchange code, from the code to its group
 * row, and from that row's daylight rule to the crossover rows by year. LookupSymbolSettings
 * gathers the values; for an unknown symbol it calls the installed dialog once and searches again.
 * LookupESignalSymbol copies them into the request with the offsets' signs turned.
 */
#include "feeds/esignal/symbolsettings.h"

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/time/dateutils.h"
#include "feeds/esignal/series.h"

TTableDef SymbolsTableDef()
{
  using F = TFieldType;
  return {kSymbolsTable, {{"Symbol", F::Text, 33}, {"Exchange_Code", F::Integer}}};
}

TTableDef SymbolGroupsTableDef()
{
  using F = TFieldType;
  return {kSymbolGroupsTable,
          {{"Exchange_Code", F::Integer},
           {"Name", F::Text, 30},
           {"Base_Code", F::Text, 1},
           {"OpenTime", F::DateTime},
           {"CloseTime", F::DateTime},
           {"TimeZoneOffset", F::Integer},
           {"ObserveDST", F::Boolean},
           {"DSTOffset", F::Integer},
           {"DaylightSavings_Number", F::Integer},
           {"ALL_DAY", F::Boolean, 0, true}}};
}

TTableDef DaylightSavingsTableDef()
{
  using F = TFieldType;
  return {kDaylightSavingsTable, {{"Record_Number", F::Integer}, {"Name", F::Text, 40}}};
}

// Each row holds one rule's two switch dates for one year; daylightSavings_Number ties it to the
// group table.
TTableDef CrossoversTableDef()
{
  using F = TFieldType;
  return {kCrossoversTable,
          {{"daylightSavings_Number", F::Integer},
           {"Year", F::Integer},
           {"Daylight_DateTime", F::DateTime},
           {"Standard_DateTime", F::DateTime}}};
}

namespace {

// Being local to a function, the holder is built on first use, whatever the order of static
// construction.
TSymbolSettingsDialog& Dialog()
{
  static TSymbolSettingsDialog dialog;
  return dialog;
}

// Leaves exchange unchanged when nothing matches. Errors from the table are left to the caller's
// try block.
bool LocateSymbol(const QString& symbol, int32_t& exchange)
{
  TDataSet ds(GetDbDir(), SymbolsTableDef());
  ds.Open();
  for (ds.First(); !ds.Eof(); ds.Next())
    if (ds.AsString(QStringLiteral("Symbol")).trimmed().compare(symbol.trimmed(), Qt::CaseInsensitive) == 0) {
      exchange = ds.AsInteger(QStringLiteral("Exchange_Code"));
      return true;
    }
  return false;
}

QString NotAvailable(const QString& symbol)
{
  return QStringLiteral("Exchange data for \"") + symbol + QStringLiteral("\" not available");
}

}  // namespace

// Hands back the previous dialog so that a caller can put it back later.
TSymbolSettingsDialog SetSymbolSettingsDialog(TSymbolSettingsDialog dialog)
{
  TSymbolSettingsDialog old = std::move(Dialog());
  Dialog() = std::move(dialog);
  return old;
}

void ShowSymbolSettings(const QString& symbol)
{
  if (Dialog())
    Dialog()(symbol);
}

TSymbolSettings LookupSymbolSettings(const QString& symbol)
{
  TSymbolSettings r;
  try {
    int32_t exchange = 0;
    if (!LocateSymbol(symbol, exchange)) {
      ShowSymbolSettings(symbol);
      // The second search runs as soon as the dialog function returns, so only what was stored by
      // then is found. An empty symbol is not searched again.
      if (symbol.trimmed().isEmpty() || !LocateSymbol(symbol, exchange)) {
        r.Message = NotAvailable(symbol);
        return r;
      }
    }
    TDataSet groups(GetDbDir(), SymbolGroupsTableDef());
    groups.Open();
    if (!groups.Locate(QStringLiteral("Exchange_Code"), exchange)) {
      r.Message = NotAvailable(symbol);
      return r;
    }
    r.AllDay = groups.AsBoolean(QStringLiteral("ALL_DAY"));
    const QString base = groups.AsString(QStringLiteral("Base_Code"));
    r.BaseCode = base.isEmpty() ? QChar('O') : base[0];
    r.Open = groups.AsDouble(QStringLiteral("OpenTime"));
    r.Close = groups.AsDouble(QStringLiteral("CloseTime"));
    r.TimeZoneOffset = groups.AsInteger(QStringLiteral("TimeZoneOffset"));
    const bool observe = groups.AsBoolean(QStringLiteral("ObserveDST"));
    r.DaylightMinutes = observe ? groups.AsInteger(QStringLiteral("DSTOffset")) : 0;
    // Set before the daylight dates are read: missing dates only add to Message and do not make
    // the lookup fail.
    r.Success = true;
    if (!observe)
      return r;
    TDataSet cross(GetDbDir(), CrossoversTableDef());
    cross.SetFilter(QStringLiteral("daylightSavings_Number"),
                    groups.AsInteger(QStringLiteral("DaylightSavings_Number")));
    cross.Open();
    // When the year has no row, start and end keep their values, so callers rely on them being
    // zeroed or already meaningful.
    const auto window = [&](int year, TDateTime& start, TDateTime& end) {
      if (cross.Locate(QStringLiteral("Year"), year)) {
        start = cross.AsDouble(QStringLiteral("Daylight_DateTime"));
        end = cross.AsDouble(QStringLiteral("Standard_DateTime"));
        return true;
      }
      r.Message += QStringLiteral("Cannot find DST dates for \"%1\" for %2\n").arg(symbol).arg(year);
      return false;
    };
    const int y = YearOfDate(TodayDate());
    window(y, r.CurrentStart, r.CurrentEnd);
    window(y - 1, r.PreviousStart, r.PreviousEnd);
    // Daylight time over the turn of the year (southern rules).
    if (r.CurrentStart > r.CurrentEnd) {
      TDateTime dummy = 0;
      if (NowDateTime() >= r.CurrentStart) {
        // With daylight time from October to April, and today in November of year y: the previous
        // window becomes October y-1 to April y, the current one October y to April y+1. The end
        // is zeroed first, so it stays 0 if next year's row is missing.
        r.PreviousEnd = r.CurrentEnd;
        r.CurrentEnd = 0;
        window(y + 1, dummy, r.CurrentEnd);
      } else {
        // Before October of year y, the window from October y-1 to April y is the current one, and
        // the previous one runs from October y-2 to April y-1.
        r.CurrentStart = r.PreviousStart;
        r.PreviousStart = 0;
        window(y - 2, r.PreviousStart, dummy);
      }
    }
  } catch (const std::exception&) {
    // Drops values already read, so a failed lookup never returns half-filled settings or Success.
    r = TSymbolSettings();
    r.Message = QStringLiteral("Unexpected error");
  }
  return r;
}

bool LookupESignalSymbol(TSeriesRequest& request, QChar& baseCode)
{
  const TSymbolSettings s = LookupSymbolSettings(request.Symbol);
  // Without a symbol the request and baseCode stay as they are.
  if (request.Symbol.trimmed().isEmpty())
    return s.Success;
  if (!s.Success) {
    LogError(s.Message);
    return false;
  }
  request.SessionStart = s.Open;
  request.SessionEnd = s.Close;
  request.StartExact = true;
  request.AllDay = s.AllDay;
  // The request counts offsets the other way round: a stored -5 becomes 5. Daylight minutes are
  // never positive here, so both 60 and -60 give -60.
  request.Daylight.HourOffset = -s.TimeZoneOffset;
  request.Daylight.DaylightMinutes = -std::abs(s.DaylightMinutes);
  request.Daylight.WindowAStart = s.CurrentStart;
  request.Daylight.WindowAEnd = s.CurrentEnd;
  request.Daylight.WindowBStart = s.PreviousStart;
  request.Daylight.WindowBEnd = s.PreviousEnd;
  baseCode = s.BaseCode;
  // A message next to success names years without daylight dates, so it is logged as information,
  // not as an error.
  if (!s.Message.isEmpty())
    LogInfo(s.Message.trimmed());
  return true;
}
