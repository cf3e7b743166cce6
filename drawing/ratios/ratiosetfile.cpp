/*
 * Writes the rows of a ratio table to a small XML file and reads them back, with the table's shape
 * deciding which fields a row has. Reading gathers the rows in a local list and hands them over
 * only when each has parsed, so the caller gets a complete result or an empty list. Two callbacks
 * give the caller access to the XML, one before saving and one after reading.
 */
#include "drawing/ratios/ratiosetfile.h"

#include <QFile>

#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/text/numberhelpers.h"

namespace {

// The first field has no number: three fields are named "value", "value1" and "value2".
QByteArray ValueName(int field) { return field == 0 ? QByteArray("value") : "value" + QByteArray::number(field); }

}  // namespace

// Fifteen digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
QString RatioGeneralText(double value) { return QString::number(value, 'g', 15); }

bool WriteRatioSetFile(const QString& path, const TRatioSetShape& shape, const std::vector<TRatioSetRow>& rows,
                       const std::function<void(pugi::xml_node root)>& beforeWrite)
{
  std::unique_ptr<pugi::xml_document> doc = NewXmlDocument();
  pugi::xml_node root = doc->append_child("Qv4");
  root.append_attribute("version") = "4.01";
  pugi::xml_node set = root.append_child("set");
  for (const TRatioSetRow& row : rows) {
    pugi::xml_node r = set.append_child("row");
    XmlSetAttrStr(r, "selected", row.Selected ? QStringLiteral("1") : QStringLiteral("0"));
    // A row with fewer values than the shape has fields gets empty attributes, which read back as
    // 0.
    for (int k = 0; k < shape.EditCount; ++k)
      XmlSetAttrStr(r, ValueName(k).constData(), k < int(row.Values.size()) ? row.Values[size_t(k)] : QString());
    if (shape.HasWidth)
      XmlSetAttrInt(r, "width", row.Width);
    if (shape.HasColor)
      XmlSetAttrInt(r, "color", row.Color);
  }
  if (beforeWrite)
    beforeWrite(root);
  return XmlSaveFile(*doc, path);
}

TRatioSetRead ReadRatioSetFile(const QString& path, const TRatioSetShape& shape, int maxRows,
                               std::vector<TRatioSetRow>& rows,
                               const std::function<void(pugi::xml_node set)>& onSet)
{
  rows.clear();
  if (!QFile::exists(path))
    return TRatioSetRead::kMissing;
  pugi::xml_document doc;
  if (!XmlLoadFile(path, doc))
    return TRatioSetRead::kUnreadable;
  const pugi::xml_node set = doc.document_element().child("set");
  if (!set)
    return TRatioSetRead::kNoSet;
  std::vector<TRatioSetRow> read;
  for (pugi::xml_node r = set.child("row"); r && int(read.size()) < maxRows; r = r.next_sibling("row")) {
    TRatioSetRow row;
    row.Selected = XmlAttrBool(r, "selected", false);
    row.Width = XmlAttrInt(r, "width", 1);
    row.Color = XmlAttrColor(r, "color", 0);
    for (int k = 0; k < shape.EditCount; ++k) {
      const QByteArray name = ValueName(k);
      // A missing or empty value (an empty field saved as it showed) reads as 0.
      const QString text = QString::fromUtf8(r.attribute(name.constData()).value()).trimmed();
      double v = 0;
      if (!text.isEmpty() && !TryStrToFloatAnySep(text, v)) {
        LogError(QStringLiteral("Ratio set %1: row %2 %3=\"%4\" is no number")
                   .arg(path)
                   .arg(read.size() + 1)
                   .arg(QString::fromLatin1(name), text));
        // One bad value gives up the whole file; the rows read so far are dropped with the local
        // list.
        return TRatioSetRead::kUnreadable;
      }
      row.Values.push_back(RatioGeneralText(v));
    }
    read.push_back(std::move(row));
  }
  rows = std::move(read);
  // The node belongs to the local document and dies with it on return, so the callback has to copy
  // what it wants to keep.
  if (onSet)
    onSet(set);
  return TRatioSetRead::kRead;
}
