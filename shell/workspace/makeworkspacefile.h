#pragma once
// Workspace files written directly, without opening any window: one per chart
// record, or one per symbol with a live chart for each chosen interval.

#include <QString>

// Writes the declaration, the "Qv5" root and a "Workspace" element around
// windowText into folder/name.qvw, every line ending in CR LF; an existing file
// is replaced. A name the folder cannot hold safely is refused with a log line.
// False on any error.
bool WriteWorkspaceText(const QString& folder, const QString& name, const QString& windowText);
// The children of a template file's root element as XML text; empty when the
// file is none or cannot be read.
QString ReadTemplateBody(const QString& templateFile);
// One maximized chart of the chart record; the file is the chart name with
// ':', '/' and '\' made '_'.
bool MakeChartWorkspace(const QString& folder, const QString& chartName, int chartNumber,
                        const QString& templateFile);
// One live chart for each interval that is neither empty nor "None", in order; the file is the
// symbol after its first ':', made safe as chart names are.
bool MakeLiveWorkspace(const QString& folder, const QString& symbol, int barCount, bool allSessions,
                       const QString& interval1, const QString& interval2, const QString& interval3,
                       const QString& interval4, const QString& templateFile);

// "I" for a whole number of minutes, else the first character of the text.
QString WorkspaceIntervalCode(const QString& interval);
// 2 for "I", 4 for any other code.
int WorkspaceIntervalBarType(const QString& code);
// ':', '/' and '\' replaced by '_'.
QString WorkspaceFileNameOf(const QString& name);
