#pragma once
// The exchange of each eSignal symbol: its session, time zone, daylight rule
// and chart price format, kept in four tables of the db folder.

#include <QString>
#include <functional>

#include "core/time/datetime.h"
#include "core/time/daylightrecord.h"
#include "platform/dataset.h"

inline const QString kSymbolsTable = QStringLiteral("Symbols.cds");
inline const QString kSymbolGroupsTable = QStringLiteral("SymbolGroups.cds");
inline const QString kDaylightSavingsTable = QStringLiteral("DayLightSavings.cds");
inline const QString kCrossoversTable = QStringLiteral("Crossovers.cds");

TTableDef SymbolsTableDef();
TTableDef SymbolGroupsTableDef();
TTableDef DaylightSavingsTableDef();
TTableDef CrossoversTableDef();

struct TSymbolSettings {
  bool Success = false;
  QChar BaseCode;
  TDateTime Open = 0, Close = 0;
  bool AllDay = false;
  int32_t TimeZoneOffset = 0;
  int32_t DaylightMinutes = 0;
  TDateTime CurrentStart = 0, CurrentEnd = 0, PreviousStart = 0, PreviousEnd = 0;
  QString Message;
};

// The dialog that assigns an unknown symbol (the "Symbol Settings" dialog in the
// program; tests may put their own answer in its place).
using TSymbolSettingsDialog = std::function<void(const QString& symbol)>;
TSymbolSettingsDialog SetSymbolSettingsDialog(TSymbolSettingsDialog dialog);
void ShowSymbolSettings(const QString& symbol);

TSymbolSettings LookupSymbolSettings(const QString& symbol);

struct TSeriesRequest;
// Fills the request's session, 24-hour flag and daylight record; baseCode gets the letter.
bool LookupESignalSymbol(TSeriesRequest& request, QChar& baseCode);
