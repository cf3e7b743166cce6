#pragma once
// Messages between the QuoteCom client layer and the simulated QuoteCom servers
// (tools/feedsim --quotecom). Frames are those of dbcwire (a 32-bit length, then
// the body); a body starts with its operation byte. Times travel as yyyymmdd
// and hhmmss integers, prices as doubles.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbcwire.h"

namespace qcomwire {

enum TOp : uint8_t {
  // client -> server
  opConnect = 1,        // (nothing): starts the log-on walk
  opNextServer = 2,
  opDisconnect = 3,
  opClock = 4,          // int64 Unix seconds
  opOpenRecords = 5,    // int32 handle, str request "SYM,interval[:255]"
  opRequest = 6,        // int32 handle, int32 count
  opPollLoading = 7,    // int32 handle
  opCloseRecords = 8,   // int32 handle
  opOpenSnapshot = 9,   // int32 handle, str symbol
  opCloseSnapshot = 10, // int32 handle
  // server -> client
  msState = 40,         // int32 state code
  msServer = 41,        // str name, int32 response time (units of 1/2000 s)
  msStatusText = 42,    // str text
  msBetterServer = 43,
  msReady = 44,
  msOpened = 45,        // int32 handle, uint8 ok, str "EXCH:SYM", int32 price type, str columns "A,B,..."
  msRequestAck = 46,    // int32 handle, int32 result (> 0 accepted)
  msLoading = 47,       // int32 handle, uint8 still loading
  msRecords = 48,       // int32 handle, int32 first number, uint32 count, records
  msRecordChange = 49,  // int32 handle, int32 param1, int32 param2, one record (number param2)
  msSnapOpened = 50,    // int32 handle, uint8 ok, str description
  msSnapFields = 51,    // int32 handle, uint16 count, fields
};

// One record: its time (date 0 = none) and one value a column; a clear bit of
// readable makes that column's read fail.
struct TRecord {
  int32_t date = 0;   // yyyymmdd
  int32_t time = 0;   // hhmmss
  uint32_t readable = 0xffffffffu;
  std::vector<double> values;
};

struct TField {
  int32_t field = 0;
  int32_t type = 0;
  double value = 0;
  std::string text;
};

// A decoded server message; only the members of its kind are set.
struct TMessage {
  uint8_t op = 0;
  int32_t handle = 0;
  int32_t number = 0;     // state, response time, result, first record or param1
  int32_t number2 = 0;    // price type or param2
  bool flag = false;      // ok or still loading
  std::string text;       // server name, status text, symbol text or description
  std::vector<std::string> columns;
  std::vector<TRecord> records;
  std::vector<TField> fields;
};

// Most records one message may carry, columns a record set may have and
// fields a snapshot message may carry.
constexpr uint32_t kMaxRecords = 200000;
constexpr uint32_t kMaxColumns = 32;
constexpr uint32_t kMaxFields = 256;

// False for a body that is not a whole, well-formed server message.
bool Decode(const uint8_t* body, size_t size, TMessage& out);

// Encoders of the server messages (the simulator's side).
void PutRecord(dbcwire::TWriter& w, const TRecord& r, size_t columns);
dbcwire::TWriter Opened(int32_t handle, bool ok, const std::string& symbolText, int32_t priceType,
                        const std::vector<std::string>& columns);
dbcwire::TWriter Records(int32_t handle, int32_t first, const std::vector<TRecord>& records, size_t columns);
dbcwire::TWriter RecordChange(int32_t handle, int32_t param1, int32_t param2, const TRecord& r, size_t columns);
dbcwire::TWriter SnapFields(int32_t handle, const std::vector<TField>& fields);

// Splits a byte stream into frame bodies; a length above dbcwire::kMaxFrame
// breaks the stream for good.
class TFrameBuffer {
public:
  void Append(const uint8_t* data, size_t size);
  // The next whole body, or false.
  bool Next(std::vector<uint8_t>& body);
  bool Broken() const { return broken_; }

private:
  std::vector<uint8_t> in_;
  size_t at_ = 0;
  bool broken_ = false;
};

}  // namespace qcomwire
