#pragma once
// The record store's tables in the db folder: their layouts, sessions over them
// and the helpers that find, count and delete rows. Every helper that writes runs
// in one transaction over all the table files it touches.

#include <QString>
#include <QVariant>
#include <cstdint>

#include "platform/dataset.h"

inline const QString kChartsTable = QStringLiteral("Charts.cds");
inline const QString kSwingsTable = QStringLiteral("Swings.cds");
inline const QString kPivotsTable = QStringLiteral("Pivots.cds");
inline const QString kPortfoliosTable = QStringLiteral("Portfols.cds");
inline const QString kHistogramsTable = QStringLiteral("HISTGRMS.cds");
inline const QString kHistogramScoresTable = QStringLiteral("HSTSCORS.cds");
inline const QString kCppLinesTable = QStringLiteral("CPPLines.cds");
inline const QString kAutoSwingsTable = QStringLiteral("AutoSwings.cds");

// Report type of a histogram whose rows live in CPPLines.cds.
constexpr int32_t kCppReportType = 3;
// DeleteChartHistogram: any report type.
constexpr int32_t kAnyReportType = 4;

// The layout of a table by its file name ("Charts.cds", or "Charts" without the
// extension), matched without regard to case. A table not laid out here gets
// the integer columns named in `fields` and is never created.
TTableDef StoreTableDef(const QString& table, const QStringList& fields = {});
// The file name with ".cds" added when it has no extension.
QString StoreTableFile(const QString& table);

// Opens a table of the store in a session over GetDbDir(); a damaged file is
// logged and its error raised. False for a missing table that is not created.
bool OpenStoreTable(TDbSession& session, const QString& table, const QStringList& fields = {});

QString PortfoliosTablePath();
QString ChartsTablePath();
QString SwingsTablePath();

// Highest key of the table's rows; 0 for an empty table.
int32_t LastTableKey(const QString& table, const QString& keyField);
// A key never given before in this table (recorded in the table's file).
int32_t NextTableKey(const QString& table, const QString& keyField);

// Deletes every row of an open dataset whose integer column equals the value.
void DeleteRowsWhere(TDataSet& dataset, const QString& field, int32_t value);
// The same on a table file; errors are logged, never raised.
void DeleteTableRows(const QString& table, const QString& field, int32_t value);

int32_t FindSwingsNo(int32_t chartNo, const QString& name);
int32_t CountChartSwingSets(int32_t chartNo);
void DeleteSwingPivots(int32_t swingsNo);

// ReportType of the histogram's row; -1 when there is no such row.
int32_t HistogramReportType(int32_t histogramNo);
void DeleteHistogram(int32_t histogramNo);
void DeleteChartHistogram(const QString& name, int32_t chartNo, int32_t reportType);
void DeleteChartHistograms(int32_t chartNo);

// Building blocks of the cascades, run inside the caller's transaction in a
// session that has the tables open (CPPLines.cds may be absent).
void OpenHistogramTables(TDbSession& session);
void DeleteHistogramIn(TDbSession& session, int32_t histogramNo, int32_t reportType);
void DeleteChartHistogramsIn(TDbSession& session, int32_t chartNo);
void DeleteSwingSetIn(TDbSession& session, int32_t swingsNo);
