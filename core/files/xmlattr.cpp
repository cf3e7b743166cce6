/*
 * Reads and writes typed XML attributes and loads and saves whole documents with pugixml. The
 * readers fetch their text through AttrText and fall back to the caller's default when it does not
 * parse, so a damaged attribute does not stop a load. The writers turn the value into text and end
 * in SetAttrText, which replaces or adds the attribute. Dates are written in ISO form by
 * XmlDateText; XmlParseDate reads that form first and then an older, locale-dependent one.
 */
#include "core/files/xmlattr.h"

#include <algorithm>
#include <cmath>

#include "core/text/numberhelpers.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTime>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "core/log/log.h"

namespace {

QString AttrText(const pugi::xml_node& element, const char* name)
{
  if (!element || !name)
    return QString();
  // pugixml returns an empty value for a missing attribute, so missing and empty look the same to
  // the callers.
  return QString::fromUtf8(element.attribute(name).value());
}

// Decimal integer, blanks around it allowed, nothing else.
bool ParseInt64(const QString& text, int64_t& value)
{
  const QByteArray s = text.trimmed().toLatin1();
  const char* first = s.constData();
  const char* last = first + s.size();
  // std::from_chars does not accept a leading plus sign, so it is skipped here.
  if (first != last && *first == '+')
    ++first;
  if (first == last)
    return false;
  const auto r = std::from_chars(first, last, value);
  // The whole text must be used up: "12px" fails, and so does a number too large for 64 bits.
  return r.ec == std::errc() && r.ptr == last;
}

void SetAttrText(pugi::xml_node& element, const char* name, const char* text)
{
  if (!element || !name)
    return;
  // An existing attribute is reused, so writing a name twice does not leave two attributes.
  pugi::xml_attribute a = element.attribute(name);
  if (!a)
    a = element.append_attribute(name);
  a.set_value(text);
}

// Gives the shortest digits that read back as the same value, with a point in any locale. T
// matters: 0.1f gives "0.1" as a float, but would give 0.10000000149011612 once widened to double.
template <typename T>
std::string ShortestText(T value)
{
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

bool ParseIsoDate(const QString& text, TDateTime& value)
{
  // Accepts "2024-03-15", "2024-03-15 14:30" and "2024-03-15T14:30:05". The groups for the time
  // are optional, hence the hasCaptured tests; value is set only after all ranges have been
  // checked.
  static const QRegularExpression re(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?$)"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch())
    return false;
  const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
  if (!IsValidDate(y, mo, d))
    return false;
  int h = 0, n = 0, sec = 0;
  if (m.hasCaptured(4)) {
    h = m.captured(4).toInt();
    n = m.captured(5).toInt();
    sec = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
    if (h > 23 || n > 59 || sec > 59)
      return false;
  }
  value = EncodeDateTime(y, mo, d, h, n, sec);
  return true;
}

QString WidenYear(QString format)
{
  // "dd.MM.yy" becomes "dd.MM.yyyy", because Qt would place a two-digit year in the 1900s.
  if (!format.contains(QLatin1String("yyyy")))
    format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
  return format;
}

bool ParseOlderDate(const QString& text, const QString& olderDateFormat, TDateTime& value)
{
  // An empty format means the short date format of the system, so the same text may read
  // differently on another machine.
  const QString dateFormat = WidenYear(
      olderDateFormat.isEmpty() ? QLocale::system().dateFormat(QLocale::ShortFormat)
                                : olderDateFormat);
  if (dateFormat.isEmpty())
    return false;
  const QDate d = QDate::fromString(text, dateFormat);
  if (d.isValid() && d.year() >= 1 && d.year() <= 9999) {
    value = QDateToDateTime(d);
    return true;
  }
  // Tried in turn after the date alone has failed; the whole text has to match one format.
  static const char* const kTimeFormats[] = {"H:mm:ss", "H:mm", "h:mm:ss AP", "h:mm AP"};
  for (const char* tf : kTimeFormats) {
    const QDateTime dt =
        QDateTime::fromString(text, dateFormat + QLatin1Char(' ') + QLatin1String(tf));
    if (dt.isValid() && dt.date().year() >= 1 && dt.date().year() <= 9999) {
      value = QDateToDateTime(dt.date()) + EncodeTime(dt.time().hour(), dt.time().minute(),
                                                       dt.time().second());
      return true;
    }
  }
  return false;
}

}  // namespace

QString XmlAttrStr(const pugi::xml_node& element, const char* name, const QString& def)
{
  const QString text = AttrText(element, name);
  return text.isEmpty() ? def : text;
}

int32_t XmlAttrInt(const pugi::xml_node& element, const char* name, int32_t def)
{
  int64_t v = 0;
  // A number outside the 32-bit range gives the default here, whereas XmlAttrIntIn moves it to the
  // nearer limit.
  if (!ParseInt64(AttrText(element, name), v) || v < std::numeric_limits<int32_t>::min() ||
      v > std::numeric_limits<int32_t>::max())
    return def;
  return static_cast<int32_t>(v);
}

int32_t XmlAttrIntIn(const pugi::xml_node& element, const char* name, int32_t def, int32_t lo,
                     int32_t hi)
{
  int64_t v = 0;
  if (!ParseInt64(AttrText(element, name), v))
    return def;
  // With limits 0 and 255 a stored 300 gives 255. The default above is returned unclamped, and lo
  // must not exceed hi.
  return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

double XmlAttrFloatIn(const pugi::xml_node& element, const char* name, double def, double lo,
                      double hi)
{
  const double v = XmlAttrFloat(element, name, def);
  // Infinity and NaN give the default. When the attribute is missing, the default itself passes
  // through the clamp.
  return std::isfinite(v) ? std::clamp(v, lo, hi) : def;
}

bool XmlAttrBool(const pugi::xml_node& element, const char* name, bool def)
{
  const QString text = AttrText(element, name).trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    return false;
  // Besides the two words, any number counts: "1" and "2" are true, "0" and "0.0" are false.
  double v = 0;
  if (!TryStrToFloatAnySep(text, v))
    return def;
  return v != 0;
}

double XmlAttrFloat(const pugi::xml_node& element, const char* name, double def)
{
  double v = 0;
  return TryStrToFloatAnySep(AttrText(element, name), v) ? v : def;
}

QChar XmlAttrChar(const pugi::xml_node& element, const char* name, QChar def)
{
  if (!element || !name)
    return def;
  const QString text = AttrText(element, name);
  // An existing element with a missing or empty attribute gives the NUL character; def is returned
  // only without an element or name.
  return text.isEmpty() ? QChar(0) : text.at(0);
}

int32_t XmlAttrColor(const pugi::xml_node& element, const char* name, int32_t def)
{
  int64_t v = 0;
  // The range covers signed and unsigned spellings of the same 32 bits: 4294967295 and -1 both
  // give -1. XmlSetAttrColor writes the signed one.
  if (!ParseInt64(AttrText(element, name), v) || v < std::numeric_limits<int32_t>::min() ||
      v > std::numeric_limits<uint32_t>::max())
    return def;
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

TDateTime XmlAttrDate(const pugi::xml_node& element, const char* name, TDateTime def,
                      const QString& olderDateFormat)
{
  TDateTime v = 0;
  return XmlParseDate(AttrText(element, name), olderDateFormat, v) ? v : def;
}

bool XmlParseDate(const QString& text, const QString& olderDateFormat, TDateTime& value)
{
  const QString t = text.trimmed();
  if (t.isEmpty())
    return false;
  // ISO comes first so that the locale's format cannot reinterpret such a text. On failure value
  // keeps what it had.
  return ParseIsoDate(t, value) || ParseOlderDate(t, olderDateFormat, value);
}

void XmlSetAttrStr(pugi::xml_node& element, const char* name, const QString& value)
{
  // The temporary UTF-8 bytes live until the call ends, and pugixml copies them.
  SetAttrText(element, name, value.toUtf8().constData());
}

void XmlSetAttrInt(pugi::xml_node& element, const char* name, int64_t value)
{
  SetAttrText(element, name, std::to_string(value).c_str());
}

void XmlSetAttrBool(pugi::xml_node& element, const char* name, bool value)
{
  SetAttrText(element, name, value ? "1" : "0");
}

void XmlSetAttrFloat(pugi::xml_node& element, const char* name, double value)
{
  SetAttrText(element, name, ShortestText(value).c_str());
}

void XmlSetAttrFloat(pugi::xml_node& element, const char* name, float value)
{
  SetAttrText(element, name, ShortestText(value).c_str());
}

void XmlSetAttrColor(pugi::xml_node& element, const char* name, int32_t value)
{
  XmlSetAttrInt(element, name, value);
}

QString XmlDateText(TDateTime value, bool withTime)
{
  // Whole seconds, so 23:59:59.9996 does not print as a time of the next day.
  const TDateTime t = withTime ? std::round(value * kSecondsPerDay) / kSecondsPerDay
                               : std::floor(value);
  // No text for a date outside the years 1 to 9999 (or not a number).
  if (!IsValidDateTime(t))
    return QString();
  int y, mo, d, h, n, s, ms;
  DecodeDate(t, y, mo, d);
  QString text = QString::asprintf("%04d-%02d-%02d", y, mo, d);
  if (withTime) {
    DecodeTime(t, h, n, s, ms);
    text += QString::asprintf(" %02d:%02d", h, n);
    // Seconds are left out when 0, so 14:30:00 is written as "14:30", which ParseIsoDate reads
    // back.
    if (s != 0)
      text += QString::asprintf(":%02d", s);
  }
  return text;
}

void XmlSetAttrDate(pugi::xml_node& element, const char* name, TDateTime value, bool withTime)
{
  // A date without a valid text is stored as an empty attribute, which XmlAttrDate reads as its
  // default.
  XmlSetAttrStr(element, name, XmlDateText(value, withTime));
}

std::unique_ptr<pugi::xml_document> NewXmlDocument()
{
  auto doc = std::make_unique<pugi::xml_document>();
  // The declaration has to stay the first node, so callers append their root element after it.
  pugi::xml_node decl = doc->append_child(pugi::node_declaration);
  decl.set_name("xml");
  decl.append_attribute("version") = "1.0";
  return doc;
}

QByteArray XmlDocumentText(const pugi::xml_document& doc)
{
  std::ostringstream out;
  doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
  const std::string s = out.str();
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

bool XmlLoadFile(const QString& path, pugi::xml_document& doc)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LogError(QStringLiteral("Cannot read the XML file %1: %2").arg(path, file.errorString()));
    return false;
  }
  const QByteArray data = file.readAll();
  file.close();
  // load_buffer works on its own copy, so doc does not depend on data afterwards. An empty file is
  // an error too, as it has no root element.
  const pugi::xml_parse_result r = doc.load_buffer(data.constData(), size_t(data.size()));
  if (!r) {
    LogError(QStringLiteral("The XML file %1 is broken at offset %2: %3")
                 .arg(path)
                 .arg(qint64(r.offset))
                 .arg(QString::fromUtf8(r.description())));
    // pugixml may keep the part parsed before the error; the reset makes sure the caller gets an
    // empty document.
    doc.reset();
    return false;
  }
  return true;
}

bool XmlSaveFile(const pugi::xml_document& doc, const QString& path)
{
  // QSaveFile collects the text in a temporary file, and the old file is replaced only by a
  // successful commit.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    LogError(QStringLiteral("Cannot write the XML file %1: %2").arg(path, file.errorString()));
    return false;
  }
  const QByteArray data = XmlDocumentText(doc);
  // A short write counts as a failure, so a truncated document does not replace the old one.
  if (file.write(data) != data.size()) {
    LogError(QStringLiteral("Cannot write the XML file %1: %2").arg(path, file.errorString()));
    file.cancelWriting();
    file.commit();  // discards the temporary file
    return false;
  }
  // Errors can still surface here, when buffered data is flushed and the file renamed, so success
  // is reported only after this step.
  if (!file.commit()) {
    LogError(QStringLiteral("Cannot write the XML file %1: %2").arg(path, file.errorString()));
    return false;
  }
  return true;
}
