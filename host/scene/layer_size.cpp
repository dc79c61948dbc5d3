/*
 * Judges a requested layer size by its sides first and its bytes second, and returns the reason as
 * text instead of throwing. The order keeps the byte product small enough for long long, since
 * LayerSizeProblem forms it only once both sides are within kMaxLayerSide.
 */
#include "host/scene/layer_size.h"

#include <unistd.h>

#include <cstdio>

namespace host {
namespace {

long long PhysicalMemory() {
  // sysconf returns -1 for a figure it cannot give; the result is then 0, which LayerSizeProblem
  // takes as unknown and skips the memory check.
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  return pages > 0 && page_size > 0 ? static_cast<long long>(pages) * page_size : 0;
}

std::string Gibibytes(long long bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1024.0 * 1024 * 1024));
  return text;
}

}  // namespace

std::string LayerMemoryText(long long width, long long height, Depth depth) {
  // 30000 x 30000 at 4 bytes a pixel is 3,600,000,000 bytes, shown as 3.4 GiB.
  const long long bytes = width * height * static_cast<long long>(BytesPerPixel(depth));
  return std::to_string(width) + " x " + std::to_string(height) + " pixels at " +
         std::to_string(BitDepthOf(depth)) + " bits, which need " + Gibibytes(bytes) +
         " for the layer alone";
}

std::string LayerSizeProblem(long long width, long long height, Depth depth) {
  if (width < 1 || height < 1) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels is no layer";
  }
  if (width > kMaxLayerSide || height > kMaxLayerSide) {
    return std::to_string(width) + " x " + std::to_string(height) +
           " pixels, beyond the " + std::to_string(kMaxLayerSide) + " pixels a side a layer may have";
  }
  const long long memory = PhysicalMemory();
  if (memory > 0 && width * height * static_cast<long long>(BytesPerPixel(depth)) > memory) {
    return LayerMemoryText(width, height, depth) + ", more than this machine's " +
           Gibibytes(memory) + " of memory";
  }
  return {};
}

}  // namespace host
