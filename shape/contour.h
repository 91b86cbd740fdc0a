// A closed polygon with the moments of the region it encloses (AreaMoments)
// and of the outline taken as a uniform wire (OutlineMoments).
//
// Units are pixels of the scan, x right, y down. A polygon running clockwise
// on the screen has a positive Area (a card), counter-clockwise a negative one
// (a hole). Every sum runs over the edges starting with the closing edge from
// the last point to the first, then in point order.
#pragma once

#include <vector>

#include "base/types.h"

namespace tessaro {

struct ShapeMoments {
  double Area = 0.0;         // area block: signed area; outline block: length
  double Trace = 0.0;        // MomentXX + MomentYY
  double Determinant = 0.0;  // sqrt(MomentXX*MomentYY - MomentXY^2)
  double MomentXX = 0.0;
  double MomentYY = 0.0;
  double MomentXY = 0.0;
  RealPoint Centroid;
  RealPoint Axis;  // unit vector along the minor principal axis
  double MajorRadius = 0.0;
  double MinorRadius = 0.0;
};

using momenten = std::vector<ShapeMoments>;

class Contour {
 public:
  Jordan Polygon;
  ShapeMoments AreaMoments;
  ShapeMoments OutlineMoments;

  // Takes the polygon; recomputes nothing.
  void AssignPolygon(const Jordan& polygon) { Polygon = polygon; }
  void AssignPolygon(Jordan&& polygon) { Polygon = std::move(polygon); }

  void ComputeArea();            // AreaMoments.Area only
  void ComputeMoments();         // ComputeAreaMoments, then ComputeOutlineMoments
  // Throws NumericError for a zero area. A polygon on the half-pixel
  // lattice is summed exactly (shape/lattice_moments.h).
  void ComputeAreaMoments();
  void ComputeOutlineMoments();  // throws NumericError for a zero length

  // Winding test; true only strictly inside an outline of positive Area.
  bool PointInContour(RealPoint t) const;
};

// Fills Trace, Determinant, MajorRadius, MinorRadius and Axis from the three
// second moments of the block.
void PrincipalAxes(ShapeMoments& block);

RealPoint MinorAxisDirection(double a, double b, double c, double lambda);

double PointDistance(RealPoint a, RealPoint b);

}  // namespace tessaro
