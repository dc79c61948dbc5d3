// One picture of a run of frames: a grid of reduced frames over dark grey,
// each labelled with its frame number, to see a whole animation at a glance.
#pragma once

#include <filesystem>
#include <vector>

namespace cli {

struct SheetFrame {
  int number;
  std::filesystem::path file;  // an RGBA image with straight alpha
};

// Writes the sheet: `columns` frames a row, each scaled to `cell_width`
// pixels wide. Labels need the DejaVu font; without it the sheet has none.
// Throws CommandError when a frame cannot be read or the sheet not written.
void WriteContactSheet(const std::vector<SheetFrame>& frames, int columns, int cell_width,
                       const std::filesystem::path& sheet);

}  // namespace cli
