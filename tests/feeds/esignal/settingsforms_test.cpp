/*
 * Drives the dialogs for exchanges, daylight saving rules, symbol settings and symbol data through
 * their child widgets, then reads the tables back to see what was stored. The fixture fills a
 * temporary database before each test. Child, Type and Click find widgets by object name, TAnswers
 * replies to message boxes, and WhenModal operates a dialog that blocks its caller; these last two
 * must be in place before the click that needs them. Rows opens the table anew, so it shows stored
 * data and not the state of a form.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/files/directories.h"
#include "core/log/messages.h"
#include "core/time/datetime.h"
#include "feeds/esignal/crossoversform.h"
#include "feeds/esignal/exchangesform.h"
#include "feeds/esignal/symboldataform.h"
#include "feeds/esignal/symbolsettings.h"
#include "feeds/esignal/symbolsettingsform.h"
#include "platform/dataset.h"
#include "support/testsupport.h"

namespace {

// Every row of a table as text, in file order.
QStringList Rows(const TTableDef& def)
{
  QStringList rows;
  TDataSet ds(GetDbDir(), def);
  ds.Open();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    QStringList cells;
    for (const TFieldDef& f : def.fields)
      cells << ds.FieldValue(f.name).toString();
    rows << cells.join('|');
  }
  return rows;
}

void AddGroup(int code, const QString& name, const QString& base, double open, double close, bool allDay,
              bool observe, int rule)
{
  TDataSet g(GetDbDir(), SymbolGroupsTableDef());
  g.Open();
  g.Append();
  g.SetFieldValue("Exchange_Code", code);
  g.SetFieldValue("Name", name);
  g.SetFieldValue("Base_Code", base);
  g.SetFieldValue("OpenTime", open);
  g.SetFieldValue("CloseTime", close);
  g.SetFieldValue("TimeZoneOffset", -6);
  g.SetFieldValue("ObserveDST", observe);
  g.SetFieldValue("DSTOffset", observe ? 60 : 0);
  g.SetFieldValue("DaylightSavings_Number", rule);
  g.SetFieldValue("ALL_DAY", allDay);
  g.Post();
}

void AddSymbol(const QString& symbol, int code)
{
  TDataSet s(GetDbDir(), SymbolsTableDef());
  s.Open();
  s.Append();
  s.SetFieldValue("Symbol", symbol);
  s.SetFieldValue("Exchange_Code", code);
  s.Post();
}

// Writes the rule and one crossover row for each year from firstYear to lastYear inclusive, so
// 2023 to 2025 gives three. The rows are tied to their rule by its number.
void AddRule(int number, const QString& name, int firstYear, int lastYear)
{
  TDataSet r(GetDbDir(), DaylightSavingsTableDef());
  r.Open();
  r.Append();
  r.SetFieldValue("Record_Number", number);
  r.SetFieldValue("Name", name);
  r.Post();
  TDataSet c(GetDbDir(), CrossoversTableDef());
  c.Open();
  for (int y = firstYear; y <= lastYear; ++y) {
    c.Append();
    c.SetFieldValue("daylightSavings_Number", number);
    c.SetFieldValue("Year", y);
    c.SetFieldValue("Daylight_DateTime", EncodeDateTime(y, 3, 10, 2));
    c.SetFieldValue("Standard_DateTime", EncodeDateTime(y, 11, 3, 2));
    c.Post();
  }
}

template <class T>
T* Child(QWidget* w, const QString& name)
{
  T* c = w->findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name.toStdString();
  return c;
}

QPushButton* ButtonOf(QWidget* w, const QString& name)
{
  return Child<QPushButton>(w, name);
}

// Types into a line edit as the user does (replacing its text).
void Type(QWidget* form, const QString& name, const QString& text)
{
  auto* e = Child<QLineEdit>(form, name);
  // An empty text sends no keys, so the old text has to be deleted explicitly; the cases that
  // blank a field depend on it.
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

void Click(QWidget* form, const QString& name)
{
  QPushButton* b = ButtonOf(form, name);
  // click() on a disabled button does nothing, so this check turns that into a failure. ASSERT
  // leaves this helper, not the test that called it.
  ASSERT_TRUE(b->isEnabled()) << name.toStdString();
  b->click();
}

// Answers every message box and question, recording its text.
class TAnswers {
public:
  explicit TAnswers(int answer = mrYes)
  {
    // The responder captures this, so it must not outlive the object; the destructor puts the
    // former one back. The recorded texts let a test check how many boxes came up and what they
    // said.
    previous_ = SetMessageBoxResponder([this, answer](const TMessageRequest& r) {
      texts.push_back(r.text);
      return answer;
    });
  }
  ~TAnswers() { SetMessageBoxResponder(previous_); }
  std::vector<QString> texts;

private:
  TMessageBoxResponder previous_;
};

// Runs the answer on the first modal dialog of type T once it is up, then closes
// it; the poll ends itself then, or is deleted by the caller.
template <class T>
QTimer* WhenModal(std::function<void(T*)> answer)
{
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    // The timer fires inside the dialog's own event loop, which is how code can run while the
    // caller is blocked. A modal widget of another type is left alone and polling goes on.
    if (auto* f = dynamic_cast<T*>(QApplication::activeModalWidget())) {
      // Stopped before the answer runs, because the answer may process events and could otherwise
      // be entered a second time. The timer is deleted later since this lambda belongs to it and
      // is still running.
      poll->stop();
      poll->deleteLater();
      answer(f);
      f->accept();
    }
  });
  poll->start();
  return poll;
}

// Exchange 1 observes rule 1 and owns ES and NQ; exchange 2 is open all day, observes no daylight
// saving and owns CL. root_ is constructed before SetUp runs, so the rows go into the temporary
// directory.
class ESignalSettingsForms : public ::testing::Test {
protected:
  void SetUp() override
  {
    AddRule(1, "US", 2023, 2025);
    AddRule(2, "EU", 2024, 2024);
    AddGroup(1, "CME Day", "G", EncodeTime(8, 30), EncodeTime(15, 15), false, true, 1);
    AddGroup(2, "Globex 24", "M", 0, 0, true, false, 0);
    AddSymbol("ES", 1);
    AddSymbol("NQ", 1);
    AddSymbol("CL", 2);
  }
  TTempRoot root_;
};

}  // namespace

TEST_F(ESignalSettingsForms, ExchangeEditIsStoredOnSaveAndCancelStoresNothing)
{
  // Compared after the scoped form is gone, so that a write made on closing or destruction would
  // show too.
  const QStringList before = Rows(SymbolGroupsTableDef());
  {
    TExchangesForm form(1);
    EXPECT_EQ(form.windowTitle(), "Exchanges");
    EXPECT_EQ(form.CurrentCode(), 1);
    EXPECT_EQ(Child<QLineEdit>(&form, "Name")->text(), "CME Day");
    EXPECT_EQ(Child<QLineEdit>(&form, "OpenTime")->text(), "08:30");
    EXPECT_EQ(Child<QComboBox>(&form, "ChartDisplayFormat")->currentText(), "1/4");
    EXPECT_FALSE(ButtonOf(&form, "Save")->isEnabled());
    // Typing moves the form to Editing, which disables the grid and Close, so the selected row
    // cannot change under an unfinished edit.
    Type(&form, "CloseTime", "16:00");
    EXPECT_EQ(form.Mode(), TExchangesForm::Editing);
    EXPECT_FALSE(form.Grid()->isEnabled());
    EXPECT_FALSE(ButtonOf(&form, "Close")->isEnabled());
    Click(&form, "Cancel");
    EXPECT_EQ(form.Mode(), TExchangesForm::Browsing);
    EXPECT_EQ(Child<QLineEdit>(&form, "CloseTime")->text(), "15:15");
    // A new row left with Cancel, and an edit left by closing the window.
    Click(&form, "New");
    Type(&form, "Name", "Eurex");
    Type(&form, "TimeZoneOffset", "1");
    Click(&form, "Cancel");
    Type(&form, "Name", "Changed");
    form.reject();
  }
  EXPECT_EQ(Rows(SymbolGroupsTableDef()), before);

  TExchangesForm form(1);
  Type(&form, "CloseTime", "16:00");
  auto* format = Child<QComboBox>(&form, "ChartDisplayFormat");
  format->setCurrentIndex(12);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
  // signal is sent by hand. Entry 12 is stored as base code M.
  emit format->activated(12);
  Click(&form, "Save");
  EXPECT_EQ(form.Mode(), TExchangesForm::Browsing);
  const TSymbolSettings s = LookupSymbolSettings("es");
  ASSERT_TRUE(s.Success);
  EXPECT_DOUBLE_EQ(s.Close, EncodeTime(16, 0));
  EXPECT_DOUBLE_EQ(s.Open, EncodeTime(8, 30));
  EXPECT_EQ(s.BaseCode, QChar('M'));
  EXPECT_EQ(Rows(SymbolGroupsTableDef()).size(), before.size());
}

TEST_F(ESignalSettingsForms, ExchangeInsertsGetTheNextCodeAndDuplicateNamesAreRefused)
{
  struct Case {
    const char* name;
    const char* button;
    QString typedName;
    bool stored;
  };
  const Case cases[] = {
      {"new row", "New", "Eurex", true},
      {"duplicate in other case", "New", "cme DAY", false},
      {"duplicate with blanks", "NewAllDay", "  globex 24 ", false},
      {"all-day row", "NewAllDay", "Forex-FX", true},
      {"copy of the selected row", "Copy", "CME Copy", true},
  };
  // The fixture uses codes 1 and 2. Only the stored cases advance the number, so Eurex gets 3,
  // Forex-FX 4 and CME Copy 5.
  int32_t nextCode = 3;
  for (const Case& c : cases) {
    const QStringList before = Rows(SymbolGroupsTableDef());
    TAnswers answers;
    TExchangesForm form(1);
    Click(&form, c.button);
    EXPECT_EQ(form.Mode(), TExchangesForm::Inserting) << c.name;
    EXPECT_TRUE(Child<QLineEdit>(&form, "Name")->text().isEmpty()) << c.name;
    Type(&form, "Name", c.typedName);
    // A copy takes its times, zone and rule from the selected row and needs just a name. The other
    // two start with daylight saving checked, which makes an offset and a rule necessary before
    // Save.
    if (QString(c.button) != "Copy") {
      EXPECT_TRUE(Child<QCheckBox>(&form, "ObserveDST")->isChecked()) << c.name;
      Type(&form, "TimeZoneOffset", "1");
      Type(&form, "DSTOffset", "60");
      if (QString(c.button) == "New") {
        EXPECT_FALSE(ButtonOf(&form, "Save")->isEnabled()) << c.name;
        Type(&form, "OpenTime", "8:00");
        Type(&form, "CloseTime", "16:30");
      }
      EXPECT_FALSE(ButtonOf(&form, "Save")->isEnabled()) << c.name << ": no rule chosen";
      auto* rule = Child<QComboBox>(&form, "DaylightRule");
      rule->setCurrentIndex(rule->findText("EU"));
    }
    Click(&form, "Save");
    // A refused insert leaves the form in Inserting and the table unchanged. It uses up no code,
    // hence the continue before nextCode is raised.
    if (!c.stored) {
      ASSERT_EQ(answers.texts.size(), 1u) << c.name;
      EXPECT_TRUE(answers.texts[0].contains("exists already")) << c.name;
      EXPECT_EQ(form.Mode(), TExchangesForm::Inserting) << c.name;
      EXPECT_EQ(Rows(SymbolGroupsTableDef()), before) << c.name;
      continue;
    }
    EXPECT_TRUE(answers.texts.empty()) << c.name;
    EXPECT_EQ(Rows(SymbolGroupsTableDef()).size(), before.size() + 1) << c.name;
    EXPECT_EQ(form.CurrentCode(), nextCode) << c.name;
    TDataSet g(GetDbDir(), SymbolGroupsTableDef());
    g.Open();
    ASSERT_TRUE(g.Locate("Exchange_Code", nextCode)) << c.name;
    EXPECT_EQ(g.AsString("Name"), c.typedName.trimmed()) << c.name;
    if (QString(c.button) == "Copy") {
      EXPECT_EQ(g.AsString("Base_Code"), "G") << c.name;
      EXPECT_DOUBLE_EQ(g.AsDouble("OpenTime"), EncodeTime(8, 30)) << c.name;
      EXPECT_EQ(g.AsInteger("DaylightSavings_Number"), 1) << c.name;
    } else {
      // Rule 2 is EU, chosen by its text above. O is the base code of a new row whose display
      // format was not touched.
      EXPECT_EQ(g.AsBoolean("ALL_DAY"), QString(c.button) == "NewAllDay") << c.name;
      EXPECT_EQ(g.AsInteger("DaylightSavings_Number"), 2) << c.name;
      EXPECT_EQ(g.AsString("Base_Code"), "O") << c.name;
    }
    EXPECT_TRUE(g.AsBoolean("ObserveDST")) << c.name;
    ++nextCode;
  }
  // Renaming a row to another row's name is refused too.
  TAnswers answers;
  TExchangesForm form(2);
  Type(&form, "Name", "CME DAY");
  const QStringList before = Rows(SymbolGroupsTableDef());
  Click(&form, "Save");
  EXPECT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(Rows(SymbolGroupsTableDef()), before);
}

TEST_F(ESignalSettingsForms, DeletingAnExchangeDeletesItsSymbolsOnlyOnYes)
{
  // No comes first because it must leave the tables whole: the Yes pass needs exchange 1 and its
  // symbols to be there still.
  for (const int answer : {mrNo, mrYes}) {
    TAnswers answers(answer);
    TExchangesForm form(1);
    Click(&form, "Delete");
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "Are you sure you want to\n\rdelete \"CME Day\" AND all its symbols??");
    const QStringList symbols = Rows(SymbolsTableDef());
    if (answer == mrNo) {
      EXPECT_EQ(symbols.size(), 3);
      continue;
    }
    // ES and NQ belong to exchange 1 and go with it; CL belongs to exchange 2 and stays.
    EXPECT_EQ(symbols, QStringList{"CL|2"});
    EXPECT_EQ(Rows(SymbolGroupsTableDef()).size(), 1);
  }
  // The next lookup of a deleted symbol asks for its exchange again.
  int dialogs = 0;
  const auto old = SetSymbolSettingsDialog([&](const QString&) { ++dialogs; });
  EXPECT_FALSE(LookupSymbolSettings("ES").Success);
  EXPECT_EQ(dialogs, 1);
  SetSymbolSettingsDialog(old);
}

TEST_F(ESignalSettingsForms, SaveIsEnabledOnlyWithWhatARowNeeds)
{
  struct Case {
    const char* name;
    const char* open;
    const char* close;
    const char* zone;
    bool observe;
    const char* dst;
    bool rule;
    bool enabled;
  };
  // Each row after the second lacks one needed thing. Without daylight saving, the minutes and the
  // rule may be left out; with it, both are required. A time that cannot be read counts as
  // missing.
  const Case cases[] = {
      {"complete", "8:30", "15:15", "-6", true, "60", true, true},
      {"no daylight", "8:30", "15:15", "-6", false, "", false, true},
      {"no open", "", "15:15", "-6", false, "", false, false},
      {"open not a time", "8h30", "15:15", "-6", false, "", false, false},
      {"no zone", "8:30", "15:15", "", false, "", false, false},
      {"daylight without minutes", "8:30", "15:15", "-6", true, "", true, false},
      {"daylight without rule", "8:30", "15:15", "-6", true, "60", false, false},
  };
  for (const Case& c : cases) {
    TExchangesForm form;
    Click(&form, "New");
    Type(&form, "Name", "X");
    Type(&form, "OpenTime", c.open);
    Type(&form, "CloseTime", c.close);
    Type(&form, "TimeZoneOffset", c.zone);
    auto* observe = Child<QCheckBox>(&form, "ObserveDST");
    // A new row starts with the box checked, so the click is needed for the cases without daylight
    // saving. The point near the left edge is meant to fall on the box itself.
    if (observe->isChecked() != c.observe)
      QTest::mouseClick(observe, Qt::LeftButton, {}, QPoint(5, observe->height() / 2));
    ASSERT_EQ(observe->isChecked(), c.observe) << c.name;
    Type(&form, "DSTOffset", c.dst);
    auto* rule = Child<QComboBox>(&form, "DaylightRule");
    rule->setCurrentIndex(c.rule ? 0 : -1);
    Type(&form, "Name", "Y");   // any edit refreshes the buttons
    EXPECT_EQ(ButtonOf(&form, "Save")->isEnabled(), c.enabled) << c.name;
  }
}

TEST_F(ESignalSettingsForms, CrossoverRulesAndYearsAreEditedInsertedAndRefusedWhenTheyRepeat)
{
  TAnswers answers;
  {
    TCrossoversForm form;
    EXPECT_EQ(form.windowTitle(), "Daylight Savings Crossovers");
    // Rules sorted by name: EU first, with its one year.
    EXPECT_EQ(form.CurrentRule(), 2);
    EXPECT_EQ(form.DateGrid()->model()->rowCount(), 1);
    Click(&form, "NewRule");
    // The form is not shown here, so isVisible would be false regardless; isVisibleTo tells
    // whether the grid would appear along with the form.
    EXPECT_FALSE(Child<QWidget>(&form, "DateGrid")->isVisibleTo(&form));
    // Differs from the existing US in case alone, so it is refused. The form stays in the insert,
    // and the next name is accepted as rule 3.
    Type(&form, "RuleName", "us");
    Click(&form, "SaveRule");
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_TRUE(answers.texts[0].contains("exists already"));
    Type(&form, "RuleName", "Southern");
    Click(&form, "SaveRule");
    EXPECT_EQ(form.RuleMode(), TCrossoversForm::Browsing);
    EXPECT_EQ(form.CurrentRule(), 3);
    EXPECT_EQ(form.DateGrid()->model()->rowCount(), 0);
    // A year of the new rule.
    Click(&form, "NewDate");
    Type(&form, "Year", "2024");
    Child<QDateTimeEdit>(&form, "DaylightStarts")->setDateTime(DateTimeToQDateTime(EncodeDateTime(2024, 10, 6, 2)));
    // The standard date lies in 2025 although the row's year is 2024: this window crosses the end
    // of the year, and both dates are stored as entered.
    Child<QDateTimeEdit>(&form, "StandardStarts")->setDateTime(DateTimeToQDateTime(EncodeDateTime(2025, 4, 6, 3)));
    Click(&form, "SaveDate");
    EXPECT_EQ(form.DateGrid()->model()->rowCount(), 1);
    // The same year again is refused.
    Click(&form, "NewDate");
    // Rules 1 and 2 have a row for 2024 as well, so a year may repeat between rules but not within
    // one.
    Type(&form, "Year", "2024");
    const QStringList before = Rows(CrossoversTableDef());
    Click(&form, "SaveDate");
    EXPECT_EQ(answers.texts.size(), 2u);
    EXPECT_EQ(Rows(CrossoversTableDef()), before);
    Click(&form, "CancelDate");
    // Renaming a rule, then a rename left with Cancel.
    Type(&form, "RuleName", "Southern Hemisphere");
    Click(&form, "SaveRule");
    Type(&form, "RuleName", "Lost");
    Click(&form, "CancelRule");
  }
  const QStringList rules = Rows(DaylightSavingsTableDef());
  // Southern Hemisphere was saved and replaced the first name; Lost was cancelled and left no
  // trace.
  EXPECT_EQ(rules, (QStringList{"1|US", "2|EU", "3|Southern Hemisphere"}));
  TDataSet c(GetDbDir(), CrossoversTableDef());
  c.SetFilter("daylightSavings_Number", 3);
  c.Open();
  ASSERT_EQ(c.RecordCount(), 1);
  EXPECT_EQ(c.AsInteger("Year"), 2024);
  EXPECT_DOUBLE_EQ(c.AsDouble("Daylight_DateTime"), EncodeDateTime(2024, 10, 6, 2));
  EXPECT_DOUBLE_EQ(c.AsDouble("Standard_DateTime"), EncodeDateTime(2025, 4, 6, 3));
}

TEST_F(ESignalSettingsForms, DeletingARuleDeletesItsYears)
{
  TAnswers answers;
  {
    TCrossoversForm form;
    // Rules are sorted by name, EU then US, so row 1 is rule 1 with its years 2023 to 2025.
    form.RuleGrid()->selectRow(1);   // US
    ASSERT_EQ(form.CurrentRule(), 1);
    EXPECT_EQ(form.DateGrid()->model()->rowCount(), 3);
    Click(&form, "DeleteRule");
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(answers.texts[0], "Are you sure you want to\n\rdelete \"US\" AND all its times?");
    Click(&form, "Close");
  }
  EXPECT_EQ(Rows(DaylightSavingsTableDef()), QStringList{"2|EU"});
  EXPECT_EQ(Rows(CrossoversTableDef()).size(), 1);
}

TEST_F(ESignalSettingsForms, SymbolSettingsOpensTheExchangesOnItsSelectionAndListsNewTypes)
{
  TSymbolSettingsForm settings("YM");
  settings.Exchanges()->setCurrentRow(1);   // "Globex 24"
  int32_t shownCode = 0;
  // Set up before the click on EditSymbolTypes, which does not return until the dialog has closed.
  WhenModal<TExchangesForm>([&](TExchangesForm* f) {
    shownCode = f->CurrentCode();
    Click(f, "New");
    Type(f, "Name", "Asia");
    Type(f, "OpenTime", "9:00");
    Type(f, "CloseTime", "15:00");
    Type(f, "TimeZoneOffset", "9");
    // Unchecks daylight saving, so no offset or rule has to be entered before Save.
    QTest::mouseClick(Child<QCheckBox>(f, "ObserveDST"), Qt::LeftButton, {}, QPoint(5, 5));
    Click(f, "Save");
  });
  Click(&settings, "EditSymbolTypes");
  EXPECT_EQ(shownCode, 2);
  ASSERT_EQ(settings.Exchanges()->count(), 3);
  // Asia sorts to the front and moves Globex 24 from row 1 to row 2, so the selection has to
  // follow the exchange and not the row number. The one symbol listed for it is CL.
  EXPECT_EQ(settings.Exchanges()->item(0)->text(), "Asia");
  EXPECT_EQ(settings.Exchanges()->currentItem()->text(), "Globex 24");
  EXPECT_EQ(settings.Symbols()->count(), 1);
}

TEST_F(ESignalSettingsForms, SymbolDataShowsUnknownUntilTheTablesKnowTheSymbol)
{
  struct Case {
    QString symbol;
    QString exchange, open, close, priceType;
  };
  const Case cases[] = {
      {"es", "CME Day", "08:30", "15:15", "1/4"},
      {"cl", "Globex 24", "24-Hour", "24-Hour", ".01"},
      {"ZZ", "Unknown", "Unknown", "Unknown", "Unknown"},
  };
  // The fields read Unknown until GetData, and for ZZ after it too. Exchange 2 is open all day, so
  // both of its times read 24-Hour. The price type follows the base code: G shows as 1/4 and M as
  // .01.
  for (const Case& c : cases) {
    TSymbolDataForm form(c.symbol);
    EXPECT_EQ(form.windowTitle(), "Symbol Data");
    for (const char* f : {"Exchange", "Open", "Close", "Price Type", "Long Name"})
      EXPECT_EQ(form.FieldText(f), "Unknown") << f;
    Click(&form, "GetData");
    EXPECT_EQ(form.FieldText("Exchange"), c.exchange) << c.symbol.toStdString();
    EXPECT_EQ(form.FieldText("Open"), c.open) << c.symbol.toStdString();
    EXPECT_EQ(form.FieldText("Close"), c.close) << c.symbol.toStdString();
    EXPECT_EQ(form.FieldText("Price Type"), c.priceType) << c.symbol.toStdString();
    EXPECT_EQ(form.FieldText("Long Name"), "Unknown");
  }
}

TEST_F(ESignalSettingsForms, DamagedTablesAreShownAndLeftAsTheyAre)
{
  // The first 16 bytes are SQLite's own file header, so the file looks like a database at its
  // start, but what follows is no valid content.
  const QByteArray damaged = QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(200, 'x');
  struct Case {
    QString file;
    bool exchanges;   // else the rules dialog
  };
  const Case cases[] = {
      {kSymbolGroupsTable, true},
      {kDaylightSavingsTable, false},
      {kCrossoversTable, false},
  };
  for (const Case& c : cases) {
    QFile sound(root_.FilePath("db/" + c.file));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    // Kept so that the file can be restored at the end of the pass; otherwise the next case would
    // start with two damaged tables.
    const QByteArray kept = sound.readAll();
    sound.close();
    root_.WriteFile("db/" + c.file, damaged);
    TAnswers answers;
    bool dialogOpened = false;
    // No dialog should come up, so the poll does not get to delete itself and the unique_ptr has
    // to.
    std::unique_ptr<QTimer> poll(WhenModal<QDialog>([&](QDialog*) { dialogOpened = true; }));
    if (c.exchanges)
      RunExchangesForm(0, nullptr);
    else
      RunCrossoversForm(nullptr);
    EXPECT_FALSE(dialogOpened) << c.file.toStdString();
    ASSERT_EQ(answers.texts.size(), 1u) << c.file.toStdString();
    EXPECT_TRUE(answers.texts[0].contains("could not be opened")) << c.file.toStdString();
    QFile f(root_.FilePath("db/" + c.file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes must be the same as before: a failed opening may not repair, recreate or empty the
    // file.
    EXPECT_EQ(f.readAll(), damaged) << c.file.toStdString();
    root_.WriteFile("db/" + c.file, kept);
  }
}
