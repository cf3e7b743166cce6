/*
 * Lets responders for the same symbol share one feed subscription. TListenerList finds or makes
 * the listener, connects it and owns it; the listener holds plain pointers to its receivers, and
 * each receiver points back. An eSignal quote runs from the feed link into OnQuote, is stored, and
 * goes out through NotifyAll. When the last receiver is dropped, the owning list destroys the
 * listener from inside Drop, so a caller must not touch a listener after a call that can drop
 * receivers. The alive_ flag tells running or late callbacks about that.
 */
#include "feeds/quotes/listeners.h"

#include <algorithm>
#include <exception>

#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "core/text/priceformat.h"
#include "feeds/esignal/esignal.h"
#include "feeds/feedconnect.h"
#include "feeds/quotes/qcomlistener.h"

// --- Responder ---------------------------------------------------------------------

TResponder::~TResponder()
{
  // Drop only compares this address and clears listener_, so it does not matter that the derived
  // part is already destroyed.
  if (listener_)
    listener_->Drop(this);
}

// --- Listener ----------------------------------------------------------------------

TListener::TListener(TResponder* first)
{
  if (first) {
    first->GetSymbol(symbol_);
    Add(first);
  }
}

TListener::~TListener()
{
  *alive_ = false;
  // Receivers can outlive the listener; a pointer left behind would make their destructors call
  // Drop on a freed object.
  for (TResponder* r : receivers_)
    r->listener_ = nullptr;
}

void TListener::Connect(bool) { connected_ = false; }

QString TListener::FieldText(int32_t) const { return {}; }

bool TListener::GetQuote(TBar&) { return false; }

void TListener::Resubscribe()
{
  if (!connected_)
    Connect(true);
}

void TListener::Add(TResponder* r)
{
  if (r->listener_ == this)
    return;
  if (r->listener_)
    r->listener_->Drop(r);
  receivers_.push_back(r);
  r->listener_ = this;
}

void TListener::Drop(TResponder* r)
{
  const auto it = std::find(receivers_.begin(), receivers_.end(), r);
  if (it == receivers_.end())
    return;
  receivers_.erase(it);
  // Cleared before Discard, which destroys this object; nothing after that call may use a member.
  // Without an owner an emptied listener stays alive.
  r->listener_ = nullptr;
  if (receivers_.empty() && owner_)
    owner_->Discard(this);   // frees this listener
}

void TListener::NotifyAll()
{
  // A receiver may leave, or free this listener, from inside its Notify.
  const std::shared_ptr<bool> alive = alive_;
  // Notify may add or drop receivers, which would upset iteration over receivers_ itself; one
  // added during the pass is first told at the next.
  const std::vector<TResponder*> snapshot = receivers_;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if (!*alive)
      return;
    TResponder* r = *it;
    if (!r) {
      LogDebug(QStringLiteral("Responder invalid"));
      continue;
    }
    // One that left during this pass may already be destroyed, so its pointer is looked up before
    // it is used.
    if (std::find(receivers_.begin(), receivers_.end(), r) == receivers_.end())
      continue;
    try {
      r->Notify();
    } catch (const std::exception& e) {
      LogWarning(QStringLiteral("Notification exception: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
      LogWarning(QStringLiteral("Notification exception"));
    }
  }
}

// --- eSignal listener --------------------------------------------------------------

namespace {

class TFacadeQuoteLink : public TESignalQuoteLink {
public:
  bool Available(bool force) override { return (ESignal() || force) && EnsureESignalConnected(); }
  int32_t Request(const QString& symbol, int32_t& priceFormat, TBuilderHandler onQuote) override
  {
    TDateTime sessionStart = 0, sessionEnd = 0;
    esignal::TTemporaryBars bars;
    return esignal::RequestESignalSeries(symbol, QStringLiteral("Daily"), 0, sessionStart, sessionEnd, priceFormat,
                                         onQuote, onQuote, nullptr, bars, u'D', 1, false);
  }
  void Cancel(int32_t id) override
  {
    if (TESignal* facade = ESignal())
      facade->CancelRequest(id);
  }
};

std::unique_ptr<TESignalQuoteLink>& LinkSlot()
{
  static std::unique_ptr<TESignalQuoteLink> link = std::make_unique<TFacadeQuoteLink>();
  return link;
}

// "#,##0"
QString GroupedWhole(double value)
{
  // Halves round away from zero: -2.5 gives the digits 3 and the text -3.
  const QString digits = QString::number(qint64(value < 0 ? -value + 0.5 : value + 0.5));
  QString out;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // For 1234567 the comma falls before i = 1 and i = 4, where 6 and 3 digits remain: 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += u',';
    out += digits[i];
  }
  // -0.3 rounds to 0 and is written without a sign.
  return value < 0 && out != u"0" ? u'-' + out : out;
}

}  // namespace

TESignalQuoteLink& ESignalQuoteLink() { return *LinkSlot(); }

void SetESignalQuoteLink(std::unique_ptr<TESignalQuoteLink> link)
{
  LinkSlot() = link ? std::move(link) : std::make_unique<TFacadeQuoteLink>();
}

TESignalListener::TESignalListener(TResponder* first) : TListener(first) {}

TESignalListener::~TESignalListener()
{
  if (seriesId_ > 0)
    ESignalQuoteLink().Cancel(seriesId_);
}

void TESignalListener::Connect(bool force)
{
  if (ESignalQuoteLink().Available(force))
    Subscribe();
  else
    connected_ = false;
}

void TESignalListener::Subscribe()
{
  if (connected_)
    return;
  // An id from an earlier Subscribe is reused, as Connect can clear connected_ without cancelling
  // the request.
  if (seriesId_ <= 0) {
    // The weak pointer does not keep the flag alive; if NotifyAll still holds it while the
    // listener goes, the flag itself reads false.
    const std::weak_ptr<bool> alive = alive_;
    int32_t format = 0;
    const int32_t id = ESignalQuoteLink().Request(Symbol(), format, [this, alive](TBuildBar& b) {
      if (const auto a = alive.lock(); a && *a)
        OnQuote(b);
    });
    seriesId_ = id > 0 ? id : -1;
    if (seriesId_ > 0)
      priceFormat_ = format;
  }
  connected_ = seriesId_ > 0;
  if (connected_)
    description_ = Symbol();
}

void TESignalListener::OnQuote(const TBuildBar& builder)
{
  const TBuilderBar& b = builder.Bar;
  quote_.DateTime = b.Time;
  quote_.Time = float(b.Time);
  quote_.Open = float(b.Open);
  quote_.High = float(b.High);
  quote_.Low = float(b.Low);
  quote_.Last = float(b.Close);
  quote_.Volume = float(b.Volume);
  quote_.Bid = float(b.Bid);
  quote_.Ask = float(b.Ask);
  quote_.BidSize = float(b.BidSize);
  quote_.AskSize = float(b.AskSize);
  quote_.NetChange = float(b.NetChange);
  // Comes last: receivers read quote_, and one of them may free this listener.
  NotifyAll();
}

QString TESignalListener::FieldText(int32_t field) const
{
  auto price = [this](float v) { return FormatPrice(priceFormat_, false, false, v); };
  switch (field) {
  case 0: return price(quote_.Open);
  case 1: return price(quote_.High);
  case 2: return price(quote_.Low);
  case 3: return price(quote_.Last);
  case 6: return price(quote_.Bid);
  case 7: return price(quote_.Ask);
  case 10: return GroupedWhole(quote_.Volume);
  case 13: return GroupedWhole(quote_.BidSize);
  case 14: return GroupedWhole(quote_.AskSize);
  case 35: return price(quote_.NetChange);
  default: return {};
  }
}

bool TESignalListener::GetQuote(TBar& bar)
{
  // Last starts at 0, so before the first quote the caller's bar stays untouched.
  if (quote_.Last <= 0)
    return false;
  bar.Open = quote_.Open;
  bar.High = quote_.High;
  bar.Low = quote_.Low;
  bar.Close = quote_.Last;
  bar.Date = quote_.DateTime;
  return true;
}

// --- Listener list -----------------------------------------------------------------

namespace {

std::unique_ptr<TListener> ConfiguredFeedListener(TResponder* first)
{
  switch (FeedKindFromInt(ReadGlobalInt(QStringLiteral("Livedata"), QStringLiteral("FeedKind"), 0))) {
  case FeedKind::ESignal: return std::make_unique<TESignalListener>(first);
  case FeedKind::QuoteCom: return std::make_unique<TQComListener>(first);
  // Interactive Brokers and no feed give no listener.
  default: return nullptr;
  }
}

class TAlertResponder : public TResponder {
public:
  explicit TAlertResponder(TAlert* alert) : alert_(alert) {}
  void Notify() override { alert_->Notify(); }
  void GetSymbol(QString& symbol) const override { symbol = alert_->Symbol(); }

private:
  // Not owned: the alert has to be unsubscribed before it is destroyed.
  TAlert* alert_;
};

}  // namespace

TListenerList::TListenerList() = default;

TListenerList::~TListenerList()
{
  // The responders go first, while owner_ is set and listeners_ is whole, since the last one
  // leaving discards its listener. Clearing owner_ then keeps a later drop from erasing from
  // listeners_ while it is being cleared.
  alerts_.clear();
  for (auto& l : listeners_)
    l->owner_ = nullptr;
  listeners_.clear();
}

void TListenerList::SetFactory(TFactory factory) { factory_ = std::move(factory); }

TListener* TListenerList::Find(const QString& symbol) const
{
  for (const auto& l : listeners_) {
    if (l->Symbol() == symbol)
      return l.get();
  }
  return nullptr;
}

TListener* TListenerList::GetOrCreate(TResponder* responder, bool force)
{
  if (!responder)
    return nullptr;
  QString symbol;
  responder->GetSymbol(symbol);
  if (TListener* found = Find(symbol)) {
    if (!found->IsConnected())
      found->Connect(force);
    found->Add(responder);
    return found;
  }
  std::unique_ptr<TListener> made = factory_ ? factory_(responder) : ConfiguredFeedListener(responder);
  if (!made)
    return nullptr;
  TListener* listener = made.get();
  // The constructor has already added the responder. While owner_ is null, a receiver dropped
  // during Connect cannot free the listener; a failed Connect still leaves it listed, so a later
  // request can try again.
  listener->Connect(force);
  listener->owner_ = this;
  listeners_.push_back(std::move(made));
  return listener;
}

void TListenerList::Remove(TResponder* responder)
{
  if (TListener* l = responder ? responder->Listener() : nullptr; l && l->owner_ == this)
    l->Drop(responder);
}

void TListenerList::Discard(TListener* listener)
{
  const auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.get() == listener; });
  if (it != listeners_.end())
    listeners_.erase(it);
}

TAlertQuoteSource* TListenerList::Subscribe(TAlert* alert, bool connect)
{
  if (!alert)
    return nullptr;
  // An alert keeps at most one responder; if it was the last on its listener, that subscription is
  // freed and made anew.
  Unsubscribe(alert);
  auto responder = std::make_unique<TAlertResponder>(alert);
  TListener* listener = GetOrCreate(responder.get(), connect);
  if (!listener)
    return nullptr;
  alerts_[alert] = std::move(responder);
  return listener;
}

void TListenerList::Unsubscribe(TAlert* alert)
{
  const auto it = alerts_.find(alert);
  if (it != alerts_.end())
    alerts_.erase(it);   // the responder leaves its listener as it goes
}

namespace {
std::unique_ptr<TListenerList>& ProgramList()
{
  static std::unique_ptr<TListenerList> list;
  return list;
}
}  // namespace

void InstallQuoteListeners()
{
  if (!ProgramList())
    ProgramList() = std::make_unique<TListenerList>();
  SetAlertQuoteFeed(ProgramList().get());
}

void FreeQuoteListeners()
{
  // The feed is cleared before the list is freed, and only if it is still this list.
  if (AlertQuoteFeed() == ProgramList().get())
    SetAlertQuoteFeed(nullptr);
  ProgramList().reset();
}

TListenerList* QuoteListeners() { return ProgramList().get(); }
