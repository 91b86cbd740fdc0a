/*
 * Pins the area, outline length and tolerances that BuildModel derives from a Ponskaart's
 * Resolution, its kind (card or hole) and its margin. A model gets these inputs first; BuildModel
 * then fills the fields the tests read. The figures at resolution 1 are checked digit by digit and
 * serve as the base for the growth test. The last two tests require a NumericError from BuildModel
 * for a resolution or margin it cannot compute with.
 */
#include "shape/card_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/errors.h"
#include "base/format.h"
#include "model_fixture.h"

namespace tessaro {
namespace {

std::string Fixed(double v, int decimals) { return FormatFixed(v, 0, decimals); }

using testing::CardModel;

// The margin 0.5 makes the area tolerance half the outline length: 9.85 * 0.5 = 4.925 at
// resolution 1.
Ponskaart HoleModel(double resolution) {
  Ponskaart m;
  m.Resolution = resolution;
  m.InitHoleModel(0.5);
  m.BuildModel();
  return m;
}

struct Figure {
  const char* name;
  double value;
  const char* printed;
  int decimals;
};

TEST(Ponskaart, ModelsAtResolutionOne) {
  const Ponskaart card = CardModel(1.0);
  const Ponskaart hole = HoleModel(1.0);
  EXPECT_TRUE(card.IsCard);
  EXPECT_FALSE(hole.IsCard);
  EXPECT_EQ(card.Polygon.size(), 5u);
  EXPECT_EQ(hole.Polygon.size(), 4u);
  // The card is a 187 x 83 rectangle less a 6 x 11 corner triangle: 15521 - 33 = 15488. The hole's
  // points run the other way round, so its area is negative: -(1.425 * 3.5) = -4.9875.
  const Figure figures[] = {
      {"card Area", card.AreaMoments.Area, "15488.00000", 5},
      {"card outline length", card.OutlineMoments.Area, "535.52996", 5},
      {"card AreaTolerance", card.AreaTolerance, "535.52996", 5},
      {"card TraceTolerance", card.TraceTolerance, "208.48876", 5},
      {"card DeterminantTolerance", card.DeterminantTolerance, "87.24210", 5},
      {"hole Area", hole.AreaMoments.Area, "-4.98750", 5},
      {"hole outline length", hole.OutlineMoments.Area, "9.85000", 5},
      {"hole AreaTolerance", hole.AreaTolerance, "4.92500", 5},
      {"hole TraceTolerance", hole.TraceTolerance, "1.99597", 5},
      {"hole DeterminantTolerance", hole.DeterminantTolerance, "0.80241", 5},
  };
  for (const Figure& f : figures) EXPECT_EQ(Fixed(f.value, f.decimals), f.printed) << f.name;
}

TEST(Ponskaart, ToleranceGrowthWithResolution) {
  const Ponskaart base = CardModel(1.0);
  for (double k : {2.0, 11.811, 23.622}) {
    const Ponskaart card = CardModel(k);
    // Margin = Resolution: everything grows with k^2, r stays put.
    EXPECT_EQ(Fixed(card.AreaTolerance / card.AreaMoments.Area, 7), "0.0345771") << k;
    EXPECT_NEAR(card.TraceTolerance, base.TraceTolerance * k * k, 1e-9 * card.TraceTolerance) << k;
    EXPECT_NEAR(card.DeterminantTolerance, base.DeterminantTolerance * k * k,
                1e-9 * card.DeterminantTolerance)
        << k;
  }
  const Ponskaart hole1 = HoleModel(1.0);
  const Ponskaart hole = HoleModel(11.811);
  // The area grows with k^2 (-4.9875 * 139.49972), the area tolerance with k alone (4.925 * 11.811
  // = 58.169175).
  EXPECT_EQ(Fixed(hole.AreaMoments.Area, 5), "-695.75486");
  EXPECT_EQ(Fixed(hole.AreaTolerance, 6), "58.169175");
  // Margin fixed at 0.5: the tolerances grow with k only.
  EXPECT_NEAR(hole.TraceTolerance, hole1.TraceTolerance * 11.811, 1e-9);
  EXPECT_NEAR(hole.DeterminantTolerance, hole1.DeterminantTolerance * 11.811, 1e-9);
}

TEST(Ponskaart, BuildModelRestoresTheAxisAndRebuildsFromItsFields) {
  Ponskaart card = CardModel(1.0);
  const RealPoint axis = card.AreaMoments.Axis;
  // The axis is flipped by hand, so a BuildModel that kept the old value would fail the exact
  // comparison below.
  NegatePoint(card.AreaMoments.Axis);
  card.BuildModel();
  EXPECT_EQ(card.AreaMoments.Axis, axis);
  // Turning the same object into a hole model.
  card.InitHoleModel(0.5);
  card.BuildModel();
  EXPECT_EQ(card.Polygon.size(), 4u);
  EXPECT_EQ(Fixed(card.AreaMoments.Area, 4), "-4.9875");
}

TEST(Ponskaart, UnusableResolutionEndsTheCommand) {
  // Negative zero compares equal to 0.0 and so shares zero's message; NaN and infinity share the
  // message of a negative number.
  struct Case {
    const char* name;
    double resolution;
    const char* message;
  } cases[] = {
      {"zero", 0.0, "Scan resolution is 0 pixels per metre: cannot measure cards"},
      {"negative zero", -0.0, "Scan resolution is 0 pixels per metre: cannot measure cards"},
      {"negative", -11.811, "Scan resolution is not a positive number: cannot measure cards"},
      {"not a number", std::nan(""),
       "Scan resolution is not a positive number: cannot measure cards"},
      {"infinite", INFINITY, "Scan resolution is not a positive number: cannot measure cards"},
  };
  for (const Case& k : cases) {
    for (bool isCard : {true, false}) {
      Ponskaart m;
      m.Resolution = k.resolution;
      if (isCard) {
        m.InitCardModel(1.0);
      } else {
        m.InitHoleModel(0.5);
      }
      try {
        m.BuildModel();
        // Reached only when BuildModel returns normally. It records the failure without leaving
        // the loop, so the remaining cases still run.
        ADD_FAILURE() << k.name << ": no error";
      } catch (const NumericError& e) {
        EXPECT_STREQ(e.what(), k.message) << k.name;
      }
    }
  }
  EXPECT_STREQ(kZeroResolutionMessage,
               "Scan resolution is 0 pixels per metre: cannot measure cards");
}

TEST(Ponskaart, NonFiniteMarginIsAnError) {
  Ponskaart m;
  m.Resolution = 1.0;
  // The resolution is valid here, so the margin alone must cause the error. This call stands
  // outside EXPECT_THROW: the error has to come from BuildModel.
  m.InitCardModel(INFINITY);
  EXPECT_THROW(m.BuildModel(), NumericError);
}

}  // namespace
}  // namespace tessaro
