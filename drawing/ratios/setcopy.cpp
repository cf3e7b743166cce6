/*
 * Turns a ratio-set file into settings entries in two stages. The rows are first read into an
 * in-memory list of key and text pairs, and each pair, as well as the set name, is put to the
 * settings file's own entry check. Writing starts only after that, rows before name, so a refusal
 * up to then leaves the settings as they were. Failures on the way go through one helper that logs
 * the reason, tells the user and yields the result to return.
 */
#include "drawing/ratios/setcopy.h"

#include <QFile>
#include <QList>
#include <QPair>
#include <pugixml.hpp>

#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/settings/vuzezoini.h"

namespace {

bool IsNumber(QString text)
{
  text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  text.toDouble(&ok);
  return ok;
}

TSetCopy Refuse(const QString& path, const QString& why)
{
  LogWarning(QStringLiteral("Set file %1 not applied: %2").arg(path, why));
  ShowMessageBox(QStringLiteral("Unable to open \"%1\"").arg(path));
  return TSetCopy::kUnreadable;
}

}  // namespace

TSetCopy CopySetToSection(const QString& path, const QString& section, const QString& setName,
                          const QString& nameSection)
{
  QFile file(path);
  if (!file.exists())
    return TSetCopy::kMissing;
  if (!file.open(QIODevice::ReadOnly))
    return Refuse(path, QStringLiteral("cannot be read"));
  const QByteArray data = file.readAll();
  pugi::xml_document doc;
  if (!doc.load_buffer(data.constData(), size_t(data.size())))
    return Refuse(path, QStringLiteral("malformed XML"));
  const pugi::xml_node set = doc.document_element().child("set");
  if (!set)
    return TSetCopy::kNoSet;

  QList<QPair<QString, QString>> values;
  int n = 0;
  for (pugi::xml_node row = set.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element)
      continue;
    // Counts elements only, so a comment between two rows does not shift the numbers of the keys
    // that follow.
    ++n;
    const pugi::xml_attribute valueAttr = row.attribute("value");
    const QString value = valueAttr ? QString::fromUtf8(valueAttr.value()).trimmed() : QStringLiteral("0");
    if (!IsNumber(value))
      return Refuse(path, QStringLiteral("row %1 value is no number").arg(n));
    QString text = (row.attribute("selected").as_bool(false) ? QStringLiteral("1,") : QStringLiteral("0,")) + value;
    // Further values are read until the first gap: with value1 and value3 present, value3 is not
    // looked at. A selected row with value 1.5 and value1 2 becomes "1,1.5x2".
    for (int k = 1;; ++k) {
      const pugi::xml_attribute more = row.attribute(QStringLiteral("value%1").arg(k).toUtf8().constData());
      if (!more)
        break;
      const QString extra = QString::fromUtf8(more.value()).trimmed();
      if (!IsNumber(extra))
        return Refuse(path, QStringLiteral("row %1 value%2 is no number").arg(n).arg(k));
      text += QLatin1Char('x') + extra;
    }
    values.append({QStringLiteral("R%1").arg(n), text});
    if (const pugi::xml_attribute w = row.attribute("width"); w && w.as_int(0) > 0)
      values.append({QStringLiteral("Width%1").arg(n), QString::number(w.as_int())});
    // The default of -1 keeps an absent colour apart from colour 0, which is written.
    if (const pugi::xml_attribute c = row.attribute("color"); c && c.as_llong(-1) >= 0)
      values.append({QStringLiteral("Color%1").arg(n), QString::number(c.as_llong())});
  }
  for (const auto& kv : values)
    if (!TIniFile::EntryProblem(section, kv.first, kv.second).isEmpty())
      return Refuse(path, TIniFile::EntryProblem(section, kv.first, kv.second));
  if (const QString problem = TIniFile::EntryProblem(nameSection, QStringLiteral("CurrentSet"), setName);
      !problem.isEmpty())
    return Refuse(path, problem);

  TVuZezoIni vz;
  // A set without rows skips this write yet still records its name below. When the write fails,
  // the return comes before CurrentSet is touched.
  if (!values.isEmpty() && !vz.WriteKeys(section, values))
    return Refuse(path, QStringLiteral("settings file not written"));
  vz.WriteKeys(nameSection, {{QStringLiteral("CurrentSet"), setName}});
  return TSetCopy::kCopied;
}
