// Ratio table set files (XML): the input is loaded into a two-field table with
// width toggles and colour buttons. A refused file leaves every row as it
// was; an accepted one is saved, loaded into a fresh table and gives the same
// rows.

#include <QApplication>
#include <cstdint>

#include "core/log/messages.h"
#include "drawing/ratios/ratiossetup.h"
#include "fuzzsupport.h"

namespace {

QString gRoot;

void Shape(TQvRatiosSetup& e)
{
  e.SetHasWidthControl(true);
  e.SetHasColorControl(true);
  e.SetEditCount(2);
  e.SetDecimalDigits(3);
  e.SetRatioCount(12);
}

QString Rows(const TQvRatiosSetup& e)
{
  QString out;
  for (int i = 0; i < e.RatioCount(); ++i)
    out += QString("%1|%2|%3|%4|%5\n")
             .arg(e.RowSelected(i))
             .arg(e.FieldText(i, 0), e.FieldText(i, 1))
             .arg(e.RowWidth(i))
             .arg(e.RowColor(i));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(*argc, *argv);
  gRoot = fuzz::Setup();
  SetMessageBoxResponder([](const TMessageRequest&) { return mrOk; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QString path = gRoot + "input.ga";
  fuzz::WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), int(size)));
  TQvRatiosSetup table;
  Shape(table);
  for (int i = 0; i < table.RatioCount(); ++i)
    table.SetFieldText(i, 0, QString::number(i));
  const QString before = Rows(table);
  if (!table.LoadFromFile(path)) {
    fuzz::Check(Rows(table) == before, "a refused set file changes no row");
    return 0;
  }
  const QString loaded = Rows(table);
  const QString copy = gRoot + "copy.ga";
  fuzz::Check(table.SaveToFile(copy), "a loaded set saves");
  TQvRatiosSetup again;
  Shape(again);
  fuzz::Check(again.LoadFromFile(copy), "a saved set loads");
  fuzz::Check(Rows(again) == loaded, "a saved set reads back the same rows", Rows(again) + "\n" + loaded);
  return 0;
}
