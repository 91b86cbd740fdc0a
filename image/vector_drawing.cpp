/*
 * Replays the strokes in order on a raster filled with the background, so later strokes cover
 * earlier ones.
 */
#include "image/vector_drawing.h"

#include <cstddef>

namespace tessaro {

Raster VectorDrawing::Render() const {
  Raster raster(width, height, background);
  for (const Stroke& stroke : strokes) {
    // front() below needs at least one point.
    if (stroke.points.empty()) continue;
    raster.SetPenColour(stroke.colour);
    raster.MoveTo(stroke.points.front().x, stroke.points.front().y);
    for (std::size_t i = 1; i < stroke.points.size(); ++i)
      raster.LineTo(stroke.points[i].x, stroke.points[i].y);
  }
  return raster;
}

}  // namespace tessaro
