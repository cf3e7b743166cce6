// XML files and attributes: the input is loaded as an XML file; every attribute
// of every element is read through each typed reader, and the values that read
// are written back and must read again as the same value. The input is also
// taken whole as one attribute's text, so the readers see text that XML syntax
// would not let through.

#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/files/xmlattr.h"
#include "core/time/datetime.h"
#include "fuzzsupport.h"

namespace {

QString gRoot;

const char* const kOlderFormats[] = {"", "M/d/yyyy", "dd.MM.yy", "d-MMM-yyyy"};

// Each reader on one attribute; what reads is written into scratch and read back.
void ReadAttribute(const pugi::xml_node& element, const char* name, pugi::xml_node& scratch)
{
  XmlAttrStr(element, name, QString());
  XmlAttrChar(element, name, QChar('x'));
  XmlAttrBool(element, name, false);

  constexpr int32_t kNoInt = std::numeric_limits<int32_t>::min() + 7;
  const int32_t i = XmlAttrInt(element, name, kNoInt);
  if (i != kNoInt) {
    XmlSetAttrInt(scratch, "v", i);
    fuzz::Check(XmlAttrInt(scratch, "v", 0) == i, "integer reads back");
  }
  const int32_t c = XmlAttrColor(element, name, kNoInt);
  if (c != kNoInt) {
    XmlSetAttrColor(scratch, "v", c);
    fuzz::Check(XmlAttrColor(scratch, "v", 0) == c, "colour reads back");
  }
  const double f = XmlAttrFloat(element, name, std::nan(""));
  if (std::isfinite(f)) {
    XmlSetAttrFloat(scratch, "v", f);
    fuzz::Check(XmlAttrFloat(scratch, "v", 0) == f, "double reads back",
                QString::fromUtf8(scratch.attribute("v").value()));
    const float g = static_cast<float>(f);
    if (std::isfinite(g)) {
      XmlSetAttrFloat(scratch, "v", g);
      fuzz::Check(static_cast<float>(XmlAttrFloat(scratch, "v", 0)) == g, "float reads back");
    }
  }

  // A date read lies in the years 1 to 9999 and comes back to the second.
  constexpr TDateTime kFirst = -693593.0;  // 0001-01-01
  constexpr TDateTime kLast = 2958466.0;   // 10000-01-01
  for (const char* older : kOlderFormats) {
    const TDateTime none = -1e9;
    const TDateTime d = XmlAttrDate(element, name, none, QString::fromLatin1(older));
    if (d == none)
      continue;
    fuzz::Check(d >= kFirst && d < kLast, "a date read lies in the years 1 to 9999",
                QString::number(d, 'g', 17));
    for (bool withTime : {false, true}) {
      XmlSetAttrDate(scratch, "v", d, withTime);
      const TDateTime back = XmlAttrDate(scratch, "v", none);
      const TDateTime want = withTime ? d : std::floor(d);
      fuzz::Check(std::fabs(back - want) <= 0.5 / 86400 + 1e-9, "date reads back",
                  QString::fromUtf8(scratch.attribute("v").value()));
    }
  }
}

void ReadTree(const pugi::xml_node& root, pugi::xml_node& scratch)
{
  int budget = 2000;  // attribute reads per input
  for (pugi::xml_node n = root; n && budget > 0;) {
    for (pugi::xml_attribute a = n.first_attribute(); a && budget > 0; a = a.next_attribute()) {
      ReadAttribute(n, a.name(), scratch);
      --budget;
    }
    // Depth first without recursion: a deep file must not exhaust the stack.
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && !n.next_sibling() && n != root)
      n = n.parent();
    if (!n || n == root)
      break;
    n = n.next_sibling();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gRoot = fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::unique_ptr<pugi::xml_document> scratchDoc = NewXmlDocument();
  pugi::xml_node scratch = scratchDoc->append_child("scratch");

  // The input as a file.
  const QString path = gRoot + "input.xml";
  fuzz::WriteFile(path, input);
  pugi::xml_document doc;
  if (XmlLoadFile(path, doc)) {
    ReadTree(doc, scratch);
    // What is saved loads again, and the file read is left as it was.
    const QString saved = gRoot + "saved.xml";
    fuzz::Check(XmlSaveFile(doc, saved), "document saves");
    pugi::xml_document again;
    fuzz::Check(XmlLoadFile(saved, again), "saved document loads");
    fuzz::Check(XmlDocumentText(again) == XmlDocumentText(doc), "saved document is the same");
  }
  fuzz::Check(fuzz::ReadFile(path) == input, "loading leaves the file");

  // The input as an attribute's text (up to its first NUL).
  pugi::xml_node e = scratchDoc->append_child("e");
  e.append_attribute("a").set_value(std::string(input.constData(), size_t(input.size())).c_str());
  ReadAttribute(e, "a", scratch);
  return 0;
}
