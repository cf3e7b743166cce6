/*
 * Holds up to two swing files, primary and reference, and answers the swing manager's queries by
 * series number from them. A file arrives through LoadSeries or ApplyDefinition, and both close
 * the old one first, which also hides its series and zeroes its key. Series number, file pointer
 * and key are separate state that must change together: a query finds a file only when its number
 * matches and the pointer is set. Saving a file that isn't ATR may first ask for update parameters
 * through an installed callback.
 */
#include "timing/swings/manualswings.h"

#include <cmath>

#include "core/data/chart.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/widgets/busycursor.h"

namespace {

// One asker serves all managers. As a function-local static it is built at first use, so it can be
// installed even during static initialization elsewhere.
TManualSwings::TUpdateParamsAsker& Asker()
{
  static TManualSwings::TUpdateParamsAsker asker;
  return asker;
}

}  // namespace

void TManualSwings::SetUpdateParamsAsker(TUpdateParamsAsker asker)
{
  Asker() = std::move(asker);
}

TManualSwings::TManualSwings(TQvChartBox* box, TQvState* state) : TSwingsManager(box, state)
{
  SetPrimarySeries(1);
  SetReferenceSeries(2);
}

// AskUpdateParams holds its own reference to this flag, which therefore outlives the manager and
// tells it not to touch members any more.
TManualSwings::~TManualSwings() { *alive_ = false; }

void TManualSwings::Load()
{
  SizeDegrees(2);
  // Both degrees are reset before their fields are set, so nothing remains from an earlier Load.
  // Open files aren't touched here.
  TDegreeInfo* p = Degree(1);
  *p = TDegreeInfo();
  p->Used = true;
  p->Name = QStringLiteral("Primary");
  p->UpdateMinBars = 1;
  p->UpdatePct = 0.07;
  TDegreeInfo* r = Degree(2);
  *r = TDegreeInfo();
  r->Used = true;
  r->Name = QStringLiteral("Reference");
  r->UpdateMinBars = 2;
  r->UpdatePct = 0.09;
}

TSwings* TManualSwings::FileOfSeries(int32_t n) const
{
  // A closed file gives nullptr even when the number matches, and callers then fall back to
  // neutral values such as 1 bar. The primary is tried first, so it wins if both series carry the
  // same number.
  if (n == PrimarySeries() && primaryFile_)
    return primaryFile_.get();
  if (n == ReferenceSeries() && referenceFile_)
    return referenceFile_.get();
  return nullptr;
}

QString TManualSwings::SeriesName(int32_t n) const
{
  // An empty string means no file, while an open file without a name shows as "unsaved".
  const TSwings* f = FileOfSeries(n);
  if (!f)
    return QString();
  return f->GetName().isEmpty() ? QStringLiteral("unsaved") : f->GetName();
}

int32_t TManualSwings::UpdateMinBars(int32_t n) const
{
  const TSwings* f = FileOfSeries(n);
  return f ? f->UpdateMinBars() : 1;
}

void TManualSwings::SetUpdateMinBars(int32_t n, int32_t value)
{
  // The value goes to the file as well as the base, since UpdateMinBars reads it from the file
  // alone.
  TSwingsManager::SetUpdateMinBars(n, value);
  if (TSwings* f = FileOfSeries(n))
    f->SetUpdateMinBars(value);
}

double TManualSwings::UpdatePct(int32_t n) const
{
  const TSwings* f = FileOfSeries(n);
  return f ? f->UpdatePct() : 1.0;
}

void TManualSwings::SetUpdatePct(int32_t n, double value)
{
  TSwingsManager::SetUpdatePct(n, value);
  if (TSwings* f = FileOfSeries(n))
    f->SetUpdatePct(float(value));
}

// 0 stands for no file, and also for an open file without a stored key, such as one from
// LoadAsCopy.
int32_t TManualSwings::PrimaryId() const { return primaryFile_ ? primaryKey_ : 0; }
int32_t TManualSwings::ReferenceId() const { return referenceFile_ ? referenceKey_ : 0; }

void TManualSwings::DefaultSeries(int32_t& primary, int32_t& reference)
{
  primary = 1;
  reference = 2;
}

int32_t TManualSwings::PrimaryMinBars() const { return primaryFile_ ? primaryFile_->MinBars() : 1; }
int32_t TManualSwings::ReferenceMinBars() const { return referenceFile_ ? referenceFile_->MinBars() : 1; }
float TManualSwings::PrimarySwingFraction() const
{
  return primaryFile_ ? primaryFile_->SwingFraction() : 0.01f;
}
float TManualSwings::ReferenceSwingFraction() const
{
  return referenceFile_ ? referenceFile_->SwingFraction() : 0.01f;
}
bool TManualSwings::PrimaryUseCloses() const { return primaryFile_ && primaryFile_->UseCloses(); }
bool TManualSwings::ReferenceUseCloses() const { return referenceFile_ && referenceFile_->UseCloses(); }

bool TManualSwings::SeriesIsATR(int32_t n) const
{
  const TSwings* f = FileOfSeries(n);
  return f && f->IsATR();
}

int32_t TManualSwings::SeriesMinBars(int32_t n) const
{
  const TSwings* f = FileOfSeries(n);
  return f ? f->MinBars() : 1;
}

int32_t TManualSwings::SeriesATRLength(int32_t n) const
{
  const TSwings* f = FileOfSeries(n);
  return f ? f->ATRLength() : 1;
}

double TManualSwings::SeriesATRFactor(int32_t n) const
{
  const TSwings* f = FileOfSeries(n);
  return f ? f->ATRFactor() : 1.0;
}

bool TManualSwings::CanSave(bool primary) const
{
  TSwings* f = FileOf(primary);
  return f && EnsureUpdateParams(*f, primary);
}

void TManualSwings::ReadXmlAttributes(const pugi::xml_node& element)
{
  TSwingsManager::ReadXmlAttributes(element);
  // A missing key means no file, as 0 is written when there is none. Without
  // a file the series numbers stay as written, so the element saves the same.
  const int32_t primaryDegree = PrimarySeries();
  const int32_t referenceDegree = ReferenceSeries();
  const int32_t primaryKey = XmlAttrInt(element, "primaryId", 0);
  const int32_t referenceKey = XmlAttrInt(element, "referenceId", 0);
  // SelectPrimary sets the series number to 1 even for key 0, so a saved -1 would turn into 1 if
  // it weren't put back afterwards.
  SelectPrimary(primaryKey);
  if (primaryKey == 0)
    SetPrimarySeries(primaryDegree);
  SelectReference(referenceKey);
  if (referenceKey == 0)
    SetReferenceSeries(referenceDegree);
}

void TManualSwings::SelectPrimary(int32_t key)
{
  LoadPrimary(key);
  // LoadSeries reports a failure only by leaving no file, so the pointer decides whether the
  // series is shown.
  if (primaryFile_)
    ViewSeries(1);
}

void TManualSwings::SelectReference(int32_t key)
{
  LoadReference(key);
  if (referenceFile_)
    ViewSeries(2);
}

void TManualSwings::ClearPrimary()
{
  // Closing alone keeps the series number; the -1 set after it also deselects the series.
  ClosePrimary();
  SetPrimarySeries(-1);
}

void TManualSwings::ClearReference()
{
  CloseReference();
  SetReferenceSeries(-1);
}

void TManualSwings::ClosePrimary()
{
  HideSeries(1);
  primaryFile_.reset();
  primaryKey_ = 0;
}

void TManualSwings::CloseReference()
{
  HideSeries(2);
  referenceFile_.reset();
  referenceKey_ = 0;
}

void TManualSwings::LoadPrimary(int32_t key) { LoadSeries(true, key); }
void TManualSwings::LoadReference(int32_t key) { LoadSeries(false, key); }

void TManualSwings::LoadSeries(bool primary, int32_t key)
{
  if (primary)
    SetPrimarySeries(1);
  else
    SetReferenceSeries(2);
  // Key 0 is a plain close that leaves the series number at 1 or 2, whereas a failed load below
  // sets it to -1. A reference is also closed when there is no chart.
  if (key == 0 || (!primary && !Chart())) {
    primary ? ClosePrimary() : CloseReference();
    return;
  }
  TBusyCursor busy;
  // The old file goes before the new one is read, so a failed load leaves this side empty instead
  // of restoring the previous file.
  primary ? ClosePrimary() : CloseReference();
  std::unique_ptr<TSwings> file;
  try {
    file = std::make_unique<TSwings>(Chart(), key);
  } catch (const std::exception&) {
    file.reset();
  }
  // A file without pivots counts as a failure, just like an exception from the constructor.
  if (!file || file->PivotCount() == 0) {
    LogError((primary ? QStringLiteral("Unable to load primary swings for :")
                      : QStringLiteral("Unable to load reference swings for :")) +
             (Chart() ? Chart()->GetName() : QString()));
    if (primary)
      SetPrimarySeries(-1);
    else
      SetReferenceSeries(-1);
    return;
  }
  // UpdateOnNewBars makes the same call, so a file is extended both on loading and when bars
  // arrive.
  file->Extend();
  if (primary) {
    primaryFile_ = std::move(file);
    primaryKey_ = key;
  } else {
    referenceFile_ = std::move(file);
    referenceKey_ = key;
  }
}

void TManualSwings::UpdateOnNewBars()
{
  if (primaryFile_)
    primaryFile_->Extend();
  if (referenceFile_)
    referenceFile_->Extend();
}

void TManualSwings::TrimToDates(TDateTime firstDate, TDateTime lastDate)
{
  if (primaryFile_)
    primaryFile_->TrimToDates(firstDate, lastDate);
  if (referenceFile_)
    referenceFile_->TrimToDates(firstDate, lastDate);
}

char TManualSwings::SeriesBarType(int32_t n) const
{
  const TSwings* f = FileOfSeries(n);
  return f ? char(f->BarType().toLatin1()) : ' ';
}

bool TManualSwings::PrimaryChanged() const { return primaryFile_ && primaryFile_->Changed(); }
bool TManualSwings::ReferenceChanged() const { return referenceFile_ && referenceFile_->Changed(); }

void TManualSwings::ClearChanged()
{
  if (primaryFile_)
    primaryFile_->ClearChanged();
  if (referenceFile_)
    referenceFile_->ClearChanged();
}

int32_t TManualSwings::LastSwingIndex(int32_t n) const
{
  const TSwings* f = FileOfSeries(n);
  // Pivots are numbered from 1, so the count is also the last index. A file without pivots gives
  // 0, no file gives -1.
  return f ? f->PivotCount() : -1;
}

TSwingPoint TManualSwings::GetSwing(int32_t n, int32_t i) const
{
  const TSwings* f = FileOfSeries(n);
  if (!f || !Chart())
    return TSwingPoint();
  const TPivot* p = f->Pivot(i);
  if (!p) {
    LogDebug(QStringLiteral("Invalid Pivot Request #55"));
    return TSwingPoint();
  }
  // The bar is looked up by the pivot's date, not its stored number, so the result follows the
  // chart's present numbering.
  return MakeSwing(Chart()->BarOfDate(p->Date()), p->IsHigh(), p->OnCloses());
}

void TManualSwings::LoadSet(int32_t, int32_t primaryKey, int32_t referenceKey)
{
  // Clearing both first leaves a side whose key is 0 at series number -1; SelectPrimary(0) would
  // leave it at 1.
  ClearPrimary();
  ClearReference();
  if (primaryKey != 0)
    SelectPrimary(primaryKey);
  if (referenceKey != 0)
    SelectReference(referenceKey);
}

int32_t TManualSwings::SaveFileAs(bool primary, const QString& name)
{
  TSwings* f = FileOf(primary);
  if (!f)
    return -1;
  const int32_t key = f->SaveAs(Chart() ? Chart()->ChartNo() : 0, name);
  // Only a positive key is taken over, so after a failed save the file stays under its former key.
  if (key > 0)
    (primary ? primaryKey_ : referenceKey_) = key;
  return key;
}

int32_t TManualSwings::SavePrimaryAs(const QString& name, bool temporary)
{
  // A temporary save skips the question about update parameters. For other saves, cancelling it
  // returns -1 before anything is written.
  if (!primaryFile_ || (!temporary && !EnsureUpdateParams(*primaryFile_, true)))
    return -1;
  return SaveFileAs(true, name);
}

int32_t TManualSwings::SaveReferenceAs(const QString& name, bool temporary)
{
  if (!referenceFile_ || (!temporary && !EnsureUpdateParams(*referenceFile_, false)))
    return -1;
  return SaveFileAs(false, name);
}

void TManualSwings::SavePrimary()
{
  if (primaryFile_)
    primaryFile_->Save();
}

void TManualSwings::SaveReference()
{
  if (referenceFile_)
    referenceFile_->Save();
}

bool TManualSwings::PrimaryStored() const { return primaryFile_ && primaryFile_->SwingsNo() > 0; }
bool TManualSwings::ReferenceStored() const { return referenceFile_ && referenceFile_->SwingsNo() > 0; }

bool TManualSwings::NeedsRebuild(bool primary, const TSwingParams& params) const
{
  const TSwings* f = FileOf(primary);
  if (!f || f->MinBars() != params.MinBars)
    return true;
  if (!f->IsATR()) {
    if (params.IsATR)
      return true;
    // Both percentages become fractions, so the slack is a tenth of a percentage point: 5.20
    // against 5.00 differs by 0.002 and rebuilds.
    const double a = double(f->Header().SwingPct) / 100.0;
    const double b = double(params.SwingPct) / 100.0;
    // A small slack for the float percent texts (5.05 against 5.00 keeps).
    return !(f->UseCloses() == params.UseCloses && std::fabs(a - b) <= 0.001 + 1e-9);
  }
  // ATR length and factor must match exactly, without the slack given to percentages.
  return !(params.IsATR && f->ATRLength() == params.ATRLength && f->ATRFactor() == params.ATRFactor);
}

void TManualSwings::ApplyDefinition(int32_t chartNo, char barType, bool primary, const TSwingParams& params)
{
  // Applying an unchanged definition keeps the file as it is, including pivots edited by hand.
  if (!NeedsRebuild(primary, params))
    return;
  // Key and name are read before the close, which zeroes the key and frees the file. The rebuilt
  // file takes both over, so it still belongs to the same stored entry.
  const int32_t key = primary ? PrimaryId() : ReferenceId();
  const TSwings* old = FileOf(primary);
  const QString name = old ? old->GetName() : QString();
  primary ? ClosePrimary() : CloseReference();
  std::unique_ptr<TSwings> file = TSwings::CreateFromDefinition(Chart(), chartNo, QChar(barType), params);
  if (!name.isEmpty())
    file->SetName(name);
  if (primary) {
    primaryFile_ = std::move(file);
    primaryKey_ = key;
    SetPrimarySeries(1);
    ViewSeries(1);
  } else {
    referenceFile_ = std::move(file);
    referenceKey_ = key;
    SetReferenceSeries(2);
    ViewSeries(2);
  }
}

bool TManualSwings::EnsureUpdateParams(TSwings& file, bool primary) const
{
  // An update minimum of 0 bars means the parameters haven't been chosen yet. ATR files do without
  // them.
  if (file.IsATR() || file.UpdateMinBars() != 0)
    return true;
  file.SetUpdatePct(1.0f);
  int32_t minBars = 1;
  double pct = 1.0;
  if (!const_cast<TManualSwings*>(this)->AskUpdateParams(minBars, pct, primary))
    return false;
  file.SetUpdateMinBars(minBars);
  file.SetUpdatePct(float(pct));
  return true;
}

bool TManualSwings::AskUpdateParams(int32_t& minBars, double& pct, bool primary)
{
  if (!Box() || !Asker())
    return false;
  updateDone_ = updateAccepted_ = updateCancelled_ = false;
  // The asker works on copies, so cancelling leaves the caller's values unchanged.
  int32_t m = minBars;
  double p = pct;
  const std::shared_ptr<bool> alive = alive_;
  const bool ok = Asker()(Box(), primary, m, p);
  // The manager may be destroyed while the asker waits for an answer. The local copy of the
  // pointer is still valid then, and it must be checked before any member is touched.
  if (!*alive)
    return false;
  updateDone_ = true;
  updateAccepted_ = ok;
  updateCancelled_ = !ok;
  if (!ok)
    return false;
  minBars = m;
  pct = p;
  return true;
}

void TManualSwings::EditPivot(QChar key, bool primary, const TBar& bar)
{
  TSwings* f = FileOf(primary);
  if (!f)
    return;
  if (key == QChar('.')) {
    // Only a pivot on this very bar is removed: if the nearest one is on bar 41 and the key was
    // pressed on bar 40, nothing happens.
    TPivot* p = f->NearestPivot(bar);
    if (p && p->BarNumber() == bar.Number)
      f->RemovePivot(p);
  } else if (key == QChar('H') || key == QChar('h')) {
    f->InsertPivot(TPivot::CreateHigh(bar, f->UseCloses()));
  } else if (key == QChar('L') || key == QChar('l')) {
    f->InsertPivot(TPivot::CreateLow(bar, f->UseCloses()));
  }
}

void TManualSwings::LoadAsCopy(bool primary, int32_t key)
{
  LoadSeries(primary, key);
  TSwings* f = FileOf(primary);
  if (!f)
    return;
  // The copy gives up its link to the stored file and its key becomes 0, which lets
  // EnsureManualSwingsOn delete the temporary file afterwards.
  f->MakeUnsavedCopy();
  (primary ? primaryKey_ : referenceKey_) = 0;
  ViewSeries(primary ? 1 : 2);
}

bool TManualSwings::IsPivotBar(bool primary, const TBar& bar) const
{
  const TSwings* f = FileOf(primary);
  return f && f->IndexOfDate(bar) > 0;
}

void TManualSwings::TogglePivot(bool primary, const TBar& bar, float price)
{
  TSwings* f = FileOf(primary);
  if (!f)
    return;
  const int32_t i = f->IndexOfDate(bar);
  if (i > 0) {
    f->RemovePivot(f->Pivot(i));
    return;
  }
  // A price up to the bar's high gives a low pivot and one above it a high pivot: with a high of
  // 105, 105 makes a low and 106 a high.
  if (bar.High >= price)
    f->InsertPivot(TPivot::CreateLow(bar, f->UseCloses()));
  else
    f->InsertPivot(TPivot::CreateHigh(bar, f->UseCloses()));
}
