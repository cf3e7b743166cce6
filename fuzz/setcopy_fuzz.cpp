// A set file copied straight into a VuZezo.Ini section, as the set buttons do:
// a refused file leaves VuZezo.Ini byte for byte; an accepted one reads back
// through the section's ratio list, with the set's name as CurrentSet.

#include <QString>
#include <cstdint>

#include "core/log/messagebox.h"
#include "core/settings/vuzezoini.h"
#include "drawing/ratios/setcopy.h"
#include "fuzzsupport.h"

namespace {
QString gRoot;
const QByteArray kSeed = "; kept\r\n[GannOptions]\r\nR1=0,1x1\r\nWidth1=2\r\nOther=7\r\n";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gRoot = fuzz::Setup();
  SetMessageBoxResponder([](const TMessageRequest&) { return int(mrOk); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QString path = gRoot + "input.ga";
  const QString ini = gRoot + "VuZezo.Ini";
  fuzz::WriteFile(ini, kSeed);
  fuzz::WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), int(size)));
  const TSetCopy result = CopySetToSection(path, "GannOptions", "fuzzed", "AnyNonBlank");
  if (result != TSetCopy::kCopied) {
    fuzz::Check(fuzz::ReadFile(ini) == kSeed, "a refused set leaves VuZezo.Ini as it was");
    return 0;
  }
  const TVuZezoIni vz;
  fuzz::Check(vz.ReadText("AnyNonBlank", "CurrentSet") == "fuzzed", "the set's name is written last");
  fuzz::Check(vz.ReadText("GannOptions", "Other") == "7", "keys other than rows stay");
  const QString first = vz.ReadText("GannOptions", "R1");
  fuzz::Check(first.startsWith("0,") || first.startsWith("1,"), "a row starts with its flag", first);
  // The Gann list reads every row it holds.
  const TRatioList gann = TRatioList::CreateGann();
  fuzz::Check(gann.Count() == 18, "the Gann list keeps its 18 rows");
  return 0;
}
