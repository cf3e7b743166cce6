/*
 * Computes automatic ATR swings for a chart, with one TSwings object per numbered degree.
 * Definitions come from the ini file, XML attributes or a stored scenario; these paths pass their
 * values through the same limiting helpers and on to SetDegrees, which rebuilds the degree table
 * and computes the swings, and they settle primary and reference afterwards. Degrees count from 1
 * but series_ from 0, a shift that SeriesFile makes for lookups. Changing one parameter of a
 * degree recomputes that degree at once.
 */
#include "timing/swings/atrswings.h"

#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "core/store/recordstore.h"
#include "platform/dataset.h"
#include "platform/inifile.h"

namespace {

const QString kSection = QStringLiteral("AutoATR");
constexpr int32_t kDefaultDegrees = 4;
constexpr int32_t kDefaultLength = 5;

QString Num(const char* key, int32_t n) { return QString::fromLatin1(key) + QString::number(n); }
std::string NumA(const char* key, int32_t n) { return Num(key, n).toStdString(); }

// An entry that is not a number costs a log warning and falls back to def, so it does not stop the
// other defaults from loading.
double ReadFactor(const TIniFile& ini, const QString& key, double def)
{
  try {
    return IniReadFloat(ini, kSection, key, def);
  } catch (const std::exception&) {
    LogWarning("[AutoATR] " + key + ": not a number; " + QString::number(def) + " taken");
    return def;
  }
}

}  // namespace

TATRSwings::TATRSwings(TQvChartBox* box, TQvState* state) : TSwingsManager(box, state)
{
  SetShowsMarkedDegrees(true);
}

TATRSwings::~TATRSwings() = default;

// Gives null for a number out of range and for a slot not computed yet, so callers test the
// result.
TSwings* TATRSwings::SeriesFile(int32_t n) const
{
  return n >= 1 && n <= int32_t(series_.size()) ? series_[size_t(n - 1)].get() : nullptr;
}

bool TATRSwings::HasPivots(int32_t n) const
{
  const TSwings* f = n >= 1 && n <= degreeCount_ ? SeriesFile(n) : nullptr;
  return f && f->PivotCount() > 0;
}

void TATRSwings::SetUpdateMinBars(int32_t n, int32_t value)
{
  TSwingsManager::SetUpdateMinBars(n, value);
  if (TSwings* f = SeriesFile(n))
    f->SetUpdateMinBars(value);
}

void TATRSwings::SetUpdatePct(int32_t n, double value)
{
  TSwingsManager::SetUpdatePct(n, value);
  if (TSwings* f = SeriesFile(n))
    f->SetUpdatePct(float(value));
}

// The computed swings answer first; the definition stands in for a degree without them, and 1 for
// an unknown degree.
int32_t TATRSwings::SeriesMinBars(int32_t n) const
{
  const TSwings* f = SeriesFile(n);
  return f ? f->MinBars() : (Degree(n) ? Degree(n)->MinBars : 1);
}

int32_t TATRSwings::SeriesATRLength(int32_t n) const
{
  const TDegreeInfo* d = Degree(n);
  return d ? d->ATRLength : 1;
}

double TATRSwings::SeriesATRFactor(int32_t n) const
{
  const TDegreeInfo* d = Degree(n);
  return d ? d->ATRFactor : 1.0;
}

// The current value is the fallback for one that AutoBarsOr refuses. Recomputing replaces the
// degree's TSwings object, so a pointer from SeriesFile must not be kept across this call.
void TATRSwings::SetSeriesMinBars(int32_t n, int32_t value)
{
  if (TDegreeInfo* d = Degree(n)) {
    d->MinBars = AutoBarsOr(value, d->MinBars);
    ComputeDegree(n);
  }
}

void TATRSwings::SetSeriesATRLength(int32_t n, int32_t value)
{
  if (TDegreeInfo* d = Degree(n)) {
    d->ATRLength = AutoBarsOr(value, d->ATRLength);
    ComputeDegree(n);
  }
}

void TATRSwings::SetSeriesATRFactor(int32_t n, double value)
{
  if (TDegreeInfo* d = Degree(n)) {
    d->ATRFactor = AutoFactorOr(value, d->ATRFactor);
    ComputeDegree(n);
  }
}

void TATRSwings::ComputeDegree(int32_t n)
{
  const TDegreeInfo* d = Degree(n);
  if (!d || n > degreeCount_)
    return;
  if (int32_t(series_.size()) < n)
    series_.resize(size_t(n));
  TSwingParams p;
  p.MinBars = d->MinBars;
  p.IsATR = true;
  p.ATRLength = d->ATRLength;
  p.ATRFactor = d->ATRFactor;
  TChart* chart = Chart();
  const QChar type = chart ? QChar(chart->Interval()) : QChar('D');
  series_[size_t(n - 1)] = TSwings::CreateFromDefinition(chart, chart ? chart->ChartNo() : 0, type, p);
}

void TATRSwings::ComputeAll()
{
  // Sizing first drops the swings of degrees that are gone when the count shrinks, say from 5 to
  // 3.
  series_.resize(size_t(degreeCount_));
  for (int32_t n = 1; n <= degreeCount_; ++n)
    ComputeDegree(n);
}

// The table is sized before Degree(n) is used, and each entry is reset so that nothing of the
// former set remains. The one length goes to every degree. Callers choose primary and reference
// after this call, once the new degrees exist.
void TATRSwings::SetDegrees(int32_t length, const std::vector<TDegreeDef>& defs)
{
  degreeCount_ = int32_t(defs.size());
  SizeDegrees(degreeCount_);
  for (int32_t n = 1; n <= degreeCount_; ++n) {
    TDegreeInfo* d = Degree(n);
    const TDegreeDef& def = defs[size_t(n - 1)];
    *d = TDegreeInfo();
    d->Used = true;
    d->Name = QStringLiteral("Auto ATR ") + QString::number(n);
    d->UpdateMinBars = 1;
    d->UpdatePct = 1.0;
    d->Viewed = def.viewed;
    d->MinBars = def.minBars;
    d->ATRLength = length;
    d->ATRFactor = def.factor;
  }
  ComputeAll();
}

// Degrees already set up are kept and computed anew; otherwise the ini defaults are taken.
void TATRSwings::Load()
{
  if (Initialised() && degreeCount_ > 0)
    ComputeAll();
  else
    UseDefault();
}

void TATRSwings::UseDefault()
{
  const TIniFile ini(GetRootDir() + QvIniName());
  const int32_t count =
      AutoDegreeCountOr(ini.ReadInteger(kSection, QStringLiteral("DegreeCount"), kDefaultDegrees), kDefaultDegrees);
  const int32_t length =
      AutoBarsOr(ini.ReadInteger(kSection, QStringLiteral("ATRlength"), kDefaultLength), kDefaultLength);
  std::vector<TDegreeDef> defs{size_t(count), TDegreeDef()};
  for (int32_t n = 1; n <= count; ++n) {
    TDegreeDef& d = defs[size_t(n - 1)];
    d.viewed = ini.ReadBool(kSection, Num("visible", n), false);
    // The default serves twice, for a missing entry and for a refused value. Degrees 1 to 4 get 1,
    // 3, 5, 7 bars and factors 2, 4, 6, 8.
    d.minBars = AutoBarsOr(ini.ReadInteger(kSection, Num("MinBars", n), 2 * n - 1), 2 * n - 1);
    d.factor = AutoFactorOr(ReadFactor(ini, Num("ATRfactor", n), 2.0 * n), 2.0 * n);
  }
  const int32_t primary = ini.ReadInteger(kSection, QStringLiteral("Primary"), 1);
  const int32_t reference = ini.ReadInteger(kSection, QStringLiteral("Reference"), 2);
  SetDegrees(length, defs);
  SetPrimarySeries(primary);
  SetReferenceSeries(reference);
}

// The key names have to match those UseDefault reads, such as MinBars3 and ATRfactor3 for degree
// 3.
void TATRSwings::SaveAsDefault()
{
  QList<QPair<QString, QString>> values;
  auto add = [&values](const QString& k, const QString& v) { values.append({k, v}); };
  add(QStringLiteral("DegreeCount"), QString::number(LastSeries()));
  add(QStringLiteral("ATRlength"), QString::number(ATRLength()));
  add(QStringLiteral("Primary"), QString::number(PrimarySeries()));
  add(QStringLiteral("Reference"), QString::number(ReferenceSeries()));
  TIniFile ini(GetRootDir() + QvIniName());
  ini.WriteSection(kSection, values, true);
  for (int32_t n = 1; n <= LastSeries(); ++n) {
    ini.WriteBool(kSection, Num("visible", n), SeriesViewed(n));
    ini.WriteInteger(kSection, Num("MinBars", n), SeriesMinBars(n));
    IniWriteFloat(ini, kSection, Num("ATRfactor", n), SeriesATRFactor(n));
  }
}

void TATRSwings::WriteXmlAttributes(pugi::xml_node& element) const
{
  XmlSetAttrInt(element, "degreeCount", LastSeries());
  XmlSetAttrInt(element, "length", ATRLength());
  for (int32_t n = 1; n <= LastSeries(); ++n) {
    XmlSetAttrBool(element, NumA("visible", n).c_str(), SeriesViewed(n));
    XmlSetAttrInt(element, NumA("minBars", n).c_str(), SeriesMinBars(n));
    XmlSetAttrFloat(element, NumA("factor", n).c_str(), SeriesATRFactor(n));
  }
  TSwingsManager::WriteXmlAttributes(element);
}

void TATRSwings::ReadXmlAttributes(const pugi::xml_node& element)
{
  // Missing attributes become 4 degrees, length 10, 2 bars and factor 10, unlike the ini defaults
  // of length 5, 2n - 1 bars and factor 2n.
  const int32_t count = AutoDegreeCountOr(XmlAttrInt(element, "degreeCount", 4), 4);
  const int32_t length = AutoBarsOr(XmlAttrInt(element, "length", 10), 10);
  std::vector<TDegreeDef> defs{size_t(count), TDegreeDef()};
  for (int32_t n = 1; n <= count; ++n) {
    TDegreeDef& d = defs[size_t(n - 1)];
    d.viewed = XmlAttrBool(element, NumA("visible", n).c_str(), false);
    d.minBars = AutoBarsOr(XmlAttrInt(element, NumA("minBars", n).c_str(), 2), 2);
    d.factor = AutoFactorOr(XmlAttrFloat(element, NumA("factor", n).c_str(), 10), 10);
  }
  SetDegrees(length, defs);
  TSwingsManager::ReadXmlAttributes(element);
  // Both numbers are taken before either is selected, because SelectPrimary may move the
  // reference. With 4 degrees, a stored primary 3 and reference 2 first become 3 and 4, then
  // SelectReference(2) makes them 1 and 2: the stored reference wins.
  const int32_t primary = PrimarySeries();
  const int32_t reference = ReferenceSeries();
  SelectPrimary(primary);
  SelectReference(reference);
}

// Keeps the primary below a valid reference by moving the reference to one above it, or to -1 when
// no higher degree is left. With 4 degrees and reference 2, selecting 3 moves the reference to 4
// and selecting 4 sets it to -1.
void TATRSwings::SelectPrimary(int32_t n)
{
  n = std::abs(n);
  SetPrimarySeries(n);
  if (IsValidSeries(ReferenceSeries()) && PrimarySeries() >= ReferenceSeries()) {
    if (ReferenceSeries() == LastSeries() || PrimarySeries() + 1 > LastSeries())
      SetReferenceSeries(-1);
    else
      SetReferenceSeries(PrimarySeries() + 1);
  }
}

// Here the primary gives way, moving to one below the reference. Degree 1 is refused because
// nothing lies beneath it, and so is -1, which std::abs turns into 1.
void TATRSwings::SelectReference(int32_t n)
{
  n = std::abs(n);
  if (n <= 1)
    return;
  SetReferenceSeries(n);
  if (IsValidSeries(PrimarySeries()) && PrimarySeries() >= ReferenceSeries())
    SetPrimarySeries(ReferenceSeries() - 1);
}

void TATRSwings::TrimToDates(TDateTime firstDate, TDateTime lastDate)
{
  for (auto& f : series_)
    if (f)
      f->TrimToDates(firstDate, lastDate);
}

char TATRSwings::SeriesBarType(int32_t n) const
{
  const TSwings* f = IsValidSeries(n) ? SeriesFile(n) : nullptr;
  return f ? char(f->BarType().toLatin1()) : ' ';
}

// The count doubles as the last index because pivots are numbered from 1. A series without a swing
// object gives -1, one without pivots 0.
int32_t TATRSwings::LastSwingIndex(int32_t n) const
{
  const TSwings* f = IsValidSeries(n) ? SeriesFile(n) : nullptr;
  return f ? f->PivotCount() : -1;
}

// The pivot is tied to the chart by its date, so its bar is looked up at each call. Without a
// chart, pivot or valid series the result is an empty point.
TSwingPoint TATRSwings::GetSwing(int32_t n, int32_t i) const
{
  const TSwings* f = IsValidSeries(n) ? SeriesFile(n) : nullptr;
  const TPivot* p = f ? f->Pivot(i) : nullptr;
  if (!p || !Chart())
    return TSwingPoint();
  return MakeSwing(Chart()->BarOfDate(p->Date()), p->IsHigh(), p->OnCloses());
}

int32_t TATRSwings::SaveDegreeAs(int32_t n, const QString& name)
{
  TSwings* f = IsValidSeries(n) ? SeriesFile(n) : nullptr;
  if (!f)
    return -1;
  // Stored as an ordinary file; the degree stays ATR whatever the save does.
  f->SetIsATR(false);
  // The destructor sets the flag back once SaveAs has returned or thrown, so the whole save runs
  // with the flag off.
  struct TRestore {
    TSwings* f;
    ~TRestore() { f->SetIsATR(true); }
  } restore{f};
  return f->SaveAs(Chart() ? Chart()->ChartNo() : 0, name);
}

int32_t TATRSwings::SavePrimaryAs(const QString& name, bool) { return SaveDegreeAs(PrimarySeries(), name); }
int32_t TATRSwings::SaveReferenceAs(const QString& name, bool) { return SaveDegreeAs(ReferenceSeries(), name); }

void TATRSwings::SaveScenario(int32_t scenarioNo)
{
  // Checked before the database is opened, so a refused save leaves the stored record untouched.
  const int32_t count = LastSeries();
  if (count > kMaxAutoDegrees) {
    LogError(QStringLiteral("AutoSwings.cds has no columns for degree ") + QString::number(kMaxAutoDegrees + 1));
    return;
  }
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kAutoSwingsTable);
  // Removing the old record and posting the new one share this transaction, and Commit comes last,
  // so both take effect together.
  TDbTransaction t(s);
  // A number already stored is replaced, so that loading gives what was saved last.
  s.DeleteWhere(kAutoSwingsTable, "scenarioNo", scenarioNo);
  TDataSet ds(s, kAutoSwingsTable);
  ds.SetFilter("scenarioNo", scenarioNo);
  ds.Open();
  ds.Append();
  ds.SetFieldValue("scenarioNo", scenarioNo);
  ds.SetFieldValue("DegreeCount", count);
  // One length is stored for the set, that of degree 1, and LoadSet hands it to every degree.
  ds.SetFieldValue("ATRLength", SeriesATRLength(1));
  for (int32_t n = 1; n <= count; ++n) {
    ds.SetFieldValue(Num("MinBars", n), SeriesMinBars(n));
    ds.SetFieldValue(Num("Factor", n), SeriesATRFactor(n));
    ds.SetFieldValue(Num("Visible", n), SeriesViewed(n));
  }
  ds.SetFieldValue("PrimaryDegree", PrimarySeries());
  ds.SetFieldValue("ReferenceDegree", ReferenceSeries());
  ds.Post();
  t.Commit();
}

void TATRSwings::LoadSet(int32_t scenarioNo, int32_t, int32_t)
{
  int32_t count = 0, length = 0, primary = -1, reference = -1;
  std::vector<TDegreeDef> defs;
  {
    // The values are copied out within this block, so the session is closed before SetDegrees
    // computes the swings.
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kAutoSwingsTable);
    TDataSet ds(s, kAutoSwingsTable);
    ds.SetFilter("scenarioNo", scenarioNo);
    ds.Open();
    // An unknown scenario leaves the present degrees and selection as they are.
    if (!ds.Locate("scenarioNo", scenarioNo))
      return;
    count = AutoDegreeCountOr(ds.AsInteger("DegreeCount"), kDefaultDegrees);
    length = AutoBarsOr(ds.AsInteger("ATRLength"), kDefaultLength);
    defs.resize(size_t(count));
    for (int32_t n = 1; n <= count; ++n) {
      TDegreeDef& d = defs[size_t(n - 1)];
      d.viewed = ds.AsBoolean(Num("Visible", n));
      // Refused values fall back to the per-degree defaults of UseDefault: 5 bars and factor 6 for
      // degree 3.
      d.minBars = AutoBarsOr(ds.AsInteger(Num("MinBars", n)), 2 * n - 1);
      d.factor = AutoFactorOr(ds.AsDouble(Num("Factor", n)), 2.0 * n);
    }
    primary = ds.AsInteger("PrimaryDegree");
    reference = ds.AsInteger("ReferenceDegree");
  }
  SetDegrees(length, defs);
  SetPrimarySeries(primary);
  SetReferenceSeries(reference);
}
