/*
 * Reads and writes settings by three routes: a TQvIniFile bound to one section between Open and
 * Close, free functions that open a TIniFile for a single call, and list functions that keep
 * strings under numbered keys. Writes pass their result to CheckWrite, so a failure ends up in the
 * log and the caller is not told. QvGlobals is the in-memory copy of some settings; LoadQvGlobals
 * fills it, and the functions at the end write single fields back.
 */
#include "core/settings/qvinifile.h"

#include <QFont>
#include <QHash>
#include <cmath>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/text/numberhelpers.h"

// Holds the built-in defaults until LoadQvGlobals has run.
TQvGlobals QvGlobals;

namespace {
// No separator is added, so GetRootDir has to end with one.
QString RootFile(const QString& fileName) { return GetRootDir() + fileName; }

// For okReal options Default is in tenths: 25 gives "2.5". For other kinds 25 gives "25".
QString DefaultText(const TOptionRec& option)
{
  if (option.Kind == okReal)
    return QString::number(option.Default / 10.0, 'f', 1);
  return QString::number(option.Default);
}

// A failed write is logged with its cause: an entry the file cannot hold
// (refused, the file unchanged) or a file that cannot be written.
void CheckWrite(bool ok, const TIniFile& ini, const QString& section,
                const QList<QPair<QString, QString>>& entries)
{
  if (ok)
    return;
  // Looks for the first entry that the format refuses and reports that one alone. If none is
  // refused, the cause must be the file itself.
  for (const auto& kv : entries) {
    const QString problem = TIniFile::EntryProblem(section, kv.first, kv.second);
    if (!problem.isEmpty()) {
      LogError(QStringLiteral("Settings write refused: ") + problem + QStringLiteral(" in ") +
               ini.ResolvedPath());
      return;
    }
  }
  LogError("Cannot write settings file " + ini.ResolvedPath());
}

// The value serves only to find the cause of a failure. Writers of numbers and flags pass none, so
// for them the diagnosis rests on section and key.
void CheckWrite(bool ok, const TIniFile& ini, const QString& section, const QString& key,
                const QString& value)
{
  CheckWrite(ok, ini, section, {{key, value}});
}

// These two keys share the section with the numbered items. "last item" holds the highest index,
// not the count.
const QString kLastItem = QStringLiteral("last item");
const QString kSorted = QStringLiteral("Sorted");
}  // namespace

TQvIniFile::TQvIniFile(const QString& section, const QString& fileName)
    : section_(section), fileName_(fileName)
{
}

TQvIniFile::~TQvIniFile() = default;

// Calling this again replaces the current TIniFile. Section and file name outlive Close, so the
// object can be reopened.
void TQvIniFile::Open() { ini_ = std::make_unique<TIniFile>(RootFile(fileName_)); }

void TQvIniFile::Close() { ini_.reset(); }

// Gate for access through ini_, which is null while closed. The caller passes its own name for the
// log and, on false, falls back to a default or skips the write.
bool TQvIniFile::CheckOpen(const char* what) const
{
  if (ini_)
    return true;
  LogError(QStringLiteral("TQvIniFile.%1 on a closed settings file: %2 [%3]")
               .arg(QLatin1String(what), fileName_, section_));
  return false;
}

QString TQvIniFile::ReadString(const QString& key) const
{
  if (!CheckOpen("ReadString"))
    return QString();
  return ini_->ReadString(section_, key, QString());
}

void TQvIniFile::WriteString(const QString& key, const QString& value)
{
  if (CheckOpen("WriteString"))
    CheckWrite(ini_->WriteString(section_, key, value), *ini_, section_, key, value);
}

bool TQvIniFile::ReadBool(const QString& key) const
{
  if (!CheckOpen("ReadBool"))
    return false;
  return ini_->ReadBool(section_, key, false);
}

void TQvIniFile::WriteBool(const QString& key, bool value)
{
  if (CheckOpen("WriteBool"))
    CheckWrite(ini_->WriteBool(section_, key, value), *ini_, section_, key, QString());
}

// A closed file gives the same answer as a missing key, the option's default.
int32_t TQvIniFile::ReadOptionInt(const TOptionRec& option) const
{
  if (!CheckOpen("ReadOptionInt"))
    return option.Default;
  return ini_->ReadInteger(section_, QLatin1String(option.Key), option.Default);
}

// The default applies only to a missing key or a closed file, where a Default of 25 arrives as
// "2.5". Text that is present but not a number gives 0 instead.
float TQvIniFile::ReadOptionReal(const TOptionRec& option) const
{
  const QString text = ReadOptionText(option);
  try {
    return static_cast<float>(StrToFloatAnySep(text));
  } catch (const EConvertError&) {
    return 0.0f;
  }
}

QString TQvIniFile::ReadOptionText(const TOptionRec& option) const
{
  if (!CheckOpen("ReadOptionText"))
    return DefaultText(option);
  return ini_->ReadString(section_, QLatin1String(option.Key), DefaultText(option));
}

// Only the exact text 1 counts as on; "true" is off. A missing key is on when DefaultText yields
// "1", which a Default of 1 does except for okReal, where it reads "0.1".
bool TQvIniFile::ReadOptionFlag(const TOptionRec& option) const
{
  return ReadOptionText(option) == QLatin1String("1");
}

void TQvIniFile::WriteOptionText(const TOptionRec& option, const QString& text)
{
  QString value = text;
  // Percent options are stored as the bare number, so "12 %" becomes "12". Text of other kinds is
  // stored unchanged.
  if (option.Kind == okPercent) {
    value.remove('%');
    value.remove(' ');
  }
  if (CheckOpen("WriteOptionText"))
    CheckWrite(ini_->WriteString(section_, QLatin1String(option.Key), value), *ini_, section_,
               QLatin1String(option.Key), value);
}

void TQvIniFile::WriteOptionInt(const TOptionRec& option, int32_t n)
{
  if (CheckOpen("WriteOptionInt"))
    CheckWrite(ini_->WriteInteger(section_, QLatin1String(option.Key), n), *ini_, section_,
               QLatin1String(option.Key), QString());
}

bool ReadIniBool(const QString& fileName, const QString& section, const QString& key, bool def)
{
  return TIniFile(RootFile(fileName)).ReadBool(section, key, def);
}

void WriteIniBool(const QString& fileName, const QString& section, const QString& key, bool value)
{
  TIniFile ini(RootFile(fileName));
  CheckWrite(ini.WriteBool(section, key, value), ini, section, key, QString());
}

int32_t ReadIniInteger(const QString& fileName, const QString& section, const QString& key,
                       int32_t def)
{
  return TIniFile(RootFile(fileName)).ReadInteger(section, key, def);
}

void WriteIniInteger(const QString& fileName, const QString& section, const QString& key,
                     int32_t value)
{
  TIniFile ini(RootFile(fileName));
  CheckWrite(ini.WriteInteger(section, key, value), ini, section, key, QString());
}

QString ReadIniString(const QString& fileName, const QString& section, const QString& key,
                      const QString& def)
{
  return TIniFile(RootFile(fileName)).ReadString(section, key, def);
}

void WriteIniString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value)
{
  TIniFile ini(RootFile(fileName));
  CheckWrite(ini.WriteString(section, key, value), ini, section, key, value);
}

QString QvIniName() { return QStringLiteral("QV.INI"); }

int32_t ReadGlobalInt(const QString& section, const QString& key, int32_t def)
{
  return TIniFile(GetIniPath()).ReadInteger(section, key, def);
}

void WriteGlobalInt(const QString& section, const QString& key, int32_t value)
{
  TIniFile ini(GetIniPath());
  CheckWrite(ini.WriteInteger(section, key, value), ini, section, key, QString());
}

bool ReadGlobalBool(const QString& section, const QString& key, bool def)
{
  return TIniFile(GetIniPath()).ReadBool(section, key, def);
}

void WriteGlobalBool(const QString& section, const QString& key, bool value)
{
  TIniFile ini(GetIniPath());
  CheckWrite(ini.WriteBool(section, key, value), ini, section, key, QString());
}

void IniWriteFloat(TIniFile& ini, const QString& section, const QString& key, double value)
{
  // Ten significant digits, then three decimals; the C form keeps "." in every locale.
  double rounded = value;
  // Limits the value to ten significant digits before the three decimals are applied:
  // 123456789.456 becomes 123456789.5 and is written as 123456789.500. Infinities and NaN skip
  // this step.
  if (std::isfinite(value))
    rounded = QString::number(value, 'g', 10).toDouble();
  CheckWrite(ini.WriteString(section, key, QString::number(rounded, 'f', 3)), ini, section, key,
             QString());
}

// "X" stands for a missing key, so a stored X also gives def. Unlike ReadOptionReal, nothing is
// caught here: an EConvertError from unreadable text reaches the caller.
double IniReadFloat(const TIniFile& ini, const QString& section, const QString& key, double def)
{
  const QString text = ini.ReadString(section, key, QStringLiteral("X"));
  if (text == QLatin1String("X"))
    return def;
  return StrToFloatAnySep(text);
}

namespace {
// Appends the stored items to `strings` without clearing it and returns the Sorted flag.
bool ReadListInto(const TIniFile& ini, const QString& section, QStringList& strings)
{
  const bool sorted = ini.ReadBool(section, kSorted, false);
  // Without this key the value is -1, the loop below does not run and the list counts as empty.
  const int32_t last = ini.ReadInteger(section, kLastItem, -1);
  // The section is read once; the first line of a key counts.
  QHash<QString, QString> values;
  // Counts each line of the section, the two special keys and repeated keys included, so it is a
  // generous upper limit for the item count.
  int keys = 0;
  for (const QString& line : ini.ReadSectionValues(section)) {
    // For a line without "=" the index is -1; left(-1) and mid(0) then both return the whole line,
    // which serves as key and value alike.
    const int eq = int(line.indexOf(QLatin1Char('=')));
    const QString key = line.left(eq).trimmed().toLower();
    if (!values.contains(key))
      values.insert(key, line.mid(eq + 1));
    ++keys;
  }
  // A count beyond the keys of the section is damage: read the items that are there.
  const bool damaged = last >= keys;
  if (damaged)
    LogWarning(QStringLiteral("List section [%1] of %2 gives last item %3 for fewer keys")
                   .arg(section, ini.ResolvedPath())
                   .arg(last));
  // In a sound section a missing number becomes an empty string, so later items keep their
  // positions: keys 0 and 2 with last item 2 give three strings. In a damaged one the first gap
  // ends the loop, which keeps a last item of 2000000000 from adding that many empty strings.
  for (int32_t i = 0; i <= last; ++i) {
    const auto it = values.constFind(QString::number(i));
    if (damaged && it == values.constEnd())
      break;
    strings << (it == values.constEnd() ? QString() : it.value());
  }
  return sorted;
}

QList<QPair<QString, QString>> ListValues(const QStringList& strings)
{
  QList<QPair<QString, QString>> values;
  for (int i = 0; i < strings.size(); ++i)
    values.append({QString::number(i), strings[i]});
  // Three strings give 2 and an empty list gives -1, which ReadListInto reads back as empty.
  values.append({kLastItem, QString::number(strings.size() - 1)});
  return values;
}
}  // namespace

// Puts the item at the front and drops earlier entries equal to it apart from case, so the newest
// spelling wins: adding B.TXT to a.txt, b.txt gives B.TXT, a.txt. The length of the list is not
// limited here.
void AddToMruList(const QString& section, const QString& item)
{
  TIniFile ini(GetIniPath());
  QStringList items;
  ReadListInto(ini, section, items);
  // Runs backwards so that removing an entry does not shift those still to be checked.
  for (int i = items.size() - 1; i >= 0; --i)
    if (items[i].compare(item, Qt::CaseInsensitive) == 0)
      items.removeAt(i);
  items.prepend(item);
  // Keys beyond the new end are left as they were; "last item" bounds the list.
  const QList<QPair<QString, QString>> values = ListValues(items);
  // Sorted is not among the values, so a flag already in the section is kept.
  CheckWrite(ini.WriteSection(section, values, false), ini, section, values);
}

// Differs from AppendIniList in emptying `strings` first, so old contents are gone even when the
// section is missing.
bool LoadIniList(const QString& section, QStringList& strings)
{
  strings.clear();
  return ReadListInto(TIniFile(GetIniPath()), section, strings);
}

bool AppendIniList(const QString& section, QStringList& strings)
{
  return ReadListInto(TIniFile(GetIniPath()), section, strings);
}

// Items, their end mark and the flag go out in one WriteSection call, so a single result covers
// the whole list.
void SaveIniList(const QString& section, const QStringList& strings, bool sorted)
{
  TIniFile ini(GetIniPath());
  QList<QPair<QString, QString>> values = ListValues(strings);
  values.append({kSorted, sorted ? QStringLiteral("1") : QStringLiteral("0")});
  CheckWrite(ini.WriteSection(section, values, true), ini, section, values);
}

void WritePathSetting(const QString& key, const QString& path)
{
  TIniFile ini(GetIniPath());
  CheckWrite(ini.WriteString(QStringLiteral("paths"), key, path), ini, QStringLiteral("paths"), key,
             path);
}

// A missing key gives an empty string, which callers cannot tell from a path stored as empty.
QString ReadPathSetting(const QString& key)
{
  return TIniFile(GetIniPath()).ReadString(QStringLiteral("paths"), key, QString());
}

// Missing keys reset the font to Tahoma, neither bold nor italic, whatever it was before. The
// colour is different: its value on entry is its own fallback.
void SetFontFromIni(QFont& font, int32_t& color, const QString& section)
{
  const TIniFile ini(GetIniPath());
  font.setFamily(ini.ReadString(section, QStringLiteral("fontName"), QStringLiteral("Tahoma")));
  const int32_t size = ini.ReadInteger(section, QStringLiteral("fontsize"), 7);
  // Qt accepts only point sizes above 0, so a stored 0 or negative size leaves the font's present
  // size.
  if (size > 0)
    font.setPointSize(size);
  color = ini.ReadInteger(section, QStringLiteral("fontColor"), color);
  font.setItalic(ini.ReadBool(section, QStringLiteral("italic"), false));
  font.setBold(ini.ReadBool(section, QStringLiteral("bold"), false));
}

void LoadQvGlobals()
{
  const TIniFile ini(GetIniPath());
  // Fallbacks come from a fresh TQvGlobals, not from the current values, so when settings are
  // loaded again a key that has been removed returns to its built-in default.
  const TQvGlobals d;
  TQvGlobals& g = QvGlobals;
  g.BarCount = ini.ReadInteger("Livedata", "BarCount", d.BarCount);
  g.LimitLiveBarsOnLoad = ini.ReadBool("Livedata", "LimitLiveBarsOnLoad", d.LimitLiveBarsOnLoad);
  g.MaxBars = ini.ReadInteger("Livedata", "MaxBars", d.MaxBars);
  g.LastPrice = ini.ReadBool("Display", "LastPrice", d.LastPrice);
  g.AlertPopUp = ini.ReadBool("Alerts", "popUp", d.AlertPopUp);
  g.LineLabelsWanted = ini.ReadBool("options", "LineLabelsWanted", d.LineLabelsWanted);
  g.TimerVisible = ini.ReadBool("options", "TimerVisible", d.TimerVisible);
  g.UseSnap = ini.ReadBool("options", "UseSnap", d.UseSnap);
  g.ShowIndicatorValues = ini.ReadBool("options", "ShowIndicatorValues", d.ShowIndicatorValues);
  g.ShowChartIndicatorValues =
      ini.ReadBool("options", "ShowChartIndicatorValues", d.ShowChartIndicatorValues);
  g.ComputationUpdateInterval =
      ini.ReadInteger("options", "ComputationUpdateInterval", d.ComputationUpdateInterval);
  g.CPUSharing = ini.ReadInteger("eSignal", "CPUSharing", d.CPUSharing);
  g.CPUSleep = ini.ReadInteger("eSignal", "CPUSleep", d.CPUSleep);
  g.MessageQueueSize = ini.ReadInteger("eSignal", "MessageQueueSize", d.MessageQueueSize);
  g.TickServerQueueSize = ini.ReadInteger("eSignal", "TickServerQueueSize", d.TickServerQueueSize);
}

// Memory is changed first, so the new count holds for this session even if the write fails and is
// merely logged. The two setters below work the same way.
void SetLiveBarCount(int32_t n)
{
  QvGlobals.BarCount = n;
  WriteGlobalInt("Livedata", "BarCount", n);
}

void SetTimerVisible(bool visible)
{
  QvGlobals.TimerVisible = visible;
  WriteGlobalBool("options", "TimerVisible", visible);
}

void SetShowChartIndicatorValues(bool on)
{
  QvGlobals.ShowChartIndicatorValues = on;
  WriteGlobalBool("options", "ShowChartIndicatorValues", on);
}

// Saves the field as it stands, so the caller has to set QvGlobals.AlertPopUp beforehand.
void SaveAlertPopUp() { WriteGlobalBool("Alerts", "popUp", QvGlobals.AlertPopUp); }

// Like SaveAlertPopUp, this expects the field in QvGlobals to be up to date already.
void SaveLineLabelsWanted()
{
  WriteGlobalBool("options", "LineLabelsWanted", QvGlobals.LineLabelsWanted);
}
