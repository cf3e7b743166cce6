/*
 * Runs formula studies over charts and checks which bars they mark and what they tell the user.
 * SetUp stores alerts in MyAlerts.xml and a formula file; a test puts a study in the chart box,
 * picks an alert through the options dialog, runs the study and reads the hits back. Tests of
 * failures first set a message box responder, so messages are recorded and answered without a
 * user. The last test scans with the demo's own formulas on a chart held in memory.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <QFile>

#include "core/files/directories.h"
#include "core/log/messagebox.h"
#include "formulas/clause/clausemarkup.h"
#include "formulas/clause/clausetext.h"
#include "formulas/clause/editformulaframe.h"
#include "formulas/lists/formulalist.h"
#include "formulas/study/formulastudy.h"
#include "formulas/study/getstudyformulaform.h"
#include "support/chartboxfixture.h"
#include "support/testchart.h"

namespace {

// Gives each test a chart of 30 daily bars and one group, Tests, with two alerts: row 0 is valid,
// row 1 cannot be parsed.
class FormulaStudyTest : public TChartBoxFixture {
protected:
  void SetUp() override
  {
    // Closes are 9 + bar: every third bar closes on a multiple of 3.
    OpenDaily(30);
    // The first alert uses Third by name, so this file must exist before its condition is defined.
    root_.WriteFile(QStringLiteral("Formulas/Third.FOR"), "// closes on a multiple of three\nThird: CL Mod 3 = 0\n");
    TFormulaList list(QStringLiteral("MyAlerts.xml"));
    list.Add(std::make_unique<TFormulaItem>(
        QStringLiteral("Thirds above 20"), QString(),
        MakeFixedStringClause(QStringLiteral("Third AND "), QStringLiteral("third bars with ")) +
            MakeBarPriceClause(QStringLiteral("close")) + MakeCompareClause(QStringLiteral(">")) +
            MakePriceClause(2, 20.0f),
        QStringLiteral("Tests"), QString()));
    list.Add(std::make_unique<TFormulaItem>(QStringLiteral("Broken"), QString(),
                                            MakeFixedStringClause(QStringLiteral("CL > $"), QStringLiteral("broken")),
                                            QStringLiteral("Tests"), QString()));
    ASSERT_TRUE(list.Save());
  }

  // Answers the next "My Alerts" dialog: picks the alert of the row, then OK or Cancel.
  void AnswerDialog(int alertRow, bool ok)
  {
    // The dialog holds its caller in an event loop of its own, so the answer is queued first and
    // runs once that loop turns. Hence AnswerDialog comes before EditOptionsIfAny, and the lambda
    // copies its arguments, as this function has returned by then.
    QTimer::singleShot(0, [alertRow, ok] {
      auto* form = qobject_cast<TGetStudyFormulaForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("My Alerts"));
      ASSERT_EQ(form->Groups()->count(), 1);
      form->Groups()->setCurrentRow(0);
      ASSERT_GT(form->Alerts()->count(), alertRow);
      form->Alerts()->setCurrentRow(alertRow);
      (ok ? form->OkButton() : form->CancelButton())->click();
    });
  }

  std::vector<int> HitBars() const
  {
    std::vector<int> bars;
    if (THits* h = box_->Hits())
      for (int i = 0; i < h->Count(); ++i)
        bars.push_back(h->Item(i).Bar);
    return bars;
  }
};

TEST_F(FormulaStudyTest, MarksTheBarsOfTheChosenCondition)
{
  auto study = std::make_unique<TFormulaStudy>();
  // The box takes ownership of the study, so a plain pointer is kept for the checks; it is good
  // only while the box holds the study.
  TFormulaStudy* s = study.get();
  box_->SetStudy(std::move(study), QStringLiteral("FRM"));
  EXPECT_EQ(s->Name(), QStringLiteral("FRM"));
  EXPECT_TRUE(s->HasOptionsForm());
  AnswerDialog(0, true);
  ASSERT_TRUE(s->EditOptionsIfAny(box_.get()));
  EXPECT_EQ(s->FormulaText(), QStringLiteral("Third AND cl>20"));
  box_->RunStudy();
  // Bar 12 closes at 21, the first multiple of 3 above 20; bar 9 closes at 18 and falls short.
  // From there every third bar counts, up to bar 30 at 39.
  EXPECT_EQ(HitBars(), (std::vector<int>{12, 15, 18, 21, 24, 27, 30}));
  EXPECT_EQ(s->Evaluate(box_->Chart(), 12), nullptr);
}

TEST_F(FormulaStudyTest, CancelKeepsTheConditionAndRunsNothing)
{
  auto study = std::make_unique<TFormulaStudy>();
  TFormulaStudy* s = study.get();
  box_->SetStudy(std::move(study), QStringLiteral("FRM"));
  AnswerDialog(0, false);
  EXPECT_FALSE(s->EditOptionsIfAny(box_.get()));
  EXPECT_TRUE(s->FormulaText().isEmpty());
  box_->RunStudy();
  EXPECT_TRUE(HitBars().empty());
}

TEST_F(FormulaStudyTest, ABrokenConditionIsShownOnceAndMarksNothing)
{
  std::vector<QString> shown;
  // Replaces the responder for message boxes everywhere, which is why the previous one is put back
  // at the end.
  const auto previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    shown.push_back(r.text);
    return mrYes;
  });
  TFormulaStudy study;
  THits hits;
  study.SetCondition(QString(), QStringLiteral("CL > $"));
  EXPECT_EQ(study.Scan(box_->Chart(), 1, hits, 30), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].contains(QStringLiteral(">>$")));
  // An evaluation error asks once whether to quit.
  shown.clear();
  study.SetCondition(QString(), QStringLiteral("1 / (CL - CL)"));
  // Each bar would divide by zero, but the yes given by the responder quits at the first one.
  EXPECT_EQ(study.Scan(box_->Chart(), 1, hits, 30), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].endsWith(QStringLiteral("Do you want to quit now?")));
  SetMessageBoxResponder(previous);
}

TEST_F(FormulaStudyTest, AlertsThatCannotBeDefinedAreShownAndNeverScanned)
{
  // Faults the parser raises beside its numbered parse errors.
  const char* conditions[] = {"CL , OP", "(+CL)", "CL > 13/45/2004"};
  // Opening the list reads the alerts saved by SetUp, so the three new ones follow as rows 2 to 4.
  TFormulaList list(QStringLiteral("MyAlerts.xml"));
  for (const char* c : conditions)
    list.Add(std::make_unique<TFormulaItem>(QString::fromLatin1(c), QString(),
                                            MakeFixedStringClause(QString::fromLatin1(c), QStringLiteral("odd")),
                                            QStringLiteral("Tests"), QString()));
  ASSERT_TRUE(list.Save());
  std::vector<QString> shown;
  const auto previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    shown.push_back(r.text);
    return mrYes;
  });
  auto study = std::make_unique<TFormulaStudy>();
  TFormulaStudy* s = study.get();
  box_->SetStudy(std::move(study), QStringLiteral("FRM"));
  for (int row = 2; row < 5; ++row) {
    const QString text = QString::fromLatin1(conditions[row - 2]);
    shown.clear();
    AnswerDialog(row, true);
    // Choosing such an alert succeeds; the fault shows only when the study runs, as one message
    // holding the condition's text.
    ASSERT_TRUE(s->EditOptionsIfAny(box_.get()));
    ASSERT_EQ(s->FormulaText(), text);
    box_->RunStudy();
    EXPECT_TRUE(HitBars().empty()) << text.toStdString();
    ASSERT_EQ(shown.size(), 1u) << text.toStdString();
    EXPECT_TRUE(shown[0].contains(text)) << shown[0].toStdString();
  }
  SetMessageBoxResponder(previous);
}

TEST_F(FormulaStudyTest, EmptyListGivesEmptyChoicesAndAnEmptyCondition)
{
  // With its file gone, the list loads empty and the form offers no group.
  QFile::remove(GetFormulasDir() + QStringLiteral("MyAlerts.xml"));
  TGetStudyFormulaForm form;
  EXPECT_EQ(form.Groups()->count(), 0);
  EXPECT_TRUE(form.GetFormulaText().isEmpty());
  TFormulaStudy study;
  THits hits;
  hits.Add(3, 1);
  EXPECT_EQ(study.Scan(box_->Chart(), 1, hits, 30), 0);
  EXPECT_EQ(hits.Count(), 1);  // left as it was
}

}  // namespace

#include "formulas/lists/demoformulas.h"

namespace {

// The demo's formulas: "Up day" uses the formula file UpDay.FOR by name.
TEST(DemoFormulas, UpDayMarksEveryBarThatClosesAboveItsOpen)
{
  // Comes first, so that the demo files are written below a temporary directory.
  TTempRoot root;
  ASSERT_TRUE(WriteDemoFormulas());
  TFormulaList alerts(QStringLiteral("MyAlerts.xml"));
  const int index = alerts.IndexOf(QStringLiteral("Demo"), QStringLiteral("Up day"));
  ASSERT_GE(index, 0);
  std::vector<THLCBar> bars;
  for (int i = 0; i < 40; ++i) {
    // Closes repeat every 5 bars and opens every 4, which mixes rising, falling and level bars: i
    // = 0 has both at 100, i = 1 closes at 102 below its open of 103, and i = 2 closes at 104
    // above 102.
    const float c = 100.0f + float((i * 7) % 5);
    const float o = 100.0f + float((i * 3) % 4);
    bars.push_back({o, std::max(o, c) + 1, std::min(o, c) - 1, c, 0, 0});
  }
  TMemChart chart(bars);
  std::vector<int> expected;
  for (int b = 1; b <= 40; ++b)
    if (chart.Close(b) > chart.Open(b))
      expected.push_back(b);
  TFormulaStudy study;
  study.SetCondition(alerts.GetSyntaxFormula(index), MarkupFormulaText(alerts.GetSyntaxFormula(index)));
  EXPECT_EQ(study.FormulaText(), QStringLiteral("UpDay"));
  THits hits;
  EXPECT_EQ(study.Scan(&chart, 1, hits, 40), int(expected.size()));
  std::vector<int> got;
  for (int i = 0; i < hits.Count(); ++i)
    got.push_back(hits.Item(i).Bar);
  EXPECT_EQ(got, expected);
  // "In trend" parses and runs from its file as well.
  const int trend = alerts.IndexOf(QStringLiteral("Demo"), QStringLiteral("In trend"));
  study.SetCondition(QString(), MarkupFormulaText(alerts.GetSyntaxFormula(trend)));
  hits.Clear();
  // 40 bars hold no 50-bar average: the failure is asked about once.
  int asked = 0;
  const auto previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    ++asked;
    EXPECT_TRUE(r.text.startsWith(QStringLiteral("Moving average failed")));
    return mrYes;
  });
  study.Scan(&chart, 1, hits, 40);
  SetMessageBoxResponder(previous);
  // One question for the whole scan: mrYes quits at the first bar whose average fails.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(hits.Count(), 0);
}

}  // namespace
