// The named-colour combo box.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/widgets/colorcombo.h"

namespace {

// The list has 17 entries as long as a named colour is set. A colour without a name adds one at
// index 16, a second such colour takes over that entry, and going back to a named colour removes
// it.
TEST(ColorComboTest, NamedColoursSelectTheirEntryAndOthersGetOneOwnEntry)
{
  TColorComboBox combo;
  EXPECT_EQ(combo.count(), 17);
  EXPECT_EQ(combo.itemText(combo.CustomIndex()), "Custom...");
  combo.SetColor(clFuchsia);
  EXPECT_EQ(combo.currentText(), "Fuchsia");
  EXPECT_EQ(combo.Color(), clFuchsia);
  EXPECT_EQ(combo.count(), 17);

  const TColor orange = 0x0080FF;
  combo.SetColor(orange);
  EXPECT_EQ(combo.count(), 18);
  EXPECT_EQ(combo.currentIndex(), 16);
  EXPECT_EQ(combo.Color(), orange);
  combo.SetColor(0x123456);
  EXPECT_EQ(combo.count(), 18) << "one own entry at a time";
  combo.SetColor(clRed);
  EXPECT_EQ(combo.count(), 17);
  EXPECT_EQ(combo.currentText(), "Red");
  // Only the low three bytes count, so 0x7F0000FF is compared as 0x0000FF, which is red.
  combo.SetColor(TColor(0x7F0000FF));
  EXPECT_EQ(combo.Color(), clRed) << "the high byte is not part of the colour";
}

TEST(ColorComboTest, PickingAnEntryOrCustomChangesTheColour)
{
  TColorComboBox combo;
  combo.SetColor(clWhite);
  QSignalSpy changed(&combo, &TColorComboBox::ColorChanged);
  // The signal is raised by hand because Qt sends activated only for a user's choice, not when
  // code sets the index.
  emit combo.activated(9);  // the user picks Red
  EXPECT_EQ(combo.Color(), clRed);
  EXPECT_EQ(changed.count(), 1);

  bool answer = false;
  // Captures answer by reference, so one hook first plays Cancel and later OK. It writes a colour
  // both times; on false the combo has to ignore it.
  combo.AskColor = [&](TColor& c) {
    EXPECT_EQ(c, clRed) << "the dialog starts at the current colour";
    c = 0x00AA55;
    return answer;
  };
  // Puts the list on the custom entry, as a real pick would, so the cancel has something to undo:
  // the shown entry must go back to Red.
  combo.setCurrentIndex(combo.CustomIndex());
  emit combo.activated(combo.CustomIndex());
  EXPECT_EQ(combo.Color(), clRed) << "cancelled";
  EXPECT_EQ(combo.currentText(), "Red");
  answer = true;
  emit combo.activated(combo.CustomIndex());
  EXPECT_EQ(combo.Color(), 0x00AA55);
  EXPECT_EQ(combo.currentText(), "Custom");
  // One signal for Red and one for the accepted custom colour; the cancelled dialog raised none.
  EXPECT_EQ(changed.count(), 2);
}

TEST(ColorComboTest, SwatchesOnlyKeepTheColourAndNamesReadBack)
{
  TColorComboBox combo;
  combo.SetColor(clTeal);
  // Without names the entry's text is empty, so the colour cannot be read back from the text and
  // must be kept apart from it.
  combo.SetShowNames(false);
  EXPECT_TRUE(combo.itemText(combo.currentIndex()).isEmpty());
  EXPECT_EQ(combo.Color(), clTeal);
  TColor c = 0;
  // The lookup takes a name with or without the "cl" prefix and in any letter case. An unknown
  // name answers false, and an unknown colour has an empty name.
  EXPECT_TRUE(NamedColorByName("clNavy", c));
  EXPECT_EQ(c, clNavy);
  EXPECT_TRUE(NamedColorByName("aqua", c));
  EXPECT_EQ(c, clAqua);
  EXPECT_FALSE(NamedColorByName("Orange", c));
  EXPECT_EQ(NamedColorName(clOlive), "Olive");
  EXPECT_TRUE(NamedColorName(0x0080FF).isEmpty());
}

}  // namespace
