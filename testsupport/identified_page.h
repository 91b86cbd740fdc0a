// The page ReadScan gives when a drawing is asked for, made from a pipeline
// that has identified its cards (no card read): for tests and benchmarks that
// drive the pipeline step by step and then draw as the fronts do.
#pragma once

#include "reading/drawn_page.h"
#include "reading/pipeline.h"
#include "reading/read_scan.h"

namespace tessaro {

inline ScanPage IdentifiedPage(const ReadingPipeline& pipeline, Identification found) {
  ScanPage page;
  page.identification = found;
  page.width = pipeline.GetScan().ScanWidth;
  page.height = pipeline.GetScan().ScanHeight;
  page.drawn.pieces = DrawnPieces(pipeline);
  return page;
}

}  // namespace tessaro
