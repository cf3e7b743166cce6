/*
 * Drives the alert grid, the alert button, the set-up dialog and the saved alert list through real
 * windows and checks what they show and store. The base fixture points settings at the test's own
 * root and swaps in a recording sound player; alerts are then added straight to the list and bars
 * are fed to it to trigger them. Grid checks read a snapshot of the view model, while command
 * checks select a row first, because enabled states and texts depend on the selection. The derived
 * fixture works on MyAlerts.xml and reads it back from disk, so its checks see what was saved.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <array>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTreeView>

#include "analysis/qvanalysis.h"
#include "chart/box/chartbox.h"
#include "core/files/directories.h"
#include "core/settings/qvinifile.h"
#include "feeds/alertlist.h"
#include "feeds/alerts/myalertsform.h"
#include "feeds/alerts/setupalertform.h"
#include "formulas/clause/editformulaframe.h"
#include "formulas/formulaclauses.h"
#include "formulas/lists/formulalist.h"
#include "shell/alerts/alertgridform.h"
#include "shell/main/alertbutton.h"
#include "../shellfixture.h"

namespace {

// Records the path of a sound in place of playing it. The vector is borrowed, so it has to outlive
// the player; the fixture removes the player in TearDown, before its own members go.
class TSilentPlayer : public TAlertSoundPlayer {
public:
  explicit TSilentPlayer(std::vector<QString>* played) : played_(played) {}
  void Play(const QString& path) override { played_->push_back(path); }

private:
  std::vector<QString>* played_;
};

class AlertGridTest : public ::testing::Test, public TShellFixture {
protected:
  void SetUp() override
  {
    // The settings path is changed before a window is opened, so sizes and header layouts are read
    // and written under this test's root and do not leak in from the user's settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.FilePath("settings"));
    FreeAlertNamespace();
    SetAlertSoundPlayer(std::make_unique<TSilentPlayer>(&played));
    // Questions are answered Yes unless a test changes this; the Delete All check relies on it.
    answer = mrYes;
  }
  void TearDown() override
  {
    // The main window goes first, while the sound player and the alert data it works with are
    // still in place.
    main.reset();
    SetAlertSoundPlayer(nullptr);
    FreeAlertNamespace();
  }

  // Gives the list with pop-ups switched off, so a triggered alert shows up in the grid and on the
  // button without opening its own window. Call it before adding alerts, since it also brings up
  // the main window.
  TAlertList& Alerts()
  {
    Main();
    Settle();  // the deferred start makes the list
    TAlertList* list = Main().AlertList();
    EXPECT_NE(list, nullptr);
    list->SetPopUp(false);
    return *list;
  }
  // Opens the grid on first use and then returns the same form. The pointer is a QPointer, so it
  // becomes null when the form is destroyed and the next call opens a new one.
  TAlertGridForm& Grid()
  {
    if (!grid_) {
      grid_ = qobject_cast<TAlertGridForm*>(Screen().ShowAlertGrid());
      EXPECT_NE(grid_.data(), nullptr);
    }
    return *grid_;
  }
  // Adds a formula alert without a chart analysis. The formula is fixed at "CL > 0", so a bar with
  // a close of 1 or 5 triggers it, and the description is what UserFormula() and grid column 2
  // show. The scenario may carry a chart's window id, which is how Show Chart finds its window.
  static TAlert* Add(TAlertList& list, int32_t kind, const QString& symbol, const QString& interval,
                     const QString& description, bool live = false, const QString& scenario = QStringLiteral("0"),
                     const QString& comment = QStringLiteral("c"))
  {
    return list.AddAlert(kind, symbol, nullptr, false, true, comment, scenario, description, QStringLiteral("CL > 0"),
                         QString(), live, interval);
  }
  // Group rows of the grid: key, mark, expanded, alert descriptions in view order.
  struct TGroupRow {
    QString key;
    // 0 for last-bar alerts, 1 when the group's chart is open (green), 2 when it is not (red).
    int mark;
    bool expanded;
    QStringList descriptions;
  };
  // Takes a snapshot by walking the two levels of the view model: groups at the top, alerts below
  // them. The rows do not follow later changes, so call it again after the list or the charts
  // change.
  std::vector<TGroupRow> Groups()
  {
    std::vector<TGroupRow> rows;
    QAbstractItemModel* m = Grid().ViewModel();
    for (int r = 0; r < m->rowCount(); ++r) {
      const QModelIndex g = m->index(r, 0);
      TGroupRow row{g.data().toString(), g.data(kGroupMarkRole).toInt(), Grid().View()->isExpanded(g), {}};
      for (int k = 0; k < m->rowCount(g); ++k)
        row.descriptions << m->index(k, 2, g).data().toString();
      rows.push_back(row);
    }
    return rows;
  }
  // Selects a group row, or one of its alerts when child is 0 or more. Commands are refreshed here
  // by hand, so that their enabled state and text can be checked at once.
  void Select(int group, int child = -1)
  {
    QAbstractItemModel* m = Grid().ViewModel();
    QModelIndex at = m->index(group, 0);
    if (child >= 0)
      at = m->index(child, 0, at);
    Grid().View()->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    Grid().UpdateCommands();
  }
  QAction* Cmd(TAlertGridForm::TCommand c) { return Grid().Command(c); }

  std::vector<QString> played;
  QPointer<TAlertGridForm> grid_;
};

// Six alerts make four groups of 1 + 1 + 2 + 2. The two live alerts get a key with their interval,
// the others the bare symbol. "ES" and "es" fall together, as do the intervals "D" and "60", but
// last-bar and full-chart alerts stay apart even under the same key.
TEST_F(AlertGridTest, AlertsFallIntoGroupsByKeyAndKind)
{
  TAlertList& list = Alerts();
  Add(list, akFullChart, "ES", "5", "five", true);
  Add(list, akFullChart, "ES", "15", "fifteen", true);
  Add(list, akLastBar, "ES", "D", "upper");
  Add(list, akLastBar, "es", "D", "lower");
  Add(list, akFullChart, "ES", "D", "full not live");
  Add(list, akFullChart, "es", "60", "another interval, not live");
  const std::vector<TGroupRow> rows = Groups();
  // The checks below index rows up to 3, so a wrong count has to stop the test here.
  ASSERT_EQ(rows.size(), 4u);
  struct Expected {
    const char* key;
    int count;
  };
  const Expected expected[] = {{"ES:5", 1}, {"ES:15", 1}, {"ES", 2}, {"ES", 2}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].key, expected[i].key) << i;
    EXPECT_EQ(rows[i].descriptions.size(), expected[i].count) << i;
  }
  EXPECT_EQ(rows[2].mark, 0) << "last-bar alerts";
  EXPECT_EQ(rows[3].mark, 2) << "full-chart alerts without their chart";
  EXPECT_EQ(Grid().windowTitle(), "Alerts");
  EXPECT_EQ(Grid().ElementName(), "alertGrid");
}

TEST_F(AlertGridTest, AClosedChartsGroupIsRedAndTurnsGreenWhenItsChartOpens)
{
  TAlertList& list = Alerts();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  TChartChildWindow* w = Main().ActiveChartWindow();
  ASSERT_NE(w, nullptr);
  // Copied before the window closes, because the window may be gone after Settle(). The alert
  // needs the same symbol and interval for the grid to match it to the chart when it reopens.
  const QString symbol = w->SymbolText(), interval = w->IntervalText();
  w->close();
  Settle();
  Add(list, akFullChart, symbol, interval, "on the daily chart");
  std::vector<TGroupRow> rows = Groups();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].mark, 2);
  // A group whose chart is closed starts collapsed.
  EXPECT_FALSE(rows[0].expanded);
  EXPECT_EQ(Grid().ViewModel()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  Main().UpdateCommandStates();
  Screen().MarkOpenCharts();  // what the next window change does
  rows = Groups();
  EXPECT_EQ(rows[0].mark, 1);
  EXPECT_EQ(Grid().ViewModel()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 128, 0));
}

TEST_F(AlertGridTest, RowsShowTriggeredRedAndDisconnectedSilverAndSortWithoutCase)
{
  // One object plays both the feed and its source: Subscribe hands back the object itself, and
  // Connected() is false throughout, which is what turns a waiting live alert silver.
  struct TOffFeed : TAlertQuoteFeed, TAlertQuoteSource {
    TAlertQuoteSource* Subscribe(TAlert*, bool) override { return this; }
    void Unsubscribe(TAlert*) override {}
    bool QuoteBar(TBar&) override { return false; }
    bool Connected() const override { return false; }
    void Resubscribe() override {}
  } feed;
  // Set before the live alert is added, so that its subscription goes to this feed.
  SetAlertQuoteFeed(&feed);
  TAlertList& list = Alerts();
  Add(list, akLastBar, "ES", "D", "gamma");
  TAlert* fired = Add(list, akLastBar, "ES", "D", "Alpha");
  Add(list, akLastBar, "ES", "D", "beta", true);
  TBar bar;
  bar.Date = EncodeDate(2026, 12, 27) + EncodeTime(10, 30);
  bar.Close = 5;
  // A close of 5 satisfies "CL > 0" for the three alerts alike, hence the resets below.
  list.NewBar("ES", "D", nullptr, bar);
  // The other two hold as well: only Alpha is kept triggered for the check.
  Settle();
  for (int i = 0; i < list.Count(); ++i)
    if (list.Item(i) != fired)
      list.Item(i)->Reset();
  // Reset() was called on the alerts directly, so the windows are told to show the new states
  // before the grid is read.
  list.RefreshWindows();
  const std::vector<TGroupRow> rows = Groups();
  // The live daily alert shares the group of the two that are not live, so the three can be
  // compared side by side.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].descriptions, (QStringList{"Alpha", "beta", "gamma"}));
  QAbstractItemModel* m = Grid().ViewModel();
  const QModelIndex g = m->index(0, 0);
  EXPECT_EQ(m->index(0, 3, g).data().toString(), fired->TriggerTimeText());
  EXPECT_FALSE(fired->TriggerTimeText().isEmpty());
  // After sorting, row 0 is Alpha (triggered, red), row 1 is beta (live but disconnected, silver)
  // and row 2 is gamma (waiting, black).
  EXPECT_EQ(m->index(0, 1, g).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(m->index(1, 1, g).data(Qt::ForegroundRole).value<QColor>(), QColor(192, 192, 192));
  EXPECT_EQ(m->index(2, 1, g).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));
  EXPECT_TRUE(m->index(2, 1, g).data(Qt::FontRole).value<QFont>().bold());
  Main().UpdateCommandStates();
  EXPECT_EQ(Main().AlertButton()->Action()->text(), "A?") << "a live alert is not connected";
  // The feed is a local object, so the alerts subscribed to it are deleted first and the global
  // pointer is cleared before the function returns.
  list.DeleteAll();
  SetAlertQuoteFeed(nullptr);
}

// Follows one copied alert through paste, Delete All and Delete Triggered. The three alerts land
// in groups 0 (ES), 1 (NQ) and 2 (YM, the indicator), which are the rows selected below.
TEST_F(AlertGridTest, CopyAndPasteFollowTheAlertsInTheList)
{
  TAlertList& list = Alerts();
  Add(list, akLastBar, "ES", "D", "first of ES", false, "11", "es comment");
  Add(list, akLastBar, "NQ", "D", "copied", false, "22", "nq comment");
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  TQvAnalysis analysis(Main().ActiveChartBox()->View());
  TAlert* indicator = list.AddAlert(akIndicator, "YM", &analysis, false, false, QString(), "0", QString(),
                                    "No Formula", QString(), false, "D");
  ASSERT_NE(indicator, nullptr);
  Settle();
  std::vector<TGroupRow> rows = Groups();
  ASSERT_EQ(rows.size(), 3u);
  // The indicator alert cannot be copied; a formula alert can.
  Select(2, 0);
  EXPECT_EQ(Grid().SelectedAlert(false), indicator);
  EXPECT_FALSE(Cmd(TAlertGridForm::cmCopy)->isEnabled());
  // Triggering the disabled command anyway must still leave nothing copied.
  Cmd(TAlertGridForm::cmCopy)->trigger();
  EXPECT_EQ(Grid().CopiedAlert(), nullptr);
  Select(1, 0);
  EXPECT_TRUE(Cmd(TAlertGridForm::cmCopy)->isEnabled());
  EXPECT_EQ(Cmd(TAlertGridForm::cmEdit)->text(), "Edit \"copied\"");
  Cmd(TAlertGridForm::cmCopy)->trigger();
  ASSERT_NE(Grid().CopiedAlert(), nullptr);
  // Pasting onto a group row takes the group's first alert's symbol, comment,
  // scenario, live flag and interval.
  Select(0);
  EXPECT_TRUE(Cmd(TAlertGridForm::cmPaste)->isEnabled());
  EXPECT_EQ(Cmd(TAlertGridForm::cmPaste)->text(), "Paste \"copied\"");
  Cmd(TAlertGridForm::cmPaste)->trigger();
  // Three alerts plus the pasted one; the new alert is appended, so it is at index 3.
  ASSERT_EQ(list.Count(), 4);
  const TAlert* pasted = list.Item(3);
  EXPECT_EQ(pasted->Symbol(), "ES");
  EXPECT_EQ(pasted->Comment(), "es comment");
  EXPECT_EQ(pasted->Scenario(), "11");
  // The description and the formula come from the copied NQ alert, unlike the fields above, which
  // come from the ES group.
  EXPECT_EQ(pasted->UserFormula(), "copied");
  EXPECT_EQ(pasted->Formula(), "CL > 0");
  // Delete All forgets the copy: Paste stays disabled after new alerts come.
  Cmd(TAlertGridForm::cmDeleteAll)->trigger();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(messages.contains("Are you sure you want to\n\rdelete all alerts?")) << messages.join("|").toStdString();
  Add(list, akLastBar, "ES", "D", "new");
  // Selecting an alert would enable Paste if a copy were still held, so this shows that the copy
  // was dropped along with its alert.
  Select(0, 0);
  EXPECT_EQ(Grid().CopiedAlert(), nullptr);
  EXPECT_FALSE(Cmd(TAlertGridForm::cmPaste)->isEnabled());
  EXPECT_EQ(Cmd(TAlertGridForm::cmPaste)->text(), "Paste Alert");
  // Delete Triggered forgets a copied alert that triggered.
  Cmd(TAlertGridForm::cmCopy)->trigger();
  ASSERT_NE(Grid().CopiedAlert(), nullptr);
  TBar bar;
  bar.Close = 1;
  // A close of 1 triggers "new", the one alert left, so Delete Triggered empties the list.
  list.NewBar("ES", "D", nullptr, bar);
  Settle();
  Select(0, 0);
  EXPECT_TRUE(Cmd(TAlertGridForm::cmDeleteTriggered)->isEnabled());
  Cmd(TAlertGridForm::cmDeleteTriggered)->trigger();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Grid().CopiedAlert(), nullptr);
  // Nothing is selected anew here, so the command has to follow the emptied list by itself.
  EXPECT_FALSE(Cmd(TAlertGridForm::cmDeleteAll)->isEnabled());
}

TEST_F(AlertGridTest, ShowChartRaisesTheAlertsChartWindow)
{
  TAlertList& list = Alerts();
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  TChartChildWindow* chart = Main().ActiveChartWindow();
  ASSERT_NE(chart, nullptr);
  // The first alert's scenario is the id of an open chart window, the second's matches none; that
  // difference alone decides whether Show Chart is enabled.
  Add(list, akLastBar, "ES", "D", "with its window", false, chart->WindowId());
  Add(list, akLastBar, "NQ", "D", "window gone", false, "no such window");
  Grid();
  Settle();
  Select(1, 0);
  EXPECT_FALSE(Cmd(TAlertGridForm::cmShowChart)->isEnabled());
  Select(0, 0);
  ASSERT_TRUE(Cmd(TAlertGridForm::cmShowChart)->isEnabled());
  Cmd(TAlertGridForm::cmShowChart)->trigger();
  Settle();
  EXPECT_EQ(Main().ActiveChartWindow(), chart);
}

TEST_F(AlertGridTest, HeaderLayoutAndPlacementAreKeptBetweenWindows)
{
  Alerts();
  Grid().View()->header()->resizeSection(1, 250);
  Grid().setGeometry(30, 40, 640, 330);
  Grid().close();
  Settle();
  // Makes Grid() open a new form, so that the checks below read restored values and not those of
  // the closed window.
  grid_ = nullptr;
  EXPECT_EQ(ReadGlobalInt("alertWindow", "Width", 0), 640);
  EXPECT_EQ(Grid().View()->header()->sectionSize(1), 250);
  // Restoring the saved header must not bring back the hidden column.
  EXPECT_TRUE(Grid().View()->header()->isSectionHidden(4)) << "Formula stays hidden";
  EXPECT_EQ(Grid().geometry(), QRect(30, 40, 640, 330));
}

TEST_F(AlertGridTest, TheAlertButtonFlashesWithPopUpsOffAndOpensTheGrid)
{
  TAlertList& list = Alerts();
  Add(list, akLastBar, "ES", "D", "flash");
  TBar bar;
  bar.Close = 1;
  // With pop-ups off, as Alerts() leaves them, the button is what announces the alert. Pressing it
  // ends both the flashing and the red state and brings up the grid.
  list.NewBar("ES", "D", nullptr, bar);
  Settle();
  TAlertButton* button = Main().AlertButton();
  EXPECT_TRUE(button->Flashing());
  EXPECT_TRUE(button->Red());
  button->Action()->trigger();
  EXPECT_FALSE(button->Flashing());
  EXPECT_FALSE(button->Red());
  Settle();
  EXPECT_NE(qobject_cast<TAlertGridForm*>(Screen().ActiveWindow()), nullptr);
}

// --- The set-up dialog and "My Alerts" --------------------------------------------

TEST_F(AlertGridTest, SetupDialogSoundsFollowTheSoundsFolder)
{
  struct Case {
    const char* files;  // "" for an empty folder, nullptr for none
    const char* sound;
    const char* selected;
    bool ticked;
    const char* message;
  };
  // The box is ticked just when the wanted file exists. Otherwise the first file, if there is one,
  // is shown unticked: with "gone.wav" wanted, the list shows "a.wav" but Sound() is empty. A
  // message appears when there is nothing to choose from, not when a single file is missing.
  const Case cases[] = {
      {"a.wav b.wav", "b.wav", "b.wav", true, nullptr},
      {"a.wav b.wav", "gone.wav", "a.wav", false, nullptr},
      {"a.wav", "", "a.wav", false, nullptr},
      {"", "a.wav", "", false, "No files in sounds directory"},
      {nullptr, "a.wav", "", false, "Cannot find sounds directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files ? c.files : "(no folder)");
    // Clears what the previous case left; a null entry then stays without a folder, while an empty
    // string makes an empty one.
    QDir(GetSoundsDir()).removeRecursively();
    if (c.files) {
      QDir().mkpath(GetSoundsDir());
      // Skipping empty parts matters for the empty string, which would otherwise yield one file
      // with no name.
      for (const QString& f : QString::fromLatin1(c.files).split(' ', Qt::SkipEmptyParts))
        root.WriteFile("bin/SOUNDS/" + f, "RIFF");
    }
    messages.clear();
    TSetupAlertForm form;
    form.SetSound(c.sound);
    EXPECT_EQ(form.SoundList()->currentText(), c.selected);
    EXPECT_EQ(form.PlaySoundBox()->isChecked(), c.ticked);
    // The result follows the tick box, not the name the list happens to show.
    EXPECT_EQ(form.Sound(), c.ticked ? QString(c.selected) : QString()) << "confirming clears a missing sound";
    EXPECT_EQ(form.SoundList()->isEnabled(), c.ticked);
    if (c.message) {
      EXPECT_EQ(messages, QStringList{c.message});
      EXPECT_FALSE(form.PlaySoundBox()->isEnabled());
    } else {
      EXPECT_TRUE(messages.isEmpty());
    }
  }
}

// Takes one form through its views in turn, told apart by help context: 11005 for a new alert,
// 11007 with the formula locked, 11006 once triggered. The Edit button then makes the triggered
// view editable again.
TEST_F(AlertGridTest, SetupDialogViews)
{
  TSetupAlertForm form;
  form.SetAlertCaption("ES", "15");
  EXPECT_EQ(form.windowTitle(), "Alert: ES - 15");
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  form.show();
  EXPECT_EQ(form.HelpContext(), 11005);
  // isHidden() tells whether the button itself was hidden, whatever the state of its parents.
  EXPECT_TRUE(form.EditButton()->isHidden());
  EXPECT_TRUE(form.ShowChartButton()->isHidden());
  form.LockFormula();
  EXPECT_EQ(form.HelpContext(), 11007);
  EXPECT_TRUE(form.SaveToMyAlertsButton()->isHidden());
  EXPECT_TRUE(form.SyntaxButton()->isHidden());
  EXPECT_FALSE(form.Frame()->isEnabled());
  form.ShowTriggeredView(nullptr, QString());
  EXPECT_EQ(form.HelpContext(), 11006);
  EXPECT_TRUE(form.ShowChartButton()->isHidden()) << "no scenario window";
  // In the triggered view Enter closes the form; once Edit is pressed the button becomes "Cancel"
  // and gives up being the default.
  EXPECT_TRUE(form.CancelButton()->isDefault());
  EXPECT_FALSE(form.CommentEdit()->isEnabled());
  form.EditButton()->click();
  EXPECT_EQ(form.CancelButton()->text(), "Cancel");
  EXPECT_FALSE(form.CancelButton()->isDefault());
  EXPECT_TRUE(form.CommentEdit()->isEnabled());
  EXPECT_FALSE(form.OkButton()->isHidden());
}

// Adds helpers for the saved list. Items() reads what a form shows, Captions() what the file
// holds, so a test can tell a changed view from a saved change.
class MyAlertsTest : public AlertGridTest {
protected:
  // Each entry is group, name, comment, which the item's constructor takes in another order. The
  // helper returns void because ASSERT_TRUE needs that.
  void WriteList(const std::vector<std::array<const char*, 3>>& items)
  {
    TFormulaList list(QStringLiteral("MyAlerts.xml"));
    for (const auto& i : items)
      list.Add(std::make_unique<TFormulaItem>(i[1], i[2], MakeFixedStringClause("CL>OP", i[1]), i[0], QString()));
    ASSERT_TRUE(list.Save());
  }
  static QStringList Items(QListWidget* w)
  {
    QStringList out;
    for (int i = 0; i < w->count(); ++i)
      out << w->item(i)->text();
    return out;
  }
  // Loads the file again on each call, so the result does not depend on the form's own copy.
  static QStringList Captions(const QString& group)
  {
    TFormulaList list(QStringLiteral("MyAlerts.xml"));
    QStringList out;
    list.GetGroupItems(out, group);
    return out;
  }
};

TEST_F(MyAlertsTest, MoveAlertsWithinTheirGroup)
{
  // "x" of another group sits between "one" and "two", so a move has to step over entries of other
  // groups.
  WriteList({{{"Trend", "one", "c1"}}, {{"Other", "x", ""}}, {{"Trend", "two", "c2"}}, {{"Trend", "three", ""}}});
  TMyAlertsForm form;
  form.show();
  ASSERT_EQ(Items(form.GroupList()), (QStringList{"Trend", "Other"}));
  form.GroupList()->setCurrentRow(0);
  EXPECT_EQ(Items(form.AlertList()), (QStringList{"one", "two", "three"}));
  form.AlertList()->setCurrentRow(0);
  EXPECT_EQ(form.CommentText()->text(), "c1");
  if (const QString shots = qEnvironmentVariable("TESS_WALK_SHOTS"); !shots.isEmpty())
    form.grab().save(shots + "/alerts40_myalerts.png");
  EXPECT_FALSE(form.Button("Move Up")->isEnabled()) << "the first alert of the group";
  ASSERT_TRUE(form.Button("Move Down")->isEnabled());
  form.Button("Move Down")->click();
  EXPECT_EQ(Items(form.AlertList()), (QStringList{"two", "one", "three"}));
  EXPECT_EQ(form.AlertList()->currentRow(), 1) << "the moved alert stays selected";
  // Works without selecting again because the moved alert stays current. The order goes from two,
  // one, three to two, three, one, and Move Up then takes it back.
  form.Button("Move Down")->click();
  EXPECT_EQ(Captions("Trend"), (QStringList{"two", "three", "one"})) << "saved";
  EXPECT_FALSE(form.Button("Move Down")->isEnabled()) << "the last alert of the group";
  form.Button("Move Up")->click();
  EXPECT_EQ(Captions("Trend"), (QStringList{"two", "one", "three"}));
  EXPECT_EQ(Captions("Other"), QStringList{"x"});
}

TEST_F(MyAlertsTest, DeleteGroupAsksAndRemovesItsAlerts)
{
  WriteList({{{"Trend", "one", ""}}, {{"Other", "x", ""}}, {{"Trend", "two", ""}}});
  TMyAlertsForm form;
  form.show();
  form.GroupList()->setCurrentRow(0);
  ASSERT_TRUE(form.Button("Delete Group...")->isEnabled());
  // The first answer is No, to show that the group survives in the file; the same click with Yes
  // then removes it.
  answer = mrNo;
  form.Button("Delete Group...")->click();
  EXPECT_EQ(messages.last(), "Are you sure you want to delete the group \"Trend\" and the alerts it contains");
  EXPECT_EQ(Captions("Trend").size(), 2);
  answer = mrYes;
  form.Button("Delete Group...")->click();
  EXPECT_TRUE(Captions("Trend").isEmpty());
  EXPECT_EQ(Items(form.GroupList()), QStringList{"Other"});
  // No group is selected after the deletion, so the alert list is empty even though "Other" still
  // has an alert.
  EXPECT_EQ(form.AlertList()->count(), 0);
}

TEST_F(MyAlertsTest, SavingTheSameGroupAndNameAsksToReplace)
{
  WriteList({{{"Trend", "one", "old"}}});
  TMyAlertsForm form;
  form.SetCondition(QString(), QString());
  form.show();
  form.GroupList()->setCurrentRow(0);
  form.AlertList()->setCurrentRow(0);
  form.Button("Edit...")->click();
  EXPECT_FALSE(form.EditPanel()->isHidden());
  // Differs from the saved "one" in case alone, and still counts as the same alert.
  form.NameEdit()->setText("ONE");
  form.CommentEdit()->setText("  new  ");
  answer = mrNo;
  form.Button("Save")->click();
  EXPECT_TRUE(messages.last().contains("Trend/ONE")) << messages.last().toStdString();
  TFormulaList kept(QStringLiteral("MyAlerts.xml"));
  ASSERT_EQ(kept.Count(), 1);
  EXPECT_EQ(kept.GetComment(0), "old");
  answer = mrYes;
  // The panel stayed open after the No, so Save can be pressed again. The count remains 1, since
  // the entry is replaced and not added, and the comment is stored without its outer blanks.
  form.Button("Save")->click();
  TFormulaList replaced(QStringLiteral("MyAlerts.xml"));
  ASSERT_EQ(replaced.Count(), 1);
  EXPECT_EQ(replaced.GetCaption(0), "ONE");
  EXPECT_EQ(replaced.GetComment(0), "new");
  EXPECT_TRUE(form.EditPanel()->isHidden());
}

}  // namespace
