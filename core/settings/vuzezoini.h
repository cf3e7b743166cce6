#pragma once
// VuZezo.Ini, the drawing-tool settings store. Only the [CT2Ratios] section of
// the two-point time tool is read and written here.

#include <QString>
#include <array>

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

class TVuZezoIni {
public:
  TVuZezoIni();  // the file GetVuZezoIniPath()
  TIniFile& Ini() { return ini_; }

  TCT2Ratios ReadCT2Ratios() const;
  bool WriteCT2Ratios(const TCT2Ratios& ratios);

private:
  TIniFile ini_;
};
