/*
 * Reads a price file into a bar list through a replaceable set of reader functions. ReadDataFile
 * builds a request from the list's settings and passes it to ReadBars, which takes a shared lock
 * for the vendors that have one, opens the file, picks the wanted records and numbers them from 1.
 * The request carries data both ways: settings go in, and the record count, interval and price
 * format come back. Results of 0 or below mean that no bars were taken, and two functions turn
 * such codes into text.
 */
#include "core/data/pricefile.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/data/barlist.h"
#include "core/files/directories.h"

namespace {

// One set serves the whole process and is created on first use, so it exists however early a read
// happens.
TMktReaderCalls& ReaderCalls()
{
  static TMktReaderCalls calls;
  return calls;
}

QString JoinPath(const QString& dir, const QString& name)
{
  if (dir.isEmpty() || dir.endsWith('/'))
    return dir + name;
  return dir + '/' + name;
}

bool CopyToBuffer(const QString& text, char* buf, size_t size)
{
  const QByteArray bytes = text.toUtf8();
  // Counts UTF-8 bytes, not characters, and keeps one for the terminator: a buffer of 8 takes at
  // most 7 bytes.
  if (static_cast<size_t>(bytes.size()) >= size)
    return false;
  std::memcpy(buf, bytes.constData(), static_cast<size_t>(bytes.size()));
  buf[bytes.size()] = '\0';
  return true;
}

// Closes the lock handle when the read ends, however it ends.
class TLockGuard {
public:
  explicit TLockGuard(int handle) : handle_(handle) {}
  ~TLockGuard() { UnlockDataFile(handle_); }
  // A copy would close the same handle twice, perhaps hitting a descriptor reused in between.
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;

private:
  int handle_;
};

const char* const kMktErrorTexts[] = {
    "Successful",           "Invalid Param",        "Can't access data file",
    "File Already Open",    "Mem Alloc Failed",     "File Read",
    "File Write",           "File Seek",            "File Exists",
    "Invalid Path",         "File Not Found",       "Record Not Found",
    "Object Not Created",   "Function Undefined",   "StackUnderflow",
    "Item List Full",       "No Graphics Found",    "No Fonts Found",
    "Charts Uninitialized", "Max Lines Exceeded",   "Max Grids Exceeded",
    "Truncated Match Found", "Unknown",
};
// MktErrorText uses the negated code as index and 22 for unknown codes, so the table's length and
// order must match it.
static_assert(std::size(kMktErrorTexts) == 23);

}  // namespace

TMktReaderCalls SetMktReaderCalls(const TMktReaderCalls& calls)
{
  // Handing back the old set lets a caller restore it after a temporary replacement.
  const TMktReaderCalls previous = ReaderCalls();
  ReaderCalls() = calls;
  return previous;
}

namespace {

// Path of an own data type's file; empty for other vendors.
QString OwnDataPath(const QString& vendor, const QString& dir, const QString& file)
{
  const QString v = vendor.toUpper();
  if (v == "QLK")
    return JoinPath(dir, file + ".csv");
  if (v == "QVI")
    return JoinPath(dir, file);
  return {};
}

// Whether the path names something other than a regular file (a pipe, device
// or folder), which is never opened.
bool IsNonRegularFile(const QByteArray& path)
{
  struct stat st {};
  // A failed stat answers false, which leaves a missing file to the open call and its errno.
  return ::stat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

// The return value tells whether the vendor's files are locked at all, not whether the lock was
// obtained: true with handle -1 means it was not.
bool LockDataFile(const QString& vendor, const QString& dir, const QString& file,
                  int& handle, int attempts, int waitMs)
{
  handle = -1;
  const QString path = OwnDataPath(vendor, dir, file);
  if (path.isEmpty())
    return false;

  const QByteArray native = path.toUtf8();
  for (int i = 1; i <= attempts; ++i) {
    // A pipe would block the open; it will not turn into a file by waiting.
    if (IsNonRegularFile(native))
      return true;
    // The path can change after the check above, so O_NONBLOCK keeps the open from hanging on a
    // pipe, and O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
      struct stat st {};
      // Checks the object really opened, which may differ from the one the path named a moment
      // ago.
      if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return true;
      }
      // Shared locks coexist, so several readers can proceed; an exclusive lock held elsewhere
      // makes this attempt fail at once and leads to the wait below.
      if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        handle = fd;
        return true;
      }
      ::close(fd);
    } else if (errno == ENOENT || errno == ENOTDIR) {
      // A missing file will not appear by waiting for a writer.
      return true;
    }
    // No pause follows the last attempt: three attempts at 100 ms sleep 200 ms at most.
    if (i < attempts && waitMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
  }
  return true;
}

void UnlockDataFile(int handle)
{
  // Closing the descriptor also gives up its flock, so no separate unlock is needed.
  if (handle >= 0)
    ::close(handle);
}

int32_t OpenMktFile(const QString& vendor, const QString& dir, const QString& file,
                    TMktRequest& request)
{
  char vendorBuf[kMktVendorSize];
  char dirBuf[kMktDirSize];
  char fileBuf[kMktFileSize];
  if (!CopyToBuffer(vendor, vendorBuf, sizeof vendorBuf) ||
      !CopyToBuffer(dir, dirBuf, sizeof dirBuf) || !CopyToBuffer(file, fileBuf, sizeof fileBuf))
    return mktInvalidParam;
  // The reader looks in the installation root for a text file's layout last.
  static const bool rootKnown = [] {
    // Runs once, before the first open, because a function's static is initialised a single time
    // even with several threads.
    MktSetRootDirFn([] { return GetRootDir().toStdString(); });
    return true;
  }();
  (void)rootKnown;
  return ReaderCalls().fileOpen(vendorBuf, dirBuf, fileBuf, &request);
}

int32_t ReadBars(TBarList& list, const QString& dir, const QString& file, int32_t count,
                 TDateTime startDate, int32_t mode, TMktRequest& request,
                 const QString& vendor)
{
  int handle = -1;
  // Other vendors get false here and read on without a lock; the guard then holds -1 and does
  // nothing.
  if (LockDataFile(vendor, dir, file, handle) && handle == -1)
    return IsNonRegularFile(OwnDataPath(vendor, dir, file).toUtf8()) ? mktCantAccessFile : -1;
  // Declared before closeGuard and therefore destroyed after it: the reader closes the file while
  // the lock is still held.
  TLockGuard guard(handle);

  const int32_t result = OpenMktFile(vendor, dir, file, request);
  if (result < 0)
    request.interval = 0;
  if (request.interval == 'T')
    request.interval = 'I';
  // Leaves before the list is cleared, so a failed or empty open keeps the bars it had; fileClose
  // is not called either.
  if (result <= 0)
    return result;

  const TMktReaderCalls calls = ReaderCalls();
  // The reader is closed however the read ends.
  struct TCloseGuard {
    void (*close)();
    ~TCloseGuard() { close(); }
  } closeGuard{calls.fileClose};

  double scale = 1.0;
  // Format 15 is stored as format 3 with prices times 100, so 1.25 becomes 125. The request is
  // changed too, and the caller sees format 3.
  const bool scaling = request.priceFormat == 15;
  if (scaling) {
    scale = 100.0;
    request.priceFormat = 3;
  }
  list.ClearBars();
  list.SetIntervalAndFormat(static_cast<char>(request.interval), request.priceFormat);

  const int32_t records = request.barCount;
  // From here barCount is the file's record count, as the open has replaced the setting that was
  // passed in.
  const int32_t n = std::min(count, records);
  int32_t first = 0;
  bool waiting = false;
  switch (mode) {
    case 0:
      first = 1;
      break;
    case 1:
      // The last n records: with 500 records and n 100, reading starts at record 401.
      first = records - n + 1;
      break;
    case 2:
      // Starts like mode 1 but also waits for startDate. If record 450 of 500 is the first from
      // 401 on that is late enough, 51 bars are taken.
      first = records - n + 1;
      waiting = true;
      break;
    default:
      // Every record number exceeds 0, so other modes take records from the start, as mode 0 does.
      first = 0;
      break;
  }
  list.SetCapacity(n);

  int32_t taken = 0;
  TMktBarRecord rec{};
  TBar bar;
  for (int32_t i = 1; i <= records; ++i) {
    if (calls.readBar(&rec) == 0)
      break;
    bar.Date = rec.date;
    if (waiting) {
      bar.SetNumber(1);
      if (startDate <= bar.Date && i >= first) {
        waiting = false;
        first = i;
      }
    }
    // Tested after the wait may have ended, so the record that ends it is itself taken.
    if (!waiting && i >= first) {
      ++taken;
      // Bars are numbered by their place in the list, not in the file, so the first one taken is
      // number 1.
      bar.SetNumber(taken);
      if (scaling) {
        bar.Open = static_cast<float>(rec.open * scale);
        bar.High = static_cast<float>(rec.high * scale);
        bar.Low = static_cast<float>(rec.low * scale);
        bar.Close = static_cast<float>(rec.close * scale);
      } else {
        bar.Open = rec.open;
        bar.High = rec.high;
        bar.Low = rec.low;
        bar.Close = rec.close;
      }
      bar.Volume = rec.volume;
      bar.OpenInterest = rec.openInterest;
      list.AddBar(bar);
      if (taken == n)
        break;
    }
  }
  // Can be below n when the reader stops early or startDate comes late, and 0 when no date
  // qualifies; the list is then empty.
  return taken;
}

QString MktErrorText(int32_t code)
{
  // Valid codes run from 0 down to -22, and -10, for example, picks "File Not Found".
  if (code > 0 || code < -22)
    return QString::fromLatin1(kMktErrorTexts[22]);
  return QString::fromLatin1(kMktErrorTexts[-code]);
}

QString ReadFailureText(int32_t result, const QString& vendor)
{
  const QString v = vendor.toUpper();
  // For these vendors ReadBars gives -1 when no lock was obtained, which the table would describe
  // as "Invalid Param".
  if (result == -1 && (v == QLatin1String("QLK") || v == QLatin1String("QVI")))
    return QStringLiteral("the data file is missing or in use by another application");
  if (result == 0)
    return QStringLiteral("no bars were read");
  return MktErrorText(result);
}

TMktRequest InitMktRequest()
{
  TMktRequest request;
  // Fields that SetMktRequest does not touch thus reach the reader as 0.
  std::memset(&request, 0, sizeof request);
  return request;
}

void SetMktRequest(TMktRequest& request, bool isDay, bool isEvening, bool isBarsPerDay,
                   int32_t bars, int32_t extendPct)
{
  request.barCount = bars;
  request.genTickIsDay = isDay ? 1 : 0;
  request.genTickIsEvening = isEvening ? 1 : 0;
  request.genTickIsBarsPerDay = isBarsPerDay ? 1 : 0;
  // Stored in one byte, so only values from 0 to 255 arrive unchanged.
  request.genTickExtendPct = static_cast<uint8_t>(extendPct);
}

int32_t ReadDataFile(TBarList& list, const QString& dir, const QString& file, int32_t count,
                     TDateTime startDate, int32_t mode, const QString& vendor)
{
  TMktRequest request = InitMktRequest();
  const TGenTickSettings& g = list.GenTick();
  // Must follow the zeroing and precede the open, which reads these settings and overwrites
  // barCount.
  SetMktRequest(request, g.isDay, g.isEvening, g.isBarsPerDay, g.bars, g.extendPct);
  return ReadBars(list, dir, file, count, startDate, mode, request, vendor);
}
