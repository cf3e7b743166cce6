#pragma once
// Typed XML attribute reads and writes over pugixml, and whole-document load and
// save. Reads never fail: a null element, a missing attribute or text that does
// not convert gives the caller's default. Numbers are written in the C locale.

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "core/time/datetime.h"

// The attribute's text; the default when the text is empty or cannot be read.
QString XmlAttrStr(const pugi::xml_node& element, const char* name, const QString& def);
// A decimal integer (surrounding blanks allowed); the default on any error.
int32_t XmlAttrInt(const pugi::xml_node& element, const char* name, int32_t def);
// XmlAttrInt limited to lo..hi: a value beyond takes the nearer end.
int32_t XmlAttrIntIn(const pugi::xml_node& element, const char* name, int32_t def, int32_t lo,
                     int32_t hi);
// XmlAttrFloat limited to lo..hi; a value that is not finite gives the default.
double XmlAttrFloatIn(const pugi::xml_node& element, const char* name, double def, double lo,
                      double hi);
// "True"/"False" in any case, or a number (0 false, any other true).
bool XmlAttrBool(const pugi::xml_node& element, const char* name, bool def);
// A number with "." or "," as its decimal mark.
double XmlAttrFloat(const pugi::xml_node& element, const char* name, double def);
// The first character; code 0 for an empty or missing attribute; the default only
// when there is no element to read.
QChar XmlAttrChar(const pugi::xml_node& element, const char* name, QChar def);
// A colour as its 32-bit value (red in the low byte), written in decimal; the
// unsigned spelling of the same bits is read as well.
int32_t XmlAttrColor(const pugi::xml_node& element, const char* name, int32_t def);
// A date text: "yyyy-mm-dd", optionally followed by a blank or "T" and "hh:mm" or
// "hh:mm:ss". Older files hold the date in a short date layout (Qt pattern, for
// example "M/d/yyyy"; empty: the system locale's short date format), with any
// two-digit year widened to four digits, optionally followed by a time. Dates
// outside the years 1 to 9999 give the default.
TDateTime XmlAttrDate(const pugi::xml_node& element, const char* name, TDateTime def,
                      const QString& olderDateFormat = QString());

// Writers; an existing attribute is replaced, a new one appended.
void XmlSetAttrStr(pugi::xml_node& element, const char* name, const QString& value);
void XmlSetAttrInt(pugi::xml_node& element, const char* name, int64_t value);
void XmlSetAttrBool(pugi::xml_node& element, const char* name, bool value);  // "1"/"0"
// Shortest text that reads back to the same value, "." as the decimal mark.
void XmlSetAttrFloat(pugi::xml_node& element, const char* name, double value);
void XmlSetAttrFloat(pugi::xml_node& element, const char* name, float value);
void XmlSetAttrColor(pugi::xml_node& element, const char* name, int32_t value);
// "yyyy-mm-dd"; with a time also " hh:mm", and ":ss" when the seconds are not 0.
// A date outside the years 1 to 9999, or not a number, is written as "".
void XmlSetAttrDate(pugi::xml_node& element, const char* name, TDateTime value,
                    bool withTime);

// The text of a date attribute, as XmlSetAttrDate writes it.
QString XmlDateText(TDateTime value, bool withTime);
// Reads a date text as XmlAttrDate does; false when it is none.
bool XmlParseDate(const QString& text, const QString& olderDateFormat, TDateTime& value);

// A new document holding only the declaration <?xml version="1.0"?>; the caller
// adds the root element. Save it with XmlSaveFile or XmlDocumentText.
std::unique_ptr<pugi::xml_document> NewXmlDocument();
// The document as indented text.
QByteArray XmlDocumentText(const pugi::xml_document& doc);

// Parses a file into doc. A missing, unreadable or malformed file logs an error
// line naming the file (and the place of a parse error) and answers false; the
// file is only read.
bool XmlLoadFile(const QString& path, pugi::xml_document& doc);
// Writes the document indented through a temporary file in the same folder that
// is renamed over the target, so the old file stays whole when writing fails.
// A failure logs an error line and answers false.
bool XmlSaveFile(const pugi::xml_document& doc, const QString& path);
