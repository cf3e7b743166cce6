#include <gtest/gtest.h>

#include "shell/main/windowplacement.h"
#include "support/testsupport.h"

namespace {

const QRect kScreen(0, 0, 1600, 1000);
const QRect kWorkArea(0, 24, 1600, 952);  // below a top panel, above a bottom one
const QRect kDesigned(288, 140, 1024, 720);

TPlacementResult Place(const TStoredPlacement& p, const QList<QRect>& screens = {kScreen})
{
  return ComputePlacement(p, kScreen, kWorkArea, screens, kDesigned);
}

TEST(WindowPlacement, MaximizedIgnoresStoredBounds)
{
  TStoredPlacement p;
  p.State = 2;
  p.Left = 50;
  p.Width = 300;
  const TPlacementResult r = Place(p);
  EXPECT_EQ(r.State, 2);
  // Its normal bounds are the work area, also where nothing maximizes it.
  EXPECT_EQ(QRect(r.Left, r.Top, r.Width, r.Height), kWorkArea);
}

TEST(WindowPlacement, MissingStateTakesTheWorkArea)
{
  const TPlacementResult r = Place(TStoredPlacement{});
  EXPECT_EQ(r.State, -1);
  EXPECT_EQ(QRect(r.Left, r.Top, r.Width, r.Height), kWorkArea);
  EXPECT_FALSE(HasStoredPlacement(TStoredPlacement{}));
}

TEST(WindowPlacement, LeftOrTopNearTheScreenEdgeBecomeZero)
{
  TStoredPlacement p;
  p.State = 0;
  p.Left = 1600 - 5;
  p.Top = 1000 - 5;
  p.Width = 800;
  p.Height = 600;
  const TPlacementResult r = Place(p);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Width, 800);
  EXPECT_EQ(r.Height, 600);
}

TEST(WindowPlacement, ForcePositionOverridesState)
{
  TStoredPlacement p;
  p.ForcePosition = true;
  p.ForceLeft = 10;
  p.ForceTop = 20;
  p.State = 2;
  const TPlacementResult r = Place(p);
  EXPECT_EQ(r.State, 0);
  EXPECT_EQ(r.Left, 10);
  EXPECT_EQ(r.Top, 20);
  EXPECT_EQ(r.Width, 1600);
  EXPECT_EQ(r.Height, 1000);
}

// Bounds stored on a screen that is gone: moved onto the primary screen.
TEST(WindowPlacement, OffEveryScreenMovesToPrimary)
{
  TStoredPlacement p;
  p.State = 0;
  p.Left = -3000;
  p.Top = 100;
  p.Width = 2400;
  p.Height = 1400;
  const TPlacementResult r = Place(p);
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Width, 1600);
  EXPECT_EQ(r.Height, 1000);

  // The same bounds on a second screen to the left stay.
  const TPlacementResult kept = Place(p, {kScreen, QRect(-3000, 0, 3000, 1600)});
  EXPECT_EQ(kept.Left, -3000);
  EXPECT_EQ(kept.Width, 2400);
}

TEST(WindowPlacement, StoredKeysRoundTrip)
{
  TTempRoot root;
  WriteStoredPlacement(0, QRect(30, 40, 700, 500));
  const TStoredPlacement p = ReadStoredPlacement();
  EXPECT_EQ(p.State, 0);
  EXPECT_EQ(p.Left, 30);
  EXPECT_EQ(p.Top, 40);
  EXPECT_EQ(p.Width, 700);
  EXPECT_EQ(p.Height, 500);  // written as "Height", read as "height"
  EXPECT_FALSE(p.ForcePosition);
}

}  // namespace
