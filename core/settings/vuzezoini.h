#pragma once
// VuZezo.Ini, the drawing-tool settings store: the tools' ratio and count
// tables with their options, and the option sections of single tools. Every
// load reads the file afresh and every save writes it at once; a missing file,
// section or key gives the key's default.

#include <QString>
#include <array>
#include <vector>

#include "core/text/colors.h"

#include "platform/inifile.h"

struct TCT2Ratios {
  static constexpr int RowCount = 18;
  // Keys "R1" .. "R18": a flag character, a comma and the ratio, as stored.
  std::array<QString, RowCount> Rows;
  bool UseInternal = false;   // stored "True" / "False"
  bool UseLongLines = false;  // stored "True" / "False"
  QString CurrentSet;
  bool ShowLabels = true;     // stored "True" / "False", default "True"

  // Row 1 .. 18: selected when its flag is "1".
  bool Selected(int row) const;
  // Row 1 .. 18: the ratio from the third character on, either decimal mark; 0 when unreadable.
  double Ratio(int row) const;
};

// One ratio row: key "R<i>", row text "<flag>,<value>", width and colour.
struct TRatio {
  float Value = 0.0f;
  QString Name;
  bool Selected = false;
  int32_t Width = 1;
  TColor Color = 0;

  TRatio() = default;
  // Selected when the text starts with "1"; the value from the third character
  // (at most 10). Raises EConvertError when the value is no number.
  TRatio(const QString& key, const QString& text, int32_t width, TColor color);
  // "1," or "0," and the value with three decimals.
  QString AsText() const;
};

// A ratio row "<flag>,<a>x<b>" whose value is a / b; 1 whenever that cannot be read.
struct TGannRatio : TRatio {
  TGannRatio(const QString& key, const QString& text, int32_t width, TColor color);
};

// One count row: key "R<i>", row text "<flag>,<count>".
struct TCount {
  QString Name;
  bool Selected = false;
  int32_t Count = 0;
  int32_t Width = 1;
  TColor Color = 0;

  TCount() = default;
  // Raises EConvertError when the count is no integer.
  TCount(const QString& key, const QString& text, int32_t width, TColor color);
  QString AsText() const;
};

// The ratio table of one section with that section's options; each section
// fills only its own option fields.
class TRatioList {
public:
  std::vector<TRatio> Rows;
  bool DrawUp = false;
  bool UseCloses = false;
  bool UseInternal = false;
  bool UseLongLines = false;
  bool ShowLabels = false;
  bool PercentMode = false;
  bool DefineBySize = false;
  bool PricePerBar = false;
  bool UseTics = false;
  bool Extend = false;
  int32_t TicsPerBar = 0;
  int32_t PriceUnits = 0;
  int32_t TimeUnits = 0;
  QString CurrentSet;
  int32_t PricePerTick = 0;
  bool DrawDirectionUp = false;
  bool Reflect = false;
  bool RepeatSquares = false;
  bool DrawBorder = false;
  TColor LineColor = 0;
  bool BoxOnly = false;
  bool Snap = false;
  TColor BoxColor = 0;
  bool Automatic = false;
  bool ShowReferenceLines = false;
  bool ShowAllProjections = false;

  static TRatioList CreateFibTimeAutoHHLL();
  static TRatioList CreateFibTimeAutoRet();
  static TRatioList CreateFibTimeAutoApp();
  static TRatioList CreateTime2();
  static TRatioList CreateTime3();
  static TRatioList CreateCycleTime2();
  // One of the 16-row price sections (FibPriceRetRatios, the wave lists ...).
  static TRatioList CreatePrice(const QString& section);
  static TRatioList CreateGann();
  // [PTSquareOptions]: options only.
  static TRatioList CreatePTSquare();
  static TRatioList CreatePricePct();
  static TRatioList CreateRetAngle();
  // Any ratio section with the time-ratio defaults and no options.
  static TRatioList CreateNamed(const QString& section, int rowCount);

  // The price section's options without its rows.
  bool SavePriceOptions(const QString& section) const;
  // The price section's options, then every row.
  bool SaveWithRows(const QString& section) const;
  bool SaveTime2() const;
  bool SaveTime3() const;
  bool SaveGann() const;
  bool SavePTSquare() const;
  bool SavePricePct() const;
  bool SaveRetAngle() const;

  int Count() const { return int(Rows.size()); }
  // Row i (1-based).
  const TRatio& Row(int i) const { return Rows[size_t(i - 1)]; }
  bool HasSelectedRow() const;
};

class TCountsList {
public:
  std::vector<TCount> Rows;
  bool RepeatEnabled = false;
  bool ShowLabels = false;
  bool UseLongLines = false;
  bool StartAtZero = false;
  bool UseTics = false;
  QString CurrentSet;
  TColor LineColor = 0;

  static TCountsList CreateCalendarDays();
  static TCountsList CreateTradingDays();
  static TCountsList CreatePriceCounts();
  bool SaveCalendarDays() const;
  bool SaveTradingDays() const;
  bool SavePriceCounts() const;

  int Count() const { return int(Rows.size()); }
  const TCount& Row(int i) const { return Rows[size_t(i - 1)]; }
};

// [AndrewsOptions]: the pitchfork's ten ratio rows and its own options.
class TAndrewsOptions : public TRatioList {
public:
  bool AutoSchiff = false;
  int32_t LowerLineCount = 0;
  int32_t UpperLineCount = 0;
  bool Extend = false;
  TColor LineColor = 0xFF00FF;
  static TAndrewsOptions Create();
  // The options; the rows are the table editor's.
  bool Save() const;
};

// [BabsonOptions]
class TBabsonOptions : public TRatioList {
public:
  bool FibDivisions = false;
  int32_t DivisionLineCount = 0;
  int32_t LowerLineCount = 0;
  int32_t UpperLineCount = 0;
  bool Extend = false;
  TColor LineColor = 0x8000;
  static TBabsonOptions Create();
  bool Save() const;
};

// [DateFileOptions]
struct TDateFileOptions {
  bool ShowLabels = false;
  TColor LineColor = 0xFF00FF;
  bool LongLines = true;
  QString DataFileName;
  static TDateFileOptions Create();
  bool Save() const;
};

// [CycleAccordion]
// The most lines a cycle accordion draws either way.
constexpr int32_t kMaxAccordionLines = 5000;

struct TCycleAccordionOptions {
  int32_t LineCount = 4;
  bool ToEndOfScreen = false;
  bool ShowLabels = false;
  TColor LineColor = 0xFF0000;
  bool LongLines = true;
  static TCycleAccordionOptions Create();
  bool Save() const;
};

// [TrendOptions]: Extension is "None", "Right", "Both" or "Arrow".
struct TTrendOptions {
  QString Extension = QStringLiteral("None");
  TColor LineColor = 255;
  static TTrendOptions Create();
  bool Save() const;
};

// [ParallelOptions]
struct TParallelOptions {
  TColor LineColor = 0xFF0000;
  static TParallelOptions Create();
  bool Save() const;
};

// [RegressionOptions]
struct TRegressionOptions {
  bool ShowTrendLine = true;
  bool ShowSDBands = true;
  int32_t PriceType = 1;
  bool AutoUpdate = false;
  float UpperSDs = 1.0f;
  float LowerSDs = 1.0f;
  TColor LineColor = 0x808000;
  static TRegressionOptions Create();
  // A copy that does not read the file.
  static TRegressionOptions CreateCopy(const TRegressionOptions& other) { return other; }
  bool Save() const;
};

// [BarLabelOptions], Yes/No switches.
struct TBarLabelOptions {
  bool Date = false, Price = false, PriceChange = false, PercentChange = false, DeltaTD = false,
       DeltaCD = false, ShowClose = false, ROC = false, SwingRatios = false;
  static TBarLabelOptions Create();
  bool Save() const;
};

// ["Last Day Projection"]: the previous day's levels of intraday charts.
struct TLastDayProjectionOptions {
  bool PrintLabels = true, Open = true, High = true, Low = true, Close = true;
  TColor LineColor = 12632256;
  static TLastDayProjectionOptions Create();
  bool Save() const;
};

// ["Daily Pivot Levels"]
struct TDailyPivotLevelsOptions {
  bool PrintLabels = true, R1 = true, S1 = true, R2 = true, S2 = true, Thick = false;
  TColor LineColor = 12632256;
  static TDailyPivotLevelsOptions Create();
  bool Save() const;
};

// The drawing tools' sections for a new installation: the built-in tables
// with the usual rows selected, so that each tool draws before its dialog was used.
QByteArray DemoToolSettingsText();

// A float key of VuZezo.Ini ("." or "," read; three decimals written).
double ReadDeskFloat(const QString& section, const QString& key, double def);
void WriteDeskFloat(const QString& section, const QString& key, double value);

class TVuZezoIni {
public:
  TVuZezoIni();  // the file GetVuZezoIniPath()
  TIniFile& Ini() { return ini_; }
  const TIniFile& Ini() const { return ini_; }

  // The common loaders: rows R1..Rn with their widths and colours, the absent
  // ones from the defaults. A row that cannot be read is logged and kept
  // unselected with value 0, so the others still serve.
  std::vector<TRatio> LoadRatioRows(const QString& section, const std::vector<QString>& defaults,
                                    int rowCount, bool gann = false) const;
  std::vector<TCount> LoadCountRows(const QString& section, const std::vector<QString>& defaults,
                                    int rowCount) const;
  // Option keys by kind; a missing or unreadable key gives the default.
  bool ReadTrueFalse(const QString& section, const QString& key, bool def) const;
  bool ReadYesNo(const QString& section, const QString& key, bool def) const;
  bool ReadSwitch(const QString& section, const QString& key, bool def) const;
  // A switch stored either way: "True" / "False" or a number (nonzero is true).
  bool ReadFlag(const QString& section, const QString& key, bool def) const;
  int32_t ReadInt(const QString& section, const QString& key, int32_t def) const;
  QString ReadText(const QString& section, const QString& key, const QString& def = QString()) const;
  // Writes the keys in one rewrite; logs and answers false when refused.
  bool WriteKeys(const QString& section, const QList<QPair<QString, QString>>& values);

  TCT2Ratios ReadCT2Ratios() const;
  bool WriteCT2Ratios(const TCT2Ratios& ratios);

private:
  TIniFile ini_;
};
