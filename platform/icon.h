// The icons built into the module, as the system's image loader hands out
// shared icons: one record per image, owned by the module and never freed or
// changed by whoever asks for it.
#pragma once

#include <cstdint>

// A 32-bit image, rows from the top, each pixel 0xAARRGGBB.
struct IconImage {
  uint32_t width;
  uint32_t height;
  uint32_t bitsPerPixel;
  const uint32_t* pixels;  // width * height entries
};

// The module's icon group.
inline constexpr uint32_t kModuleIconResource = 101;

// The image of icon group `resourceId` in the size asked for; null when the
// module has no such image (the built-in group holds only a 16 by 16 image).
const IconImage* loadModuleIcon(uint32_t resourceId, uint32_t width, uint32_t height);
