// Scenes: pictures of cards as people take them, beyond a clean scan: a card
// and ground of chosen tones (a cream card on a white lid), printed ruling
// on the card, light from one side, a light box with a dark room around it,
// a thin white frame round the picture, a camera tilted over the card, and
// several pages in one TIFF. Tones are 0..255 before blur and noise (the
// PictureLook's); positions are in millimetres on the page, x right, y down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "punch/punch.h"

namespace tessaro::punch {

struct SceneLook {
  double cardTone = 205.0;
  double groundTone = 45.0;
  // Horizontal lines printed across the card material every rulingPitchMm
  // (from the page's top), rulingWidthMm wide, in this tone; none when < 0.
  double rulingTone = -1.0;
  double rulingPitchMm = 6.35;
  double rulingWidthMm = 0.5;
  // Light: every tone times a factor running from lightLeft at the left
  // edge to 1 at the right edge.
  double lightLeft = 1.0;
  // A light box: ground inside the box (from boxMarginMm in from every page
  // edge), outsideTone beyond it; none when boxMarginMm <= 0.
  double boxMarginMm = 0.0;
  double outsideTone = 20.0;
  // A frame of frameTone, framePx pixels wide, round the whole picture.
  int32_t framePx = 0;
  double frameTone = 250.0;
  // Light from above as well: every tone times a factor running from
  // lightTop at the top edge to 1 at the bottom edge.
  double lightTop = 1.0;
  // The tone seen through a hole (the lid pressed on the card shows a few
  // levels lighter than the card, not as light as the open lid); the
  // ground's when < 0. Needs the outline render (SceneTones).
  double holeTone = -1.0;
  // A yellow card: its colour has this much less blue than its tone (0..1)
  // in a colour picture; the ground stays neutral. Grey pictures ignore it.
  double cardYellow = 0.0;
  // An object lying over the picture (a ruler, a thumb, a shadow): the
  // rectangle coverX0Mm..coverX1Mm, coverY0Mm..coverY1Mm of the picture
  // (millimetres at its centre's resolution, from its top left corner) takes
  // coverTone, whatever lies under it; none when it is empty.
  double coverX0Mm = 0.0, coverY0Mm = 0.0, coverX1Mm = 0.0, coverY1Mm = 0.0;
  double coverTone = 45.0;
};

// The tones of the scene over a coverage render (before blur and noise).
// outline: the same page rendered with no holes (UnpunchedPage), which
// tells a hole from the ground round the card; needed only when
// scene.holeTone >= 0.
std::vector<float> SceneTones(const CoverageImage& image, const SceneLook& scene,
                              const CoverageImage* outline = nullptr);

// The page with its cards unpunched, unprinted and no dust: rendered
// (RenderCoverage, PhotographPage) it gives the card outlines.
PageSpec UnpunchedPage(const PageSpec& page);

// A scene with the card and ground tones of a picture look (punch.h:
// plain, backlit, white ground, white lid).
SceneLook SceneOfLook(const PictureLook& look);

// The picture file of a scene: tones, then blur and noise as spec.look says
// (its grey / colour / format choices apply; its backlit and white-ground
// tones do not: the scene's tones stand).
std::vector<uint8_t> EncodeScene(const CoverageImage& image, const SceneLook& scene,
                                 const PictureSpec& spec, const CoverageImage* outline = nullptr);

// A camera over the page: turned tiltXDeg about the page's horizontal
// centre line (top edge away from the camera when positive) and tiltYDeg
// about its vertical one, at distanceMm from the page's centre; the picture
// keeps the page's resolution at its centre and is as large as the page's
// image. Coverage is sampled from the flat page render (made at twice the
// resolution).
struct Camera {
  double tiltXDeg = 0.0;
  double tiltYDeg = 0.0;
  double distanceMm = 400.0;
};
CoverageImage PhotographPage(const PageSpec& page, const Camera& camera);

// Several pictures as pages of one TIFF file (grey pages as ZIP, two-colour
// as Group 4), written to path.
void WriteMultipageTiff(const std::string& path, const std::vector<CoverageImage>& pages,
                        const PictureSpec& spec);

// count copies of one picture (8-bit grey tones, width * height of the image,
// row 0 at the top) as the pages of one TIFF (Deflate, the image's
// resolution), written in one pass whatever the count: a long scanner batch.
void WriteGreyTiffPages(const std::string& path, const CoverageImage& image,
                        const std::vector<uint8_t>& tones, int32_t count);

}  // namespace tessaro::punch
