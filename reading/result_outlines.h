// The result drawing as outlines (see image/vector_drawing.h): the same
// pieces, colours and model outlines as ReadingPipeline::DrawResult, in the
// same order, without clearing and copying a page-sized colour raster. It
// moves the pipeline's colour cycle on as DrawResult does, so that the next
// Process goes on with the next colour.
#pragma once

#include "image/vector_drawing.h"
#include "reading/pipeline.h"

namespace tessaro {

// After TraceAndIdentify; the drawing has the scan's size.
VectorDrawing ResultOutlines(ReadingPipeline& pipeline);

}  // namespace tessaro
