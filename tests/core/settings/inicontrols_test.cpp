/*
 * Checks how widgets and settings sections exchange their contents, followed by small helpers for
 * panels, number fields, grids, version text and file deletion. Each settings test works in its
 * own temporary folder, where names such as "QV.INI" resolve. Combo and list box contents travel
 * as numbered keys with a last index and a sorted flag, and that flag maps onto the widget's own
 * sorting property in both directions. Single options are written through an opened TQvIniFile and
 * read back raw, to check the exact text stored.
 */
#include "core/widgets/controlhelpers.h"
#include "core/settings/inicontrols.h"
#include "core/settings/qvinifile.h"
#include "core/files/systemhelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "support/commalocale.h"
#include "support/testsupport.h"

namespace {
QStringList Items(const QComboBox& c)
{
  QStringList out;
  for (int i = 0; i < c.count(); ++i)
    out << c.itemText(i);
  return out;
}

TEST(IniControls, CombosAndListBoxesKeepItemsAndSorting)
{
  const TTempRoot root;
  // "last item" is the highest index, not a count: 2 means the three keys 0, 1 and 2.
  root.WriteFile("QV.INI", "[Symbols]\n0=ym\n1=ES\n2=cl\nlast item=2\nSorted=1\n[Plain]\n0=b\n1=a\nlast item=1\n");
  QComboBox combo;
  combo.addItem("gone");
  // Loading replaces what the combo held, so "gone" disappears; appending, further down, keeps it.
  // A sorted section is put in order without regard to case, which places ES between cl and ym.
  LoadComboFromIni("symbols", &combo);
  EXPECT_EQ(Items(combo), QStringList({"cl", "ES", "ym"}));
  EXPECT_EQ(combo.insertPolicy(), QComboBox::InsertAlphabetically);

  QComboBox plain;
  plain.addItem("kept");
  AppendComboFromIni("Plain", &plain);
  EXPECT_EQ(Items(plain), QStringList({"kept", "b", "a"}));
  EXPECT_NE(plain.insertPolicy(), QComboBox::InsertAlphabetically);
  SaveComboToIni("Copy", &plain);
  QStringList stored;
  // The result is the stored Sorted flag, not success. It is false here because the plain combo
  // does not insert alphabetically, and true after saving the sorted one.
  EXPECT_FALSE(LoadIniList("Copy", stored));
  EXPECT_EQ(stored, QStringList({"kept", "b", "a"}));
  SaveComboToIni("Copy", &combo);
  EXPECT_TRUE(LoadIniList("Copy", stored));

  QListWidget list;
  LoadListBoxFromIni("Symbols", &list);
  ASSERT_EQ(list.count(), 3);
  EXPECT_TRUE(list.isSortingEnabled());
  EXPECT_EQ(list.item(0)->text(), "ES");  // the list box sorts by its own rule
  // Must come before the new item, or "aa" would be sorted into place instead of staying last. It
  // also makes the save store the section as unsorted.
  list.setSortingEnabled(false);
  list.addItem("aa");
  SaveListBoxToIni("Symbols", &list);
  EXPECT_FALSE(LoadIniList("Symbols", stored));
  EXPECT_EQ(stored.size(), 4);
  EXPECT_EQ(stored.last(), "aa");
}

TEST(IniControls, WriteOptionControlForms)
{
  const TTempRoot root;
  // The locale writes decimals with a comma, so the "1.5" expected below shows that the file's
  // format does not follow it.
  const TCommaLocale comma;
  QSpinBox spin;
  spin.setValue(42);
  QDoubleSpinBox real;
  real.setDecimals(1);
  real.setValue(1.5);
  QLineEdit edit("12 %");
  QCheckBox check;
  check.setChecked(true);
  QCheckBox unchecked;
  QLabel label("x");

  TQvIniFile opts("Opt", "VuZezo.Ini");
  opts.WriteOptionControl({0, "Spin", 0}, &spin);  // closed: nothing written
  EXPECT_FALSE(QFile::exists(root.FilePath("VuZezo.Ini")));
  opts.Open();
  opts.WriteOptionControl({0, "Spin", 0}, &spin);
  opts.WriteOptionControl({okReal, "Real", 0}, &real);
  opts.WriteOptionControl({0, "Edit", 0}, &edit);
  opts.WriteOptionControl({1, "Check", 0}, &check);
  // A label has no value to store, but its key is still written, with empty text.
  opts.WriteOptionControl({0, "Label", 0}, &label);
  opts.WriteOptionCheck({1, "Unchecked", 1}, &unchecked);
  const TIniFile raw(root.FilePath("VuZezo.Ini"));
  struct Case {
    const char* key;
    const char* text;
  } cases[] = {{"Spin", "42"}, {"Real", "1.5"}, {"Edit", "12 %"},
               {"Check", "1"}, {"Label", ""},  {"Unchecked", "0"}};
  for (const Case& c : cases)
    EXPECT_EQ(raw.ReadString("Opt", c.key, "missing"), QString(c.text)) << c.key;
  EXPECT_TRUE(raw.ValueExists("Opt", "Label"));
  EXPECT_FLOAT_EQ(opts.ReadOptionReal({okReal, "Real", 0}), 1.5f);
}

TEST(ControlHelpers, PanelsFieldsGridsAndIntervals)
{
  QWidget panel;
  QToolButton a(&panel), b(&panel);
  a.setCheckable(true);
  b.setCheckable(true);
  QWidget inner(&panel);
  // A grandchild of the panel: the panel helpers reach direct children only, so it stays unchecked
  // and enabled.
  QToolButton nested(&inner);
  nested.setCheckable(true);
  PanelButtonsDown(&panel);
  EXPECT_TRUE(a.isChecked() && b.isChecked());
  EXPECT_FALSE(nested.isChecked());
  PanelButtonsUp(&panel);
  EXPECT_FALSE(a.isChecked() || b.isChecked());
  DisablePanelButtons(&panel);
  EXPECT_FALSE(a.isEnabled() || b.isEnabled());
  EXPECT_TRUE(nested.isEnabled());

  QSpinBox spin;
  spin.setRange(0, 100);
  spin.setValue(80);
  // Lowers the maximum from 100 to 50, which pulls the value 80 down with it.
  ClampNumericField(50, &spin);
  EXPECT_EQ(spin.maximum(), 50);
  EXPECT_EQ(spin.value(), 50);
  spin.setValue(20);
  // The limit only tightens: 60 is above the present maximum, so the maximum stays 50 and the
  // value 20 is untouched.
  ClampNumericField(60, &spin);
  EXPECT_EQ(spin.maximum(), 50);
  EXPECT_EQ(spin.value(), 20);
  QDoubleSpinBox real;
  real.setRange(0, 10);
  real.setValue(9.5);
  ClampNumericField(2.5, &real);
  EXPECT_DOUBLE_EQ(real.maximum(), 2.5);
  EXPECT_DOUBLE_EQ(real.value(), 2.5);
  // A limit under the minimum (a chart of one bar) keeps the minimum.
  QSpinBox length;
  length.setRange(2, 999);
  length.setValue(14);
  ClampNumericField(0, &length);
  EXPECT_EQ(length.minimum(), 2);
  EXPECT_EQ(length.maximum(), 2);
  EXPECT_EQ(length.value(), 2);

  QTableWidget grid(2, 3);
  grid.verticalHeader()->hide();
  grid.resize(400, 200);
  grid.setColumnWidth(0, 50);
  grid.setColumnWidth(1, 70);
  FillLastGridColumn(&grid, 2);
  // Each earlier column takes its width plus one pixel, 50 + 1 and 70 + 1, and room for a scroll
  // bar is kept free.
  EXPECT_EQ(grid.columnWidth(2), 400 - 51 - 71 - ScrollBarWidth() - 4);
  EXPECT_GT(ScrollBarWidth(), 0);
  EXPECT_GT(CaptionFontHeight(), 0);

  QComboBox combo;
  combo.addItems({"MONTHLY", "60", "DAILY", "5", "WEEKLY", "60"});
  combo.setCurrentIndex(2);
  // Numbers come first and by value, so 5 precedes 60, then the words from the shortest period to
  // the longest. The second 60 is dropped.
  SortIntervalCombo(&combo);
  EXPECT_EQ(Items(combo), QStringList({"5", "60", "DAILY", "WEEKLY", "MONTHLY"}));
  EXPECT_EQ(combo.currentText(), "DAILY");
}

TEST(SystemHelpers, VersionTextAndDeletes)
{
  const QString old = QCoreApplication::applicationVersion();
  // Short versions are filled with zeros to four parts. A non-numeric part or a fifth part gives
  // empty text instead of a partial version.
  struct Case {
    const char* version;
    const char* text;
  } cases[] = {{"4.2.1.7", "ver 4.2.1.7"}, {"1.2", "ver 1.2.0.0"}, {"", ""}, {"1.x", ""},
               {"1.2.3.4.5", ""}};
  for (const Case& c : cases) {
    QCoreApplication::setApplicationVersion(c.version);
    EXPECT_EQ(GetVersionText(), QString(c.text)) << c.version;
  }
  // The version belongs to the whole application, so later tests need the old value back.
  QCoreApplication::setApplicationVersion(old);

  const TTempRoot root;
  for (const char* f : {"db/a.tmp", "db/b.tmp", "db/c.keep", "db/one.txt"})
    root.WriteFile(f, "x");
  // An empty path does nothing.
  ShellDeleteFile("");
  // The pattern applies to the file name part, so c.keep and one.txt survive this call.
  ShellDeleteFile(root.FilePath("db/*.tmp"));
  ShellDeleteFile(root.FilePath("db/one.txt"));
  ShellDeleteFile(root.FilePath("db"));  // a folder stays
  EXPECT_EQ(QDir(root.FilePath("db")).entryList(QDir::Files), QStringList({"c.keep"}));
}
}  // namespace
