/*
 * Moves a swing set between its table row, the detection parameters and the record object. Name
 * and key are handled by the base class, and this class adds the remaining columns. A record comes
 * from a stored key, from a dataset's current row or from parameters; in the last case it has no
 * key until the inherited Insert gives it one. Deleting differs from the base, because a set's
 * pivots must go with it.
 */
#include "core/store/swingsrec.h"

#include "core/files/directories.h"
#include "core/store/recordstore.h"

// Raises when no row has the key, so the caller never gets a half-filled record.
std::unique_ptr<TSwingsRec> TSwingsRec::CreateByKey(int32_t swingsNo)
{
  auto r = std::make_unique<TSwingsRec>();
  r->LoadByKey(swingsNo, kSwingsTable);
  return r;
}

std::unique_ptr<TSwingsRec> TSwingsRec::CreateFromDataSet(const TDataSet& dataset)
{
  auto r = std::make_unique<TSwingsRec>();
  r->ReadFields(dataset);
  return r;
}

// Copies the parameters one by one. A parameter added to TSwingParams also has to be added here,
// to the record, to ReadFields and WriteFields and to the table's layout.
std::unique_ptr<TSwingsRec> TSwingsRec::CreateFromParams(int32_t chartNo, const TSwingParams& params, QChar type)
{
  auto r = std::make_unique<TSwingsRec>();
  r->ChartNo = chartNo;
  r->Type = type;
  r->MinBars = params.MinBars;
  r->TriggerBars = params.TriggerBars;
  r->SwingPct = params.SwingPct;
  r->UpdatePct = params.UpdatePct;
  r->UpdateMinBars = params.UpdateMinBars;
  r->UseCloses = params.UseCloses;
  r->IsATR = params.IsATR;
  r->ATRLength = params.ATRLength;
  r->ATRFactor = params.ATRFactor;
  return r;
}

QString TSwingsRec::TableFile() const
{
  return kSwingsTable;
}

void TSwingsRec::ReadFields(const TDataSet& dataset)
{
  TQvTabRec::ReadFields(dataset);
  ChartNo = dataset.AsInteger("ChartNo");
  Type = CharField(dataset, "Type");
  TriggerBars = dataset.AsInteger("TriggerBars");
  MinBars = dataset.AsInteger("MinBars");
  SwingPct = dataset.AsFloat("SwingPct");
  UpdatePct = dataset.AsFloat("UpdatePct");
  UpdateMinBars = dataset.AsInteger("UpdateMinBars");
  UseCloses = dataset.AsBoolean("UseCloses");
  IsATR = dataset.AsBoolean("isATR");
  ATRLength = dataset.AsInteger("ATRLength");
  ATRFactor = dataset.AsDouble("ATRFactor");
}

void TSwingsRec::WriteFields(TDataSet& dataset) const
{
  TQvTabRec::WriteFields(dataset);
  dataset.SetFieldValue("ChartNo", ChartNo);
  dataset.SetFieldValue("Type", CharText(Type));
  dataset.SetFieldValue("TriggerBars", TriggerBars);
  dataset.SetFieldValue("MinBars", MinBars);
  dataset.SetFieldValue("SwingPct", SwingPct);
  dataset.SetFieldValue("UpdatePct", UpdatePct);
  dataset.SetFieldValue("UpdateMinBars", UpdateMinBars);
  dataset.SetFieldValue("UseCloses", UseCloses);
  dataset.SetFieldValue("IsATR", IsATR);
  dataset.SetFieldValue("ATRlength", ATRLength);
  dataset.SetFieldValue("ATRFactor", ATRFactor);
}

// Replaces the base version, which would delete only the set's row and leave its pivots behind.
// The record keeps its key and values afterwards; Clear resets the key.
void TSwingsRec::Delete()
{
  TDbSession s(GetDbDir());
  OpenStoreTable(s, kSwingsTable);
  OpenStoreTable(s, kPivotsTable);
  TDbTransaction t(s);
  DeleteSwingSetIn(s, key_);
  t.Commit();
}

// ChartNo, Type and the detection parameters stay as they are, so the next Insert stores a copy of
// them under a new key.
void TSwingsRec::Clear()
{
  key_ = 0;
  name_.clear();
}
