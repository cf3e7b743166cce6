#pragma once
// The frames between the trading workstation control and the simulated
// workstation (tools/feedsim --tws) on 127.0.0.1. A frame is a 32-bit
// little-endian length and that many bytes: an op code and its fields
// (numbers little-endian, texts as a 16-bit length and bytes).
// Times on the link are the workstation's wall-clock times: a date text
// "yyyymmdd  hh:mm:ss", or Unix seconds of that wall clock read as UTC.

#include <cstdint>
#include <string>
#include <vector>

namespace twswire {

// Client -> workstation.
enum TRequestOp : uint8_t {
  rqConnect = 1,            // int32 client id
  rqHistorical = 2,         // THistoricalRequest
  rqMarketData = 3,         // TMarketDataRequest
  rqCancelHistorical = 4,   // int32 id
  rqCancelMarketData = 5,   // int32 id
  rqClock = 6,              // int64 wall-clock seconds: what fell due by then is sent
};

// Workstation -> client.
enum TEventOp : uint8_t {
  evConnected = 20,         // str connection time
  evHistoricalData = 21,    // int32 id, str date, 4 x double, int32 volume, int32 bar count, double WAP, int32 gaps
  evTickPrice = 22,         // int32 id, int32 tick type, double price, int32 can auto-execute
  evTickSize = 23,          // int32 id, int32 tick type, int32 size
  evErrMsg = 24,            // int32 id, int32 code, str text
  evContractDetails = 25,   // str text
};

struct THistoricalRequest {
  int32_t id = 0;
  std::string symbol, secType, exchange, currency, endDateTime, duration, barSize, whatToShow;
  int32_t useRTH = 0;
  int32_t formatDate = 0;
};

struct TMarketDataRequest {
  int32_t id = 0;
  std::string symbol, secType, exchange, primaryExchange, currency, genericTicks;
  int32_t snapshot = 0;
};

// One event of the workstation; which fields count depends on op.
struct TEvent {
  uint8_t op = 0;
  int32_t id = 0;
  std::string text;    // date of a bar, error text, connection time, details
  double open = 0, high = 0, low = 0, close = 0, wap = 0, price = 0;
  int32_t volume = 0, barCount = 0, hasGaps = 0;
  int32_t tickType = 0, size = 0, canAutoExecute = 0, code = 0;
};

// One request of the client; which fields count depends on op.
struct TRequest {
  uint8_t op = 0;
  int32_t id = 0;        // connect: the client id
  int64_t clock = 0;
  THistoricalRequest history;
  TMarketDataRequest market;
};

// Bodies of frames (without the length) and back. A decode fails on an unknown
// op, a short or overlong body or a price that is not a finite number.
std::vector<uint8_t> EncodeEvent(const TEvent& e);
bool DecodeEvent(const uint8_t* data, size_t size, TEvent& e);
std::vector<uint8_t> EncodeRequest(const TRequest& r);
bool DecodeRequest(const uint8_t* data, size_t size, TRequest& r);

// The whole frame of a body.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& body);

// Largest body either side accepts.
constexpr uint32_t kMaxBody = 1u << 20;

// Cuts a byte stream into frame bodies.
class TFrameSplitter {
public:
  enum TResult { frMore, frBody, frBroken };
  void Append(const uint8_t* data, size_t size);
  // frBody with the next body; frMore when it is not complete; frBroken when
  // the stream announces a body over kMaxBody (the stream is then useless).
  TResult Next(std::vector<uint8_t>& body);
  size_t Pending() const { return buffer_.size() - start_; }

private:
  std::vector<uint8_t> buffer_;
  size_t start_ = 0;
};

// A bar size text: a count, a blank and a unit, the unit in singular or plural.
enum TBarUnit { buSeconds, buMinutes, buHours, buDays, buWeeks, buMonths };
struct TBarSize {
  int32_t count = 1;
  TBarUnit unit = buMinutes;
};
// False for an unknown unit, a count below 1 or extra words; a count that is
// not a number, or the unit alone, counts 1.
bool ParseBarSize(const std::string& text, TBarSize& size);

}  // namespace twswire
