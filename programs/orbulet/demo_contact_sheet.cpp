/*
 * Draws a grid of reduced frames on one canvas and writes it as an image. The first frame's shape
 * fixes the cell height for the whole sheet. Each frame is then read, laid over the background
 * colour, resized to the cell, pasted at its place in the row and, if the font file exists,
 * labelled with its number.
 */
#include "demo_contact_sheet.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <string>

#include "effect_host.h"

namespace cli {
namespace {

namespace OIIO = OIIO_NAMESPACE;

constexpr int kGap = 4;
constexpr float kBackground[] = {0.12f, 0.12f, 0.12f, 1.0f};
constexpr float kLabelColor[] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

void WriteContactSheet(const std::vector<SheetFrame>& frames, int columns, int cell_width,
                       const std::filesystem::path& sheet) {
  if (frames.empty()) {
    throw CommandError("contact sheet " + sheet.string() + ": no frames");
  }
  OIIO::ImageBuf first(frames.front().file.string());
  // Reads only the header, as just the width and height are needed here.
  if (!first.init_spec(frames.front().file.string(), 0, 0)) {
    throw CommandError("cannot read " + frames.front().file.string() + ": " + first.geterror());
  }
  // Keeps the first frame's aspect ratio: 960x540 at a cell width of 320 gives 540 * 320 / 960 =
  // 180. The product is taken in 64 bits to avoid overflow, and a very wide frame still gets one
  // row of pixels.
  const int cell_height = std::max(
      1, static_cast<int>(static_cast<long long>(first.spec().height) * cell_width / first.spec().width));
  // Rounds up, so a part-filled last row counts: 10 frames in 4 columns give 13 / 4 = 3 rows. The
  // column count must be above zero.
  const int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
  OIIO::ImageSpec spec(kGap + columns * (cell_width + kGap), kGap + rows * (cell_height + kGap), 4,
                       OIIO::TypeDesc::UINT8);
  OIIO::ImageBuf canvas(spec);
  OIIO::ImageBufAlgo::fill(canvas, kBackground);
  const bool labels = std::filesystem::exists(kFont);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    OIIO::ImageBuf frame(frames[i].file.string());
    if (!frame.read(0, 0, true, OIIO::TypeDesc::FLOAT)) {
      throw CommandError("cannot read " + frames[i].file.string() + ": " + frame.geterror());
    }
    // Frames fill the grid row by row. With 4 columns of 100 pixels, frame 5 of the list is in
    // column 1, at x = 4 + 104 = 108.
    const int x = kGap + static_cast<int>(i % columns) * (cell_width + kGap);
    const int y = kGap + static_cast<int>(i / columns) * (cell_height + kGap);
    // The frames hold straight alpha; over() wants it associated.
    OIIO::ImageBuf background(OIIO::ImageSpec(frame.spec().width, frame.spec().height, 4,
                                              OIIO::TypeDesc::FLOAT));
    OIIO::ImageBufAlgo::fill(background, kBackground);
    const OIIO::ImageBuf shown =
        OIIO::ImageBufAlgo::over(OIIO::ImageBufAlgo::premult(frame), background);
    OIIO::ImageBuf cell(OIIO::ImageSpec(cell_width, cell_height, 4, OIIO::TypeDesc::FLOAT));
    OIIO::ImageBufAlgo::resize(cell, shown);
    OIIO::ImageBufAlgo::paste(canvas, x, y, 0, 0, cell);
    if (labels) {
      OIIO::ImageBufAlgo::render_text(canvas, x + 4, y + 16, std::to_string(frames[i].number), 14,
                                      kFont, kLabelColor);
    }
  }
  if (!canvas.write(sheet.string())) {
    throw CommandError("cannot write " + sheet.string() + ": " + canvas.geterror());
  }
}

}  // namespace cli
