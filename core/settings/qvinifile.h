#pragma once
// Access to the settings files QV.INI and VuZezo.Ini in the installation root:
// a wrapper bound to one section that understands option records, single-key
// helpers, floats that read either decimal mark, list and path sections, font
// sections and the global options read once at start.
//
// Real numbers are written with "." and read with "." or ",", whatever the locale.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/inifile.h"

class QCheckBox;
class QFont;
class QWidget;

// Option kinds with a meaning of their own; every other kind is an integer.
enum : uint8_t {
  okPercent = 3,  // text stored without "%" and blanks
  okReal = 4,     // real number; its default is given in tenths
};

// One option of a study or indicator, kept in constant tables.
struct TOptionRec {
  uint8_t Kind;
  const char* Key;  // up to 26 characters
  int32_t Default;  // for okReal ten times the real default
};

class TQvIniFile {
public:
  // Binds the wrapper to a section of the file GetRootDir() + fileName; opens nothing.
  TQvIniFile(const QString& section, const QString& fileName);
  ~TQvIniFile();
  TQvIniFile(const TQvIniFile&) = delete;
  TQvIniFile& operator=(const TQvIniFile&) = delete;

  QString Section() const { return section_; }
  QString FileName() const { return fileName_; }

  // Open must precede every read and write; reads and writes on a closed
  // wrapper log an error and give the default (writes do nothing).
  void Open();
  void Close();
  bool IsOpen() const { return ini_ != nullptr; }
  TIniFile* Ini() const { return ini_.get(); }

  QString ReadString(const QString& key) const;  // empty default
  void WriteString(const QString& key, const QString& value);
  bool ReadBool(const QString& key) const;       // default false
  void WriteBool(const QString& key, bool value);

  int32_t ReadOptionInt(const TOptionRec& option) const;
  // The stored text or the default text, read with "." or ","; 0 for unreadable text.
  float ReadOptionReal(const TOptionRec& option) const;
  // The stored text; the default text is default / 10 with one decimal for
  // okReal, else the default in decimal.
  QString ReadOptionText(const TOptionRec& option) const;
  bool ReadOptionFlag(const TOptionRec& option) const;  // text "1"
  // okPercent: every "%" and blank removed first.
  void WriteOptionText(const TOptionRec& option, const QString& text);
  void WriteOptionInt(const TOptionRec& option, int32_t n);
  // "1" when ticked, else "0" (inicontrols.cpp).
  void WriteOptionCheck(const TOptionRec& option, const QCheckBox* checkBox);
  // Integer spin box: its value; real spin box: its value with "."; line edit:
  // its text; check box: "1" or "0"; any other control " " (inicontrols.cpp).
  void WriteOptionControl(const TOptionRec& option, const QWidget* control);

private:
  bool CheckOpen(const char* what) const;

  QString section_;
  QString fileName_;
  std::unique_ptr<TIniFile> ini_;
};

// Single-key access to GetRootDir() + fileName; nothing is held between calls.
bool ReadIniBool(const QString& fileName, const QString& section, const QString& key, bool def);
void WriteIniBool(const QString& fileName, const QString& section, const QString& key, bool value);
int32_t ReadIniInteger(const QString& fileName, const QString& section, const QString& key,
                       int32_t def);
void WriteIniInteger(const QString& fileName, const QString& section, const QString& key,
                     int32_t value);
QString ReadIniString(const QString& fileName, const QString& section, const QString& key,
                      const QString& def);
void WriteIniString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value);

// The same on QV.INI.
QString QvIniName();  // "QV.INI"
int32_t ReadGlobalInt(const QString& section, const QString& key, int32_t def);
void WriteGlobalInt(const QString& section, const QString& key, int32_t value);
bool ReadGlobalBool(const QString& section, const QString& key, bool def);
void WriteGlobalBool(const QString& section, const QString& key, bool value);

// Fixed-point text with 3 decimals (10 significant digits) and "." as the mark.
void IniWriteFloat(TIniFile& ini, const QString& section, const QString& key, double value);
// The default for a missing key; otherwise StrToFloatAnySep of the text, which
// raises EConvertError on text that is no number.
double IniReadFloat(const TIniFile& ini, const QString& section, const QString& key, double def);

// List sections of QV.INI: keys "0" .. "n-1", "last item" = n - 1, "Sorted".
// Moves (or puts) item to the front; compared without regard to case.
void AddToMruList(const QString& section, const QString& item);
// Replaces strings with the stored items; returns the stored "Sorted" flag.
bool LoadIniList(const QString& section, QStringList& strings);
// Appends the stored items to strings; returns the stored "Sorted" flag.
bool AppendIniList(const QString& section, QStringList& strings);
// Replaces the section with the items and the flag.
void SaveIniList(const QString& section, const QStringList& strings, bool sorted);

// Section "paths" of QV.INI.
void WritePathSetting(const QString& key, const QString& path);
QString ReadPathSetting(const QString& key);

// Font section of QV.INI: "fontName" (default "Tahoma"), "fontsize" (7),
// "fontColor" (default: color as given), "italic" and "bold" (false).
// color is a 32-bit colour value with red in the low byte.
void SetFontFromIni(QFont& font, int32_t& color, const QString& section);

// The global options, read from QV.INI by LoadQvGlobals at start.
struct TQvGlobals {
  int32_t BarCount = 100;
  bool LimitLiveBarsOnLoad = false;
  int32_t MaxBars = 100;
  bool LastPrice = true;
  bool AlertPopUp = true;
  bool LineLabelsWanted = false;
  bool TimerVisible = true;
  bool UseSnap = true;
  bool ShowIndicatorValues = true;
  bool ShowChartIndicatorValues = true;
  int32_t ComputationUpdateInterval = 500;
  int32_t CPUSharing = 5;
  int32_t CPUSleep = 1;
  int32_t MessageQueueSize = 4000;
  int32_t TickServerQueueSize = 1000;
};
extern TQvGlobals QvGlobals;

// Reads every field from QV.INI, each with its default.
void LoadQvGlobals();
void SetLiveBarCount(int32_t n);      // [Livedata] "BarCount"
void SetTimerVisible(bool visible);   // [options] "TimerVisible"
// [options] "ShowChartIndicatorValues": value tags of in-chart indicators.
void SetShowChartIndicatorValues(bool on);
void SaveAlertPopUp();                // [Alerts] "popUp"
void SaveLineLabelsWanted();          // [options] "LineLabelsWanted"
