// Shared-bar frames: the input's first byte picks the piece size in which the
// rest arrives. Read whole and in pieces, the same frames must come out; each
// bar frame goes through the main window's intake, whose bars must have a
// valid date, numbers for prices and trimmed upper-case texts.

#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/data/bar.h"
#include "core/time/datetime.h"
#include "fuzzsupport.h"
#include "platform/sharedbarframes.h"
#include "shell/main/sharedbars.h"

namespace {

void CheckText(const QString& text, const char* what)
{
  fuzz::Check(text == text.toUpper(), what, text);
  fuzz::Check(text.isEmpty() || (text.front() > u' ' && text.back() > u' '), what, text);
}

void CheckBar(const TBar& bar)
{
  fuzz::Check(IsValidDateTime(bar.Date), "bar date");
  fuzz::Check(bar.Open != 0.0f, "bar open");
  fuzz::Check(std::isfinite(bar.Open) && std::isfinite(bar.High) && std::isfinite(bar.Low) &&
                  std::isfinite(bar.Close),
              "bar prices");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz::Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0)
    return 0;
  const size_t piece = size_t(data[0]) + 1;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const size_t length = size - 1;

  std::vector<TSharedBarFrameEvent> whole, pieces;
  TSharedBarFrameReader a, b;
  a.Feed(bytes, length, whole);
  for (size_t at = 0; at < length; at += piece)
    b.Feed(bytes + at, std::min(piece, length - at), pieces);
  fuzz::Check(whole.size() == pieces.size(), "same frames in pieces");
  fuzz::Check(a.InFrame() == b.InFrame(), "same state in pieces");

  TSharedBars intake(TSharedBarRoutes{
      [](const QString& series, const TBar& bar, bool) {
        CheckText(series, "series name");
        CheckBar(bar);
        return false;
      },
      [](const QString& symbol, const QString& interval, const TBar& bar) {
        CheckText(symbol, "symbol");
        CheckText(interval, "interval");
        CheckBar(bar);
      }});
  for (size_t i = 0; i < whole.size(); ++i) {
    const TSharedBarFrameEvent& e = whole[i];
    const TSharedBarFrameEvent& f = pieces[i];
    fuzz::Check(e.Bar == f.Bar && e.Kind == f.Kind && e.Index == f.Index && e.Record == f.Record &&
                    e.Reason == f.Reason,
                "same frame in pieces");
    fuzz::Check(e.Bar ? e.Record.size() == kSharedBarRecordSize && e.Kind >= 0 && e.Kind <= kSharedBarMaxKind
                      : !e.Reason.isEmpty(),
                "frame or reason");
    if (!e.Bar)
      continue;
    // A frame made again from what was read reads the same.
    const QByteArray again = EncodeSharedBarFrame(e.Kind, e.Index, e.Record);
    std::vector<TSharedBarFrameEvent> back;
    TSharedBarFrameReader c;
    c.Feed(again.constData(), size_t(again.size()), back);
    fuzz::Check(back.size() == 1 && back[0].Bar && back[0].Record == e.Record && back[0].Index == e.Index,
                "frame round trip");
    intake.TakeFrame(e);
  }
  return 0;
}
