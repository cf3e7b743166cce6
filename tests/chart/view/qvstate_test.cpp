/*
 * Covers the chart's display state, which packs its choices into one word of flags and keeps the
 * mouse mode beside it. Setters for a group, such as the bar type, leave one element of the group
 * set, and most setters tell whether something changed. The tests go through fresh and reset
 * states, then the setters, and end with saving to and loading from an XML element. They compare
 * the raw flags as well as the queries, so a stray bit is noticed.
 */
#include <gtest/gtest.h>

#include "chart/view/qvstate.h"
#include "core/files/xmlattr.h"

namespace {

int BarTypeBits(const TQvState& s)
{
  // Elements 0 to 4 are the bar types and use the five lowest bits. One of them should be set once
  // a type has been chosen.
  return __builtin_popcount(s.Flags() & 0x1Fu);
}

TEST(QvState, FreshStateAndReset)
{
  TQvState s;
  EXPECT_EQ(s.Flags(), 0u);
  EXPECT_EQ(s.MouseMode(), mmDefault);
  // No bar type bit is set yet, so IsOHLC is false, but the number falls back to 2, which is the
  // number of OHLC.
  EXPECT_EQ(s.BarTypeNumber(), 2);
  EXPECT_FALSE(s.IsOHLC());
  EXPECT_FALSE(s.SwingsShown());
  // Hidden here only means not shown. SwingsVisibilityKnown tells this apart from an explicit
  // HideSwings.
  EXPECT_TRUE(s.SwingsHidden());
  EXPECT_FALSE(s.SwingsVisibilityKnown());

  // Moves as many settings as possible away from their defaults, so that the reset shows which it
  // puts back and which it keeps.
  s.ShowSwings();
  s.ShowMarker();
  s.SetZoomed();
  s.SetThickBars();
  s.ShowDayProjection();
  s.ShowDailyPivots();
  s.SetDayAxis(qsCalendarDays);
  s.SetBarsVisible(qsBarsHidden);
  s.SetPanesStacked();
  s.SetBarType(qsCandles);
  s.Reset(true);
  EXPECT_TRUE(s.IsColorByPeriod());
  EXPECT_EQ(BarTypeBits(s), 1);
  EXPECT_TRUE(s.BarsAxis());
  EXPECT_FALSE(s.CalendarDays());
  EXPECT_TRUE(s.BarsShown());
  EXPECT_FALSE(s.BarsHidden());
  EXPECT_FALSE(s.DayProjectionShown());
  EXPECT_FALSE(s.DailyPivotsShown());
  EXPECT_TRUE(s.PanesTabbed());
  // Kept through a reset.
  EXPECT_TRUE(s.SwingsShown());
  EXPECT_TRUE(s.MarkerShown());
  EXPECT_TRUE(s.Zoomed());
  EXPECT_TRUE(s.ThickBars());

  // The argument picks the bar type: true gives colour by period, false gives OHLC.
  s.Reset(false);
  EXPECT_TRUE(s.IsOHLC());
  EXPECT_EQ(BarTypeBits(s), 1);
}

TEST(QvState, GroupSettersKeepOneElementAndReportChanges)
{
  TQvState s;
  EXPECT_TRUE(s.SetBarType(3));
  const uint32_t after = s.Flags();
  EXPECT_FALSE(s.SetBarType(3));
  EXPECT_EQ(s.Flags(), after);
  EXPECT_TRUE(s.IsColorBars());

  // The query is a pointer to a member function, called on s below. Type 3 is left out because it
  // was checked above.
  struct Case { int n; bool (TQvState::*query)() const; int number; };
  const Case types[] = {{0, &TQvState::IsCandles, 0}, {1, &TQvState::IsCloseLine, 1},
                        {2, &TQvState::IsOHLC, 2}, {4, &TQvState::IsColorByPeriod, 4}};
  for (const auto& c : types) {
    EXPECT_TRUE(s.SetBarType(c.n));
    EXPECT_TRUE((s.*c.query)());
    EXPECT_EQ(BarTypeBits(s), 1);
    EXPECT_EQ(s.BarTypeNumber(), c.number);
  }
  // Elements outside a group change nothing.
  const uint32_t before = s.Flags();
  // The groups share one numbering, so a number is refused when it belongs to another group: 4 is
  // a bar type and says nothing about whether bars are visible.
  EXPECT_FALSE(s.SetBarType(5));
  EXPECT_FALSE(s.SetBarType(-1));
  EXPECT_FALSE(s.SetBarsVisible(4));
  EXPECT_FALSE(s.SetSwingsVisible(10));
  EXPECT_FALSE(s.SetMarkerVisible(12));
  EXPECT_FALSE(s.SetDayAxis(14));
  EXPECT_EQ(s.Flags(), before);

  EXPECT_TRUE(s.SetBarsVisible(qsBarsHidden));
  EXPECT_TRUE(s.BarsHidden());
  EXPECT_FALSE(s.SetBarsVisible(qsBarsHidden));
  EXPECT_TRUE(s.SetBarsVisible(qsBarsShown));
  EXPECT_FALSE(s.BarsHidden());

  EXPECT_TRUE(s.ShowSwings());
  EXPECT_FALSE(s.ShowSwings());
  EXPECT_TRUE(s.HideSwings());
  // Hiding on purpose records the choice, unlike in the fresh state.
  EXPECT_TRUE(s.SwingsVisibilityKnown());
  EXPECT_TRUE(s.SwingsHidden());

  EXPECT_TRUE(s.ShowMarker());
  EXPECT_TRUE(s.ShowMarker());  // the marker setter always reports a change
  EXPECT_TRUE(s.MarkerShown());
  EXPECT_TRUE(s.HideMarker());
  EXPECT_FALSE(s.MarkerShown());

  EXPECT_TRUE(s.SetDayAxis(qsCalendarDays));
  EXPECT_FALSE(s.SetDayAxis(qsCalendarDays));
  EXPECT_TRUE(s.SetDayAxis(qsBarsAxis));
  EXPECT_FALSE(s.CalendarDays());
  EXPECT_TRUE(s.BarsAxis());
}

TEST(QvState, SingleElements)
{
  TQvState s;
  EXPECT_FALSE(s.ClearZoomed());
  EXPECT_TRUE(s.SetZoomed());
  EXPECT_FALSE(s.SetZoomed());
  EXPECT_TRUE(s.Zoomed());
  EXPECT_TRUE(s.ClearZoomed());
  EXPECT_FALSE(s.Zoomed());

  EXPECT_TRUE(s.ShowDayProjection());
  EXPECT_FALSE(s.ShowDayProjection());
  EXPECT_TRUE(s.HideDayProjection());
  // Hiding reports a change even when nothing was shown, whereas showing twice reports false the
  // second time.
  EXPECT_TRUE(s.HideDayProjection());
  EXPECT_FALSE(s.DayProjectionShown());

  EXPECT_TRUE(s.ShowDailyPivots());
  EXPECT_FALSE(s.ShowDailyPivots());
  EXPECT_TRUE(s.DailyPivotsShown());
  EXPECT_TRUE(s.HideDailyPivots());
  EXPECT_FALSE(s.DailyPivotsShown());

  EXPECT_TRUE(s.SetPanesTabbed());
  EXPECT_FALSE(s.SetPanesTabbed());
  EXPECT_TRUE(s.SetPanesStacked());
  // Stacking the panes likewise returns true each time.
  EXPECT_TRUE(s.SetPanesStacked());
  EXPECT_FALSE(s.PanesTabbed());

  s.SetThickBars();
  EXPECT_TRUE(s.ThickBars());
  s.SetThinBars();
  EXPECT_FALSE(s.ThickBars());
  // Everything switched on above is off again, so no bit may be left. Stacked panes and thin bars
  // are therefore stored as cleared bits.
  EXPECT_EQ(s.Flags(), 0u);
}

TEST(QvState, MouseModes)
{
  TQvState s;
  // Walks through the modes by number. None of them may touch the flags.
  for (uint8_t mode = mmDefault; mode <= mmPickSwingUpdate; ++mode) {
    s.SetMouseMode(mode);
    EXPECT_EQ(s.MouseMode(), mode);
    EXPECT_EQ(s.Flags(), 0u);
    // The three modes that pick dates stay active after the tool is released. The others go back
    // to the default.
    const bool datePick = mode == mmPickCompareSwings || mode == mmPickTimeBetweenDates ||
                          mode == mmPickFuturePastDates;
    EXPECT_EQ(MouseModeAfterToolRelease(mode), datePick ? mode : uint8_t(mmDefault)) << int(mode);
  }
}

pugi::xml_node StateOf(pugi::xml_document& doc, const char* xml)
{
  EXPECT_TRUE(doc.load_string(xml));
  // The node is only a handle into doc, so the caller must keep doc alive while using it.
  return doc.child("state");
}

TEST(QvState, SaveWritesSevenAttributesInOrder)
{
  TQvState s;
  s.SetBarType(qsCandles);
  s.SetBarsVisible(qsBarsShown);
  s.HideSwings();
  s.ShowMarker();
  s.SetPanesTabbed();
  s.SetThickBars();
  s.SetDayAxis(qsCalendarDays);
  pugi::xml_document doc;
  pugi::xml_node parent = doc.append_child("chart");
  s.SaveToXml(parent);
  const QByteArray text = XmlDocumentText(doc);
  // Compares the element as text, which makes the order of the attributes count too.
  EXPECT_TRUE(text.contains("<state barType=\"0\" showBars=\"1\" showSwings=\"0\" "
                            "showMarker=\"1\" indicatorsTabbed=\"1\" thickBars=\"1\" cd=\"1\" />"))
      << text.constData();
}

TEST(QvState, XmlRoundTripKeepsSavedElementsAndLeavesTheOthers)
{
  for (int barType = 0; barType <= 4; ++barType) {
    for (int variant = 0; variant < 2; ++variant) {
      // The two variants set opposite values, so the other saved choices are tried both ways with
      // each bar type.
      const bool on = variant == 1;
      TQvState s;
      s.SetBarType(barType);
      s.SetBarsVisible(on ? qsBarsShown : qsBarsHidden);
      s.SetSwingsVisible(on ? qsSwingsHidden : qsSwingsShown);
      s.SetMarkerVisible(on ? qsMarkerShown : qsMarkerHidden);
      s.SetDayAxis(on ? qsBarsAxis : qsCalendarDays);
      if (on) {
        s.SetPanesTabbed();
        s.SetThinBars();
      } else {
        s.SetPanesStacked();
        s.SetThickBars();
      }
      pugi::xml_document doc;
      pugi::xml_node parent = doc.append_child("chart");
      s.SaveToXml(parent);

      TQvState t;
      // The target starts with other values than the saved ones. The next bar type, where 4 wraps
      // to 0, shows that loading clears the old type bit.
      t.SetZoomed();
      t.ShowDailyPivots();
      t.SetBarType((barType + 1) % 5);
      t.SetMouseMode(mmCrosshair);
      EXPECT_TRUE(t.LoadFromXml(parent.child("state")));
      // Zoomed, previous-day lines and pivots are not part of the element.
      const uint32_t notSaved = (1u << qsZoomed) | (1u << qsDayProjection) | (1u << qsDailyPivots);
      // Elements that aren't saved keep the target's own values, so their bits are masked out
      // before the flags are compared.
      EXPECT_EQ(t.Flags() & ~notSaved, s.Flags()) << barType << " " << variant;
      EXPECT_TRUE(t.Zoomed());
      EXPECT_TRUE(t.DailyPivotsShown());
      EXPECT_FALSE(t.DayProjectionShown());
      EXPECT_EQ(t.MouseMode(), mmCrosshair);
    }
  }
}

TEST(QvState, LoadDefaultsAndOutOfRangeBarTypes)
{
  const char* const inputs[] = {
      "<state/>",
      "<state barType='7'/>",
      "<state barType='-1'/>",
      "<state barType='x' showBars='maybe' thickBars='' cd='nope'/>",
  };
  for (const char* xml : inputs) {
    pugi::xml_document doc;
    TQvState s;
    // Starts away from the defaults, so a missing or unreadable attribute must actively set its
    // default for the checks to pass.
    s.SetBarType(qsCandles);
    s.SetThickBars();
    s.SetDayAxis(qsCalendarDays);
    EXPECT_TRUE(s.LoadFromXml(StateOf(doc, xml)));
    EXPECT_TRUE(s.IsOHLC()) << xml;
    EXPECT_EQ(BarTypeBits(s), 1) << xml;
    EXPECT_TRUE(s.BarsShown());
    EXPECT_TRUE(s.SwingsShown());
    EXPECT_TRUE(s.MarkerShown());
    EXPECT_TRUE(s.PanesTabbed());
    EXPECT_FALSE(s.ThickBars());
    EXPECT_TRUE(s.BarsAxis());
    EXPECT_FALSE(s.CalendarDays());
  }
  pugi::xml_document doc;
  TQvState s;
  // Capitalised words are accepted as well as digits, and -1 counts as true.
  s.LoadFromXml(StateOf(doc, "<state barType='3' showSwings='False' showMarker='-1' "
                             "indicatorsTabbed='0' thickBars='True' cd='1'/>"));
  EXPECT_TRUE(s.IsColorBars());
  EXPECT_TRUE(s.SwingsHidden());
  EXPECT_TRUE(s.SwingsVisibilityKnown());
  EXPECT_TRUE(s.MarkerShown());
  EXPECT_FALSE(s.PanesTabbed());
  EXPECT_TRUE(s.ThickBars());
  EXPECT_TRUE(s.CalendarDays());
}

}  // namespace
