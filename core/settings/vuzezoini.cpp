#include "core/settings/vuzezoini.h"

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/text/numberhelpers.h"

namespace {
const QString kCT2 = QStringLiteral("CT2Ratios");

QString RowKey(int row) { return QString::asprintf("R%d", row); }
QString TrueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
}  // namespace

bool TCT2Ratios::Selected(int row) const
{
  return row >= 1 && row <= RowCount && Rows[row - 1].startsWith('1');
}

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

TVuZezoIni::TVuZezoIni() : ini_(GetVuZezoIniPath()) {}

TCT2Ratios TVuZezoIni::ReadCT2Ratios() const
{
  TCT2Ratios r;
  for (int i = 1; i <= TCT2Ratios::RowCount; ++i)
    r.Rows[i - 1] = ini_.ReadString(kCT2, RowKey(i), QString());
  r.UseInternal = ini_.ReadString(kCT2, "UseInternal", QString()) == QLatin1String("True");
  r.UseLongLines = ini_.ReadString(kCT2, "UseLongLines", QString()) == QLatin1String("True");
  r.CurrentSet = ini_.ReadString(kCT2, "CurrentSet", QString());
  r.ShowLabels = ini_.ReadString(kCT2, "ShowLabels", "True") == QLatin1String("True");
  return r;
}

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
