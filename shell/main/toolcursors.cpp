/*
 * Maps cursor numbers to standard Qt shapes and to names, both taken from one constant array in
 * which the position plus one is the number. LoadToolCursors copies the shapes into a shared hash
 * and installs a lookup on it as the tools' cursor source. ToolCursorName reads the array
 * directly, so it works before loading too.
 */
#include "shell/main/toolcursors.h"

#include <QHash>

namespace {

struct TCursorEntry {
  const char* name;
  Qt::CursorShape shape;
};

// Numbers 1 to 50; 5 and 7 both give the trend-line cursor.
const TCursorEntry kCursors[50] = {
    {"ERASE_ONE_CURSOR", Qt::PointingHandCursor},   {"ERASE_GROUP_CURSOR", Qt::PointingHandCursor},
    {"PT_SQUARE_CURSOR", Qt::CrossCursor},          {"ANDREWS_LINES_CURSOR", Qt::CrossCursor},
    {"TREND_LINE_CURSOR", Qt::CrossCursor},         {"PARALLEL_LINES_CURSOR", Qt::CrossCursor},
    {"TREND_LINE_CURSOR", Qt::CrossCursor},         {"FIB_P_CURSOR", Qt::CrossCursor},
    {"FIB_C_CURSOR", Qt::CrossCursor},              {"FIB_T_2_CURSOR", Qt::CrossCursor},
    {"FIB_T_3_CURSOR", Qt::CrossCursor},            {"TEXT_CURSOR", Qt::IBeamCursor},
    {"LABELS_CURSOR", Qt::IBeamCursor},             {"WAVE_2_CURSOR", Qt::CrossCursor},
    {"WAVE_3_CURSOR", Qt::CrossCursor},             {"WAVE_4_CURSOR", Qt::CrossCursor},
    {"WAVE_5_CURSOR", Qt::CrossCursor},             {"WAVE_C_CURSOR", Qt::CrossCursor},
    {"GANN_ANGLES_CURSOR", Qt::CrossCursor},        {"TIME_C_CURSOR", Qt::CrossCursor},
    {"PRICE_LINE_CURSOR", Qt::CrossCursor},         {"HIGH_LINE_CURSOR", Qt::CrossCursor},
    {"LOW_LINE_CURSOR", Qt::CrossCursor},           {"CLOSE_LINE_CURSOR", Qt::CrossCursor},
    {"OPEN_LINE_CURSOR", Qt::CrossCursor},          {"BABSON_LINES_CURSOR", Qt::CrossCursor},
    {"REGRESSION_LINE_CURSOR", Qt::CrossCursor},    {"PRICE_C_CURSOR", Qt::CrossCursor},
    {"PRICE_PCT_CURSOR", Qt::CrossCursor},          {"TIME_LINE_CURSOR", Qt::SplitHCursor},
    {"DATE_LABEL_CURSOR", Qt::IBeamCursor},         {"DOT_CURSOR", Qt::CrossCursor},
    {"ZOOM_CURSOR", Qt::CrossCursor},               {"CYCLE_ACCORDION_CURSOR", Qt::SplitHCursor},
    {"CUTOFF_CURSOR", Qt::SplitHCursor},            {"BOX_CURSOR", Qt::CrossCursor},
    {"BHL_CURSOR", Qt::CrossCursor},                {"EDIT_PRI_CURSOR", Qt::UpArrowCursor},
    {"EDIT_REF_CURSOR", Qt::UpArrowCursor},         {"DRAGGING_CURSOR", Qt::ClosedHandCursor},
    {"SELECT_SWING_CURSOR", Qt::PointingHandCursor}, {"ELLIPSE_CURSOR", Qt::CrossCursor},
    {"RETRACEMENT_ANGLES_CURSOR", Qt::CrossCursor}, {"DRAGGING_HZ_CURSOR", Qt::SizeVerCursor},
    {"DRAGGING_VT_CURSOR", Qt::SizeHorCursor},      {"FIB_AUTO_CURSOR", Qt::CrossCursor},
    {"DATE_C_CURSOR", Qt::CrossCursor},             {"ERASE_KEEP_ME", Qt::PointingHandCursor},
    {"MOVE_LINE_CURSOR", Qt::SizeAllCursor},        {"WAVE_GARTLEY_CURSOR", Qt::CrossCursor},
};

// Created empty on the first call and filled in LoadToolCursors, so no QCursor is made during
// static initialisation, before the application object exists.
QHash<int, QCursor>& Table()
{
  static QHash<int, QCursor> table;
  return table;
}

}  // namespace

void LoadToolCursors()
{
  // A later call finds the hash filled and only installs the source again. Entry 0 is stored under
  // 1 and entry 49 under 50.
  if (Table().isEmpty())
    for (int i = 0; i < 50; ++i)
      Table().insert(i + 1, QCursor(kCursors[i].shape));
  // A number missing from the hash, such as 0 or 51, gives the plain arrow.
  SetToolCursorSource([](int id) { return Table().value(id, QCursor(Qt::ArrowCursor)); });
}

QString ToolCursorName(int id)
{
  // The range test runs before the subscript: 50 reads entry 49, while 0 and 51 give a null
  // string.
  return id >= 1 && id <= 50 ? QString::fromLatin1(kCursors[id - 1].name) : QString();
}
