#pragma once
// The quote list's symbols: one record per symbol, each a receiver of the
// symbol's quote listener, kept in "quotes.qv" in the order the grid shows
// them. The main window owns the list; its records live while the quote
// window is open.

#include <QString>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "feeds/quotes/listeners.h"

class TQuoteRecordList;

class TQuoteRecord : public TResponder {
public:
  // Subscribes through the program's listener list (force: the feed may be
  // connected, asking the user).
  TQuoteRecord(const QString& symbol, bool force, TQuoteRecordList* list);
  TQuoteRecord(const pugi::xml_node& quote, bool force, TQuoteRecordList* list);
  ~TQuoteRecord() override;

  void Notify() override;
  void GetSymbol(QString& symbol) const override { symbol = symbol_; }
  const QString& Symbol() const { return symbol_; }
  // The listener's state when the record was made.
  bool IsConnected() const { return connected_; }
  // Kind 32 the description, 33 the symbol, any other the listener's field;
  // empty without a listener.
  void CellText(int kind, QString& text) const;
  QString CellText(int kind) const;

private:
  void Subscribe(bool force);

  QString symbol_;
  bool connected_ = false;
  TQuoteRecordList* list_;
};

class TQuoteRecordList {
public:
  using TChangeHandler = std::function<void(TQuoteRecord*)>;
  // Empty file name: the alerts folder's "quotes.qv".
  explicit TQuoteRecordList(const QString& fileName = QString());
  ~TQuoteRecordList();
  TQuoteRecordList(const TQuoteRecordList&) = delete;
  TQuoteRecordList& operator=(const TQuoteRecordList&) = delete;

  // Appended, made with force.
  TQuoteRecord* Add(const QString& symbol);
  // Made with force and placed at index (clamped).
  TQuoteRecord* Insert(int index, const QString& symbol);
  // Frees the record.
  void Remove(TQuoteRecord* record);
  void Clear();
  TQuoteRecord* Get(int index) const;
  int IndexOf(const TQuoteRecord* record) const;
  int Count() const { return int(records_.size()); }
  // Moves the record at from to index to.
  void Move(int from, int to);

  // Nothing when the file is missing. A file that is not XML shows "error in
  // "<file>"", is kept as "<file>.bad" and leaves the list empty. The first
  // record is made with force; after the first that does not connect the rest
  // are made without.
  void LoadFromFile();
  bool SaveToFile() const;
  const QString& FileName() const { return fileName_; }

  void SetChangeHandler(TChangeHandler handler) { onChange_ = std::move(handler); }
  void Changed(TQuoteRecord* record);

private:
  QString fileName_;
  TChangeHandler onChange_;
  std::vector<std::unique_ptr<TQuoteRecord>> records_;
};

// Keeps a file that could not be read as "<path>.bad" (replacing an older copy),
// so the next save does not lose it. False when no copy could be made.
bool KeepBadCopy(const QString& path);

// A column of the quote grid's layout ("QuoteGrid.qv").
struct TQuoteColumn {
  int Kind = -1;
  QString Header;
  int Width = 64;
};
constexpr int kQuoteColumnSlots = 50;

// The default columns: Symbol, Last, Open, High, Low, Net.
std::vector<TQuoteColumn> DefaultQuoteColumns();
// The layout of the file, at most kQuoteColumnSlots columns; false (the columns
// untouched) when the file is missing or unreadable; an unreadable file is kept
// as "<file>.bad".
bool LoadQuoteGridLayout(const QString& path, std::vector<TQuoteColumn>& columns);
// Writes the used columns (kind not -1) left to right; false when not written.
bool SaveQuoteGridLayout(const QString& path, const std::vector<TQuoteColumn>& columns);
// The files of the alerts folder.
QString QuoteListFileName();
QString QuoteGridFileName();
