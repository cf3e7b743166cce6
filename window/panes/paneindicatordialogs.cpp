/*
 * Keeps one program-wide table from indicator key to dialog maker; creating a dialog runs the
 * maker found, or gives null when the key has none.
 */
#include "window/panes/paneindicatordialogs.h"

#include <QHash>

namespace {
QHash<QString, TPaneIndicatorDialogMaker>& Makers()
{
  static QHash<QString, TPaneIndicatorDialogMaker> makers;
  return makers;
}
}  // namespace

void RegisterPaneIndicatorDialog(const QString& key, TPaneIndicatorDialogMaker maker)
{
  if (maker)
    Makers().insert(key, std::move(maker));
  else
    Makers().remove(key);
}

std::unique_ptr<TPaneIndicatorDialog> CreatePaneIndicatorDialog(const QString& key)
{
  const auto it = Makers().constFind(key);
  return it == Makers().constEnd() ? nullptr : (*it)();
}
