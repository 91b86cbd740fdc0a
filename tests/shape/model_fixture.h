// The card model as identification builds it: a band of one millimetre.
#pragma once

#include "shape/card_model.h"

namespace tessaro::testing {

inline Ponskaart CardModel(double resolution) {
  Ponskaart m;
  m.Resolution = resolution;
  m.InitCardModel(resolution);
  m.BuildModel();
  return m;
}

}  // namespace tessaro::testing
