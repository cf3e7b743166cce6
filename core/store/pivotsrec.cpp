/*
 * Copies one pivot between a dataset's current row and the record, column by column. Reading and
 * writing name the same nine columns, so a column added to one side must be added to the other.
 */
#include "core/store/pivotsrec.h"

#include "platform/dataset.h"

std::unique_ptr<TPivotsRec> TPivotsRec::CreateFromDataSet(const TDataSet& dataset)
{
  auto r = std::make_unique<TPivotsRec>();
  r->ReadFields(dataset);
  return r;
}

// The base version is not called, because pivot rows have no Name and no key column to load.
void TPivotsRec::ReadFields(const TDataSet& dataset)
{
  SwingsNo = dataset.AsInteger("SwingsNo");
  Date = dataset.AsDouble("Date");
  Price = dataset.AsFloat("Price");
  Type = CharField(dataset, "Type");
  PriceType = CharField(dataset, "PriceType");
  High = dataset.AsFloat("High");
  Low = dataset.AsFloat("Low");
  Open = dataset.AsFloat("Open");
  Close = dataset.AsFloat("Close");
}

void TPivotsRec::WriteFields(TDataSet& dataset) const
{
  dataset.SetFieldValue("SwingsNo", SwingsNo);
  dataset.SetFieldValue("Date", Date);
  dataset.SetFieldValue("Price", Price);
  dataset.SetFieldValue("Type", CharText(Type));
  dataset.SetFieldValue("PriceType", CharText(PriceType));
  dataset.SetFieldValue("High", High);
  dataset.SetFieldValue("Low", Low);
  dataset.SetFieldValue("Open", Open);
  dataset.SetFieldValue("Close", Close);
}
