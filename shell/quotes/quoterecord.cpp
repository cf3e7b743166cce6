/*
 * Ties quote listeners to the text of the quote grid and keeps its symbols and columns on disk as
 * XML. A record subscribes while it is constructed and leaves its listener when destroyed, so the
 * list's ownership of records also governs their subscriptions. A notice travels from the record's
 * Notify through the list's Changed to the single change handler, and cell text is pulled on
 * demand with CellText. The layout functions hold no state and pass column vectors to and from the
 * caller. Both loaders set an unreadable file aside through KeepBadCopy.
 */
#include "shell/quotes/quoterecord.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/files/directories.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/log/messages.h"

// --- Record --------------------------------------------------------------------

TQuoteRecord::TQuoteRecord(const QString& symbol, bool force, TQuoteRecordList* list)
    : symbol_(symbol), list_(list)
{
  Subscribe(force);
}

TQuoteRecord::TQuoteRecord(const pugi::xml_node& quote, bool force, TQuoteRecordList* list)
    : symbol_(XmlAttrStr(quote, "symbol", QString())), list_(list)
{
  Subscribe(force);
}

TQuoteRecord::~TQuoteRecord()
{
  // Leaving here keeps a listener from notifying a destroyed record. The listener list itself may
  // be absent, hence the test.
  if (TListenerList* listeners = QuoteListeners())
    listeners->Remove(this);
}

void TQuoteRecord::Subscribe(bool force)
{
  // An empty symbol gets no listener, nor does any symbol while there is no listener list.
  // connected_ is a snapshot taken once here and does not follow later connection changes.
  TListenerList* listeners = QuoteListeners();
  TListener* listener = listeners && !symbol_.isEmpty() ? listeners->GetOrCreate(this, force) : nullptr;
  connected_ = listener && listener->IsConnected();
}

void TQuoteRecord::Notify()
{
  if (list_)
    list_->Changed(this);
}

void TQuoteRecord::CellText(int kind, QString& text) const
{
  // Answered before the listener is looked up, so the symbol still shows for a record without one,
  // while its other cells come out empty.
  if (kind == 33) {
    text = symbol_;
    return;
  }
  const TListener* listener = Listener();
  if (!listener) {
    text.clear();
    return;
  }
  text = kind == 32 ? listener->Description() : listener->FieldText(kind);
}

QString TQuoteRecord::CellText(int kind) const
{
  QString text;
  CellText(kind, text);
  return text;
}

// --- Record list ---------------------------------------------------------------

QString QuoteListFileName() { return GetAlertsDir() + QStringLiteral("/quotes.qv"); }
QString QuoteGridFileName() { return GetAlertsDir() + QStringLiteral("/QuoteGrid.qv"); }

TQuoteRecordList::TQuoteRecordList(const QString& fileName)
    : fileName_(fileName.isEmpty() ? QuoteListFileName() : fileName)
{
}

TQuoteRecordList::~TQuoteRecordList() { Clear(); }

TQuoteRecord* TQuoteRecordList::Add(const QString& symbol) { return Insert(Count(), symbol); }

TQuoteRecord* TQuoteRecordList::Insert(int index, const QString& symbol)
{
  // With 3 records an index of 9 becomes 3 and appends, and -1 becomes 0.
  index = std::clamp(index, 0, Count());
  auto record = std::make_unique<TQuoteRecord>(symbol, true, this);
  TQuoteRecord* made = record.get();
  records_.insert(records_.begin() + index, std::move(record));
  return made;
}

void TQuoteRecordList::Remove(TQuoteRecord* record)
{
  // Null or a record of another list gives -1 and is ignored. Otherwise the erase destroys the
  // record, and pointers to it must not be used afterwards.
  const int at = IndexOf(record);
  if (at >= 0)
    records_.erase(records_.begin() + at);
}

void TQuoteRecordList::Clear()
{
  // Freed last to first, each leaving its listener.
  while (!records_.empty())
    records_.pop_back();
}

TQuoteRecord* TQuoteRecordList::Get(int index) const
{
  return index >= 0 && index < Count() ? records_[size_t(index)].get() : nullptr;
}

int TQuoteRecordList::IndexOf(const TQuoteRecord* record) const
{
  for (int i = 0; i < Count(); ++i)
    if (records_[size_t(i)].get() == record)
      return i;
  return -1;
}

void TQuoteRecordList::Move(int from, int to)
{
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
    return;
  // The index to counts in the list after the record is taken out, so it is the record's final
  // place: moving 0 to 2 in A B C D gives B C A D. The record object itself stays put in memory,
  // so pointers to it remain valid.
  auto record = std::move(records_[size_t(from)]);
  records_.erase(records_.begin() + from);
  records_.insert(records_.begin() + to, std::move(record));
}

void TQuoteRecordList::Changed(TQuoteRecord* record)
{
  if (onChange_)
    onChange_(record);
}

bool KeepBadCopy(const QString& path)
{
  const QString bad = path + QStringLiteral(".bad");
  // QFile::copy refuses to overwrite, so an older copy has to go first.
  QFile::remove(bad);
  if (!QFile::copy(path, bad)) {
    LogError(QStringLiteral("Cannot keep a copy of the unreadable file \"%1\"").arg(path));
    return false;
  }
  LogWarning(QStringLiteral("The unreadable file \"%1\" is kept as \"%2\"").arg(path, bad));
  return true;
}

void TQuoteRecordList::LoadFromFile()
{
  // Emptied before the file is looked for, so a missing file also leaves no records.
  Clear();
  if (!QFileInfo::exists(fileName_))
    return;
  pugi::xml_document doc;
  if (!XmlLoadFile(fileName_, doc)) {
    KeepBadCopy(fileName_);
    ShowMessageBox(QStringLiteral("error in \"%1\"").arg(fileName_));
    return;
  }
  bool force = true;
  for (pugi::xml_node q : doc.document_element().child("quotes").children("quote")) {
    auto record = std::make_unique<TQuoteRecord>(q, force, this);
    // Dropped before the connection test, so a blank symbol cannot switch force off. The record is
    // destroyed here, which also ends any subscription it made.
    if (record->Symbol().trimmed().isEmpty())
      continue;
    if (!record->IsConnected())
      force = false;   // a missing connection asks the user at most once
    records_.push_back(std::move(record));
  }
}

bool TQuoteRecordList::SaveToFile() const
{
  auto doc = NewXmlDocument();
  pugi::xml_node root = doc->append_child("Qv5");
  XmlSetAttrStr(root, "version", QStringLiteral("5.01"));
  pugi::xml_node quotes = root.append_child("quotes");
  // Only the symbols are written; their order in the file is what restores the row order on
  // loading.
  for (const auto& r : records_) {
    pugi::xml_node q = quotes.append_child("quote");
    XmlSetAttrStr(q, "symbol", r->Symbol());
  }
  return XmlSaveFile(*doc, fileName_);
}

// --- Grid layout ---------------------------------------------------------------

std::vector<TQuoteColumn> DefaultQuoteColumns()
{
  return {{33, QStringLiteral("Symbol"), 64}, {3, QStringLiteral("Last"), 64}, {0, QStringLiteral("Open"), 64},
          {1, QStringLiteral("High"), 64},    {2, QStringLiteral("Low"), 64},  {35, QStringLiteral("Net"), 64}};
}

bool LoadQuoteGridLayout(const QString& path, std::vector<TQuoteColumn>& columns)
{
  if (!QFileInfo::exists(path))
    return false;
  pugi::xml_document doc;
  if (!XmlLoadFile(path, doc)) {
    KeepBadCopy(path);
    return false;
  }
  // Collected apart from the caller's columns, which are replaced only once reading has succeeded.
  std::vector<TQuoteColumn> read;
  for (pugi::xml_node c : doc.document_element().child("columns").children()) {
    if (c.type() != pugi::node_element)
      continue;
    if (int(read.size()) == kQuoteColumnSlots) {
      LogWarning(QStringLiteral("\"%1\": columns beyond %2 are left out").arg(path).arg(kQuoteColumnSlots));
      break;
    }
    TQuoteColumn col;
    col.Kind = XmlAttrIntIn(c, "columnType", -1, -1, 1000);
    col.Header = XmlAttrStr(c, "columnHeader", QString());
    col.Width = XmlAttrIntIn(c, "columnWidth", 64, 0, 4000);
    read.push_back(col);
  }
  // The first column holds the records: it stays the symbol column.
  if (read.empty())
    read.push_back(DefaultQuoteColumns().front());
  // A first column read as kind 3 with the header "Last" becomes kind 33 but keeps "Last"; only an
  // empty header is replaced.
  if (read.front().Kind != 33) {
    read.front().Kind = 33;
    if (read.front().Header.isEmpty())
      read.front().Header = QStringLiteral("Symbol");
  }
  columns = std::move(read);
  return true;
}

bool SaveQuoteGridLayout(const QString& path, const std::vector<TQuoteColumn>& columns)
{
  auto doc = NewXmlDocument();
  pugi::xml_node cols = doc->append_child("quoteGrid").append_child("columns");
  // Skipping empty slots closes gaps: kinds 33, -1, 3 are saved as two columns and load back side
  // by side.
  for (const TQuoteColumn& c : columns) {
    if (c.Kind == -1)
      continue;
    pugi::xml_node e = cols.append_child("column");
    XmlSetAttrInt(e, "columnType", c.Kind);
    XmlSetAttrStr(e, "columnHeader", c.Header);
    XmlSetAttrInt(e, "columnWidth", c.Width);
  }
  if (XmlSaveFile(*doc, path))
    return true;
  LogError(QStringLiteral(
      "Unable to save Quote grid layout. \"QuoteGrid.qv\" may be Read Only, or open in another application"));
  return false;
}
