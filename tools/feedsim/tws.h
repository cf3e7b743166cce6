#pragma once
// The trading workstation mode of feedsim.

#include <memory>
#include <set>
#include <string>

class TFeedSource;

struct TTwsOptions {
  int port = 7496;              // 0: any free port (printed as "port N")
  double timeLimit = 0;         // seconds; 0 = no limit
  std::set<std::string> unknown;   // symbols answered with errMsg
  long dropAfter = 0;           // events sent before the link drops; 0 = never
  double closeDelay = 0;        // seconds the closing history event waits (ticks flow meanwhile)
};

int RunTws(const TTwsOptions& options, std::unique_ptr<TFeedSource> prices);
