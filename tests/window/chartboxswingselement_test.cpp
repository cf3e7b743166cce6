/*
 * Checks that a chart box's swings survive being written to a "chartbox" element and read into a
 * fresh box. The "swings" attribute names the kind of manager, and the "swings" child carries its
 * contents. The tests set up swings on the fixture's box, save and reload them, then compare the
 * new manager with the old one.
 */
#include <gtest/gtest.h>

#include "window/chartboxelement.h"
#include "core/data/chart.h"
#include "timing/swingboxfixture.h"

namespace {

class SwingsElementTest : public TSwingBoxTest {
protected:
  // Saves the box into a document and loads it into a fresh box.
  std::unique_ptr<TQvChartBox> RoundTrip(pugi::xml_document& doc)
  {
    SaveChartBoxElement(*box_, doc);
    auto other = std::make_unique<TQvChartBox>();
    QString reason;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(LoadChartBoxElement(*other, doc.child("chartbox"), false, 0, reason)) << reason.toStdString();
    return other;
  }
};

TEST_F(SwingsElementTest, ManualSwingsSurviveAWorkspace)
{
  OpenTurns();
  Build(true, 10);
  const int32_t p = Manual().SavePrimaryAs(QStringLiteral("P"), false);
  Build(false, 20);
  const int32_t r = Manual().SaveReferenceAs(QStringLiteral("R"), false);
  ASSERT_GT(p, 0);
  ASSERT_GT(r, 0);
  // The reference is selected by id, so the reloaded manager has to bring back both the ids and
  // the selection.
  Manual().SelectReference(r);
  pugi::xml_document doc;
  auto other = RoundTrip(doc);
  EXPECT_EQ(QString::fromUtf8(doc.child("chartbox").attribute("swings").value()), QStringLiteral("manual"));
  ASSERT_TRUE(other->HasManualSwings());
  EXPECT_EQ(other->SwingsManager()->PrimaryId(), p);
  EXPECT_EQ(other->SwingsManager()->ReferenceId(), r);
  EXPECT_EQ(other->SwingsManager()->LastPrimarySwingIndex(), Manual().LastPrimarySwingIndex());
}

TEST_F(SwingsElementTest, AtrDegreesSurviveAWorkspace)
{
  OpenTurns();
  box_->AtrSwings()->SetSeriesMinBars(3, 8);
  box_->AtrSwings()->SelectPrimary(2);
  pugi::xml_document doc;
  auto other = RoundTrip(doc);
  EXPECT_EQ(QString::fromUtf8(doc.child("chartbox").attribute("swings").value()), QStringLiteral("atr"));
  ASSERT_TRUE(other->HasAutoSwings());
  EXPECT_EQ(other->SwingsManager()->SeriesMinBars(3), 8);
  EXPECT_EQ(other->SwingsManager()->PrimarySeries(), 2);
  // Only the primary was selected above; its reference is the next series, 2 + 1 = 3.
  EXPECT_EQ(other->SwingsManager()->ReferenceSeries(), 3);
}

TEST_F(SwingsElementTest, ManualWithoutASwingsChildGivesAnEmptyManualManager)
{
  OpenTurns();
  pugi::xml_document doc;
  SaveChartBoxElement(*box_, doc);
  pugi::xml_node e = doc.child("chartbox");
  e.attribute("swings").set_value("manual");
  // With the attribute changed and the child gone, the kind is still known but there is nothing to
  // fill the manager with.
  e.remove_child("swings");
  TQvChartBox other;
  QString reason;
  ASSERT_TRUE(LoadChartBoxElement(other, e, false, 0, reason));
  EXPECT_TRUE(other.HasManualSwings());
  EXPECT_FALSE(other.HasPrimarySwings());
}

}  // namespace
