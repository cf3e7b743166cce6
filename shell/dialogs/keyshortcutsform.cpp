/*
 * Keeps the shortcut help as a table of key and description groups, turns it into two columns of
 * plain text and shows that in a read-only box. The columns are made by padding with spaces, so
 * they line up in a fixed-width font such as the one the form sets. The table is help text and
 * binds no keys, so a shortcut that changes elsewhere has to be changed here too.
 */
#include "shell/dialogs/keyshortcutsform.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The pointers refer to string literals, so rows can be copied freely and stay valid for the whole
// run. The texts are read as Latin-1, so they must not hold other characters.
struct TKeyRow {
  const char* key;
  const char* text;
};

// Groups of rows; an empty line follows each group.
const std::vector<std::vector<TKeyRow>>& KeyGroups()
{
  // Built at the first call and kept. The order here is the order on screen, and a new row or
  // group needs no change in the code that writes the text.
  static const std::vector<std::vector<TKeyRow>> groups = {
      {{"[+]", "Show more bars"},
       {"[-]", "Show fewer bars"},
       {"[Up arrow]", "Shift bars up"},
       {"[Down arrow]", "Shift bars down"},
       {"[Left arrow]", "Shift bars left"},
       {"[Right arrow]", "Shift bars right"}},
      {{"[", "Keeps bars to right of marker"}, {"]", "Keeps bars to left of marker"}},
      {{"[Ctrl]+[-]", "Make bars shorter"}, {"[Ctrl]+[+]", "Make bars taller"}},
      {{"[H]", "Make pivot high at marker location"},
       {"[L]", "Make pivot low at marker location"},
       {"[Delete]", "Delete pivot at marker location"}},
      {{"[B]", "Toggle bars"},
       {"[S]", "Toggle swings"},
       {"[M]", "Toggle vertical marker"},
       {"[G]", "Toggle horizontal grid lines"},
       {"[U]", "Update Bars"}},
      {{"[R]", "Reset margins"}, {"[F]", "Freeze price scale"}},
      {{"[F5]", "Load a swing file"}, {"[F4]", "Load a reference swing file"}},
      {{"[Shift]+[Left arrow]", "Move marker to left by pivot"},
       {"[Shift]+[Right arrow]", "Move marker to right by pivot"},
       {"[Ctrl]+[Left arrow]", "Move marker to left by bar"},
       {"[Ctrl]+[Right arrow]", "Move marker to right by bar"}},
      {{"[F2]", "Open Workspace"}, {"[F3]", "Toggle menu, tools, and readout"}},
      {{"[Ctrl]+[O]", "Open Workspace"}, {"[Ctrl]+[W]", "New Workspace"}, {"[Ctrl]+[N]", "New Chart"}},
      {{"[PgUp]", "Flip to previous workspace"}, {"[PgDn]", "Flip to next workspace"}},
      {{"[Ctrl]+[H]", "Tile Horizontal"}, {"[Ctrl]+[V]", "Tile Vertical"}},
      {{"[F7]", "Capture chart as GIF"}, {"[F9]", "Print"}},
      {{"[N]", "Normal (OHLC) Bars"},
       {"[J]", "Japanese Candlesticks"},
       {"[C]", "Line Through Closes"},
       {"[O]", "Color Bars"},
       {"[P]", "Color by Period"}},
      {{"[T]", "Toggle time studies tabbed/stacked"}, {"[Ctrl]+[T]", "Toggle time studies visible"}},
      {{"[Z]", "Toggle number of bars displayed"},
       {"[X]", "Display twice as many bars"},
       {"[Shift]+[X]", "Display half as many bars"}},
      {{"[Ctrl]+[A]", "Toggle Alerts window"}, {"[Ctrl]+[Q]", "Toggle Quotes window"}},
  };
  return groups;
}

// The longest key, "[Shift]+[Right arrow]", has 21 characters, which is this width. The padding
// never cuts, so a longer key would push its description out of line.
constexpr int kKeyColumn = 21;

}  // namespace

QString KeyShortcutsText()
{
  const QString heading = QStringLiteral("Press this key(s)");
  QStringList lines;
  lines << heading.leftJustified(kKeyColumn) + QStringLiteral("To do this");
  // The first run of dashes takes its length from the heading, 17, and is padded with 4 spaces to
  // the column. The 10 for "To do this" is written by hand and has to follow that text.
  lines << QString(heading.size(), QLatin1Char('-')).leftJustified(kKeyColumn) +
               QString(10, QLatin1Char('-'));
  for (const auto& group : KeyGroups()) {
    for (const TKeyRow& r : group)
      lines << QString::fromLatin1(r.key).leftJustified(kKeyColumn) + QString::fromLatin1(r.text);
    // The empty entry becomes a blank line in the join; after the last group it makes the text end
    // with a line break.
    lines << QString();
  }
  return lines.join(QLatin1Char('\n'));
}

TfrmKeyShortcuts::TfrmKeyShortcuts(QWidget* parent) : QDialog(parent)
{
  setWindowTitle(QStringLiteral("Keyboard Shortcut Keys"));
  auto* layout = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setReadOnly(true);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont mono(QStringLiteral("Courier New"));
  // Where Courier New is not installed, the hint asks Qt for another fixed-width font; a
  // proportional one would break the columns.
  mono.setStyleHint(QFont::Monospace);
  memo_->setFont(mono);
  memo_->setPlainText(KeyShortcutsText());
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(memo_);
  layout->addWidget(close, 0, Qt::AlignRight);
  resize(520, 480);
}
