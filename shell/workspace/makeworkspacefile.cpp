// Workspace files written directly from chart records and symbols.

#include "shell/workspace/makeworkspacefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <sstream>

#include "core/files/safefilename.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"

namespace {

// Builds the chart elements of a workspace in memory with pugixml and writes them as .qvw files.
// MakeChartWorkspace and MakeLiveWorkspace fill a document that has no common root, ChildLines
// turns its elements into CR LF lines, and WriteWorkspaceText puts the fixed header and footer
// around them as plain text. Template content is copied in by AppendTemplate on the way. Write
// errors are logged and come back to the caller as false.
const char* const kEol = "\r\n";

// Each element of the node's children as one line of raw XML.
QString ChildLines(const pugi::xml_node& parent)
{
  std::ostringstream out;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    // Comments and loose text between the elements are left out.
    if (c.type() != pugi::node_element)
      continue;
    // Raw format adds no line breaks or indentation, so the line end is added by hand. The output
    // is UTF-8, which fromStdString expects.
    c.print(out, "", pugi::format_raw);
    out << kEol;
  }
  return QString::fromStdString(out.str());
}

// The template's root children copied under `chart`; false when there are none.
bool AppendTemplate(pugi::xml_node& chart, const QString& templateFile)
{
  if (templateFile.isEmpty())
    return false;
  pugi::xml_document doc;
  if (!XmlLoadFile(templateFile, doc))
    return false;
  bool any = false;
  // A document without a root yields a null node, whose first child is null too, so the loop does
  // not run and the result is false.
  for (pugi::xml_node c = doc.document_element().first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element)
      continue;
    // A deep copy into the chart's own document, so it outlives the local template document.
    chart.append_copy(c);
    any = true;
  }
  return any;
}

pugi::xml_node AppendChart(pugi::xml_node& parent)
{
  pugi::xml_node chart = parent.append_child("chart");
  XmlSetAttrInt(chart, "windowType", 0);
  XmlSetAttrInt(chart, "windowStatus", 2);
  return chart;
}

}  // namespace

QString WorkspaceFileNameOf(const QString& name)
{
  // Works on a copy, one character for one: "EUR/USD" becomes "EUR_USD". Other characters are left
  // for SafeFileNameInFolder to judge.
  QString s = name;
  for (QChar& c : s)
    if (c == QLatin1Char(':') || c == QLatin1Char('/') || c == QLatin1Char('\\'))
      c = QLatin1Char('_');
  return s;
}

QString WorkspaceIntervalCode(const QString& interval)
{
  const QString t = interval.trimmed();
  if (t.isEmpty())
    return QString();
  bool whole = false;
  t.toLongLong(&whole);
  // "15" gives "I" and "Daily" gives "D". "None" would give "N", which is why MakeLiveWorkspace
  // tests for it separately.
  return whole ? QStringLiteral("I") : t.left(1);
}

int WorkspaceIntervalBarType(const QString& code) { return code == QLatin1String("I") ? 2 : 4; }

bool WriteWorkspaceText(const QString& folder, const QString& name, const QString& windowText)
{
  QString message;
  const QString base = SafeFileNameInFolder(QDir::cleanPath(folder), name, message);
  if (base.isEmpty()) {
    LogError(QStringLiteral("Workspace \"%1\" not written: %2").arg(name, message));
    return false;
  }
  const QString path = base + QStringLiteral(".qvw");
  QByteArray text = "<?xml version=\"1.0\"?>\r\n<Qv5 version=\"5.1\">\r\n"
                    "<Workspace lastBars=\"1\" pdl=\"0\" dpl=\"0\">\r\n";
  text += windowText.toUtf8();
  // Empty window text adds no blank line, since the header already ends in a line feed.
  if (!text.endsWith('\n'))
    text += kEol;
  text += "</Workspace>\r\n</Qv5>\r\n";
  QSaveFile file(path);
  // The order matters: commit() runs only after a complete write, and it alone replaces the
  // target. A failure before that leaves an existing file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    LogError(QStringLiteral("Unable to write \"%1\": %2").arg(path, file.errorString()));
    return false;
  }
  return true;
}

QString ReadTemplateBody(const QString& templateFile)
{
  pugi::xml_document holder;
  // The element "t" is just a holder; ChildLines prints its children and not the element itself.
  pugi::xml_node box = holder.append_child("t");
  AppendTemplate(box, templateFile);
  return ChildLines(box);
}

bool MakeChartWorkspace(const QString& folder, const QString& chartName, int chartNumber,
                        const QString& templateFile)
{
  pugi::xml_document doc;
  pugi::xml_node chart = AppendChart(doc);
  pugi::xml_node box = chart.append_child("chartbox");
  XmlSetAttrBool(box, "live", false);
  XmlSetAttrInt(box, "chartNumber", chartNumber);
  // The result is ignored because the template is optional; without it the chart holds just its
  // chartbox.
  AppendTemplate(chart, templateFile);
  return WriteWorkspaceText(folder, WorkspaceFileNameOf(chartName), ChildLines(doc));
}

bool MakeLiveWorkspace(const QString& folder, const QString& symbol, int barCount, bool allSessions,
                       const QString& interval1, const QString& interval2, const QString& interval3,
                       const QString& interval4, const QString& templateFile)
{
  pugi::xml_document doc;
  // If all four intervals are skipped the document stays empty, and a workspace without charts is
  // still written.
  for (const QString& interval : {interval1, interval2, interval3, interval4}) {
    const QString code = WorkspaceIntervalCode(interval);
    if (code.isEmpty() || interval.trimmed() == QLatin1String("None"))
      continue;
    pugi::xml_node chart = AppendChart(doc);
    pugi::xml_node box = chart.append_child("chartbox");
    XmlSetAttrBool(box, "live", true);
    XmlSetAttrInt(box, "chartNumber", 0);
    XmlSetAttrStr(box, "chartType", code);
    XmlSetAttrStr(box, "symbol", symbol);
    XmlSetAttrInt(box, "barCount", barCount);
    XmlSetAttrStr(box, "interval", interval);
    XmlSetAttrBool(box, "allSessions", allSessions);
    // The default state is written only when the template supplied no elements, so the two are not
    // mixed.
    if (!AppendTemplate(chart, templateFile)) {
      pugi::xml_node state = chart.append_child("state");
      XmlSetAttrInt(state, "barType", WorkspaceIntervalBarType(code));
      // Bars are switched on and the other flags off. Comparing through std::string compares the
      // text and not the pointers.
      for (const char* flag : {"showBars", "showSwings", "showMarker", "thickBars", "cd"})
        XmlSetAttrBool(state, flag, std::string(flag) == "showBars");
    }
  }
  // The name starts after the first colon: "X:ABC" gives "ABC", and "A:B:C" gives "B:C", saved as
  // "B_C". The symbol attribute above keeps the full text.
  const int colon = symbol.indexOf(QLatin1Char(':'));
  const QString name = colon < 0 ? symbol : symbol.mid(colon + 1);
  return WriteWorkspaceText(folder, WorkspaceFileNameOf(name), ChildLines(doc));
}
