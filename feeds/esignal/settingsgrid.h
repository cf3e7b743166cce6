#pragma once
// Pieces shared by the exchange and daylight-rule dialogs: a grid over a table
// with dates and times shown as text, and the chart price format list.

#include <QIdentityProxyModel>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>

#include "core/time/datetime.h"

class QTableView;
class QWidget;
class TDataSet;
class TDataSetModel;

// The texts of the "Chart Display Format" list; entry i stands for the letter 'A' + i.
QStringList PriceFormatTexts();
// The list entry of a Base_Code; a code that cannot be read gives the entry of "O".
int PriceFormatIndex(const QString& baseCode);
QString PriceFormatLetter(int index);

// "hh:mm" of a time of day; the empty text for none.
QString ClockText(TDateTime t);
// A time of day from "h:mm" or "hh:mm"; nothing when the text is no time.
std::optional<TDateTime> ParseClock(const QString& text);

// Shows the dataset's date-and-time columns as text ("yyyy-mm-dd hh:nn", or
// "hh:nn" for the time columns named).
class TSettingsGridModel : public QIdentityProxyModel {
public:
  TSettingsGridModel(TDataSet* dataset, std::set<int> timeColumns, QObject* parent);
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  TDataSetModel* Source() const { return source_; }
  void Reload();

private:
  TDataSetModel* source_;
  TDataSet* dataset_;
  std::set<int> timeColumns_;
};

// A read-only, single-row-selection grid over the model; the columns not named are hidden.
QTableView* MakeSettingsGrid(TSettingsGridModel* model, const QStringList& shownFields, QWidget* parent);
// True when some row other than skipRow holds the text in the column (without regard to case).
bool TableHoldsText(const TDataSet& dataset, const QString& field, const QString& text, int skipRow);
