#pragma once
// Quote listeners: one feed subscription per symbol, shared by any number of
// responders (quote records, live alerts) that are told when the quote changes.
// The list keeps one listener per symbol and frees it when its last responder
// leaves. A responder that is destroyed leaves its listener by itself.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/data/bar.h"
#include "feeds/alertlist.h"
#include "feeds/esignal/symbolmanager.h"

class TListener;
class TListenerList;

class TResponder {
public:
  TResponder() = default;
  TResponder(const TResponder&) = delete;
  TResponder& operator=(const TResponder&) = delete;
  virtual ~TResponder();
  // The quote changed.
  virtual void Notify() = 0;
  virtual void GetSymbol(QString& symbol) const = 0;
  // The listener this responder is a receiver of, or none.
  TListener* Listener() const { return listener_; }

private:
  friend class TListener;
  TListener* listener_ = nullptr;
};

class TListener : public TAlertQuoteSource {
public:
  // The symbol comes from the first responder, which becomes the first receiver.
  explicit TListener(TResponder* first);
  ~TListener() override;
  TListener(const TListener&) = delete;
  TListener& operator=(const TListener&) = delete;

  virtual void Connect(bool force);
  virtual void Subscribe() {}
  virtual QString FieldText(int32_t field) const;
  virtual QString Description() const { return QStringLiteral("---"); }
  virtual bool GetQuote(TBar& bar);

  // Notify of every receiver, the last added first; a receiver that throws is
  // logged and the others are still told.
  void NotifyAll();
  const QString& Symbol() const { return symbol_; }
  bool IsConnected() const { return connected_; }
  const std::vector<TResponder*>& Receivers() const { return receivers_; }

  // What a live alert asks of its subscription.
  bool QuoteBar(TBar& bar) override { return GetQuote(bar); }
  bool Connected() const override { return connected_; }
  void Resubscribe() override;

protected:
  bool connected_ = false;
  // False once the listener is gone; handlers given to the feed hold it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

private:
  friend class TListenerList;
  friend class TResponder;
  void Add(TResponder* r);
  void Drop(TResponder* r);

  QString symbol_;
  std::vector<TResponder*> receivers_;
  TListenerList* owner_ = nullptr;
};

// The last quote of an eSignal listener.
struct TExtendedBar {
  float Time = 0, Open = 0, High = 0, Low = 0, Last = 0, Volume = 0;
  float Bid = 0, Ask = 0, BidSize = 0, AskSize = 0, NetChange = 0;
  TDateTime DateTime = 0;
};

// How the eSignal listener reaches the feed; tests put their own in place.
class TESignalQuoteLink {
public:
  virtual ~TESignalQuoteLink() = default;
  // The feed can be used (connecting it when force is set or it exists).
  virtual bool Available(bool force) = 0;
  // A quote subscription of the symbol (no history); its id, or -1.
  virtual int32_t Request(const QString& symbol, int32_t& priceFormat, TBuilderHandler onQuote) = 0;
  virtual void Cancel(int32_t id) = 0;
};
TESignalQuoteLink& ESignalQuoteLink();
// Nullptr restores the link over the eSignal facade.
void SetESignalQuoteLink(std::unique_ptr<TESignalQuoteLink> link);

class TESignalListener : public TListener {
public:
  explicit TESignalListener(TResponder* first);
  ~TESignalListener() override;
  void Connect(bool force) override;
  void Subscribe() override;
  QString FieldText(int32_t field) const override;
  QString Description() const override { return description_; }
  bool GetQuote(TBar& bar) override;
  // Quote and tick handler of the bar builder (main thread).
  void OnQuote(const TBuildBar& builder);
  int32_t SeriesId() const { return seriesId_; }
  const TExtendedBar& Quote() const { return quote_; }

private:
  int32_t seriesId_ = -1;
  int32_t priceFormat_ = 0;
  QString description_ = QStringLiteral("---");
  TExtendedBar quote_;
};

class TListenerList : public TAlertQuoteFeed {
public:
  // Makes the listener of the configured feed for a first responder, or none.
  using TFactory = std::function<std::unique_ptr<TListener>(TResponder*)>;
  TListenerList();
  ~TListenerList() override;
  // Tests choose the listeners; an empty factory restores the configured feed's.
  void SetFactory(TFactory factory);

  TListener* Find(const QString& symbol) const;
  TListener* GetOrCreate(TResponder* responder, bool force);
  void Remove(TResponder* responder);
  int32_t Count() const { return int32_t(listeners_.size()); }

  // Live alerts subscribe through the list.
  TAlertQuoteSource* Subscribe(TAlert* alert, bool connect) override;
  void Unsubscribe(TAlert* alert) override;

private:
  friend class TListener;
  void Discard(TListener* listener);

  TFactory factory_;
  std::vector<std::unique_ptr<TListener>> listeners_;
  std::map<TAlert*, std::unique_ptr<TResponder>> alerts_;
};

// The program's list: made by the main window at its creation (and installed as
// the live alerts' quote feed), freed at its teardown.
void InstallQuoteListeners();
void FreeQuoteListeners();
TListenerList* QuoteListeners();
