/*
 * Turns raw feed messages into price records and stored history, and lets a caller wait for a
 * history answer. GetNextPriceRecord takes blocks off a connection's buffer until TranslateMessage
 * makes one usable. Quotes and ticks land in the caller's record, while history bars go to the
 * shared stream store under symbol plus request number. WaitForHistory announces its request
 * number in the shared event flags before sending; the history translator drops answers with
 * another number and raises FileReady on the last part or an error, which ends the wait.
 */
#include "feeds/esignal/messages.h"

#include <QCoreApplication>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "core/log/log.h"
#include "core/time/dateutils.h"
#include "core/time/timeconverter.h"
#include "feeds/esignal/dbc.h"
#include "platform/dbcwire.h"

void TPriceRecord::SetSymbol(const QString& s)
{
  // Cut to 31 characters so that the last of the 32 bytes stays zero; SymbolText reads up to that
  // terminator.
  const QByteArray b = s.toLatin1().left(31);
  std::memset(Symbol, 0, sizeof Symbol);
  std::memcpy(Symbol, b.constData(), size_t(b.size()));
}

TFeedEvents& FeedEvents()
{
  static TFeedEvents events;
  return events;
}

TStreamManager& StreamManager()
{
  static TStreamManager store;
  return store;
}

QString StreamKey(const QString& symbol, int32_t request)
{
  // Request 7 for IBM gives "IBM7". Keys are case-sensitive, so storing and reading must use the
  // same letter case.
  return symbol + QString::number(request);
}

bool TStreamManager::Has(const QString& key) const
{
  return keys_.count(key) != 0;
}

QByteArray& TStreamManager::AddStream(const QString& key, const QString& name)
{
  // Creates the key and the stream when absent. A name that is already there is emptied, so a
  // repeated message replaces its records instead of doubling them.
  QByteArray& s = keys_[key][name];
  s.clear();
  return s;
}

std::vector<THistoryRecord> TStreamManager::Records(const QString& key) const
{
  std::vector<THistoryRecord> out;
  auto it = keys_.find(key);
  if (it == keys_.end())
    return out;
  for (const auto& [name, bytes] : it->second) {
    // Integer division counts whole records only; a partial one at the end of a stream is left
    // out.
    const size_t n = size_t(bytes.size()) / sizeof(THistoryRecord);
    const size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, bytes.constData(), n * sizeof(THistoryRecord));
  }
  return out;
}

int TStreamManager::StreamCount(const QString& key) const
{
  auto it = keys_.find(key);
  return it == keys_.end() ? 0 : int(it->second.size());
}

void TStreamManager::Remove(const QString& key)
{
  keys_.erase(key);
}

namespace {

int32_t gWaitSeconds = 40;

TDateTime FromUnix(double seconds)
{
  // Feed time is UTC: the local time moved by the global offset.
  return kUnixEpochDate + seconds / kSecondsPerDay;
}

// Rounded, not truncated: a day fraction slightly below the exact value would otherwise lose a
// second.
int64_t ToUnix(TDateTime t)
{
  return std::llround((t - kUnixEpochDate) * kSecondsPerDay);
}

void BrokenData(const char* translator)
{
  LogDebug(QString::fromLatin1(translator) + QStringLiteral(": broken message data"));
}

// Broken and quote-only messages leave Kind as the caller set it, so GetNextPriceRecord moves on
// to the next message.
void TranslateIntLong(const uint8_t* data, size_t length, TPriceRecord& rec)
{
  if (length < sizeof(dbcwire::TQuoteData)) {
    BrokenData("TranslateIntLong");
    return;
  }
  dbcwire::TQuoteData q;
  std::memcpy(&q, data, sizeof q);
  // Checked before the record is touched. NaN, infinity and times outside 0 to 1e11 seconds are
  // refused, as they would make a meaningless date.
  if (!std::isfinite(q.time) || q.time < 0 || q.time > 1e11 || !std::isfinite(q.size)) {
    BrokenData("TranslateIntLong");
    return;
  }
  const bool trade = q.flags & dbcwire::kQuoteTrade;
  // Bid and ask are switched off: a quote-only update yields nothing and a
  // trade-and-quote update reaches the builders as a trade.
  if (!trade)
    return;
  const char base = char(q.base);
  rec.Kind = (q.flags & dbcwire::kQuoteBidAsk) ? 5 : 3;
  rec.Time = FromUnix(q.time);
  // The prices travel as integers that share one base letter, so each must be decoded with the
  // same base.
  rec.Last = float(DbcLongBaseToDouble(q.last, base));
  rec.Volume = q.size;
  rec.NetChange = float(DbcLongBaseToDouble(q.netChange, base));
  rec.DayOpen = float(DbcLongBaseToDouble(q.dayOpen, base));
  rec.DayHigh = float(DbcLongBaseToDouble(q.dayHigh, base));
  rec.DayLow = float(DbcLongBaseToDouble(q.dayLow, base));
  rec.Flag = q.marker;
}

// Copies the header and checks that the records it announces fit: ten records of 24 bytes need 240
// bytes after the header. The first length test also keeps the unsigned subtraction from wrapping
// round.
bool ReadHeader(const uint8_t* data, size_t length, size_t recordSize, dbcwire::TAnswerHeader& h)
{
  if (length < sizeof h)
    return false;
  std::memcpy(&h, data, sizeof h);
  return length - sizeof h >= size_t(h.count) * recordSize;
}

// Folds the trades of one message into a single open, high, low, close and summed volume. Kind
// becomes 7 even when no tick is accepted; Time then stays 0.
void TranslateTicData(const uint8_t* data, size_t length, TPriceRecord& rec)
{
  dbcwire::TAnswerHeader h;
  if (!ReadHeader(data, length, sizeof(dbcwire::TTickRecord), h)) {
    BrokenData("TranslateTicData");
    return;
  }
  rec.Kind = 7;
  rec.RequestId = h.request;
  rec.More = h.last ? 0 : 1;
  bool first = true;
  for (uint16_t i = 0; i < h.count; ++i) {
    dbcwire::TTickRecord t;
    std::memcpy(&t, data + sizeof h + i * sizeof t, sizeof t);
    // The 3e38 limit keeps the price inside the range of a float, which ends near 3.4e38.
    if (!t.trade || !std::isfinite(t.price) || std::fabs(t.price) > 3e38 || !std::isfinite(t.time))
      continue;
    const float p = float(t.price);
    if (first) {
      // The record keeps the time of its first accepted tick; later ticks change only the prices
      // and the volume.
      rec.Time = FromUnix(t.time);
      rec.Open = rec.High = rec.Low = rec.Close = p;
      rec.Volume = t.size;
      first = false;
    } else {
      rec.High = std::max(rec.High, p);
      rec.Low = std::min(rec.Low, p);
      rec.Close = p;
      rec.Volume += t.size;
    }
  }
  if (h.last)
    FeedEvents().TickReady = true;
}

// Types 7, 3 and 38.
void TranslateHistory(int32_t type, const QString& symbol, const uint8_t* data, size_t length, TPriceRecord& rec)
{
  const size_t size = type == dbcwire::kMsgHistory2 ? sizeof(dbcwire::THistRecord) : sizeof(dbcwire::TBarRecord);
  const char* name = type == dbcwire::kMsgBars ? "TranslateBarData"
                     : type == dbcwire::kMsgHistory ? "TranslateHistoryData"
                                                    : "TranslateHistoryData2";
  dbcwire::TAnswerHeader h;
  if (!ReadHeader(data, length, size, h)) {
    BrokenData(name);
    return;
  }
  TFeedEvents& ev = FeedEvents();
  // ExpectedRequest is -1 outside a wait, so a late answer to a timed-out request is dropped
  // before it reaches the store or the flags.
  if (h.request != ev.ExpectedRequest) {
    LogDebug(QString::fromLatin1(name) + QStringLiteral(": answer of another request"));
    return;
  }
  ev.ServerError = false;
  const bool noDataIsData = type == dbcwire::kMsgHistory2;
  // For kMsgHistory2, error -11 passes on as an ordinary answer: its last part still ends the
  // wait, and without records no stream is made.
  if (h.error != 0 && !(noDataIsData && h.error == -11)) {
    switch (h.error) {
    case -15: ev.LastServerMessage = QStringLiteral("NOT ENTITLED TO THIS DATA"); break;
    case -14: ev.LastServerMessage = symbol + QStringLiteral(" : INVALID SYMBOL"); break;
    case -11: ev.LastServerMessage = QStringLiteral("NO DATA"); break;
    default:
      ev.LastServerMessage =
          symbol + QStringLiteral(": Bar Data Request Failed at Server.\nCheck symbol and try again.");
    }
    ev.ServerError = true;
    // An error ends the wait at once, whether or not this part is marked as the last.
    ev.FileReady = true;
    rec.Kind = 6;
    return;
  }
  std::vector<THistoryRecord> recs;
  recs.reserve(h.count);
  for (uint16_t i = 0; i < h.count; ++i) {
    const uint8_t* p = data + sizeof h + i * size;
    THistoryRecord r{};
    if (type == dbcwire::kMsgHistory2) {
      dbcwire::THistRecord d;
      std::memcpy(&d, p, sizeof d);
      r = {DateFromYmd(d.date), d.open, d.high, d.low, d.close, d.volume};
      if (r.Time == 0)
        continue;
    } else {
      dbcwire::TBarRecord b;
      std::memcpy(&b, p, sizeof b);
      if (b.start < 0 || b.start > int64_t(1e11))
        continue;
      // Minute bars are stamped with their end.
      r = {FromUnix(double(b.start) + (type == dbcwire::kMsgBars ? 60.0 : 0.0)), b.open, b.high, b.low, b.close,
           b.volume};
    }
    recs.push_back(r);
  }
  if (!recs.empty()) {
    // The name is the first record's day number in 8 digits or its minutes since the epoch in 12.
    // The leading zeros make text sort like numbers: "00000099" comes before "00000100".
    const double first = recs.front().Time;
    const QString streamName = type == dbcwire::kMsgHistory2
                                   ? QString::asprintf("%.8d", int(std::llround(first)))
                                   : QString::asprintf("%.12lld", (long long)std::llround((first - kUnixEpochDate) * 1440.0));
    QByteArray& s = StreamManager().AddStream(StreamKey(symbol, h.request), streamName);
    s.append(reinterpret_cast<const char*>(recs.data()), qsizetype(recs.size() * sizeof(THistoryRecord)));
  }
  if (h.last)
    ev.FileReady = true;
  rec.Kind = 6;
}

}  // namespace

void TranslateMessage(int32_t type, const QString& symbol, const uint8_t* data, size_t length, TPriceRecord& rec)
{
  rec.SetSymbol(symbol);
  switch (type) {
  case dbcwire::kMsgQuote:
  case dbcwire::kMsgQuote2:
    TranslateIntLong(data, length, rec);
    break;
  case dbcwire::kMsgTicks:
    TranslateTicData(data, length, rec);
    break;
  case dbcwire::kMsgBars:
  case dbcwire::kMsgHistory:
  case dbcwire::kMsgHistory2:
    TranslateHistory(type, symbol, data, length, rec);
    break;
  default:
    break;
  }
}

void GetNextPriceRecord(TConnection& connection, TPriceRecord& rec)
{
  // The reset clears what the previous call left; Kind 1 then keeps the loop running until a
  // translator changes it.
  rec = TPriceRecord();
  rec.Kind = 1;
  TMessageHandler* buffer = connection.Messages();
  if (!buffer) {
    rec.Kind = 0;
    return;
  }
  try {
    TMessageBlock block;
    while (rec.Kind == 1) {
      if (!buffer->TakeMessage(block)) {
        rec.Kind = 0;
        break;
      }
      if (block.data.empty())
        continue;
      TranslateMessage(block.type, block.symbol, block.data.data(), block.data.size(), rec);
    }
  } catch (const std::exception& e) {
    // An exception counts as an empty buffer: the caller gets Kind 0, and messages not yet taken
    // wait for the next call.
    LogError(QStringLiteral("GetNPR ") + QString::fromUtf8(e.what()));
    rec.Kind = 0;
  }
}

int32_t WaitSeconds()
{
  return gWaitSeconds;
}

void SetWaitSeconds(int32_t seconds)
{
  gWaitSeconds = seconds > 0 ? seconds : 40;
}

THistoryWait WaitForHistory(TDBC& dbc, const QString& symbol, int32_t kind, bool adjust, int32_t request)
{
  TFeedEvents& ev = FeedEvents();
  // Set before sending: a FileReady left from an earlier request would end this wait immediately,
  // and an answer without its expected number would be dropped.
  ev.FileReady = false;
  ev.ServerError = false;
  ev.ExpectedRequest = request;
  const QString upper = symbol.toUpper();
  // Stays -1 when the needed server is absent; the wait is then skipped and TimedOut returned
  // straight away.
  int32_t sent = -1;
  if (kind == 1) {
    const bool intl = DbcIsInternationalSymbol(upper) == 0;
    TConnection* tick = intl ? dbc.IntlTickServer() : dbc.TickServer();
    if (tick)
      sent = DbcRequestBarData(tick->Handle(), upper, ToUnix(dbc.requestStart), ToUnix(dbc.requestEnd), 1,
                               intl ? QString() : QStringLiteral("FORMT=T"), request);
  } else if (dbc.HistoryServer()) {
    // 15 March 2024 becomes 2024 * 10000 + 3 * 100 + 15 = 20240315.
    const auto ymd = [](TDateTime t) { return YearOfDate(t) * 10000 + MonthOfDate(t) * 100 + DayOfDate(t); };
    sent = DbcRequestHistDataEx(dbc.HistoryServer()->Handle(), upper, ymd(dbc.requestStart), ymd(dbc.requestEnd), kind - 2, (adjust ? 2 : 0) | 1, QString(),
                                request);
  }
  bool done = false;
  if (sent == 0)
    done = WaitLocally(WaitSeconds() * 1000, [&ev] { return ev.FileReady; });
  // From here late parts are ignored. The error flag is read before it is cleared, as it decides
  // the result.
  ev.FileReady = false;
  ev.ExpectedRequest = -1;
  const bool error = ev.ServerError;
  ev.ServerError = false;
  if (!error)
    return done ? THistoryWait::Complete : THistoryWait::TimedOut;
  if (ev.LastServerMessage == QLatin1String("NO DATA"))
    return THistoryWait::NoData;
  // Server errors other than "NO DATA" are logged here and reported as TimedOut.
  LogError(ev.LastServerMessage);
  return THistoryWait::TimedOut;
}
