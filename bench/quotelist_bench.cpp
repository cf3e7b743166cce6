// The "Quote" window taking quote changes: 200 symbols on eSignal listeners, each
// change one symbol's quote handler refilling its row. Run with and without the
// grid painting about 60 times a second of a 10,000-changes-a-second feed.

#include <QApplication>
#include <QTableWidget>
#include <map>

#include "bench/benchroot.h"
#include "feeds/quotes/listeners.h"
#include "shell/quotes/quotelistform.h"
#include "shell/quotes/quoterecord.h"

namespace {

// Measures one quote handler call at a time, with no feed behind it: the stub link stores the
// handler that each row's listener registers, and the loop calls them in turn with a changing bar.
// The symbol list is saved to disk first, because the form fills its rows from that file.
constexpr int kRows = 200;
// Integer division: 166 changes between repaints.
constexpr int kChangesPerPaint = 10000 / 60;

// Takes every symbol; the handlers are the feed's side of the listeners.
class TBenchLink : public TESignalQuoteLink {
public:
  explicit TBenchLink(std::vector<TBuilderHandler>* handlers) : handlers_(handlers) {}
  bool Available(bool) override { return true; }
  int32_t Request(const QString&, int32_t& priceFormat, TBuilderHandler onQuote) override
  {
    priceFormat = 2;
    handlers_->push_back(std::move(onQuote));
    // The id is the count after the push, so the first request gets 1.
    return int32_t(handlers_->size());
  }
  void Cancel(int32_t) override {}

private:
  // Not owned; the vector must outlive the link, which is removed at the end of the benchmark.
  std::vector<TBuilderHandler>* handlers_;
};

void BM_QuoteChange(benchmark::State& state)
{
  TBenchRoot root;
  std::vector<TBuilderHandler> handlers;
  SetESignalQuoteLink(std::make_unique<TBenchLink>(&handlers));
  InstallQuoteListeners();
  QuoteListeners()->SetFactory([](TResponder* r) { return std::make_unique<TESignalListener>(r); });
  {
    pugi::xml_document doc;
    pugi::xml_node quotes = doc.append_child("Qv5").append_child("quotes");
    for (int i = 0; i < kRows; ++i)
      quotes.append_child("quote").append_attribute("symbol") = QStringLiteral("S%1").arg(i).toUtf8().constData();
    doc.save_file(QuoteListFileName().toUtf8().constData());
  }
  TQuoteRecordList list;
  auto form = std::make_unique<TQuoteListForm>();
  form->SetQuoteList(&list);
  form->Refresh();
  form->resize(700, 900);
  form->show();
  QApplication::processEvents();
  if (list.Count() != kRows || int(handlers.size()) != kRows) {
    state.SkipWithError("the rows were not made");
    return;
  }
  const bool paint = state.range(0) != 0;
  TBuildBar builder(0, false, 0, 0, 0, 1);
  int64_t n = 0;
  for (auto _ : state) {
    const int row = int(n % kRows);
    // Prices run from 100.00 to 109.76 and repeat after 977 changes, so a row's next visit, 200
    // changes later, brings a different price.
    const double price = 100 + double(n % 977) * 0.01;
    builder.Bar.Time = 45000.5 + double(n) / 86400.0;
    builder.Bar.Open = 100;
    builder.Bar.High = price + 1;
    builder.Bar.Low = price - 1;
    builder.Bar.Close = price;
    builder.Bar.Volume = double(1000 + n);
    builder.Bar.NetChange = price - 100.5;
    handlers[size_t(row)](builder);
    // n is advanced here only when painting, and below only when not, so it moves once per
    // iteration.
    if (paint && ++n % kChangesPerPaint == 0)
      form->Grid()->viewport()->repaint();
    if (!paint)
      ++n;
  }
  state.counters["rows"] = kRows;
  state.SetItemsProcessed(state.iterations());
  // The form goes first because it holds a pointer to the list; the link goes last, after the
  // listeners that use it.
  form.reset();
  list.Clear();
  FreeQuoteListeners();
  SetESignalQuoteLink(nullptr);
}
BENCHMARK(BM_QuoteChange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
