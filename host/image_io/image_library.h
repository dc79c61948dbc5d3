// The image library (OpenImageIO) behind a table of functions that a shared
// object of its own fills. The library and the hundreds of libraries it
// pulls in take a fifth of a second to load and relocate; the command loads
// them the first time a file needs them (a format this host does not read
// or write itself), so that printing the About text, checking a scene or
// rendering PNG frames of a PNG layer never pays for them.
//
// Plain values cross the table: pixels as interleaved file values, the file
// to write as a description, so that the shared object needs no host code.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/image_io/image_format.h"
#include "host/image_io/image_header.h"

namespace host {

// Pixels as a file holds them: `channels` interleaved values a pixel (grey,
// grey and alpha, RGB or RGBA), row by row, each of the depth's type
// (std::uint8_t, std::uint16_t over the file's full range, or float).
struct DecodedImage {
  long long width = 0;
  long long height = 0;
  int channels = 0;
  Depth depth = Depth::k8;
  std::vector<unsigned char> bytes;
};

// The type of each value a file stores, or a row fill hands over.
enum class FileValues { k8, k16, kHalf, kFloat };

// A file for the library to write: its type, size and tags.
struct LibraryFileSpec {
  ImageFileType type = ImageFileType::kPng;
  const char* library_name = nullptr;  // ImageFormat::library_name
  long long width = 0;
  long long height = 0;
  int channels = 4;
  std::vector<std::string> channel_names;  // empty: the library's own
  FileValues stored = FileValues::k8;
  bool straight_alpha = true;  // marked unassociated (the last channel is alpha when 4)
  std::string compression;     // one of the format's choices
  std::string colorspace;      // empty: no colour-space tag
};

// Writes rows [first, last) of values of the type `handed` names, `channels`
// a pixel, at `out`.
using LibraryRowFill = std::function<void(long long first, long long last, void* out)>;

struct ImageLibrary {
  // Throw ImageFileError naming the file when it is no image the library reads.
  ImageHeader (*read_header)(const std::filesystem::path& path);
  DecodedImage (*read_image)(const std::filesystem::path& path);
  // The bytes of the file; throws ImageFileError naming `name`.
  std::vector<unsigned char> (*encode)(const LibraryFileSpec& spec, FileValues handed,
                                       const LibraryRowFill& fill, const std::string& name);
  // Converts rows of straight RGBA float pixels in place, alpha untouched;
  // throws ImageFileError naming `name` and both colour spaces.
  void (*convert_colors)(float* pixels, long long width, long long height,
                         const std::string& from, const std::string& to, const std::string& name);
  // The colour spaces the colour configuration names (OpenImageIO's own, or
  // the OCIO file $OCIO names), for messages.
  std::vector<std::string> (*colorspace_names)();
  // The threads the library's own pools start (its image operations, the
  // EXR codec's), set once at load: the cores this process may use, not
  // every core of the machine, so that they are as many as a memory budget
  // counts and a narrowed CPU set is not oversubscribed.
  void (*set_threads)(int threads);
};

// The table, loading the shared object on the first call (from beside the
// program, or from its install folder beside bin/, ../lib/orbulet/ unless
// configured otherwise in cmake/BuildFacts.cmake). Throws
// ImageFileError saying what could not be loaded.
const ImageLibrary& TheImageLibrary();

// Whether TheImageLibrary has loaded it (its mappings are then the
// process's own already).
bool ImageLibraryLoaded();

// The shared object's file name, and the one function it exports.
inline constexpr const char* kImageLibraryFileName = "orbulet_image_library.so";
inline constexpr const char* kImageLibraryEntry = "OrbuletImageLibrary";

}  // namespace host
