#pragma once
// The frames between the eSignal client layer and the simulated data manager,
// and the layouts of the messages it sends. Frames are a 32-bit little-endian
// length followed by that many bytes; numbers inside are little-endian too.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dbcwire {

// Requests of the client.
enum TOp : uint8_t {
  opHello = 1,      // int32 kind, str user, str password
  opAddSymbol = 2,  // str symbol
  opDelSymbol = 3,  // str symbol
  opBarRequest = 4, // str symbol, int64 start, int64 end, int32 request
  opTicRequest = 5, // str symbol, int64 start, int64 end, int32 series id
  opHistRequest = 6,// str symbol, int32 start yyyymmdd, int32 end, int32 period, int32 request
  opClock = 7,      // int64 Unix seconds: the simulator emits what fell due
  opMessage = 20,   // simulator -> client: int32 type, int32 status, str text, bytes data
};

// Message types the client hands on.
constexpr int32_t kMsgConnect = 0;
constexpr int32_t kMsgDisconnect = 1;
constexpr int32_t kMsgHistory = 3;
constexpr int32_t kMsgTicks = 6;
constexpr int32_t kMsgBars = 7;
constexpr int32_t kMsgQuote = 19;
constexpr int32_t kMsgQuote2 = 23;
constexpr int32_t kMsgSnapshot = 28;
constexpr int32_t kMsgHistory2 = 38;

// Quote update (types 19, 23). Prices are packed integers with a base: the
// base letter '0' + n means n decimals.
constexpr uint8_t kQuoteTrade = 1;
constexpr uint8_t kQuoteBidAsk = 2;
#pragma pack(push, 1)
struct TQuoteData {
  double time;       // Unix seconds
  int32_t last;
  int32_t netChange;
  int32_t dayOpen;
  int32_t dayHigh;
  int32_t dayLow;
  int32_t bid;
  int32_t ask;
  float size;
  float bidSize;
  float askSize;
  uint8_t base;
  uint8_t flags;     // kQuoteTrade | kQuoteBidAsk
  uint8_t marker;
};
// Header of a tick, bar or history answer; its records follow.
struct TAnswerHeader {
  int32_t request;   // request number (series id for ticks)
  int32_t error;     // 0 or a server error code
  uint8_t last;      // 1 in the last message of the answer
  uint16_t count;    // records that follow
};
struct TTickRecord {
  double time;       // Unix seconds
  double price;
  float size;
  uint8_t trade;     // 0 for a bid or ask tick
};
struct TBarRecord {  // types 7 and 3: bar start as Unix seconds
  int64_t start;
  float open, high, low, close, volume;
};
struct THistRecord { // type 38: the day as yyyymmdd
  int32_t date;
  float open, high, low, close, volume;
};
#pragma pack(pop)

class TWriter {
public:
  template <class T> void Put(const T& v)
  {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void PutStr(const std::string& s)
  {
    Put<uint16_t>(uint16_t(s.size() > 0xffff ? 0xffff : s.size()));
    bytes.insert(bytes.end(), s.begin(), s.begin() + std::min<size_t>(s.size(), 0xffff));
  }
  void PutBytes(const std::vector<uint8_t>& b)
  {
    Put<uint32_t>(uint32_t(b.size()));
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  // The frame: length, then the bytes.
  std::vector<uint8_t> Frame() const
  {
    const uint32_t n = uint32_t(bytes.size());
    std::vector<uint8_t> f(reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
    f.insert(f.end(), bytes.begin(), bytes.end());
    return f;
  }
  std::vector<uint8_t> bytes;
};

// Reads a frame's body; every read past the end fails and leaves ok false.
class TReader {
public:
  TReader(const uint8_t* data, size_t size) : p_(data), n_(size) {}
  template <class T> T Get()
  {
    T v{};
    if (!ok || n_ - pos_ < sizeof(T)) {
      ok = false;
      return v;
    }
    std::memcpy(&v, p_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  std::string GetStr()
  {
    const uint16_t len = Get<uint16_t>();
    if (!ok || n_ - pos_ < len) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
    pos_ += len;
    return s;
  }
  std::vector<uint8_t> GetBytes()
  {
    const uint32_t len = Get<uint32_t>();
    if (!ok || n_ - pos_ < len) {
      ok = false;
      return {};
    }
    std::vector<uint8_t> b(p_ + pos_, p_ + pos_ + len);
    pos_ += len;
    return b;
  }
  bool ok = true;

private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

// Largest frame either side accepts.
constexpr uint32_t kMaxFrame = 16u << 20;

}  // namespace dbcwire
