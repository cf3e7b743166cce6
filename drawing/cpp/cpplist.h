#pragma once
// The rows of a custom price projection study and the price bins built from
// them: each row is one projected price with the three swings it came from;
// bins are chains of overlapping intervals of a width in percent of the price.

#include <QString>
#include <array>
#include <functional>
#include <vector>

struct TCppRow {
  // Columns 0 .. 11 as shown: price, ratio, type, project date, price, H/L,
  // first date, price, H/L, second date, price, H/L.
  std::array<QString, 12> Cells;
  QString RawPrice;  // column 12: the price in general format
  double Price() const;
};

struct TCppBin {
  double Low = 0;
  double High = 0;
  int32_t Count = 0;
};

class TCppList {
public:
  TCppList() = default;
  virtual ~TCppList() = default;

  void AddProjection(const QString& priceText, const QString& type, const QString& rawPrice,
                     const QString& ratio, const QString& projectDate, const QString& projectPrice,
                     const QString& projectHL, const QString& firstDate, const QString& firstPrice,
                     const QString& firstHL, const QString& secondDate, const QString& secondPrice,
                     const QString& secondHL);
  void AddRow(const TCppRow& row);
  // Rows by their raw price, ascending unless the direction is descending.
  void SortByPrice();
  // Bins from the rows in price order; none while the width is 0.
  void BuildHistogram();
  void SetBinWidth(double percent);
  double BinWidth() const { return binWidth_; }
  void Clear();

  // Selects the first bin holding the price; false when none does.
  bool SelectBinAt(double price);
  void DropSelection();
  bool HasSelectedBin() const { return selected_; }
  // The first and last row whose price lies in the selected bin (-1 when none).
  int FirstHighlighted() const { return firstHighlighted_; }
  int LastHighlighted() const { return lastHighlighted_; }
  bool IsHighlighted(int row) const;
  void RemoveHighlightedRows();
  // Keeps the rows from the first to the last highlighted row.
  void KeepOnlyHighlightedRows();

  const std::vector<TCppRow>& Rows() const { return rows_; }
  const std::vector<TCppBin>& Bins() const { return bins_; }
  int32_t MaxCount() const;
  bool Modified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  QString Name() const { return name_; }
  void SetName(const QString& name) { name_ = name; }
  bool Descending() const { return descending_; }
  void SetDescending(bool on) { descending_ = on; }

  // Called after every change of rows or bins.
  std::function<void()> OnChanged;

protected:
  void Changed();
  void FindHighlighted();

  std::vector<TCppRow> rows_;
  std::vector<TCppBin> bins_;
  double binWidth_ = 10;
  bool modified_ = false;
  QString name_;
  bool descending_ = false;
  bool selected_ = false;
  double selLow_ = 0, selHigh_ = 0;
  int firstHighlighted_ = -1, lastHighlighted_ = -1;
};
