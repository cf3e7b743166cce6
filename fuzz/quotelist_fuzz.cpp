// The quote list's two files: the input is "quotes.qv", then a line "----",
// then "QuoteGrid.qv". Loading never crashes and never writes either file; the
// "Quote" window opens over them with at most 50 column slots and the symbol
// column first; what it saves on closing loads back the same.

#include <QApplication>
#include <QFile>
#include <cstdint>

#include "core/log/messages.h"
#include "fuzzsupport.h"
#include "shell/quotes/quotelistform.h"
#include "shell/quotes/quoterecord.h"

namespace {

QStringList Symbols(const TQuoteRecordList& list)
{
  QStringList out;
  for (int i = 0; i < list.Count(); ++i)
    out << list.Get(i)->Symbol();
  return out;
}

QString Describe(const std::vector<TQuoteColumn>& columns)
{
  QString text;
  for (const TQuoteColumn& c : columns)
    if (c.Kind != -1)
      text += QString::number(c.Kind) + '|' + c.Header + '|' + QString::number(c.Width) + '\n';
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(*argc, *argv);
  fuzz::Setup();
  SetMessageBoxResponder([](const TMessageRequest&) { return mrCancel; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype cut = bytes.indexOf("\n----\n");
  const QByteArray quotes = cut < 0 ? bytes : bytes.left(cut);
  const QByteArray grid = cut < 0 ? QByteArray() : bytes.mid(cut + 6);
  const QString quotesPath = QuoteListFileName(), gridPath = QuoteGridFileName();
  fuzz::WriteFile(quotesPath, quotes);
  fuzz::WriteFile(gridPath, grid);

  // Loading only reads.
  TQuoteRecordList list;
  list.LoadFromFile();
  std::vector<TQuoteColumn> columns = DefaultQuoteColumns();
  const bool layoutRead = LoadQuoteGridLayout(gridPath, columns);
  fuzz::Check(fuzz::ReadFile(quotesPath) == quotes, "loading leaves quotes.qv as it was");
  fuzz::Check(fuzz::ReadFile(gridPath) == grid, "loading leaves QuoteGrid.qv as it was");
  fuzz::Check(int(columns.size()) <= kQuoteColumnSlots && !columns.empty() && columns.front().Kind == 33,
              "the layout has 1 to 50 columns, the symbol first");
  (void)layoutRead;
  const QStringList symbols = Symbols(list);

  // The window over both files, closed: it writes its own list and layout.
  QString shown;
  {
    TQuoteListForm form;
    form.SetQuoteList(&list);
    form.Refresh();
    fuzz::Check(form.ColumnKind(0) == 33, "the window's first column is the symbol");
    fuzz::Check(Symbols(list) == symbols, "the window shows the file's symbols");
    shown = Describe(form.Layout());
    form.close();
  }
  fuzz::Check(list.Count() == 0, "closing frees the records");
  list.LoadFromFile();
  fuzz::Check(Symbols(list) == symbols, "the saved list loads back the same",
              symbols.join(',') + " became " + Symbols(list).join(','));
  std::vector<TQuoteColumn> saved;
  fuzz::Check(LoadQuoteGridLayout(gridPath, saved), "the saved layout reads");
  fuzz::Check(Describe(saved) == shown, "the saved layout loads back the same", shown + "--- became\n" + Describe(saved));
  list.Clear();
  return 0;
}

// The font caches Qt builds for the window live to the end of the process;
// they are not leaks of an input.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
