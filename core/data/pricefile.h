#pragma once
// Reading bars from a price file through the market-data reader.

#include <QString>
#include <cstdint>

#include "core/time/datetime.h"
#include "platform/mktreader.h"

class TBarList;

// The reader's three calls; tests may put in their own.
struct TMktReaderCalls {
  int32_t (*fileOpen)(const char* vendor, const char* dir, const char* file,
                      TMktRequest* request) = MktFileOpen;
  int32_t (*readBar)(TMktBarRecord* bar) = MktReadBar;
  void (*fileClose)() = MktFileClose;
};
// Installs calls for the reader; returns the previous ones.
TMktReaderCalls SetMktReaderCalls(const TMktReaderCalls& calls);

// Read modes: 0 the first count bars, 1 the last count bars, 2 from the start date
// within the last count bars; any other mode reads from the first record.
// Returns the number of bars added to the list; below 1 is a failure (-1 the file
// is locked, 0 nothing read or refused, other negative values are reader codes;
// an own data file that is a pipe, device or folder gives "Can't access data file").
int32_t ReadDataFile(TBarList& list, const QString& dir, const QString& file, int32_t count,
                     TDateTime startDate, int32_t mode, const QString& vendor);

// For the two own data types ("QLK": dir/file.csv, "QVI": dir/file) opens the file
// for reading with a shared advisory lock, so that a writer holding the exclusive
// lock keeps it out; true for those vendors, with handle the open descriptor or -1
// after the attempts failed (at once when the file is missing or is not a regular
// file, which is never opened). Other vendors: false, handle -1.
bool LockDataFile(const QString& vendor, const QString& dir, const QString& file,
                  int& handle, int attempts = 5, int waitMs = 500);
// Closes a handle from LockDataFile (nothing for -1).
void UnlockDataFile(int handle);

// MktFileOpen with the texts in NUL-terminated buffers of 16, 256 and 60 bytes;
// a text that does not fit answers "Invalid Param" without calling the reader.
int32_t OpenMktFile(const QString& vendor, const QString& dir, const QString& file,
                    TMktRequest& request);

int32_t ReadBars(TBarList& list, const QString& dir, const QString& file, int32_t count,
                 TDateTime startDate, int32_t mode, TMktRequest& request,
                 const QString& vendor);

// Text of a reader result code (at most 24 characters).
QString MktErrorText(int32_t code);
// Why a ReadDataFile result below 1 read no bars, for the log and the status.
QString ReadFailureText(int32_t result, const QString& vendor);

// A cleared request record.
TMktRequest InitMktRequest();
// Puts the GenTick settings into the request.
void SetMktRequest(TMktRequest& request, bool isDay, bool isEvening, bool isBarsPerDay,
                   int32_t bars, int32_t extendPct);
