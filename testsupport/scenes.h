// The pictures that people take of cards beyond a clean scan, each written
// by name with a known text, for the import tests and the import benchmark:
// the card cropped tight, a thin white frame, two pages in one TIFF, a cream
// card on a white lid, a ruled printed card, a light box with a dark room
// round it, light from one side, and photos at a slant (JPEG).
#pragma once

#include <string>
#include <vector>

#include "base/errors.h"
#include "punch/scene.h"
#include "testsupport/read_back.h"

namespace tessaro::testing {

struct SceneKind {
  const char* name;
  int pages;  // the texts a picture holds, one card a page
};

inline const std::vector<SceneKind>& SceneKinds() {
  static const std::vector<SceneKind> kinds = {
      {"cropped-tight", 1},      {"white-frame", 1},         {"two-page-tiff", 2},
      {"cream-on-white-lid", 1}, {"ruled-form", 1},          {"light-box-margin", 1},
      {"uneven-light", 1},       {"perspective-10", 1},      {"perspective-20", 1},
      {"perspective-25", 1},     {"perspective-25-side", 1}, {"low-resolution-43", 1},
  };
  return kinds;
}

// Writes the picture of the named kind to path, the cards' texts from texts
// (one a page); dpi is the cards' resolution (43 dpi for the low one).
inline void WriteScene(const std::string& kind, const std::string& path,
                       const std::vector<std::string>& texts, double dpi) {
  using namespace punch;
  PictureSpec spec;
  spec.format = PictureFormat::Png;
  spec.look.grey = true;
  spec.look.blurPx = 0.6;
  spec.look.noise = 3.0;
  spec.look.seed = 5;
  SceneLook scene;
  const std::string& text = texts.at(0);
  if (kind == "cropped-tight") {
    PageSpec page = OneCard(text, dpi);
    page.widthMm = 187.325;
    page.heightMm = 82.55;
    page.cards[0].centreXmm = page.widthMm / 2;
    page.cards[0].centreYmm = page.heightMm / 2;
    WriteFileBytes(path, EncodeScene(RenderCoverage(page), scene, spec));
  } else if (kind == "white-frame") {
    scene.framePx = 3;
    WriteFileBytes(path, EncodeScene(RenderCoverage(OneCard(text, dpi)), scene, spec));
  } else if (kind == "two-page-tiff") {
    std::vector<CoverageImage> pages;
    for (const std::string& t : texts) pages.push_back(RenderCoverage(OneCard(t, dpi)));
    WriteMultipageTiff(path, pages, spec);
  } else if (kind == "cream-on-white-lid") {
    // Printed lines (ink) on the card: Otsu splits ink from paper.
    scene.cardTone = 230.0;
    scene.groundTone = 252.0;
    scene.rulingTone = 60.0;
    scene.rulingWidthMm = 0.4;
    spec.look.noise = 1.5;
    WriteFileBytes(path, EncodeScene(RenderCoverage(OneCard(text, dpi)), scene, spec));
  } else if (kind == "ruled-form") {
    // Heavy ruling on a card on a dark ground cuts the card under Otsu.
    scene.rulingTone = 110.0;
    scene.rulingWidthMm = 0.8;
    WriteFileBytes(path, EncodeScene(RenderCoverage(OneCard(text, dpi)), scene, spec));
  } else if (kind == "light-box-margin") {
    // Backlit: the card dark on the light box, the room dark round the box,
    // 4 mm of light between the card and the box's edge.
    scene.cardTone = 30.0;
    scene.groundTone = 240.0;
    scene.boxMarginMm = 6.0;
    scene.outsideTone = 20.0;
    WriteFileBytes(path, EncodeScene(RenderCoverage(OneCard(text, dpi)), scene, spec));
  } else if (kind == "uneven-light") {
    // A grey card on a white lid lit from the right: the lid at the left is
    // darker than the card at the right.
    scene.cardTone = 160.0;
    scene.groundTone = 235.0;
    scene.lightLeft = 0.55;
    WriteFileBytes(path, EncodeScene(RenderCoverage(OneCard(text, dpi)), scene, spec));
  } else if (kind.rfind("perspective-", 0) == 0) {
    // A photo: the camera 300 mm over the card, tilted; JPEG.
    PageSpec page = OneCard(text, dpi);
    page.widthMm += 40;
    page.heightMm += 40;
    page.cards[0].centreXmm = page.widthMm / 2;
    page.cards[0].centreYmm = page.heightMm / 2;
    Camera camera;
    camera.distanceMm = 300.0;
    const double tilt = std::stod(kind.substr(12, 2));
    if (kind.find("side") != std::string::npos) {
      camera.tiltYDeg = tilt;
    } else {
      camera.tiltXDeg = tilt;
    }
    spec.format = PictureFormat::Jpeg;
    spec.look.colour = true;
    spec.look.grey = false;
    WriteFileBytes(path, EncodeScene(PhotographPage(page, camera), scene, spec));
  } else if (kind == "low-resolution-43") {
    spec.look.colour = true;
    spec.look.grey = false;
    WriteFileBytes(path, EncodeScene(RenderCoverage(OneCard(text, 43.0)), scene, spec));
  } else {
    throw TessaroError("no scene " + kind);
  }
}

}  // namespace tessaro::testing
