#pragma once
// Trading sessions of the market hours file "mkthours.inf" in the BIN folder.
// The file holds blocks; the lines of a block stand above its header line
// (":EXCH:PATTERN,EXCH:PATTERN"): dated lines (yyyymmdd, then "H" holiday,
// "P" partial day or sessions in force from that date) and, at the top of the
// block, its default line ("="). Sessions are groups "{mask[h:mm,h:mm,k]...}".

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "core/time/datetime.h"

// Symbol pattern of a header item: "?" any character, "#" any digit, "*" the
// rest (or, with a "." after it, the part from the symbol's first "."); the
// pattern is a prefix of the symbol.
bool MarketHoursPatternMatches(const QString& pattern, const QString& symbol);

class TMarketHours {
public:
  // Reads the file; false (with one log line) when it cannot be read. The
  // list then stays empty and every lookup finds no block.
  bool Load(const QString& path);
  void LoadText(const QByteArray& text);
  bool Loaded() const { return loaded_; }

  // False when no block matches the symbol or the block cannot be read (one
  // log line for each such block). True otherwise: closed is set on weekends,
  // holidays and days that the line in use has no session of that kind for;
  // else start and end are the date's session.
  bool Lookup(const QString& exchange, const QString& symbol, int32_t kind, TDateTime& sessionStart,
              TDateTime& sessionEnd, bool& closed, TDateTime date) const;

private:
  QStringList lines_;
  bool loaded_ = false;
  mutable QList<int> reportedBlocks_;
};

// The program's one copy, loaded from GetBinDir() + "mkthours.inf" at the first
// lookup and kept.
bool GetMarketHours(const QString& exchange, const QString& symbol, int32_t kind, TDateTime& sessionStart,
                    TDateTime& sessionEnd, bool& closed, TDateTime date);
// Forgets the loaded file so that the next lookup reads it again (tests, a new root).
void ResetMarketHours();
