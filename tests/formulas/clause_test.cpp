/*
 * Builds clause markup and checks the two texts read from it: the one shown to the user and the
 * one given to the formula parser. Markup written back by MarkupRebuilt must carry the same
 * meaning. Several tests also define the formula text in a TVariables bound to a small chart, so
 * the text has to parse and give the right value, not only match a string. The editor test takes
 * markup through TEditFormulaFrame: SetMarkup, Build, clicks on labels, then FinishEdit to store
 * an open edit before the texts are read.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QTest>

#include "core/widgets/priceedit.h"
#include "formulas/clause/clausemarkup.h"
#include "formulas/clause/clausetext.h"
#include "formulas/clause/editformulaframe.h"
#include "formulas/language/formula.h"
#include "formulatestsupport.h"
#include "support/testsupport.h"

namespace {

struct TTexts {
  QString shown, formula;
};

TTexts Texts(const QString& markup) { return {MarkupShownText(markup), MarkupFormulaText(markup)}; }

TEST(ClauseMarkup, EachClauseTypeGivesItsThreeTexts)
{
  const TDateTime day = EncodeDate(2004, 12, 31);
  // The fraction of a TDateTime is the part of the day gone by: 10.5 / 24 is 10:30AM and 13.25 /
  // 24 is 01:15PM. Formula texts write such a moment as a sum in parentheses, date plus time.
  const TDateTime intraday = day + 10.5 / 24.0;
  const struct {
    QString markup;
    const char* shown;
    const char* formula;
  } cases[] = {
      {MakeBarPriceClause(QStringLiteral("close")), "close", "cl"},
      {MakeFixedStringClause(QStringLiteral("CL>OP"), QStringLiteral("up bar")), "up bar", "CL>OP"},
      {MakeCompareClause(QStringLiteral("<=")), "<=", " LTEQ "},
      {MakeCompareClause(QStringLiteral(">=")), ">=", " GTEQ "},
      {MakeCompareClause(QStringLiteral("<")), "<", "<"},
      {MakePriceClause(2, 1.25f), "1.25", "1.25"},
      {MakeDateTimeClause(false, day), "12/31/2004", "12/31/2004"},
      {MakeDateTimeClause(true, intraday), "12/31/2004 10:30AM", "(12/31/2004+10:30AM)"},
      {MakeDateTimeClause(true, day + 13.25 / 24.0), "12/31/2004 01:15PM", "(12/31/2004+01:15PM)"},
      {MakeTimeKindClause(true), "time", "DT()"},
      {MakePriceBandClause(QStringLiteral("<"), QStringLiteral("<="), 2, 1.25f, 1.5f), "1.25<P<=1.50",
       "range(CL(),1.25,1.5)"},
      {MakePriceBandClause(QStringLiteral("<"), QStringLiteral("<"), 4, 1.2f, 1.5f), "1.2000<P<1.5000",
       "range(CL(),1.20000004768372,1.5)"},
      {MakeTimeBandClause(QStringLiteral("<"), QStringLiteral("<"), false, day, day + 2), "12/31/2004<T<01/02/2005",
       "range(DT(),12/31/2004,01/02/2005)"},
      {MakeTimeAndPriceBandClause(false, 2, 1.25f, 1.5f, day, day + 2),
       "(12/31/2004< T <01/02/2005) AND (1.25< P <1.50)",
       "range(DT(),12/31/2004,01/02/2005) and range(CL(),1.25,1.5)"},
      {MakeIntegerClause(QStringLiteral("14")), "14", "14"},
      {MakePriceCodeClause(QStringLiteral("hl"), QStringLiteral("E")), "hl", "hl"},
      {MakeOverUnderClause(1), "up", "1"},
      {MakeRealClause(2.5), "2.5", "2.5"},
      {MakeSelectionClause(QStringLiteral("fast"), QStringLiteral("slow;10,fast;5")), "fast", "5"},
      {MakeSelectionClause(QStringLiteral("none"), QStringLiteral("slow;10,fast;5")), "none", "10"},
      {MakeClause(8, QStringLiteral("x"), QString()) + MakeClause(19, QStringLiteral("y"), QString()), "", ""},
      {QString(), "", ""},
  };
  // A price band's formula holds its limits as floats widened to double, so 1.2f gives
  // 1.20000004768372 beside a label of 1.2000. The < and <= signs reach only the label, since
  // range() takes just the series and two limits. A selection missing from its list, such as none
  // in slow;10,fast;5, keeps its name on the label but gives the first entry's value, 10.
  for (const auto& c : cases) {
    const TTexts t = Texts(c.markup);
    EXPECT_EQ(t.shown, QString::fromLatin1(c.shown)) << c.shown;
    EXPECT_EQ(t.formula, QString::fromLatin1(c.formula)) << c.shown;
    // The markup written back gives the same texts.
    EXPECT_EQ(Texts(MarkupRebuilt(c.markup)).formula, t.formula) << c.shown;
  }
  EXPECT_EQ(MarkupRebuilt(MakeBarPriceClause(QStringLiteral("close"))), MakeBarPriceClause(QStringLiteral("close")));
  // The clause text here is the single character 0x13. The number takes its place, and 12.5 goes
  // in with its fraction although the clause is an integer one.
  EXPECT_EQ(ReplaceClauseNumber(MakeIntegerClause(QString(QChar(0x13))), 12.5), MakeIntegerClause(QStringLiteral("12.5")));
}

TEST(ClauseMarkup, FormulaTextsParseInEveryLocale)
{
  // On the last of the five rising bars the close is 105, which is at least 103.5, and the date
  // lies between 44990 and 45010, so the condition gives 1.
  auto chart = MakeChart(5, Rising);
  const QString markup = MakeBarPriceClause(QStringLiteral("close")) + MakeCompareClause(QStringLiteral(">=")) +
                         MakeRealClause(103.5) +
                         MakeFixedStringClause(QStringLiteral(" AND "), QStringLiteral(" and ")) +
                         MakeTimeBandClause(QStringLiteral("<"), QStringLiteral("<"), false, 44990.0, 45010.0);
  for (const char* locale : {"C", "en_US", "de_DE"}) {
    // The default locale is shared by the whole process. German writes 103.5 with a decimal comma,
    // and a comma separates arguments in formulas, so the texts must not follow the locale.
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    TVariables ns;
    ns.SetChart(chart.get());
    EXPECT_EQ(ns.DefineFormula(QStringLiteral("X = ") + MarkupFormulaText(markup))->GetValue(), 1.0) << locale;
    // Old markup dates in month/day/year still read.
    TDateTime d = 0;
    EXPECT_TRUE(ReadClauseDate(QStringLiteral("12/31/2004 10:30AM"), d));
    EXPECT_DOUBLE_EQ(d, EncodeDate(2004, 12, 31) + 10.5 / 24.0);
  }
  // Without this, tests run later in the same process would inherit German number formatting.
  QLocale::setDefault(QLocale::c());
}

TEST(ClauseMarkup, StoredDatesReadOrMarkTheClauseBroken)
{
  // Separates the fields inside one clause: a time band holds its start, its end and then its two
  // signs. The closing T or F tells whether the time of day counts.
  const QChar sep(kBandSeparator);
  // Markup written earlier holds yyyy-mm-dd; it reads and is written back anew.
  const QString old = MakeClause(ctDateTime, QStringLiteral("2004-12-31 10:30"), QStringLiteral("T")) +
                      MakeClause(ctTimeBand, QStringLiteral("2004-12-31") + sep + QStringLiteral("2005-01-02") + sep +
                                                 QStringLiteral("<") + sep + QStringLiteral("<"),
                                 QStringLiteral("F"));
  EXPECT_EQ(MarkupFormulaText(old), QStringLiteral("(12/31/2004+10:30AM)range(DT(),12/31/2004,01/02/2005)"));
  EXPECT_EQ(MarkupRebuilt(old), MakeDateTimeClause(true, EncodeDate(2004, 12, 31) + 10.5 / 24.0) +
                                    MakeTimeBandClause(QStringLiteral("<"), QStringLiteral("<"), false,
                                                       EncodeDate(2004, 12, 31), EncodeDate(2005, 1, 2)));
  // A trend line's condition written then held its bar dates the same way.
  const QString trend = MakeFixedStringClause(
      QStringLiteral("(10.5+(0.25 * (BarNumber(dt()) - BarNumber(2004-12-31))))+BarNumber((2004-12-31+10:30))"),
      QStringLiteral("trendline"));
  const QString expected =
      QStringLiteral("(10.5+(0.25 * (BarNumber(dt()) - BarNumber(12/31/2004))))+BarNumber((12/31/2004+10:30AM))");
  EXPECT_EQ(MarkupFormulaText(trend), expected);
  EXPECT_EQ(MarkupRebuilt(trend), MakeFixedStringClause(expected, QStringLiteral("trendline")));
  // Arithmetic that only looks like a date inside a call stays arithmetic.
  const QString sum = MakeFixedStringClause(QStringLiteral("BarNumber(2004-13-31)+(2004-12-31)"), QString());
  EXPECT_EQ(MarkupFormulaText(sum), QStringLiteral("BarNumber(2004-13-31)+(2004-12-31)"));

  // A date that does not read is logged, fails the formula and is kept as stored.
  const QString broken[] = {
      MakeClause(ctDateTime, QStringLiteral("31.12.2004"), QStringLiteral("F")),
      MakeClause(ctTimeBand, QStringLiteral("2004-02-30") + sep + QStringLiteral("01/02/2005") + sep +
                                 QStringLiteral("<") + sep + QStringLiteral("<"),
                 QStringLiteral("F")),
      MakeClause(ctTimeAndPriceBand, QStringLiteral("12/31/2004") + sep + sep + QStringLiteral("F") + sep +
                                         QStringLiteral("1.25") + sep + QStringLiteral("1.50") + sep + QStringLiteral("2"),
                 QString()),
  };
  auto chart = MakeChart(5, Rising);
  TVariables ns;
  ns.SetChart(chart.get());
  // The stored dates fail in three ways: day.month.year with dots, a February 30, and an end date
  // left empty between two separators.
  for (const QString& markup : broken) {
    TLogCapture log;
    const QString text = MarkupFormulaText(markup);
    EXPECT_TRUE(log.Contains(QStringLiteral("cannot be read"))) << text.toStdString();
    EXPECT_THROW(ns.DefineFormula(QStringLiteral("B = ") + text), EParseError) << text.toStdString();
    EXPECT_EQ(MarkupRebuilt(markup), markup) << text.toStdString();
  }
}

TEST(ClauseEditor, BuildsBlueLabelsAndEditsThemInPlace)
{
  TEditFormulaFrame frame;
  frame.resize(500, 40);
  frame.SetMarkup(MakeBarPriceClause(QStringLiteral("close")) + MakeCompareClause(QStringLiteral(">")) +
                  MakePriceClause(2, 1.25f) + MakeFixedStringClause(QStringLiteral(" AND "), QStringLiteral(" and ")) +
                  MakeIntegerClause(QStringLiteral("3")));
  frame.Build();
  frame.show();
  ASSERT_EQ(frame.Labels().size(), 5u);
  EXPECT_EQ(frame.Labels()[0]->text(), QStringLiteral("close"));
  EXPECT_TRUE(frame.Labels()[0]->property("editable").toBool());
  EXPECT_FALSE(frame.Labels()[3]->property("editable").toBool());
  EXPECT_LT(frame.Labels()[0]->x(), frame.Labels()[1]->x());
  EXPECT_EQ(frame.Labels()[0]->x(), 5);
  EXPECT_EQ(frame.Labels()[0]->y(), 5);

  // The price type: pick "high" from the list.
  QTest::mouseClick(frame.Labels()[0], Qt::LeftButton);
  QComboBox* list = frame.ListEdit();
  ASSERT_FALSE(list->isHidden());
  // setCurrentIndex called from code does not emit activated, which Qt sends only for a choice by
  // the user, so the test emits it. The frame then takes the entry and hides the list.
  list->setCurrentIndex(list->findText(QStringLiteral("high")));
  emit list->activated(list->currentIndex());
  EXPECT_TRUE(list->isHidden());
  EXPECT_EQ(frame.Labels()[0]->text(), QStringLiteral("high"));

  // The price: type a new one.
  QTest::mouseClick(frame.Labels()[2], Qt::LeftButton);
  ASSERT_FALSE(frame.PriceEdit()->isHidden());
  frame.PriceEdit()->setText(QStringLiteral("2.5"));
  // FinishEdit stores the typed text as a price with the clause's two decimals, so 2.5 becomes
  // 2.50 on the label and stays 2.5 in the formula.
  frame.FinishEdit();
  EXPECT_EQ(frame.Labels()[2]->text(), QStringLiteral("2.50"));

  // The integer.
  QTest::mouseClick(frame.Labels()[4], Qt::LeftButton);
  frame.SpinEdit()->setValue(7);
  frame.FinishEdit();

  EXPECT_EQ(frame.GetFormulaText(), QStringLiteral("hi>2.5 AND 7"));
  EXPECT_EQ(frame.GetShownText(), QStringLiteral("high>2.50 and 7"));
  EXPECT_EQ(frame.GetMarkup(), MakeBarPriceClause(QStringLiteral("high")) + MakeCompareClause(QStringLiteral(">")) +
                                   MakePriceClause(2, 2.5f) +
                                   MakeFixedStringClause(QStringLiteral(" AND "), QStringLiteral(" and ")) +
                                   MakeIntegerClause(QStringLiteral("7")));
  // A band's children edit separately.
  frame.FreeClauses();
  // One band clause spreads over five labels: 1.25, <, P, < and 1.50. Label 3 is therefore the
  // upper sign.
  frame.SetMarkup(MakePriceBandClause(QStringLiteral("<"), QStringLiteral("<"), 2, 1.25f, 1.5f));
  frame.Build();
  ASSERT_EQ(frame.Labels().size(), 5u);
  EXPECT_EQ(frame.Labels()[2]->text(), QStringLiteral("P"));
  QTest::mouseClick(frame.Labels()[3], Qt::LeftButton);
  frame.ListEdit()->setCurrentIndex(frame.ListEdit()->findText(QStringLiteral("<=")));
  // No activated signal this time: FinishEdit itself takes the entry chosen in the list. The five
  // labels still write back as a single band clause.
  frame.FinishEdit();
  EXPECT_EQ(frame.GetMarkup(), MakePriceBandClause(QStringLiteral("<"), QStringLiteral("<="), 2, 1.25f, 1.5f));
}

}  // namespace

namespace {

// The alert texts of trend lines and bands evaluate as the lines they stand for.
TEST(ClauseMarkup, TrendLineAndBandTextsEvaluate)
{
  auto chart = MakeChart(10, Rising);  // bars dated 45000 ... 45009, closes 101 ... 110
  TVariables ns;
  ns.SetChart(chart.get());
  for (bool intraday : {false, true}) {
    // A line at 100 on the bar dated 45000 that rises 0.5 a bar. At the last bar, nine bars on, it
    // stands at 100 + 0.5 * 9 = 104.5, below the close of 110.
    const QString text = QStringLiteral("(100.0000000+(0.5000000 * (BarNumber(dt()) - BarNumber(") +
                         FormatClauseDate(intraday, 45000.0) + QStringLiteral("))))");
    const QString markup = MakeBarPriceClause(QStringLiteral("close")) + MakeCompareClause(QStringLiteral(">")) +
                           MakeFixedStringClause(text, QStringLiteral("trendline"));
    EXPECT_DOUBLE_EQ(ns.DefineFormula(QStringLiteral("T = ") + text)->GetValue(), 104.5) << intraday;
    EXPECT_EQ(ns.DefineFormula(QStringLiteral("T = ") + MarkupFormulaText(markup))->GetValue(), 1.0);
  }
  // Only the last bar meets both bands: its close 110 lies between 109.5 and 110.5, and its date
  // 45009 between 45008 and 45010.
  const QString band = MakePriceBandClause(QStringLiteral("<"), QStringLiteral("<"), 2, 109.5f, 110.5f) +
                       MakeFixedStringClause(QStringLiteral(" AND "), QStringLiteral(" and ")) +
                       MakeTimeBandClause(QStringLiteral("<"), QStringLiteral("<"), false, 45008.0, 45010.0);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T = ") + MarkupFormulaText(band))->GetValue(), 1.0);
  // Bar numbers count from 0, so bar 7 closes at 108 on 45007, outside both bands.
  ns.SetBarNumber(7);
  EXPECT_EQ(ns.DefineFormula(QStringLiteral("T = ") + MarkupFormulaText(band))->GetValue(), 0.0);
}

}  // namespace
