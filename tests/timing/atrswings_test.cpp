/*
 * Checks the ATR swings manager of a chart box: its default series, the rule that the reference
 * stays above the primary, and its loading and saving through the ini file, XML, stored scenarios
 * and swing records. Tests open the chart with OpenTurns before they call Atr(), which
 * dereferences the manager held by the box. The setup form is driven by cell clicks, and the
 * results are read both from its check marks and from the manager.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSpinBox>
#include <QTableWidget>

#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/settings/qvinifile.h"
#include "timing/dialogs/autoswingssetupform.h"
#include "timing/swingboxfixture.h"

namespace {

class AtrSwingsTest : public TSwingBoxTest {
protected:
  TATRSwings& Atr() { return *box_->AtrSwings(); }
  // Replaces the whole ini file, because WriteFile truncates; keys from an earlier call do not
  // carry over.
  void WriteIni(const QByteArray& text) { root_.WriteFile(QvIniName(), text); }
};

TEST_F(AtrSwingsTest, DefaultsWithoutAnAutoAtrSection)
{
  OpenTurns();
  TATRSwings& m = Atr();
  ASSERT_EQ(m.LastSeries(), 4);
  EXPECT_EQ(m.ATRLength(), 5);
  for (int32_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    // Defaults grow with the series number: series 3 gets 5 minimum bars and a factor of 6.0,
    // while the ATR length is 5 for all four.
    EXPECT_EQ(m.SeriesMinBars(n), 2 * n - 1);
    EXPECT_DOUBLE_EQ(m.SeriesATRFactor(n), 2.0 * n);
    EXPECT_EQ(m.SeriesATRLength(n), 5);
    EXPECT_FALSE(m.SeriesViewed(n));
    EXPECT_TRUE(m.SeriesFile(n)->IsATR());
    EXPECT_EQ(m.SeriesName(n), QStringLiteral("SW") + QString::number(n));
  }
  EXPECT_EQ(m.PrimarySeries(), 1);
  EXPECT_EQ(m.ReferenceSeries(), 2);
  EXPECT_TRUE(m.HasPrimary());
}

TEST_F(AtrSwingsTest, SelectingKeepsTheReferenceAboveThePrimary)
{
  OpenTurns();
  struct TCase {
    const char* what;
    int32_t primary, reference;  // before
    bool selectPrimary;
    int32_t n;
    int32_t wantPrimary, wantReference;
  };
  // The reference must lie above the primary or be -1. Selecting primary 3 over reference 2 moves
  // the reference to 4; selecting primary 4 leaves no series above it, so the reference becomes
  // -1. Selecting reference 2 under primary 3 pulls the primary down to 1, but reference 1 is
  // refused, as no series lies below it. A negative number selects by its absolute value.
  const TCase cases[] = {
      {"primary 3 over reference 2", 1, 2, true, 3, 3, 4},
      {"primary 4 with reference 4, the last", 1, 4, true, 4, 4, -1},
      {"primary given negative", 1, 3, true, -2, 2, 3},
      {"reference 2 under primary 3", 3, 4, false, 2, 1, 2},
      {"reference 1 is refused", 1, 2, false, 1, 1, 2},
      {"reference above the primary", 1, 2, false, 4, 1, 4},
  };
  TATRSwings& m = Atr();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Either selection can move the other, so each case starts without a reference and sets the
    // primary first; the asserts confirm the starting pair before the step under test.
    m.ClearReference();
    m.SelectPrimary(c.primary);
    m.SelectReference(c.reference);
    ASSERT_EQ(m.PrimarySeries(), c.primary);
    ASSERT_EQ(m.ReferenceSeries(), c.reference);
    c.selectPrimary ? m.SelectPrimary(c.n) : m.SelectReference(c.n);
    EXPECT_EQ(m.PrimarySeries(), c.wantPrimary);
    EXPECT_EQ(m.ReferenceSeries(), c.wantReference);
  }
}

TEST_F(AtrSwingsTest, ASwingsElementWithoutAtrAttributes)
{
  OpenTurns();
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("swings");
  e.append_attribute("primaryDegree") = "2";
  // Absent attributes take other defaults than an absent ini section: length 10, 2 minimum bars
  // and factor 10.0 for every series. A missing reference degree means no reference, not the
  // series above the primary.
  Atr().LoadFromXml(e);
  EXPECT_EQ(Atr().LastSeries(), 4);
  for (int32_t n = 1; n <= 4; ++n) {
    EXPECT_EQ(Atr().SeriesATRLength(n), 10);
    EXPECT_EQ(Atr().SeriesMinBars(n), 2);
    EXPECT_DOUBLE_EQ(Atr().SeriesATRFactor(n), 10.0);
  }
  EXPECT_EQ(Atr().PrimarySeries(), 2);
  EXPECT_EQ(Atr().ReferenceSeries(), -1);
}

TEST_F(AtrSwingsTest, OutOfRangeDefinitionsTakeTheSourcesDefault)
{
  OpenTurns();
  for (const char* count : {"0", "-3", "100000"}) {
    SCOPED_TRACE(count);
    WriteIni(QByteArray("[AutoATR]\nDegreeCount=") + count + "\nATRlength=0\nMinBars1=5000\nATRfactor2=-1\n");
    // Each bad value falls back by itself to the default of its own series: MinBars1 to 1 and
    // ATRfactor2 to 4.0.
    Atr().UseDefault();
    EXPECT_EQ(Atr().LastSeries(), 4);
    EXPECT_EQ(Atr().ATRLength(), 5);
    EXPECT_EQ(Atr().SeriesMinBars(1), 1);
    EXPECT_DOUBLE_EQ(Atr().SeriesATRFactor(2), 4.0);

    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("swings");
    e.append_attribute("degreeCount") = count;
    e.append_attribute("length") = "-2";
    e.append_attribute("factor1") = "1000";
    // The same kind of bad values in XML fall back to the XML defaults, so the length becomes 10
    // here, where the ini path gave 5.
    Atr().LoadFromXml(e);
    EXPECT_EQ(Atr().LastSeries(), 4);
    EXPECT_EQ(Atr().ATRLength(), 10);
    EXPECT_DOUBLE_EQ(Atr().SeriesATRFactor(1), 10.0);
  }
}

TEST_F(AtrSwingsTest, SaveAsDefaultThenUseDefault)
{
  OpenTurns();
  TATRSwings& m = Atr();
  m.SetATRLength(7);
  m.SetSeriesMinBars(3, 9);
  m.SetSeriesATRFactor(2, 3.25);
  m.ViewSeries(4);
  m.SelectPrimary(2);
  m.SelectReference(3);
  m.SaveAsDefault();

  // A second box on the same chart starts from the saved default, which shows that the values went
  // through the ini file and not just through m.
  TQvChartBox other;
  ASSERT_EQ(other.OpenChart(false, chartNo_, QChar(' ')), 0);
  TATRSwings& d = *other.AtrSwings();
  EXPECT_EQ(d.ATRLength(), 7);
  EXPECT_EQ(d.SeriesMinBars(3), 9);
  EXPECT_DOUBLE_EQ(d.SeriesATRFactor(2), 3.25);
  EXPECT_TRUE(d.SeriesViewed(4));
  EXPECT_FALSE(d.SeriesViewed(1));
  EXPECT_EQ(d.PrimarySeries(), 2);
  EXPECT_EQ(d.ReferenceSeries(), 3);
  // Only the start of the text is compared, so the number of decimals written may grow without
  // breaking the test.
  EXPECT_TRUE(ReadIniString(QvIniName(), "AutoATR", "ATRfactor2", "").startsWith("3.250"));
}

TEST_F(AtrSwingsTest, AScenarioSavedTwiceUnderOneNumberLoadsTheLastSave)
{
  OpenTurns();
  TATRSwings& m = Atr();
  m.SetSeriesMinBars(1, 4);
  m.SaveScenario(7);
  m.SetSeriesMinBars(1, 6);
  m.SetATRLength(8);
  m.SelectPrimary(3);
  m.SaveScenario(7);
  // The second save under number 7 must replace the first; two rows would leave it open which one
  // LoadSet finds.
  EXPECT_EQ(RowCount(kAutoSwingsTable, "scenarioNo", 7), 1);

  // Resets the live values first, so that the 6 minimum bars seen after LoadSet can only come from
  // the stored scenario.
  m.UseDefault();
  ASSERT_EQ(m.SeriesMinBars(1), 1);
  m.LoadSet(7, 0, 0);
  EXPECT_EQ(m.SeriesMinBars(1), 6);
  EXPECT_EQ(m.ATRLength(), 8);
  EXPECT_EQ(m.PrimarySeries(), 3);
  // Reference 4 was never selected directly: choosing primary 3 pushed it up from 2, and that
  // result was saved.
  EXPECT_EQ(m.ReferenceSeries(), 4);

  // A number that is not stored changes nothing.
  m.LoadSet(99, 0, 0);
  EXPECT_EQ(m.SeriesMinBars(1), 6);
}

TEST_F(AtrSwingsTest, ADegreeSavedAsASwingFileIsStoredNonAtrAndStaysAtr)
{
  OpenTurns();
  TATRSwings& m = Atr();
  const int32_t key = m.SavePrimaryAs(QStringLiteral("Degree 1"), false);
  ASSERT_GT(key, 0);
  const auto rec = TSwingsRec::CreateByKey(key);
  // The stored record is marked non-ATR yet keeps the ATR length, minimum bars and factor of
  // series 1, while the series in memory remains ATR.
  EXPECT_FALSE(rec->IsATR);
  EXPECT_EQ(rec->MinBars, 1);
  EXPECT_EQ(rec->ATRLength, 5);
  EXPECT_DOUBLE_EQ(rec->ATRFactor, 2.0);
  EXPECT_FLOAT_EQ(rec->SwingPct, 0);
  EXPECT_TRUE(m.SeriesFile(1)->IsATR());
  // One pivot row is stored per swing, so the last swing index of series 1 doubles as the expected
  // row count.
  EXPECT_EQ(RowCount(kPivotsTable, "SwingsNo", key), m.LastSwingIndex(1));

  m.ClearReference();
  // With no reference there is nothing to save, and -1 comes back instead of a key.
  EXPECT_EQ(m.SaveReferenceAs(QStringLiteral("none"), false), -1);
}

TEST_F(AtrSwingsTest, SetupGridClicks)
{
  OpenTurns();
  TAutoSwingsSetupForm form(box_.get());
  form.show();
  using F = TAutoSwingsSetupForm;
  ASSERT_EQ(form.Grid()->rowCount(), 4);
  EXPECT_TRUE(form.HasCheck(1, F::colPri));
  EXPECT_TRUE(form.HasCheck(2, F::colRef));
  EXPECT_EQ(form.LengthEdit()->value(), 5);

  // Grid rows match series numbers, from 1. Row 1 holds the primary, and a reference there would
  // have no series below it.
  form.CellClicked(1, F::colRef);  // nothing on row 1
  EXPECT_EQ(Atr().ReferenceSeries(), 2);
  EXPECT_TRUE(form.HasCheck(2, F::colRef));

  form.CellClicked(3, F::colView);
  EXPECT_TRUE(Atr().SeriesViewed(3));
  EXPECT_TRUE(form.HasCheck(3, F::colView));
  form.CellClicked(1, F::colView);  // the primary's row: nothing
  EXPECT_FALSE(Atr().SeriesViewed(1));

  form.CellClicked(2, F::colRef);  // the reference's own row clears it
  EXPECT_FALSE(Atr().HasReference());
  form.CellClicked(4, F::colRef);
  EXPECT_EQ(Atr().ReferenceSeries(), 4);

  form.CellClicked(1, F::colPri);  // the primary's own row clears all
  EXPECT_FALSE(Atr().HasPrimary());
  EXPECT_FALSE(Atr().HasReference());
  EXPECT_FALSE(Atr().SeriesViewed(3));
  form.CellClicked(3, F::colRef);  // a reference without primary brings one below
  EXPECT_EQ(Atr().ReferenceSeries(), 3);
  EXPECT_EQ(Atr().PrimarySeries(), 2);

  // A decimal comma is accepted, so "3,5" is stored as 3.5.
  EXPECT_TRUE(form.SetCellText(2, F::colFactor, QStringLiteral("3,5")));
  EXPECT_DOUBLE_EQ(Atr().SeriesATRFactor(2), 3.5);
  EXPECT_FALSE(form.SetCellText(2, F::colFactor, QStringLiteral("abc")));
  EXPECT_DOUBLE_EQ(Atr().SeriesATRFactor(2), 3.5);
  // Bad text is handled differently per column: the factor kept its old 3.5, but the minimum bars
  // drop from the default 3 to 1.
  form.SetCellText(2, F::colMinBars, QStringLiteral("x"));
  EXPECT_EQ(Atr().SeriesMinBars(2), 1);
  QImage shot(form.size(), QImage::Format_ARGB32);
  // Painting the form runs in every test run; the picture is written to disk only when TESS_SHOTS
  // is set.
  form.render(&shot);
  if (qEnvironmentVariableIsSet("TESS_SHOTS"))
    shot.save(qEnvironmentVariable("TESS_SHOTS") + "/autoswings.png");
}

TEST_F(AtrSwingsTest, TheElementChoosesTheManagerKindAndRoundTrips)
{
  OpenTurns();
  Atr().SetSeriesMinBars(2, 6);
  Atr().ViewSeries(3);
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("w");
  Atr().SaveToXml(root);
  TQvChartBox other;
  ASSERT_EQ(other.OpenChart(false, chartNo_, QChar(' ')), 0);
  // Going to manual swings first makes UseAtrSwings a real change of kind, so the XML is loaded
  // into a manager switched to after the box opened.
  other.UseManualSwings();
  ASSERT_FALSE(other.HasAutoSwings());
  other.UseAtrSwings();
  other.SwingsManager()->LoadFromXml(root.child("swings"));
  EXPECT_EQ(other.SwingsManager()->SeriesMinBars(2), 6);
  EXPECT_TRUE(other.SwingsManager()->SeriesViewed(3));
  EXPECT_EQ(other.SwingsManager()->PrimarySeries(), 1);
  EXPECT_EQ(other.SwingsManager()->ReferenceSeries(), 2);
}

}  // namespace
