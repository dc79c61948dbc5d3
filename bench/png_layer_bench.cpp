// Reading a 1920 x 1080 8-bit RGB PNG layer, the read every render waits
// for on one thread before its first frame: the host's own reader into a
// world, into the layer's memory file, and into a world then copied into
// the file; and libpng's decode alone (what the host's reader replaced,
// before the copy into a world). The file is
// the example picture tiled 4 x 4, written by libpng with its adaptive
// filters, as most tools write photographs.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/image_io/image_file.h"
#include "host/image_io/png_file.h"

namespace {

const std::filesystem::path& HdPng() {
  static const std::filesystem::path path = [] {
    const host::OwnedWorld tile =
        host::ReadImageFile(std::filesystem::path(ORBULET_SOURCE_DIR) / "examples/input.png");
    const A_long width = tile.width() * 4;
    const A_long height = tile.height() * 4;
    std::vector<png_byte> rgb(static_cast<std::size_t>(width) * height * 3);
    for (A_long y = 0; y < height; ++y) {
      for (A_long x = 0; x < width; ++x) {
        const PF_Pixel8& pixel = tile.Pixel8(x % tile.width(), y % tile.height());
        png_byte* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        out[0] = pixel.red;
        out[1] = pixel.green;
        out[2] = pixel.blue;
      }
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "orbulet_bench_layer_1080.png";
    std::FILE* stream = std::fopen(file.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_init_io(png, stream);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (A_long y = 0; y < height; ++y) {
      png_write_row(png, &rgb[static_cast<std::size_t>(y) * width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(stream);
    return file;
  }();
  return path;
}

void BM_ReadPngLayer(benchmark::State& state) {
  const std::filesystem::path& file = HdPng();
  for (auto _ : state) {
    const host::OwnedWorld layer = host::ReadImageFile(file);
    benchmark::DoNotOptimize(layer.world().data);
  }
}

void BM_ReadPngLayerIntoMemoryFile(benchmark::State& state) {
  const std::filesystem::path& file = HdPng();
  for (auto _ : state) {
    const host::OwnedWorld layer = host::ReadImageLayer(file);
    benchmark::DoNotOptimize(layer.world().data);
  }
}

// The layer read into a world of its own, then written into its memory
// file: what ReadImageLayer saves. (In this loop the world's pages are the
// allocator's, already faulted in; a render's first read faults them in.)
void BM_ReadPngLayerThenCopyOnWrite(benchmark::State& state) {
  const std::filesystem::path& file = HdPng();
  for (auto _ : state) {
    const host::OwnedWorld layer = host::OwnedWorld::CopyOnWrite(host::ReadImageFile(file));
    benchmark::DoNotOptimize(layer.world().data);
  }
}

void BM_DecodePngWithLibpng(benchmark::State& state) {
  const std::filesystem::path& file = HdPng();
  for (auto _ : state) {
    host::DecodedImage image = host::ReadPngFile(file);
    benchmark::DoNotOptimize(image.bytes.data());
  }
}

BENCHMARK(BM_ReadPngLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPngLayerIntoMemoryFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadPngLayerThenCopyOnWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodePngWithLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
