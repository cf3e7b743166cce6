/*
 * Turns sections of the ini file at GetVuZezoIniPath() into option structs for the chart drawing
 * tools and writes them back. A loader builds a short-lived TVuZezoIni, reads the numbered rows
 * "R1", "R2" and so on with their built-in defaults, then the section's options. A saver gathers
 * key and value pairs and passes them to WriteKeys, which writes them in one call and logs a
 * failure. No list is cached here, so a changed struct reaches the file only through its own save
 * method. Flags are stored as True/False, Yes/No or 1/0 depending on the key, and loader and saver
 * must agree on the form.
 */
#include "core/settings/vuzezoini.h"

#include <algorithm>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/text/numberhelpers.h"

#include "core/settings/qvinifile.h"

namespace {
// The section is used in two ways: CreateCycleTime2 parses its rows into numbers, while
// ReadCT2Ratios and WriteCT2Ratios carry them as text.
const QString kCT2 = QStringLiteral("CT2Ratios");
// The spelling with the blank is part of the file format. The CycleAccordion section uses
// "Linecolor" instead, so this constant must not be used there.
const QString kLineColor = QStringLiteral("Line Color");

// Rows count from 1, so vector element 0 belongs to "R1". Loaders keep this key as the row's Name,
// and AppendRows writes the row back under that Name.
QString RowKey(int row) { return QString::asprintf("R%d", row); }
// The spelling must match the exact, case-sensitive comparison in ReadTrueFalse. A key written
// with OneZero and read with ReadTrueFalse would come back false even for "1".
QString TrueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
// The counterpart of ReadYesNo, which takes nothing but the exact text "Yes" as true.
QString YesNo(bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }
// The counterpart of ReadSwitch, and also of the keys that are read as an integer and tested
// against 0, such as "Automatic".
QString OneZero(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
QString Num(int64_t v) { return QString::number(v); }

// Builds default row texts with the tick off, for example "0.618" becomes "0,0.618", and pads with
// rest up to the wanted number of rows. A longer value list is not cut: TimeRatios(5) returns all
// nine ratios, and the loaders stop at their own row count.
std::vector<QString> Unselected(std::initializer_list<const char*> values, int rows, const char* rest)
{
  std::vector<QString> out;
  for (const char* v : values)
    out.push_back(QStringLiteral("0,") + QLatin1String(v));
  while (int(out.size()) < rows)
    out.push_back(QStringLiteral("0,") + QLatin1String(rest));
  return out;
}

// Eleven ratios followed by five "0,0.000" fillers. The table is built on the first call and
// shared from then on, so callers that want to change a row must copy it first.
const std::vector<QString>& PriceRatios()
{
  static const auto rows = Unselected({"0.382", "0.500", "0.618", "0.786", "1.000", "1.272", "1.618",
                                       "2.000", "2.618", "3.000", "4.236"}, 16, "0.000");
  return rows;
}

// The same ratios with 0.236 in front, which moves the others down one row: 0.618 is row 4 here
// but row 3 in PriceRatios. Row numbers picked for one table therefore don't fit the other.
const std::vector<QString>& PriceRatiosFrom236()
{
  static const auto rows = Unselected({"0.236", "0.382", "0.500", "0.618", "0.786", "1.000", "1.272",
                                       "1.618", "2.000", "2.618", "3.000", "4.236"}, 16, "0.000");
  return rows;
}

// Returned by value because the length depends on rows. With 18 rows the nine ratios are followed
// by nine zero rows.
std::vector<QString> TimeRatios(int rows)
{
  return Unselected({"0.382", "0.500", "0.618", "1.000", "1.618", "2.000", "2.618", "3.000", "4.236"},
                    rows, "0.000");
}

// Texts of the form "a x b" without blanks, to be parsed by TGannRatio and not by TRatio. The nine
// fillers "1x0" have a zero divisor, which TGannRatio answers with the value 1.
const std::vector<QString>& GannRatios()
{
  static const auto rows =
    Unselected({"4x1", "3x1", "2x1", "3x2", "1x1", "2x3", "1x2", "1x3", "1x4"}, 18, "1x0");
  return rows;
}

// Twenty whole numbers and sixteen zeros. They are written without decimals because TCount accepts
// integers only.
const std::vector<QString>& DayCounts()
{
  static const auto rows = Unselected({"13", "21", "30", "34", "52", "55", "60", "72", "89", "144", "183",
                                       "233", "365", "377", "610", "987", "1597", "2584", "4181", "6765"},
                                      36, "0");
  return rows;
}

// Two runs of ten values each, so the order is not ascending over the whole table: row 10 is 1597
// and row 11 is 15. Nothing here sorts the rows, and a row's position is its key in the file.
const std::vector<QString>& PriceCountRows()
{
  static const auto rows = Unselected({"13", "21", "34", "55", "89", "144", "377", "610", "987", "1597",
                                       "15", "24", "45", "60", "90", "120", "150", "180", "225", "360"},
                                      36, "0");
  return rows;
}

// Caps a set name at 31 characters on loading; shorter text passes unchanged. The savers write
// CurrentSet as they find it, so a longer name set after loading is cut at the next load.
QString Cut31(const QString& s) { return s.left(31); }

// Appends the tick and value of each row under its Name. Color and Width, which the loaders take
// from the keys "Color1", "Width1" and so on, are not among the pairs.
void AppendRows(QList<QPair<QString, QString>>& values, const std::vector<TRatio>& rows)
{
  for (const TRatio& r : rows)
    values.append({r.Name, r.AsText()});
}

void AppendRows(QList<QPair<QString, QString>>& values, const std::vector<TCount>& rows)
{
  for (const TCount& r : rows)
    values.append({r.Name, r.AsText()});
}

// Time sections: rows, then the options.
TRatioList LoadTimeSection(const QString& section, int rows, bool internal, bool lineColor)
{
  // The flags internal and lineColor say whether the section has the keys "UseInternal" and "Line
  // Color". With a flag off, the key is not read and the field keeps the initial value of
  // TRatioList.
  const TVuZezoIni vz;
  TRatioList list;
  list.Rows = vz.LoadRatioRows(section, TimeRatios(rows), rows);
  if (internal)
    list.UseInternal = vz.ReadTrueFalse(section, "UseInternal", false);
  // Flags of the time sections are stored as True/False, unlike those of the price sections, which
  // CreatePrice reads with ReadSwitch.
  list.UseLongLines = vz.ReadTrueFalse(section, "UseLongLines", false);
  list.CurrentSet = Cut31(vz.ReadText(section, "CurrentSet"));
  list.ShowLabels = vz.ReadTrueFalse(section, "ShowLabels", true);
  if (lineColor)
    list.LineColor = TColor(vz.ReadInt(section, kLineColor, 0));
  return list;
}

// Reads five rows, by default 0.382, 0.500, 0.618, 1.000 and 1.618; the further entries of
// TimeRatios are ignored. The other fields of the list keep their initial values.
TRatioList LoadAutoTime(const QString& section)
{
  const TVuZezoIni vz;
  TRatioList list;
  list.Rows = vz.LoadRatioRows(section, TimeRatios(5), 5);
  list.ShowLabels = vz.ReadTrueFalse(section, "ShowLabels", true);
  list.LineColor = TColor(vz.ReadInt(section, kLineColor, 0));
  return list;
}

// Shared by the calendar-day and trading-day sections, which differ just in the section name and
// in the colour used when "Line Color" is missing.
TCountsList LoadDayCounts(const QString& section, TColor lineColor)
{
  const TVuZezoIni vz;
  TCountsList list;
  list.Rows = vz.LoadCountRows(section, DayCounts(), 36);
  list.RepeatEnabled = vz.ReadTrueFalse(section, "RepeatEnabled", false);
  list.UseLongLines = vz.ReadTrueFalse(section, "UseLongLines", false);
  list.CurrentSet = Cut31(vz.ReadText(section, "CurrentSet"));
  list.ShowLabels = vz.ReadTrueFalse(section, "ShowLabels", true);
  list.LineColor = TColor(vz.ReadInt(section, kLineColor, int32_t(lineColor)));
  return list;
}

// Writes the keys LoadDayCounts reads, in the same True/False form, apart from the colour and
// width of single rows.
bool SaveDayCounts(const TCountsList& list, const QString& section)
{
  QList<QPair<QString, QString>> values;
  AppendRows(values, list.Rows);
  values.append({"RepeatEnabled", TrueFalse(list.RepeatEnabled)});
  values.append({"UseLongLines", TrueFalse(list.UseLongLines)});
  values.append({"CurrentSet", list.CurrentSet});
  values.append({"ShowLabels", TrueFalse(list.ShowLabels)});
  values.append({kLineColor, Num(list.LineColor)});
  return TVuZezoIni().WriteKeys(section, values);
}

// The flag internal must be the one used for loading the section: true for "Time2Ratios", false
// for "Time3Ratios". Otherwise a "UseInternal" key is written that the loader doesn't read, or one
// it does read is left out of the write.
bool SaveTimeSection(const TRatioList& list, const QString& section, bool internal)
{
  QList<QPair<QString, QString>> values;
  AppendRows(values, list.Rows);
  if (internal)
    values.append({"UseInternal", TrueFalse(list.UseInternal)});
  values.append({"UseLongLines", TrueFalse(list.UseLongLines)});
  values.append({"CurrentSet", list.CurrentSet});
  values.append({"ShowLabels", TrueFalse(list.ShowLabels)});
  values.append({kLineColor, Num(list.LineColor)});
  return TVuZezoIni().WriteKeys(section, values);
}

// The pairs shared by SavePriceOptions and SaveWithRows. The two mode words must stay equal to
// those CreatePrice compares with, since it takes any other word as "Range" or "HiLo".
QList<QPair<QString, QString>> PriceOptionValues(const TRatioList& list)
{
  return {{"Option", list.PercentMode ? "Percent" : "Range"},
          {"Prices", list.UseCloses ? "Close" : "HiLo"},
          {"CurrentSet", list.CurrentSet},
          {"ShowLabels", OneZero(list.ShowLabels)},
          {"ShowReferenceLines", OneZero(list.ShowReferenceLines)},
          {"ShowAllProjections", OneZero(list.ShowAllProjections)}};
}

// The value text of a row: from the third character, at most ten.
QString RowValue(const QString& text) { return text.mid(2, 10); }

}  // namespace

// ---- rows

TRatio::TRatio(const QString& key, const QString& text, int32_t width, TColor color)
  : Name(key.left(31)), Selected(text.startsWith(QLatin1Char('1'))), Width(width), Color(color)
{
  // StrToFloatAnySep raises EConvertError on text that is no number, and the constructor lets it
  // through. LoadRatioRows catches it and puts a blank row in its place.
  Value = float(StrToFloatAnySep(RowValue(text)));
}

// Rounds to three decimals, so 0.38197 is stored as "0.382" and comes back as that. The format
// pads to six characters, giving " 0.618", and trimming the blank is what makes the number start
// right after the comma.
QString TRatio::AsText() const
{
  return (Selected ? QStringLiteral("1,") : QStringLiteral("0,")) +
         QString::asprintf("%6.3f", double(Value)).trimmed();
}

// Parses "tick,AxB" into the quotient A / B: "0,3x2" gives 1.5 and "0,1x4" gives 0.25. Unlike
// TRatio it doesn't raise an error; text that can't be split or read leaves the value at 1.
TGannRatio::TGannRatio(const QString& key, const QString& text, int32_t width, TColor color)
{
  Name = key.left(31);
  Selected = text.startsWith(QLatin1Char('1'));
  Width = width;
  Color = color;
  Value = 1.0f;
  const int comma = text.indexOf(QLatin1Char(','));
  const int x = text.indexOf(QLatin1Char('x'));
  // The "x" has to follow the comma, because the first number is cut from between the two. In
  // "0,2x1" the comma is at 1 and the "x" at 3, so one character, "2", is taken.
  if (comma < 0 || x < 0 || x < comma)
    return;
  double a = 0, b = 0;
  // The test for zero keeps the division below defined, and the default fillers "1x0" do end up
  // here with Value still 1.
  if (!TryStrToFloatAnySep(text.mid(comma + 1, x - comma - 1), a) ||
      !TryStrToFloatAnySep(text.mid(x + 1, 10), b) || b == 0)
    return;
  Value = float(a / b);
}

// Accepts whole numbers only: "1,21" gives a ticked row with Count 21, while "1,21.5" raises
// EConvertError. LoadCountRows relies on that exception to spot a bad row.
TCount::TCount(const QString& key, const QString& text, int32_t width, TColor color)
  : Name(key.left(31)), Selected(text.startsWith(QLatin1Char('1'))), Width(width), Color(color)
{
  // toInt reports failure through ok and returns 0, which would otherwise look like an ordinary
  // zero row.
  bool ok = false;
  Count = RowValue(text).trimmed().toInt(&ok);
  if (!ok)
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(RowValue(text)));
}

QString TCount::AsText() const
{
  return (Selected ? QStringLiteral("1,") : QStringLiteral("0,")) + QString::number(Count);
}

// ---- loaders

std::vector<TRatio> TVuZezoIni::LoadRatioRows(const QString& section, const std::vector<QString>& defaults,
                                              int rowCount, bool gann) const
{
  // Returns exactly rowCount rows in key order, whatever the file holds, so that a row number
  // always leads to the same element. Text, colour and width are separate keys with separate
  // defaults; a missing colour is 0 and a missing width is 1.
  std::vector<TRatio> rows;
  rows.reserve(size_t(rowCount));
  for (int i = 1; i <= rowCount; ++i) {
    const QString key = RowKey(i);
    const TColor color = TColor(ReadInt(section, "Color" + Num(i), 0));
    const int32_t width = ReadInt(section, "Width" + Num(i), 1);
    // The default comes from element i - 1, since keys start at 1. A default list shorter than
    // rowCount is continued with zero rows.
    const QString def = i <= int(defaults.size()) ? defaults[size_t(i - 1)] : QStringLiteral("0,0.000");
    const QString text = ini_.ReadString(section, key, def);
    // Gann rows bypass the try block, as TGannRatio turns bad text into 1 itself. The vector holds
    // plain TRatio elements, so what remains is the computed quotient and not the "AxB" text.
    if (gann) {
      rows.push_back(TGannRatio(key, text, width, color));
      continue;
    }
    // If the constructor throws, emplace_back adds nothing, so the handler can append one
    // replacement without doubling the row.
    try {
      rows.emplace_back(key, text, width, color);
    } catch (const EConvertError&) {
      LogWarning(QStringLiteral("Settings row [%1] %2=%3 is no ratio; row left out")
                   .arg(section, key, text));
      // The replacement holds the place of the bad row. Without it, later rows would move up and
      // no longer match their keys. It keeps the key as Name, so saving the list writes to that
      // key again and replaces the unreadable text.
      TRatio blank;
      blank.Name = key;
      blank.Width = width;
      blank.Color = color;
      rows.push_back(blank);
    }
  }
  return rows;
}

// Works like LoadRatioRows, but with integer rows and the filler "0,0", which TCount can read; the
// ratio filler "0,0.000" would be rejected.
std::vector<TCount> TVuZezoIni::LoadCountRows(const QString& section, const std::vector<QString>& defaults,
                                              int rowCount) const
{
  std::vector<TCount> rows;
  for (int i = 1; i <= rowCount; ++i) {
    const QString key = RowKey(i);
    const TColor color = TColor(ReadInt(section, "Color" + Num(i), 0));
    const int32_t width = ReadInt(section, "Width" + Num(i), 1);
    const QString def = i <= int(defaults.size()) ? defaults[size_t(i - 1)] : QStringLiteral("0,0");
    const QString text = ini_.ReadString(section, key, def);
    try {
      rows.emplace_back(key, text, width, color);
    } catch (const EConvertError&) {
      LogWarning(QStringLiteral("Settings row [%1] %2=%3 is no count; row left out")
                   .arg(section, key, text));
      // As with ratios, a bad row is replaced in place, so the list keeps its length and key
      // order.
      TCount blank;
      blank.Name = key;
      blank.Width = width;
      blank.Color = color;
      rows.push_back(blank);
    }
  }
  return rows;
}

bool TVuZezoIni::ReadTrueFalse(const QString& section, const QString& key, bool def) const
{
  // The default is passed as text so that it takes the same comparison as a stored value. It
  // counts for a missing key only: a stored "true" or "1" gives false, even when def is true.
  return ini_.ReadString(section, key, TrueFalse(def)) == QLatin1String("True");
}

bool TVuZezoIni::ReadYesNo(const QString& section, const QString& key, bool def) const
{
  // As in ReadTrueFalse, the comparison is exact, and any stored text other than "Yes" gives false
  // whatever the default.
  return ini_.ReadString(section, key, YesNo(def)) == QLatin1String("Yes");
}

bool TVuZezoIni::ReadSwitch(const QString& section, const QString& key, bool def) const
{
  return ini_.ReadBool(section, key, def);
}

bool TVuZezoIni::ReadFlag(const QString& section, const QString& key, bool def) const
{
  // Takes both stored forms: the words True and False in any case and with blanks around them, and
  // otherwise whatever ReadBool makes of the key. A missing key gives empty text here, matches
  // neither word and so reaches ReadBool, which gets the default.
  const QString text = ini_.ReadString(section, key, QString()).trimmed();
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    return false;
  return ini_.ReadBool(section, key, def);
}

int32_t TVuZezoIni::ReadInt(const QString& section, const QString& key, int32_t def) const
{
  return ini_.ReadInteger(section, key, def);
}

QString TVuZezoIni::ReadText(const QString& section, const QString& key, const QString& def) const
{
  return ini_.ReadString(section, key, def);
}

// The common exit of the savers: returns false after logging, so callers need not log again. The
// values must already be in the form their loader expects, as nothing is converted here.
bool TVuZezoIni::WriteKeys(const QString& section, const QList<QPair<QString, QString>>& values)
{
  const bool ok = ini_.WriteSection(section, values, false);
  if (!ok) {
    // Tells the two kinds of failure apart after the event. EntryProblem is asked about the pairs
    // in order until one gives a text; if none does, the fault is taken to lie in writing the file
    // and its path is logged.
    QString problem;
    for (const auto& kv : values)
      if (problem.isEmpty())
        problem = TIniFile::EntryProblem(section, kv.first, kv.second);
    LogError(problem.isEmpty() ? "Cannot write settings file " + ini_.ResolvedPath()
                               : "Settings write refused: " + problem + " in " + ini_.ResolvedPath());
  }
  return ok;
}

// ---- ratio lists

TRatioList TRatioList::CreateFibTimeAutoHHLL() { return LoadAutoTime("FibTimeAutoHHLLRatios"); }
TRatioList TRatioList::CreateFibTimeAutoRet() { return LoadAutoTime("FibTimeAutoRETRatios"); }
TRatioList TRatioList::CreateFibTimeAutoApp() { return LoadAutoTime("FibTimeAutoAPPRatios"); }
TRatioList TRatioList::CreateTime2() { return LoadTimeSection("Time2Ratios", 18, true, true); }
TRatioList TRatioList::CreateTime3() { return LoadTimeSection("Time3Ratios", 18, false, true); }
// Time3 has no "UseInternal" key, and this section has no "Line Color", hence the different flags.
// LineColor keeps its initial value here.
TRatioList TRatioList::CreateCycleTime2() { return LoadTimeSection(kCT2, 18, true, false); }

TRatioList TRatioList::CreatePrice(const QString& section)
{
  const TVuZezoIni vz;
  TRatioList list;
  // This one section starts its default ratios at 0.236; the name is matched without regard to
  // case. The choice affects missing rows only, since stored rows win over either table.
  const bool from236 = section.compare(QLatin1String("FibWave4RetW1_3"), Qt::CaseInsensitive) == 0;
  list.Rows = vz.LoadRatioRows(section, from236 ? PriceRatiosFrom236() : PriceRatios(), 16);
  // Only the exact word "Percent" turns the percent mode on, so a missing or unknown word falls
  // back to the range mode. "Prices" works the same way with "Close".
  list.PercentMode = vz.ReadText(section, "Option", "Range") == QLatin1String("Percent");
  list.UseCloses = vz.ReadText(section, "Prices", "HiLo") == QLatin1String("Close");
  list.CurrentSet = Cut31(vz.ReadText(section, "CurrentSet"));
  // The three display flags are stored as 1/0 in price sections, so reading them with
  // ReadTrueFalse would turn every stored "1" into false.
  list.ShowLabels = vz.ReadSwitch(section, "ShowLabels", true);
  list.ShowReferenceLines = vz.ReadSwitch(section, "ShowReferenceLines", true);
  list.ShowAllProjections = vz.ReadSwitch(section, "ShowAllProjections", true);
  return list;
}

TRatioList TRatioList::CreateGann()
{
  const QString section = QStringLiteral("GannOptions");
  const TVuZezoIni vz;
  TRatioList list;
  // The last argument selects the "AxB" parser. With the plain one, a text such as "0,2x1" would
  // not be read as the quotient 2.
  list.Rows = vz.LoadRatioRows(section, GannRatios(), 18, true);
  list.DrawUp = vz.ReadText(section, "DrawDir", "Up") == QLatin1String("Up");
  list.UseTics = vz.ReadText(section, "Define1x1", "Draw") == QLatin1String("UseTics");
  list.Extend = vz.ReadSwitch(section, "Extend", false);
  list.TicsPerBar = vz.ReadInt(section, "TicsPerBar", 10);
  list.CurrentSet = Cut31(vz.ReadText(section, "CurrentSet"));
  return list;
}

TRatioList TRatioList::CreatePTSquare()
{
  const QString section = QStringLiteral("PTSquareOptions");
  const TVuZezoIni vz;
  TRatioList list;
  list.ShowLabels = vz.ReadSwitch(section, "ShowLabels", true);
  // One word sets two flags: "Spec" sets DefineBySize, "PricePerBar" sets PricePerBar, and "Draw"
  // or any other word leaves both off. After loading, at most one of them is true.
  const QString define = vz.ReadText(section, "Define1x1", "Draw");
  list.DefineBySize = define == QLatin1String("Spec");
  list.PricePerBar = define == QLatin1String("PricePerBar");
  list.PriceUnits = vz.ReadInt(section, "Price", 100);
  list.TimeUnits = vz.ReadInt(section, "Time", 100);
  list.UseTics = vz.ReadText(section, "Units", "Whole") == QLatin1String("Tics");
  list.PricePerTick = vz.ReadInt(section, "PricePerTick", 1);
  list.DrawDirectionUp = vz.ReadText(section, "DrawDirection", "Up") == QLatin1String("Up");
  list.Reflect = vz.ReadSwitch(section, "Reflect", false);
  list.Snap = vz.ReadSwitch(section, "Snap", false);
  list.RepeatSquares = vz.ReadSwitch(section, "Repeat", false);
  list.BoxOnly = vz.ReadSwitch(section, "BoxOnly", false);
  list.DrawBorder = vz.ReadSwitch(section, "DrawBorder", true);
  list.BoxColor = TColor(vz.ReadInt(section, "BoxColor", 0x808080));
  list.CurrentSet = Cut31(vz.ReadText(section, "CurrentSet"));
  return list;
}

TRatioList TRatioList::CreatePricePct()
{
  const QString section = QStringLiteral("PricePctRatios");
  const TVuZezoIni vz;
  TRatioList list;
  // The rows are percentages and not fractions: 25.0 means 25 and is written back as "25.000".
  list.Rows = vz.LoadRatioRows(section, Unselected({"17.5", "25.0", "35.0", "50.0", "75.0", "100.0"}, 12, "0.0"), 12);
  list.LineColor = TColor(vz.ReadInt(section, kLineColor, 0xFF00FF));
  return list;
}

TRatioList TRatioList::CreateRetAngle()
{
  const QString section = QStringLiteral("RetAngleRatios");
  const TVuZezoIni vz;
  TRatioList list;
  list.Rows = vz.LoadRatioRows(section, Unselected({"0.125", "0.250", "0.375", "0.382", "0.500", "0.618",
                                                    "0.625", "0.750", "0.875"}, 12, "0.000"), 12);
  list.CurrentSet = Cut31(vz.ReadText(section, "CurrentSet"));
  list.LineColor = TColor(vz.ReadInt(section, kLineColor, 0x8000));
  // These two flags are read as integers, and any value other than 0 counts as on. The saver
  // writes 1 or 0, which fits.
  list.UseCloses = vz.ReadInt(section, "Use Closes", 0) != 0;
  list.Automatic = vz.ReadInt(section, "Automatic", 0) != 0;
  list.Snap = vz.ReadSwitch(section, "Snap", false);
  return list;
}

bool TRatioList::SavePTSquare() const
{
  // Folds the two flags back into one word. Should a caller have set both, PricePerBar wins, so
  // the next load gives DefineBySize as false.
  const char* define = PricePerBar ? "PricePerBar" : DefineBySize ? "Spec" : "Draw";
  return TVuZezoIni().WriteKeys("PTSquareOptions", {{"ShowLabels", OneZero(ShowLabels)},
                                                    {"Define1x1", define},
                                                    {"DrawDirection", DrawDirectionUp ? "Up" : "Down"},
                                                    {"Price", Num(PriceUnits)},
                                                    {"Time", Num(TimeUnits)},
                                                    {"Units", UseTics ? "Tics" : "Whole"},
                                                    {"CurrentSet", CurrentSet},
                                                    {"Reflect", OneZero(Reflect)},
                                                    {"Repeat", OneZero(RepeatSquares)},
                                                    {"DrawBorder", OneZero(DrawBorder)},
                                                    {"BoxOnly", OneZero(BoxOnly)},
                                                    {"PricePerTick", Num(PricePerTick)},
                                                    {"Snap", OneZero(Snap)},
                                                    {"BoxColor", Num(BoxColor)}});
}

bool TRatioList::SavePricePct() const
{
  QList<QPair<QString, QString>> values;
  AppendRows(values, Rows);
  values.append({kLineColor, Num(LineColor)});
  return TVuZezoIni().WriteKeys("PricePctRatios", values);
}

// The keys "Use Closes" and "Automatic" are written as 1/0 because CreateRetAngle reads them with
// ReadInt; the words True or False would not fit there.
bool TRatioList::SaveRetAngle() const
{
  QList<QPair<QString, QString>> values;
  AppendRows(values, Rows);
  values.append({kLineColor, Num(LineColor)});
  values.append({QStringLiteral("Use Closes"), OneZero(UseCloses)});
  values.append({QStringLiteral("Automatic"), OneZero(Automatic)});
  values.append({QStringLiteral("CurrentSet"), CurrentSet});
  values.append({QStringLiteral("Snap"), OneZero(Snap)});
  return TVuZezoIni().WriteKeys("RetAngleRatios", values);
}

TAndrewsOptions TAndrewsOptions::Create()
{
  const QString section = QStringLiteral("AndrewsOptions");
  const TVuZezoIni vz;
  TAndrewsOptions o;
  o.Rows = vz.LoadRatioRows(section, TimeRatios(10), 10);
  o.CurrentSet = Cut31(vz.ReadText(section, "CurrentSet"));
  // Negative counts from the file become 0, so code that uses the loaded struct sees counts of 0
  // or more. There is no upper limit here.
  o.UpperLineCount = std::max(0, vz.ReadInt(section, "UpperLineCnt", 0));
  o.LowerLineCount = std::max(0, vz.ReadInt(section, "LowerLineCnt", 0));
  // "AutoSchiff" is stored as Yes/No while "Extend" in the same section is 1/0; Save keeps the
  // same split.
  o.AutoSchiff = vz.ReadYesNo(section, "AutoSchiff", false);
  o.LineColor = TColor(vz.ReadInt(section, kLineColor, 0xFF00FF));
  o.Extend = vz.ReadSwitch(section, "Extend", false);
  return o;
}

// Writes the options alone. The ratio rows loaded by Create are not passed on, so a change made to
// Rows in memory is not stored by this call.
bool TAndrewsOptions::Save() const
{
  return TVuZezoIni().WriteKeys("AndrewsOptions", {{"CurrentSet", CurrentSet},
                                                   {"UpperLineCnt", Num(UpperLineCount)},
                                                   {"LowerLineCnt", Num(LowerLineCount)},
                                                   {"AutoSchiff", YesNo(AutoSchiff)},
                                                   {"Extend", OneZero(Extend)},
                                                   {kLineColor, Num(LineColor)}});
}

TBabsonOptions TBabsonOptions::Create()
{
  const QString section = QStringLiteral("BabsonOptions");
  const TVuZezoIni vz;
  TBabsonOptions o;
  o.Rows = vz.LoadRatioRows(section, TimeRatios(10), 10);
  o.CurrentSet = Cut31(vz.ReadText(section, "CurrentSet"));
  o.UpperLineCount = std::max(0, vz.ReadInt(section, "UpperLineCnt", 0));
  o.LowerLineCount = std::max(0, vz.ReadInt(section, "LowerLineCnt", 0));
  // Division lines get the same lower limit of 0 as the other two counts.
  o.DivisionLineCount = std::max(0, vz.ReadInt(section, "DivisionLineCnt", 0));
  o.FibDivisions = vz.ReadYesNo(section, "FibDivisions", false);
  o.Extend = vz.ReadSwitch(section, "Extend", false);
  o.LineColor = TColor(vz.ReadInt(section, kLineColor, 0x8000));
  return o;
}

// Like TAndrewsOptions::Save it leaves Rows out of the write, and "FibDivisions" is the one Yes/No
// key among 1/0 flags.
bool TBabsonOptions::Save() const
{
  return TVuZezoIni().WriteKeys("BabsonOptions", {{"CurrentSet", CurrentSet},
                                                  {"UpperLineCnt", Num(UpperLineCount)},
                                                  {"LowerLineCnt", Num(LowerLineCount)},
                                                  {"DivisionLineCnt", Num(DivisionLineCount)},
                                                  {"FibDivisions", YesNo(FibDivisions)},
                                                  {"Extend", OneZero(Extend)},
                                                  {kLineColor, Num(LineColor)}});
}

// Reads nothing but rows, for sections given by name; the options of the returned list keep their
// initial values. The defaults are sized to rowCount, and a count above nine is filled with zero
// rows.
TRatioList TRatioList::CreateNamed(const QString& section, int rowCount)
{
  TRatioList list;
  list.Rows = TVuZezoIni().LoadRatioRows(section, TimeRatios(rowCount), rowCount);
  return list;
}

// For changes to options only: the rows of the list are not part of the write. SaveWithRows sends
// the same options followed by the rows.
bool TRatioList::SavePriceOptions(const QString& section) const
{
  return TVuZezoIni().WriteKeys(section, PriceOptionValues(*this));
}

bool TRatioList::SaveWithRows(const QString& section) const
{
  QList<QPair<QString, QString>> values = PriceOptionValues(*this);
  AppendRows(values, Rows);
  return TVuZezoIni().WriteKeys(section, values);
}

bool TRatioList::SaveTime2() const { return SaveTimeSection(*this, "Time2Ratios", true); }
bool TRatioList::SaveTime3() const { return SaveTimeSection(*this, "Time3Ratios", false); }

// Rows are not written. AsText would store a quotient such as "0,2.000", which has no "x", and
// TGannRatio would read it back as 1 and not as 2.
bool TRatioList::SaveGann() const
{
  return TVuZezoIni().WriteKeys("GannOptions", {{"DrawDir", DrawUp ? "Up" : "Down"},
                                                {"Define1x1", UseTics ? "UseTics" : "Draw"},
                                                {"Extend", OneZero(Extend)},
                                                {"TicsPerBar", Num(TicsPerBar)},
                                                {kLineColor, Num(LineColor)},
                                                {"CurrentSet", CurrentSet}});
}

// Stops at the first ticked row; an empty list gives false.
bool TRatioList::HasSelectedRow() const
{
  for (const TRatio& r : Rows)
    if (r.Selected)
      return true;
  return false;
}

// ---- count lists

TCountsList TCountsList::CreateCalendarDays() { return LoadDayCounts("CDTimeCounts", 0x8000); }
TCountsList TCountsList::CreateTradingDays() { return LoadDayCounts("TDTimeCounts", 0xFF0000); }

TCountsList TCountsList::CreatePriceCounts()
{
  const QString section = QStringLiteral("PriceCounts");
  const TVuZezoIni vz;
  TCountsList list;
  // Takes the 36 price counts as defaults and not the day counts; both tables hold integers, so
  // TCount reads either.
  list.Rows = vz.LoadCountRows(section, PriceCountRows(), 36);
  list.RepeatEnabled = vz.ReadTrueFalse(section, "RepeatEnabled", false);
  list.UseTics = vz.ReadText(section, "Units", "Whole") == QLatin1String("Tics");
  list.CurrentSet = Cut31(vz.ReadText(section, "CurrentSet"));
  list.ShowLabels = vz.ReadTrueFalse(section, "ShowLabels", true);
  // The section mixes two forms: "ShowLabels" and "RepeatEnabled" are True/False, while "Start at
  // zero" is 1/0. SavePriceCounts must keep each key in its own form.
  list.StartAtZero = vz.ReadSwitch(section, "Start at zero", false);
  list.LineColor = TColor(vz.ReadInt(section, kLineColor, 0xFF0000));
  return list;
}

bool TCountsList::SaveCalendarDays() const { return SaveDayCounts(*this, "CDTimeCounts"); }
bool TCountsList::SaveTradingDays() const { return SaveDayCounts(*this, "TDTimeCounts"); }

bool TCountsList::SavePriceCounts() const
{
  QList<QPair<QString, QString>> values;
  AppendRows(values, Rows);
  values.append({QStringLiteral("Units"), UseTics ? QStringLiteral("Tics") : QStringLiteral("Whole")});
  values.append({"RepeatEnabled", TrueFalse(RepeatEnabled)});
  values.append({"CurrentSet", CurrentSet});
  values.append({"ShowLabels", TrueFalse(ShowLabels)});
  values.append({"Start at zero", OneZero(StartAtZero)});
  values.append({kLineColor, Num(LineColor)});
  return TVuZezoIni().WriteKeys("PriceCounts", values);
}

// ---- option sections

TDateFileOptions TDateFileOptions::Create()
{
  const QString section = QStringLiteral("DateFileOptions");
  const TVuZezoIni vz;
  // The fresh object supplies the defaults: its initial values are passed to the readers, so a
  // missing key leaves the field as it was. This keeps the defaults in one place, the struct
  // itself.
  TDateFileOptions o;
  o.LineColor = TColor(vz.ReadInt(section, kLineColor, int32_t(o.LineColor)));
  o.ShowLabels = vz.ReadSwitch(section, "ShowLabels", o.ShowLabels);
  o.LongLines = vz.ReadSwitch(section, "Long Lines", o.LongLines);
  o.DataFileName = vz.ReadText(section, "Datafilename");
  return o;
}

bool TDateFileOptions::Save() const
{
  return TVuZezoIni().WriteKeys("DateFileOptions", {{kLineColor, Num(LineColor)},
                                                    {"ShowLabels", OneZero(ShowLabels)},
                                                    {"Long Lines", OneZero(LongLines)},
                                                    {"Datafilename", DataFileName}});
}

// The line count is held between 0 and kMaxAccordionLines, so a negative number in the file gives
// 0. Note the key "Linecolor" in one word, next to "Long Lines" in two.
TCycleAccordionOptions TCycleAccordionOptions::Create()
{
  const QString section = QStringLiteral("CycleAccordion");
  const TVuZezoIni vz;
  TCycleAccordionOptions o;
  // As many lines as the end-of-screen mode draws at most.
  o.LineCount = std::clamp(vz.ReadInt(section, "LineCount", o.LineCount), 0, kMaxAccordionLines);
  o.ToEndOfScreen = vz.ReadSwitch(section, "ToEndOfScreen", o.ToEndOfScreen);
  o.LongLines = vz.ReadSwitch(section, "Long Lines", o.LongLines);
  o.LineColor = TColor(vz.ReadInt(section, "Linecolor", int32_t(o.LineColor)));
  o.ShowLabels = vz.ReadSwitch(section, "ShowLabels", o.ShowLabels);
  return o;
}

bool TCycleAccordionOptions::Save() const
{
  return TVuZezoIni().WriteKeys("CycleAccordion", {{"LineCount", Num(LineCount)},
                                                   {"ToEndOfScreen", OneZero(ToEndOfScreen)},
                                                   {"Long Lines", OneZero(LongLines)},
                                                   {"Linecolor", Num(LineColor)},
                                                   {"ShowLabels", OneZero(ShowLabels)}});
}

// Extension is kept as plain text and not checked or converted here; whoever uses it has to parse
// it.
TTrendOptions TTrendOptions::Create()
{
  const TVuZezoIni vz;
  TTrendOptions o;
  o.Extension = vz.ReadText("TrendOptions", "Extension", o.Extension);
  o.LineColor = TColor(vz.ReadInt("TrendOptions", kLineColor, int32_t(o.LineColor)));
  return o;
}

bool TTrendOptions::Save() const
{
  return TVuZezoIni().WriteKeys("TrendOptions", {{"Extension", Extension}, {kLineColor, Num(LineColor)}});
}

TParallelOptions TParallelOptions::Create()
{
  TParallelOptions o;
  o.LineColor = TColor(TVuZezoIni().ReadInt("ParallelOptions", kLineColor, int32_t(o.LineColor)));
  return o;
}

bool TParallelOptions::Save() const
{
  return TVuZezoIni().WriteKeys("ParallelOptions", {{kLineColor, Num(LineColor)}});
}

TRegressionOptions TRegressionOptions::Create()
{
  const QString section = QStringLiteral("RegressionOptions");
  const TVuZezoIni vz;
  TRegressionOptions o;
  o.ShowTrendLine = vz.ReadSwitch(section, "ShowTrendLine", o.ShowTrendLine);
  o.ShowSDBands = vz.ReadSwitch(section, "ShowSDBands", o.ShowSDBands);
  o.AutoUpdate = vz.ReadSwitch(section, "AutoUpdate", o.AutoUpdate);
  o.PriceType = vz.ReadInt(section, "PriceType", o.PriceType);
  // IniReadFloat returns the default for a missing key but raises EConvertError on unreadable
  // text. It throws before the assignment, so UpperSDs keeps its initial value. Each key has its
  // own try block so that a bad upper value doesn't stop the lower one from being read.
  try {
    o.UpperSDs = float(IniReadFloat(vz.Ini(), section, "UpperSDs", o.UpperSDs));
  } catch (const EConvertError&) {
    LogWarning(QStringLiteral("Settings key [RegressionOptions] UpperSDs is no number; default used"));
  }
  try {
    o.LowerSDs = float(IniReadFloat(vz.Ini(), section, "LowerSDs", o.LowerSDs));
  } catch (const EConvertError&) {
    LogWarning(QStringLiteral("Settings key [RegressionOptions] LowerSDs is no number; default used"));
  }
  o.LineColor = TColor(vz.ReadInt(section, kLineColor, int32_t(o.LineColor)));
  return o;
}

bool TRegressionOptions::Save() const
{
  TVuZezoIni vz;
  const QString section = QStringLiteral("RegressionOptions");
  // The keyed options go first, and a failure there ends the save before the two real numbers are
  // touched.
  if (!vz.WriteKeys(section, {{"ShowTrendLine", OneZero(ShowTrendLine)},
                              {"ShowSDBands", OneZero(ShowSDBands)},
                              {"AutoUpdate", OneZero(AutoUpdate)},
                              {"PriceType", Num(PriceType)},
                              {kLineColor, Num(LineColor)}}))
    return false;
  // IniWriteFloat stores three decimals with "." as the mark, the form IniReadFloat reads back
  // under any locale. It returns no result, so the return value of Save stands for the first
  // write.
  IniWriteFloat(vz.Ini(), section, "UpperSDs", UpperSDs);
  IniWriteFloat(vz.Ini(), section, "LowerSDs", LowerSDs);
  return true;
}

TLastDayProjectionOptions TLastDayProjectionOptions::Create()
{
  const QString section = QStringLiteral("Last Day Projection");
  const TVuZezoIni vz;
  TLastDayProjectionOptions o;
  o.PrintLabels = vz.ReadSwitch(section, "PrintLabels", o.PrintLabels);
  // The four price keys are lower case, unlike "PrintLabels"; Save uses the same spelling.
  o.Open = vz.ReadSwitch(section, "open", o.Open);
  o.High = vz.ReadSwitch(section, "high", o.High);
  o.Low = vz.ReadSwitch(section, "low", o.Low);
  o.Close = vz.ReadSwitch(section, "close", o.Close);
  o.LineColor = TColor(vz.ReadInt(section, kLineColor, int32_t(o.LineColor)));
  return o;
}

bool TLastDayProjectionOptions::Save() const
{
  return TVuZezoIni().WriteKeys("Last Day Projection", {{"PrintLabels", OneZero(PrintLabels)},
                                                        {"open", OneZero(Open)},
                                                        {"high", OneZero(High)},
                                                        {"low", OneZero(Low)},
                                                        {"close", OneZero(Close)},
                                                        {kLineColor, Num(LineColor)}});
}

TDailyPivotLevelsOptions TDailyPivotLevelsOptions::Create()
{
  const QString section = QStringLiteral("Daily Pivot Levels");
  const TVuZezoIni vz;
  TDailyPivotLevelsOptions o;
  // The initial values of the struct again serve as defaults, so changing one there changes what a
  // user without a stored key gets.
  o.PrintLabels = vz.ReadSwitch(section, "PrintLabels", o.PrintLabels);
  o.R1 = vz.ReadSwitch(section, "R1", o.R1);
  o.S1 = vz.ReadSwitch(section, "S1", o.S1);
  o.R2 = vz.ReadSwitch(section, "R2", o.R2);
  o.S2 = vz.ReadSwitch(section, "S2", o.S2);
  o.Thick = vz.ReadSwitch(section, "Thick", o.Thick);
  o.LineColor = TColor(vz.ReadInt(section, kLineColor, int32_t(o.LineColor)));
  return o;
}

bool TDailyPivotLevelsOptions::Save() const
{
  return TVuZezoIni().WriteKeys("Daily Pivot Levels", {{"PrintLabels", OneZero(PrintLabels)},
                                                       {"R1", OneZero(R1)},
                                                       {"S1", OneZero(S1)},
                                                       {"R2", OneZero(R2)},
                                                       {"S2", OneZero(S2)},
                                                       {"Thick", OneZero(Thick)},
                                                       {kLineColor, Num(LineColor)}});
}

TBarLabelOptions TBarLabelOptions::Create()
{
  const QString section = QStringLiteral("BarLabelOptions");
  const TVuZezoIni vz;
  TBarLabelOptions o;
  // Nine Yes/No keys, all off when missing. The default is spelled out as false here and not taken
  // from the struct, so a changed initial value in TBarLabelOptions would have no effect on
  // loading.
  o.Date = vz.ReadYesNo(section, "Date", false);
  o.Price = vz.ReadYesNo(section, "Price", false);
  o.PriceChange = vz.ReadYesNo(section, "PriceChange", false);
  o.PercentChange = vz.ReadYesNo(section, "PercentChange", false);
  o.ROC = vz.ReadYesNo(section, "ROC", false);
  o.DeltaTD = vz.ReadYesNo(section, "DeltaTD", false);
  o.DeltaCD = vz.ReadYesNo(section, "DeltaCD", false);
  o.ShowClose = vz.ReadYesNo(section, "ShowClose", false);
  o.SwingRatios = vz.ReadYesNo(section, "SwingRatios", false);
  return o;
}

// Must use YesNo throughout: ReadYesNo would take a "1" or "True" as off.
bool TBarLabelOptions::Save() const
{
  return TVuZezoIni().WriteKeys("BarLabelOptions", {{"Date", YesNo(Date)},
                                                    {"Price", YesNo(Price)},
                                                    {"PriceChange", YesNo(PriceChange)},
                                                    {"PercentChange", YesNo(PercentChange)},
                                                    {"ROC", YesNo(ROC)},
                                                    {"DeltaTD", YesNo(DeltaTD)},
                                                    {"DeltaCD", YesNo(DeltaCD)},
                                                    {"ShowClose", YesNo(ShowClose)},
                                                    {"SwingRatios", YesNo(SwingRatios)}});
}

// Callers get def both for a missing key and for unreadable text, so they need no handler for
// EConvertError; the second case is logged as well.
double ReadDeskFloat(const QString& section, const QString& key, double def)
{
  const TVuZezoIni vz;
  try {
    return IniReadFloat(vz.Ini(), section, key, def);
  } catch (const EConvertError&) {
    LogWarning(QStringLiteral("Settings key [%1] %2 is no number; default used").arg(section, key));
    return def;
  }
}

// The value is rounded to three decimals in the file, so 0.12345 reads back as 0.123. Values that
// need finer steps have to be scaled first.
void WriteDeskFloat(const QString& section, const QString& key, double value)
{
  TVuZezoIni vz;
  IniWriteFloat(vz.Ini(), section, key, value);
}

// Rows are numbered from 1 as in the file. A number outside 1 to RowCount, or an empty row text,
// gives false.
bool TCT2Ratios::Selected(int row) const
{
  return row >= 1 && row <= RowCount && Rows[row - 1].startsWith('1');
}

// Converts on demand from the stored text, using the same cut as RowValue: "1,1.618" gives 1.618.
// A row out of range and text that is no number both give 0, so 0 can't be told from a stored
// zero.
double TCT2Ratios::Ratio(int row) const
{
  if (row < 1 || row > RowCount)
    return 0;
  try {
    return StrToFloatAnySep(Rows[row - 1].mid(2, 10));
  } catch (const EConvertError&) {
    return 0;
  }
}

// The path is asked for on construction. As the loaders and savers here create a new object per
// call, they follow a path that changes between calls.
TVuZezoIni::TVuZezoIni() : ini_(GetVuZezoIniPath()) {}

// Keeps the row texts unparsed, so writing them back changes no digits. Missing rows stay empty
// here, whereas CreateCycleTime2 fills the same section from TimeRatios.
TCT2Ratios TVuZezoIni::ReadCT2Ratios() const
{
  TCT2Ratios r;
  for (int i = 1; i <= TCT2Ratios::RowCount; ++i)
    r.Rows[i - 1] = ini_.ReadString(kCT2, RowKey(i), QString());
  // A missing "UseInternal" or "UseLongLines" gives empty text and so false, while "ShowLabels"
  // defaults to "True". This matches the defaults in LoadTimeSection.
  r.UseInternal = ini_.ReadString(kCT2, "UseInternal", QString()) == QLatin1String("True");
  r.UseLongLines = ini_.ReadString(kCT2, "UseLongLines", QString()) == QLatin1String("True");
  r.CurrentSet = ini_.ReadString(kCT2, "CurrentSet", QString());
  r.ShowLabels = ini_.ReadString(kCT2, "ShowLabels", "True") == QLatin1String("True");
  return r;
}

// Writes all rows as held, with no check of their form, then the options in the True/False form
// ReadCT2Ratios compares with. Failures are logged in the way WriteKeys does it.
bool TVuZezoIni::WriteCT2Ratios(const TCT2Ratios& ratios)
{
  QList<QPair<QString, QString>> values;
  for (int i = 1; i <= TCT2Ratios::RowCount; ++i)
    values.append({RowKey(i), ratios.Rows[i - 1]});
  values.append({"UseInternal", TrueFalse(ratios.UseInternal)});
  values.append({"UseLongLines", TrueFalse(ratios.UseLongLines)});
  values.append({"CurrentSet", ratios.CurrentSet});
  values.append({"ShowLabels", TrueFalse(ratios.ShowLabels)});
  const bool ok = ini_.WriteSection(kCT2, values, false);
  if (!ok) {
    QString problem;
    for (const auto& kv : values)
      if (problem.isEmpty())
        problem = TIniFile::EntryProblem(kCT2, kv.first, kv.second);
    LogError(problem.isEmpty() ? "Cannot write settings file " + ini_.ResolvedPath()
                               : "Settings write refused: " + problem + " in " + ini_.ResolvedPath());
  }
  return ok;
}

// Builds the settings as text in memory and writes no file. The rows come from the same tables the
// loaders use as defaults, but with some of them ticked, since the plain defaults are all off and
// a tool would have no selected level.
QByteArray DemoToolSettingsText()
{
  QByteArray out;
  // Appends one section: header, rows, options and a blank line. Ticked rows are given by number
  // from 1. The options text must be empty or end with a line break, because the blank line is
  // added straight after it.
  auto section = [&](const char* name, const std::vector<QString>& rows, int count,
                     std::initializer_list<int> selected, const char* options) {
    out += "[" + QByteArray(name) + "]\r\n";
    for (int i = 1; i <= count; ++i) {
      // A copy, because the tables are shared statics that the loaders use as unticked defaults.
      // Ticking overwrites the first character: "0,0.618" becomes "1,0.618".
      QString row = i <= int(rows.size()) ? rows[size_t(i - 1)] : QStringLiteral("0,0.000");
      if (std::find(selected.begin(), selected.end(), i) != selected.end())
        row[0] = QLatin1Char('1');
      out += RowKey(i).toLatin1() + "=" + row.toLatin1() + "\r\n";
    }
    out += options;
    out += "\r\n";
  };
  const char* timeOptions = "UseLongLines=True\r\nShowLabels=True\r\nLine Color=0\r\n";
  // Row numbers refer to TimeRatios, so 1, 3, 4, 5 and 6 tick 0.382, 0.618, 1.000, 1.618 and
  // 2.000. Inserting a ratio in that table would shift these picks.
  section("Time2Ratios", TimeRatios(18), 18, {1, 3, 4, 5, 6}, "UseInternal=False\r\nUseLongLines=True\r\n"
                                                               "ShowLabels=True\r\nLine Color=0\r\n");
  section("Time3Ratios", TimeRatios(18), 18, {1, 3, 4, 5}, timeOptions);
  // No "Line Color" line, because neither reader of this section looks for one.
  section("CT2Ratios", TimeRatios(18), 18, {1, 3, 4, 5}, "UseInternal=False\r\nUseLongLines=True\r\n"
                                                         "ShowLabels=True\r\n");
  for (const char* name : {"FibTimeAutoAPPRatios", "FibTimeAutoHHLLRatios", "FibTimeAutoRETRatios"})
    section(name, TimeRatios(5), 5, {3, 4}, "ShowLabels=True\r\nLine Color=0\r\n");
  // Ticks 21, 34 and 89. The colour 32768 is 0x8000, the default CreateCalendarDays uses.
  section("CDTimeCounts", DayCounts(), 36, {2, 4, 9}, "RepeatEnabled=False\r\nUseLongLines=True\r\n"
                                                      "ShowLabels=True\r\nLine Color=32768\r\n");
  // Ticks 13, 21, 34 and 55. 16711680 is 0xFF0000, again the default of the matching loader.
  section("TDTimeCounts", DayCounts(), 36, {1, 2, 4, 6}, "RepeatEnabled=False\r\nUseLongLines=True\r\n"
                                                         "ShowLabels=True\r\nLine Color=16711680\r\n");
  // Every tool of the left dock draws out of the box: the usual Fibonacci
  // ratios, a 1x1 Gann fan, a few percent levels, angles and counts.
  for (const char* name : {"FibPriceRetRatios", "AUTOFibPriceRetRatios", "FibWave2RetW1", "FibWave3RetW2",
                           "FibWave4RetW3", "FibWave5RetW4", "FibWave3_5RetW2", "FibWaveCRetWB",
                           "FibWaveGartleyRetWB", "FibWaveGartleyRet"})
    section(name, PriceRatios(), 16, {1, 2, 3}, "");
  // Rows 3, 5 and 7 of PriceRatios are 0.618, 1.000 and 1.618. No options are written for these
  // sections, so their loader supplies them.
  for (const char* name : {"FibPriceAppRatios", "AUTOFibPriceAppRatios", "FibPriceExpRatios", "FibWave3AppW1",
                           "FibWave4AppW2", "FibWave5AppW1", "FibWave5AppW1_3", "FibWaveCAppWA",
                           "FibWaveGartleyAppWA"})
    section(name, PriceRatios(), 16, {3, 5, 7}, "");
  // Needs its own table, as CreatePrice uses it for this section: rows 1 to 3 are 0.236, 0.382 and
  // 0.500.
  section("FibWave4RetW1_3", PriceRatiosFrom236(), 16, {1, 2, 3}, "");
  section("GannOptions", GannRatios(), 18, {5}, "");
  // Ticks 25, 50 and 100 percent. The list repeats the one in CreatePricePct, so the two have to
  // be changed together.
  section("PricePctRatios", Unselected({"17.5", "25.0", "35.0", "50.0", "75.0", "100.0"}, 12, "0.0"), 12,
          {2, 4, 6}, "");
  // Rows 4 to 6 are 0.382, 0.500 and 0.618. This list too is a copy, of the one in CreateRetAngle.
  section("RetAngleRatios",
          Unselected({"0.125", "0.250", "0.375", "0.382", "0.500", "0.618", "0.625", "0.750", "0.875"}, 12,
                     "0.000"),
          12, {4, 5, 6}, "");
  for (const char* name : {"AndrewsOptions", "BabsonOptions"})
    section(name, TimeRatios(10), 10, {3, 4}, "");
  for (const char* name : {"PTSquareHorizontalRatios", "PTSquareVerticalRatios", "PTSquareAngleRatios"})
    section(name, TimeRatios(12), 12, {1, 2, 3, 4}, "");
  section("PriceCounts", PriceCountRows(), 36, {2, 3, 4}, "");
  // The last two sections have no rows and are written out directly. Their keys must follow the
  // spelling in the Create methods, such as "Linecolor" here and "Line Color" below, or the
  // loaders would pass over them and use their defaults.
  out += "[CycleAccordion]\r\nLineCount=4\r\nToEndOfScreen=0\r\nLong Lines=1\r\nLinecolor=16711680\r\n"
         "ShowLabels=0\r\n\r\n";
  out += "[DateFileOptions]\r\nLine Color=16711935\r\nShowLabels=1\r\nLong Lines=1\r\nDatafilename=\r\n";
  return out;
}
