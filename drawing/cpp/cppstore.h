#pragma once
// A custom price projection study in the record store: one HISTGRMS.cds row
// (report type 3, name, chart, bin width) and its rows in CPPLines.cds.

#include <QString>
#include <functional>

class TCppList;

// Replaces the chart's study of that name in one transaction and answers the
// new histogram number (never given before); -1 when the save failed, which
// leaves the stored studies as they were. The list takes the name and is no
// longer modified on success.
int32_t SaveCppStudy(TCppList& list, const QString& name, int32_t chartNo);

// Fills the list from the stored study: rows sorted by price, bin width and
// name from its HISTGRMS.cds row (width 0 and no name when that row is missing).
// False when the tables cannot be read.
bool LoadCppStudy(TCppList& list, int32_t histogramNo);

// Called before each CPPLines.cds row is written (tests make a save fail part-way).
void SetCppSaveRowHook(std::function<void(int row)> hook);
