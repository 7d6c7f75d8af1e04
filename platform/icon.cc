/*
 * Draws the module's small icon at compile time and hands it out by resource and size. drawPicture
 * turns each character of the text picture into a pixel through colourOf, and the resulting
 * constant array backs the one record that loadModuleIcon returns, so callers share static data.
 */
#include "platform/icon.h"

#include <array>

namespace {

constexpr uint32_t kSize = 16;

// The picture, one character per pixel: a ring with a dark rim.
constexpr const char* kPicture[kSize] = {
    "................",  //
    ".....######.....",  //
    "...##oooooo##...",  //
    "..#oo++oooooo#..",  //
    "..#o++##oo##o#..",  //
    ".#oo+#....#ooo#.",  //
    ".#oo#......#oo#.",  //
    ".#oo#......#oo#.",  //
    ".#oo#......#oo#.",  //
    ".#oo#......#oo#.",  //
    ".#ooo#....#ooo#.",  //
    "..#ooo####ooo#..",  //
    "..#oooooooooo#..",  //
    "...##oooooo##...",  //
    ".....######.....",  //
    "................",  //
};

constexpr uint32_t colourOf(char pixel) {
  switch (pixel) {
    case '#':
      return 0xFF1F3A5Fu;  // rim
    case 'o':
      return 0xFF2F80EDu;  // ring
    case '+':
      return 0xFFCFE3FFu;  // highlight
    default:
      return 0x00000000u;  // transparent
  }
}

constexpr std::array<uint32_t, kSize * kSize> drawPicture() {
  std::array<uint32_t, kSize * kSize> pixels{};
  for (uint32_t row = 0; row < kSize; ++row) {
    for (uint32_t column = 0; column < kSize; ++column) {
      // Rows follow one another from the top: row 1, column 5 is pixel 1 * 16 + 5 = 21, the first
      // '#' of the rim.
      pixels[row * kSize + column] = colourOf(kPicture[row][column]);
    }
  }
  return pixels;
}

constexpr std::array<uint32_t, kSize* kSize> kSmallPixels = drawPicture();
constexpr IconImage kSmallIcon = {kSize, kSize, 32, kSmallPixels.data()};

}  // namespace

const IconImage* loadModuleIcon(uint32_t resourceId, uint32_t width, uint32_t height) {
  // The size must match exactly; no image is scaled.
  if (resourceId != kModuleIconResource || width != kSize || height != kSize) {
    return nullptr;
  }
  return &kSmallIcon;
}
