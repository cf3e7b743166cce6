#pragma once
// Prices of the simulated feed: trades replayed from a file or made by a seeded
// generator in which each minute's trades are a pure function of seed, symbol
// and minute, so history answers and live trades always agree.

#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TSimTrade {
  double time = 0;   // Unix seconds
  double price = 0;
  float size = 0;
};

struct TSimBar {
  int64_t start = 0;   // Unix seconds of the period's start
  double open = 0, high = 0, low = 0, close = 0, volume = 0;
};

class TFeedSource {
public:
  virtual ~TFeedSource() = default;
  // Trades of the symbol with from < time <= to, in time order.
  virtual void Trades(const std::string& symbol, double from, double to, std::vector<TSimTrade>& out) const = 0;
};

class TGeneratedFeed : public TFeedSource {
public:
  explicit TGeneratedFeed(uint64_t seed) : seed_(seed) {}
  void Trades(const std::string& symbol, double from, double to, std::vector<TSimTrade>& out) const override;
  // The trades of one minute (Unix minute number); none on Saturdays and Sundays.
  void MinuteTrades(const std::string& symbol, int64_t minute, std::vector<TSimTrade>& out) const;

private:
  uint64_t seed_;
};

// Replay file: one trade a line, "UTC time,symbol,price,size", times
// "yyyy-mm-dd hh:mm:ss" (or with a 'T' and a trailing 'Z'); an optional header
// line; lines in time order.
class TReplayFeed : public TFeedSource {
public:
  // False with the line number and reason in error for a broken file (the
  // lines before it are kept).
  bool Parse(const QByteArray& text, QString& error);
  bool Load(const QString& path, QString& error);
  void Trades(const std::string& symbol, double from, double to, std::vector<TSimTrade>& out) const override;
  size_t TradeCount() const;

private:
  std::map<std::string, std::vector<TSimTrade>> trades_;
};

// Bars of periodSeconds (60 or 86400) over the trades of from < time <= to,
// stamped with their period's start; empty periods make no bar.
std::vector<TSimBar> FoldTrades(const std::vector<TSimTrade>& trades, int64_t periodSeconds);
