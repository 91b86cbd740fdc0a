// Two colours from grey: the histogram, Otsu's threshold, the threshold
// applied, and the polarity test on the border.
#include <cstdint>
#include <cstring>

#include "reading/import/import.h"

namespace tessaro::import {

void ToneCounter::Add(const uint8_t* tones, size_t count) {
  // Four tables taken in turn: a run of one tone (a plain ground) then does
  // not wait on the count it has just raised.
  // Eight tones are loaded as one word and taken out of it by shifts.
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t v;
    std::memcpy(&v, tones + i, sizeof v);
    ++counts_[0][v & 0xff];
    ++counts_[1][(v >> 8) & 0xff];
    ++counts_[2][(v >> 16) & 0xff];
    ++counts_[3][(v >> 24) & 0xff];
    ++counts_[0][(v >> 32) & 0xff];
    ++counts_[1][(v >> 40) & 0xff];
    ++counts_[2][(v >> 48) & 0xff];
    ++counts_[3][v >> 56];
  }
  for (; i < count; ++i) ++counts_[0][tones[i]];
}

std::array<int64_t, 256> ToneCounter::Histogram() const {
  std::array<int64_t, 256> histogram{};
  for (const auto& table : counts_)
    for (size_t t = 0; t < 256; ++t) histogram[t] += table[t];
  return histogram;
}

std::array<int64_t, 256> GreyHistogram(const GreyPicture& picture) {
  ToneCounter counter;
  counter.Add(picture.tone.data(), picture.tone.size());
  return counter.Histogram();
}

int32_t OtsuThreshold(const std::array<int64_t, 256>& histogram) {
  // Between-class variance (up to a constant factor) for the split after
  // tone t: n0 n1 (m0 - m1)^2 with the class sizes n and means m. The sums
  // are exact integers, so equal splits give exactly equal values.
  double total = 0.0, totalSum = 0.0;
  for (int t = 0; t < 256; ++t) {
    total += static_cast<double>(histogram[t]);
    totalSum += static_cast<double>(histogram[t]) * t;
  }
  double n0 = 0.0, sum0 = 0.0;
  double best = -1.0;
  int first = 127, last = 127;
  for (int t = 0; t < 255; ++t) {
    n0 += static_cast<double>(histogram[t]);
    sum0 += static_cast<double>(histogram[t]) * t;
    const double n1 = total - n0;
    if (n0 == 0.0 || n1 == 0.0) continue;
    const double d = sum0 / n0 - (totalSum - sum0) / n1;
    const double between = n0 * n1 * d * d;
    if (between > best) {
      best = between;
      first = last = t;
    } else if (between == best && last == t - 1) {
      last = t;  // the plateau of the maximum goes on
    }
  }
  return (first + last) / 2;
}

BinaryPicture Binarize(const GreyPicture& picture, int32_t threshold, bool invert) {
  BinaryPicture out;
  out.width = picture.width;
  out.height = picture.height;
  out.white.resize(picture.tone.size());
  const uint8_t light = invert ? 0 : 1;
  for (size_t i = 0; i < picture.tone.size(); ++i) {
    out.white[i] = picture.tone[i] > threshold ? light : static_cast<uint8_t>(1 - light);
  }
  return out;
}

bool BorderMostlyWhite(const BinaryPicture& picture) {
  const int32_t w = picture.width, h = picture.height;
  if (w < 1 || h < 1) return false;
  int64_t white = 0, count = 0;
  ForEachRingPixel(w, h, [&](int32_t x, int32_t y) {
    white += picture.white[static_cast<size_t>(y) * static_cast<size_t>(w) + x];
    ++count;
  });
  return 2 * white > count;
}

}  // namespace tessaro::import
