/*
 * Keeps dialog callbacks by string key in one table shared by registration and lookup.
 */
#include "drawing/tools/tooldialogregistry.h"

#include <QHash>

namespace {

QHash<QString, TToolButtonDialog>& Registry()
{
  // Built on first use, so static initialisers elsewhere can already register.
  static QHash<QString, TToolButtonDialog> registry;
  return registry;
}

}  // namespace

void RegisterToolButtonDialog(const QString& key, TToolButtonDialog dialog)
{
  // An empty dialog unregisters its key.
  if (dialog)
    Registry().insert(key, std::move(dialog));
  else
    Registry().remove(key);
}

TToolButtonDialog ToolButtonDialog(const QString& key) { return Registry().value(key); }
