/*
 * Builds the user's messages as strings from the outcomes, doubt reasons and column counts of the
 * reading steps; nothing here prints or keeps state. DoubtReasonsText joins what DoubtReasonText
 * gives for each reason of a reading, while DoubtDetail takes a reason already in words and puts
 * the column numbers before it. With nothing to report, the code table and doubt texts come out
 * empty.
 */
#include "reading/messages.h"

#include <string_view>

#include "reading/column_doubt.h"
#include "reading/orientation.h"
#include "reading/picture_edge.h"

namespace tessaro {

namespace {

// before, two spaces, the quoted file name, two spaces, after.
std::string Quoted(std::string_view before, const std::string& name, std::string_view after) {
  std::string message(before);
  message.append("  \"").append(name).append("\"  ").append(after);
  return message;
}

}  // namespace

const char* NoCardMessage(const Identification& found) {
  return found.outcome == Identification::Outcome::TooManyPieces ? kTooManyPiecesMessage
                                                                 : kNoCardMessage;
}

std::string CodeTableMessage(const CodeTableLoad& load) {
  switch (load.outcome) {
    case CodeTableLoad::Outcome::Missing:
      return Quoted("TextFile", load.file, "with punchcard specifications: missing");
    case CodeTableLoad::Outcome::Damaged:
      return Quoted("Errors in", load.file, "with supposed punchcard specifications");
    case CodeTableLoad::Outcome::Loaded:
      break;
  }
  return {};
}

std::string DoubtStatusMessage(size_t doubtfulColumns, bool orientationSure, bool touchesEdge) {
  std::string line;
  // Puts the separator before every part but the first, so one column and an unsure orientation
  // give "1 column doubtful; orientation not sure".
  auto add = [&line](const std::string& part) { line += (line.empty() ? "" : "; ") + part; };
  if (doubtfulColumns > 0)
    add(std::to_string(doubtfulColumns) + (doubtfulColumns == 1 ? " column" : " columns") +
        " doubtful");
  if (!orientationSure) add("orientation not sure");
  if (touchesEdge) add("card touches the picture's edge");
  return line;
}

std::string DoubtReasonText(CardDoubt reason, const CardReading& reading) {
  switch (reason) {
    case CardDoubt::OrientationNotSure:
      return kOrientationNotSure;
    case CardDoubt::OrientationDisputed:
      return kOrientationDisputed;
    case CardDoubt::SideNotSure:
      return kSideNotSure;
    case CardDoubt::SideDisputed:
      return kSideDisputed;
    case CardDoubt::OutsidePicture:
      return kOutsidePicture;
    case CardDoubt::TouchesEdge:
      return kTouchesEdge;
    case CardDoubt::GridOffOutline:
      // The only reason that needs the reading; the others are fixed texts.
      return GridOffOutlineReason(reading.gridOffOutline);
  }
  // Reached only by a value without a case above. The switch has no default, so a new reason gives
  // an empty text until it gets its own case.
  return {};
}

std::string DoubtReasonsText(const CardReading& reading) {
  std::string text;
  for (CardDoubt reason : reading.doubtReasons)
    text += (text.empty() ? "" : "; ") + DoubtReasonText(reason, reading);
  return text;
}

std::string DoubtDetail(const std::vector<int32_t>& doubtfulColumns, const std::string& reason) {
  std::string text;
  if (!doubtfulColumns.empty()) {
    text = doubtfulColumns.size() == 1 ? "doubtful column" : "doubtful columns";
    // Each number brings its own leading space, so none is left over before the "; ".
    for (int32_t k : doubtfulColumns) text += " " + std::to_string(k);
  }
  if (!reason.empty()) {
    if (!text.empty()) text += "; ";
    text += reason;
  }
  return text;
}

}  // namespace tessaro
