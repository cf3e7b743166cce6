#pragma once
// Installation root and the user folders beneath it. Paths use '/'.

#include <QString>

// Root: the TESSALINE_ROOT environment variable when set, else the folder above
// the first whole path component of the program's folder named "bin" (any case).
// Empty when the program is not under such a folder. Ends in '/' when not empty.
QString GetRootDir();
// Root found from a given program folder (the rule above, without the override).
QString RootDirFromProgramDir(const QString& programDir);

// The entry of `folder` named `name` without regard to case when one exists,
// else folder + name. Files carried over from other systems keep their spelling.
QString ResolveNoCase(const QString& folder, const QString& name);

QString GetDbDir();            // "db/"
QString GetSetsDir();          // "sets/"
QString GetQvSetsDir();        // "QvSets/"
QString GetSoundsDir();        // "BIN/SOUNDS/"
QString GetBinDir();           // "BIN/"
QString GetTemplatesDir();     // "templates", created; no trailing '/'
QString GetGroupsDir();        // "Groups", created; no trailing '/'
QString GetDatesDir();         // "Dates", created; no trailing '/'
QString GetAlertsDir();        // "alerts", created; no trailing '/'
QString GetExportDir();        // "Export", created; no trailing '/'
QString GetMatrixCyclesDir();  // "MatrixCycles/", created; empty with an empty root
QString GetFormulasDir();      // "Formulas/", created; empty with an empty root
QString GetIniPath();          // "QV.INI"
// A price-data folder: an absolute one as it stands, a relative one inside the
// root's "Data" folder (each part found without regard to case); as given
// when there is no root.
QString DataFolderPath(const QString& dir);
QString GetVuZezoIniPath();    // "VuZezo.Ini"
QString GetTempDir();          // the system's temporary folder, ending in '/'

// Creates the folder when missing; a failure is ignored.
void ForceDir(const QString& path);
