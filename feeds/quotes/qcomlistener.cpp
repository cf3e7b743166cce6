/*
 * Serves QuoteCom quotes to a listener's receivers. Connect makes the snapshot set once a status
 * form exists, Subscribe opens it for the symbol, and each field change runs NotifyAll. No quote
 * is stored here: FieldText and GetQuote read the snapshot between BeginRead and EndRead.
 */
#include "feeds/quotes/qcomlistener.h"

#include <QDate>
#include <cmath>

#include "core/time/datetime.h"
#include "feeds/quotecom/connectionstatusform.h"
#include "platform/quotecomclient.h"

TQComListener::TQComListener(TResponder* first) : TListener(first) {}

TQComListener::~TQComListener()
{
  if (snapshot_)
    snapshot_->Stop();
}

void TQComListener::Connect(bool force)
{
  TConnectionStatusForm* form = QuoteComStatusForm();
  if (!snapshot_ && form)
    snapshot_ = std::make_unique<TQcomSnapshotSet>(*form->Client());
  if (QuoteComConnected() || force) {
    Subscribe();
    return;
  }
  if (snapshot_)
    snapshot_->OnChangedFields = nullptr;
  connected_ = false;
}

void TQComListener::Subscribe()
{
  if (connected_ || !snapshot_)
    return;
  if (snapshot_->Open(Symbol()) == 0)
    return;
  const std::shared_ptr<bool> alive = alive_;
  // Set before Start, so that changes from then on find a handler; the shared flag silences it
  // once the listener is gone.
  snapshot_->OnChangedFields = [this, alive] {
    if (*alive)
      NotifyAll();
  };
  snapshot_->Start();
  connected_ = true;
}

QString TQComListener::FieldText(int32_t field) const
{
  if (!snapshot_)
    return {};
  snapshot_->BeginRead();
  QString text;
  const int32_t type = snapshot_->FieldType(field);
  // A value of 1.2345 reads as 123 for type 15 and as 12345 for type 16.
  if (field >= 0 && field <= 3 && (type == 15 || type == 16))
    text = QString::number(std::round(snapshot_->FieldValue(field) * (type == 15 ? 100.0 : 10000.0)), 'f', 0);
  else
    text = snapshot_->FieldText(field);
  snapshot_->EndRead();
  return text;
}

QString TQComListener::Description() const
{
  return snapshot_ ? snapshot_->Description() : TListener::Description();
}

bool TQComListener::GetQuote(TBar& bar)
{
  if (!snapshot_)
    return false;
  snapshot_->BeginRead();
  TQcomTime t;
  // Without a readable time or a valid date, bar.Date keeps the caller's value.
  if (snapshot_->FieldTime(27, t)) {
    int y, m, d, h, n, s;
    TQcomRecordSet::DateParts(t, y, m, d);
    TQcomRecordSet::TimeParts(t, h, n, s);
    if (QDate::isValid(y, m, d))
      bar.Date = EncodeDate(y, m, d) + EncodeTime(h, n, s);
  }
  bar.Open = float(snapshot_->FieldValue(0));
  bar.High = float(snapshot_->FieldValue(1));
  bar.Low = float(snapshot_->FieldValue(2));
  bar.Close = float(snapshot_->FieldValue(3));
  snapshot_->EndRead();
  return true;
}
