/*
 * Holds the installed callbacks in function-local statics, built on first use, so installing one
 * while other static objects are still being constructed works; an empty callback selects the
 * fallback.
 */
#include "chart/box/toolhooks.h"

#include <utility>

namespace {

TToolCursorSource& CursorSource()
{
  static TToolCursorSource source;
  return source;
}

TUndoRequest& UndoRequest()
{
  static TUndoRequest request;
  return request;
}

}  // namespace

void SetToolCursorSource(TToolCursorSource source) { CursorSource() = std::move(source); }

QCursor ToolCursor(int id)
{
  return CursorSource() ? CursorSource()(id) : QCursor(Qt::ArrowCursor);
}

void SetUndoRequest(TUndoRequest request) { UndoRequest() = std::move(request); }

void RequestUndoOf(QObject* widget)
{
  if (UndoRequest() && widget)
    UndoRequest()(widget);
}
