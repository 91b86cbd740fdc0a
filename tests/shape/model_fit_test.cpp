#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/format.h"
#include "model_fixture.h"
#include "shape/card_model.h"
#include "words/trace_words.h"

namespace tessaro {
namespace {

using testing::CardModel;

Contour Specimen(const Jordan& polygon) {
  Contour c;
  c.AssignPolygon(polygon);
  c.ComputeMoments();
  return c;
}

// The model's outline turned by angle about pivot (clockwise on the screen
// for a positive angle, y down), then shifted.
Jordan Turned(const Jordan& poly, RealPoint pivot, double angle, RealPoint shift = {}) {
  Jordan out;
  const double c = std::cos(angle), s = std::sin(angle);
  for (RealPoint p : poly) {
    const double x = p.x - pivot.x, y = p.y - pivot.y;
    out.push_back({pivot.x + c * x - s * y + shift.x, pivot.y + s * x + c * y + shift.y});
  }
  return out;
}

void ExpectSamePolygon(const Jordan& a, const Jordan& b, double tol) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, tol) << "point " << i;
    EXPECT_NEAR(a[i].y, b[i].y, tol) << "point " << i;
  }
}

TEST(ModelFit, ModelOntoItself) {
  for (double R : {1.0, 11.811}) {
    Ponskaart model = CardModel(R);
    const RealPoint axis = model.AreaMoments.Axis;
    const Contour self = Specimen(model.Polygon);
    // The cut edge's midpoint falls on itself with weight 1: its length.
    EXPECT_NEAR(model.CornerScore(self), std::sqrt(157.0) * R, 1e-9 * R);
    BufferTrace console;
    const ModelPose pose = model.FitModel(self, true, console);
    const double score = pose.score;
    EXPECT_EQ(FormatFixed(score / R, 0, 5), "12.52996");
    ASSERT_EQ(console.Lines().size(), 2u);
    EXPECT_EQ(console.Lines()[0], "Axes Allright");
    EXPECT_EQ(console.Lines()[1], "Best Fit = " + FormatFixed(score, 10, 5));
    EXPECT_FALSE(pose.reversed);
    EXPECT_EQ(pose.axis, axis);
    EXPECT_EQ(model.AreaMoments.Axis, axis);
    ExpectSamePolygon(model.ModelOutline(self), model.Polygon, 1e-9 * R);
    ExpectSamePolygon(model.ModelOutline(self.AreaMoments, pose), model.Polygon, 1e-9 * R);
  }
  BufferTrace console;
  Ponskaart model = CardModel(1.0);
  model.FitModel(Specimen(model.Polygon), true, console);
  EXPECT_EQ(console.Lines()[1], "Best Fit =   12.52996");
}

TEST(ModelFit, HalfTurnedCardReversesTheAxisInThePoseAndLeavesTheModel) {
  Ponskaart model = CardModel(1.0);
  const RealPoint axis = model.AreaMoments.Axis;
  const Jordan turned = Turned(model.Polygon, model.AreaMoments.Centroid, std::numbers::pi);
  const Contour specimen = Specimen(turned);

  BufferTrace console;
  const ModelPose first = model.FitModel(specimen, true, console);
  EXPECT_EQ(FormatFixed(first.score, 0, 5), "12.52996");
  ASSERT_EQ(console.Lines().size(), 2u);
  EXPECT_EQ(console.Lines()[0], "Axes Reversed");
  EXPECT_EQ(console.Lines()[1], "Best Fit =   12.52996");
  EXPECT_TRUE(first.reversed);
  EXPECT_EQ(first.axis, (RealPoint{-axis.x, -axis.y}));
  EXPECT_EQ(model.AreaMoments.Axis, axis);
  ExpectSamePolygon(model.ModelOutline(specimen.AreaMoments, first), turned, 1e-9);

  // Fitted again from the model: the same pose, nothing carried over.
  console.Clear();
  const ModelPose again = model.FitModel(specimen, true, console);
  EXPECT_EQ(again.score, first.score);
  EXPECT_EQ(again.axis, first.axis);
  EXPECT_EQ(console.Lines()[0], "Axes Reversed");

  // Started from the reversed pose, the same card fits as it is.
  console.Clear();
  const ModelPose fromFirst = model.FitModel(specimen, first, true, console);
  EXPECT_EQ(fromFirst.score, first.score);
  EXPECT_EQ(console.Lines()[0], "Axes Allright");
  EXPECT_TRUE(fromFirst.reversed);
  EXPECT_EQ(fromFirst.axis, first.axis);

  // Without report nothing is written, and the choice is the same.
  console.Clear();
  const ModelPose quiet = model.FitModel(specimen, false, console);
  EXPECT_EQ(quiet.score, first.score);
  EXPECT_EQ(quiet.axis, first.axis);
  EXPECT_TRUE(console.Lines().empty());
  EXPECT_EQ(model.AreaMoments.Axis, axis);
}

TEST(ModelFit, MirroredCardScoresZeroBothWays) {
  Ponskaart model = CardModel(1.0);
  const RealPoint axis = model.AreaMoments.Axis;
  // Cut at the upper left, still traced clockwise: mirror x and reverse.
  Jordan mirrored;
  for (auto it = model.Polygon.rbegin(); it != model.Polygon.rend(); ++it)
    mirrored.push_back({187.0 - it->x, it->y});
  const Contour specimen = Specimen(mirrored);
  EXPECT_GT(specimen.AreaMoments.Area, 0.0);
  EXPECT_EQ(model.CornerScore(specimen), 0.0);
  BufferTrace console;
  const ModelPose pose = model.FitModel(specimen, true, console);
  EXPECT_EQ(pose.score, 0.0);
  EXPECT_FALSE(pose.reversed);  // a tie keeps the start's axis
  ASSERT_EQ(console.Lines().size(), 2u);
  EXPECT_EQ(console.Lines()[0], "Axes Allright");
  EXPECT_EQ(console.Lines()[1], "Best Fit =    0.00000");
  EXPECT_EQ(model.AreaMoments.Axis, axis);
}

TEST(ModelFit, TurnedAndShiftedCardsGetTheModelOutlineOnTop) {
  // Whatever the turn, the fitted model outline must land on the card; past
  // a quarter turn the axes' signs disagree and the fit reverses the axis.
  struct Case {
    double angle;
    const char* line;
  } cases[] = {{0.3, "Axes Allright"},
               {-1.2, "Axes Allright"},
               {2.0, "Axes Reversed"},
               {-2.5, "Axes Reversed"},
               {std::numbers::pi, "Axes Reversed"}};
  const double R = 11.811;
  for (const Case& k : cases) {
    Ponskaart model = CardModel(R);
    const Jordan card = Turned(model.Polygon, {500, 300}, k.angle, {1234.5, 877.25});
    const Contour specimen = Specimen(card);
    BufferTrace console;
    const ModelPose pose = model.FitModel(specimen, true, console);
    EXPECT_NEAR(pose.score, std::sqrt(157.0) * R, 1e-6) << k.angle;
    EXPECT_EQ(console.Lines()[0], k.line) << k.angle;
    ExpectSamePolygon(model.ModelOutline(specimen.AreaMoments, pose), card, 1e-8);
  }
}

// Both scores of a fit come from one walk round the outline: each is the
// CornerScore of its pose, to the last digit, on outlines of many short edges
// (the model's cut in 1-pixel steps, rounded to half pixels as a trace gives).
// The cut-corner score edge by edge, every edge weighed: the midpoint of
// the model's cut edge (from (187, -72) to (181, -83) mm) laid onto the
// specimen, a Gaussian of a sixth of the cut edge's length, cut at 2 pi
// sigma.
double PlainCornerScore(const Ponskaart& model, const Contour& specimen, const ModelPose& pose) {
  const double R = model.Resolution;
  const RealPoint Mp = model.MapPoint({184.0 * R, -77.5 * R}, specimen.AreaMoments, pose);
  const double dx = 187.0 * R - 181.0 * R, dy = -72.0 * R - -83.0 * R;
  const double sigma2 = (dx * dx + dy * dy) / 36.0;
  const double reach2 = (2.0 * std::numbers::pi) * (2.0 * std::numbers::pi) * sigma2;
  const Jordan& p = specimen.Polygon;
  double score = 0.0;
  for (size_t k = 0; k < p.size(); ++k) {
    const RealPoint p0 = p[k == 0 ? p.size() - 1 : k - 1], p1 = p[k];
    const RealPoint m{(p0.x + p1.x) / 2.0, (p0.y + p1.y) / 2.0};
    const double d2 = (Mp.x - m.x) * (Mp.x - m.x) + (Mp.y - m.y) * (Mp.y - m.y);
    if (d2 <= reach2)
      score += std::exp(-d2 / (2.0 * sigma2)) *
               std::sqrt((p0.x - p1.x) * (p0.x - p1.x) + (p0.y - p1.y) * (p0.y - p1.y));
  }
  return score;
}

TEST(ModelFit, FitScoresAreTheCornerScoresOfBothPoses) {
  const double R = 5.9;
  Ponskaart model = CardModel(R);
  Jordan dense;
  for (size_t i = 0; i < model.Polygon.size(); ++i) {
    const RealPoint a = model.Polygon[i], b = model.Polygon[(i + 1) % model.Polygon.size()];
    const int steps = static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y)));
    for (int k = 0; k < steps; ++k)
      dense.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
  }
  for (double angle : {0.02, -0.7, 1.9, 3.1}) {
    Jordan card = Turned(dense, {500, 300}, angle, {800, 400});
    for (RealPoint& p : card) p = {std::round(2 * p.x) / 2, std::round(2 * p.y) / 2};
    const Contour specimen = Specimen(card);
    for (const ModelPose& start :
         {model.OwnPose(),
          ModelPose{{-model.AreaMoments.Axis.x, -model.AreaMoments.Axis.y}, true, 0.0}}) {
      BufferTrace console;
      const ModelPose pose = model.FitModel(specimen, start, false, console);
      const ModelPose other{{-pose.axis.x, -pose.axis.y}, !pose.reversed, 0.0};
      const double otherScore = model.CornerScore(specimen, other);
      EXPECT_GT(pose.score, 0.0) << angle;
      EXPECT_EQ(pose.score, model.CornerScore(specimen, pose)) << angle;
      // Blocks of edges far from the corner are passed over, and change no bit.
      EXPECT_EQ(pose.score, PlainCornerScore(model, specimen, pose)) << angle;
      EXPECT_EQ(otherScore, PlainCornerScore(model, specimen, other)) << angle;
      EXPECT_LT(otherScore, pose.score) << angle;
    }
  }
}

TEST(ModelFit, NegatePoint) {
  RealPoint p{3.5, -2.0};
  NegatePoint(p);
  EXPECT_EQ(p, (RealPoint{-3.5, 2.0}));
}

TEST(PointInContour, CardAndHoleModels) {
  const Ponskaart card = CardModel(1.0);
  Ponskaart hole;
  hole.Resolution = 11.811;
  hole.InitHoleModel(0.5);
  hole.BuildModel();
  struct Case {
    const char* name;
    const Contour* outline;
    RealPoint t;
    bool inside;
  } cases[] = {
      {"card centre", &card, {93, -41}, true},
      {"below the card", &card, {93, 5}, false},
      {"inside, 0.5 from the left edge", &card, {0.5, -41}, true},
      {"outside, 0.5 from the left edge", &card, {-0.5, -41}, false},
      {"inside, near the cut", &card, {185, -75}, true},
      {"in the cut-off corner", &card, {186.5, -82.5}, false},
      {"hole centre", &hole, {8.4, -20.7}, false},
      {"beside the hole", &hole, {30, -20.7}, false},
      {"above the hole", &hole, {8.4, -60}, false},
  };
  for (const Case& k : cases) EXPECT_EQ(k.outline->PointInContour(k.t), k.inside) << k.name;
}

}  // namespace
}  // namespace tessaro
