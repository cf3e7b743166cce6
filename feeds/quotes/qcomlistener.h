#pragma once
// The QuoteCom quote listener: one snapshot set of its symbol, made at the
// first connect; a change of its fields tells every receiver.

#include <memory>

#include "feeds/quotes/listeners.h"

class TQcomSnapshotSet;

class TQComListener : public TListener {
public:
  explicit TQComListener(TResponder* first);
  ~TQComListener() override;
  void Connect(bool force) override;
  void Subscribe() override;
  // Fields 0 to 3 of type 15 or 16 as the number x 100 or x 10000; the others
  // as the snapshot's own text.
  QString FieldText(int32_t field) const override;
  QString Description() const override;
  bool GetQuote(TBar& bar) override;
  TQcomSnapshotSet* Snapshot() const { return snapshot_.get(); }

private:
  std::unique_ptr<TQcomSnapshotSet> snapshot_;
};
