// The image library's side of image_library.h: reading and writing files
// through OpenImageIO. Built as a shared object of its own that links the
// library; nothing else of the host is in it.
#include <OpenImageIO/color.h>
#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>
#include <OpenImageIO/imageio.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "host/image_io/image_file_error.h"
#include "host/image_io/image_library.h"
#include "host/image_io/library/file_depth.h"

namespace host {
namespace {

namespace OIIO = OIIO_NAMESPACE;

// Straight alpha in both directions (see image_file.h).
constexpr const char* kUnassociatedAlpha = "oiio:UnassociatedAlpha";

[[noreturn]] void Refuse(const std::string& name, const std::string& why) {
  throw ImageFileError("cannot write " + name + ": " + why);
}

OIIO::TypeDesc TypeOf(FileValues values) {
  switch (values) {
    case FileValues::k8:
      return OIIO::TypeDesc::UINT8;
    case FileValues::k16:
      return OIIO::TypeDesc::UINT16;
    case FileValues::kHalf:
      return OIIO::TypeDesc::HALF;
    case FileValues::kFloat:
      break;
  }
  return OIIO::TypeDesc::FLOAT;
}

std::unique_ptr<OIIO::ImageInput> Open(const std::filesystem::path& path) {
  OIIO::ImageSpec config;
  config.attribute(kUnassociatedAlpha, 1);
  auto input = OIIO::ImageInput::open(path.string(), &config);
  if (!input) {
    throw ImageFileError("cannot read image " + path.string() + ": " + OIIO::geterror());
  }
  return input;
}

ImageHeader ReadHeader(const std::filesystem::path& path) {
  // The input owns its spec: it must outlive the reads below.
  const auto input = Open(path);
  const OIIO::ImageSpec& declared = input->spec();
  return {declared.width, declared.height, DepthForFileFormat(declared.format)};
}

DecodedImage ReadImage(const std::filesystem::path& path) {
  auto input = Open(path);
  const OIIO::ImageSpec& spec = input->spec();
  DecodedImage image;
  image.width = spec.width;
  image.height = spec.height;
  image.channels = std::min(spec.nchannels, 4);
  image.depth = DepthForFileFormat(spec.format);
  if (image.channels < 1 || image.width < 1 || image.height < 1) {
    throw ImageFileError("image " + path.string() + " has no pixels");
  }
  const OIIO::TypeDesc type = image.depth == Depth::k8    ? OIIO::TypeDesc::UINT8
                              : image.depth == Depth::k16 ? OIIO::TypeDesc::UINT16
                                                          : OIIO::TypeDesc::FLOAT;
  image.bytes.resize(static_cast<std::size_t>(image.width) * image.height * image.channels *
                     type.size());
  if (!input->read_image(0, 0, 0, image.channels, type, image.bytes.data())) {
    throw ImageFileError("cannot read image " + path.string() + ": " + input->geterror());
  }
  return image;
}

void SetCompression(OIIO::ImageSpec& spec, ImageFileType type, const std::string& compression) {
  switch (type) {
    case ImageFileType::kPng:
      // Unfiltered rows: adaptive filtering costs most of a PNG's encoding
      // time and changes only the size, never a pixel.
      spec.attribute("png:compressionLevel", std::stoi(compression));
      spec.attribute("png:filter", 8);  // PNG_FILTER_NONE
      break;
    case ImageFileType::kTiff:
      spec.attribute("compression", compression);
      break;
    case ImageFileType::kExr:
      spec.attribute("compression", compression);
      // Without a date of its own the library stamps the current time into
      // the header, so the same frame rendered twice would differ in bytes;
      // an empty date keeps renders reproducible and splittable.
      spec.attribute("DateTime", "");
      break;
    case ImageFileType::kPfm:
      break;
  }
}

bool IsLinear(std::string_view colorspace) {
  constexpr std::string_view kLinear = "linear";
  return colorspace.size() == kLinear.size() &&
         std::equal(colorspace.begin(), colorspace.end(), kLinear.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

OIIO::ImageSpec SpecOf(const LibraryFileSpec& file) {
  OIIO::ImageSpec spec(static_cast<int>(file.width), static_cast<int>(file.height),
                       file.channels, TypeOf(file.stored));
  if (!file.channel_names.empty()) spec.channelnames = file.channel_names;
  if (file.channels == 4) {
    spec.alpha_channel = 3;
    if (file.straight_alpha) spec.attribute(kUnassociatedAlpha, 1);
  }
  SetCompression(spec, file.type, file.compression);
  if (!file.colorspace.empty()) {
    spec.attribute("oiio:ColorSpace", IsLinear(file.colorspace) ? "Linear" : file.colorspace);
    // TIFF files name their colour space in an EXIF block, which knows sRGB
    // (the library writes that for "sRGB" and reads the name back from it)
    // and otherwise "uncalibrated": anything else says so, rather than
    // leaving a reader to assume sRGB.
    if (file.type == ImageFileType::kTiff && file.colorspace != "sRGB") {
      spec.attribute("Exif:ColorSpace", 0xFFFF);
    }
    if (file.type == ImageFileType::kExr) {
      // OpenEXR headers have no colour-space name of their own and the
      // library writes none of its "oiio:" names into them, so the name goes
      // in as a plain "colorspace" string, as compositing applications write
      // it, beside the primaries and white point that OpenEXR readers use:
      // those of sRGB and Rec. 709, which every colour space here shares.
      spec.attribute("colorspace", file.colorspace);
      static constexpr float kRec709Chromaticities[8] = {0.64f, 0.33f, 0.30f,   0.60f,
                                                         0.15f, 0.06f, 0.3127f, 0.3290f};
      spec.attribute("chromaticities", OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8),
                     kRec709Chromaticities);
    }
  }
  return spec;
}

// An anonymous file in memory, reachable by a path for a writer that needs
// a real file.
class MemoryFile {
 public:
  explicit MemoryFile(const std::string& name) : fd_(memfd_create("orbulet-file", MFD_CLOEXEC)) {
    if (fd_ < 0) Refuse(name, std::string("no memory file: ") + std::strerror(errno));
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

  std::vector<unsigned char> Contents(const std::string& name) const {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) Refuse(name, std::strerror(errno));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) Refuse(name, std::string("cannot read the memory file back: ") +
                                     std::strerror(errno));
      done += static_cast<std::size_t>(got);
    }
    return bytes;
  }

 private:
  int fd_;
};

// Rows go to the encoder a block at a time: small enough that no
// frame-sized file buffer is made, large enough for OpenEXR to compress a
// block's chunks on its threads.
constexpr long long kBlockRows = 64;

void WriteRows(OIIO::ImageOutput& output, const LibraryFileSpec& file, const OIIO::ImageSpec& spec,
               FileValues handed, const LibraryRowFill& fill, const std::string& name);

std::vector<unsigned char> Encode(const LibraryFileSpec& file, FileValues handed,
                                  const LibraryRowFill& fill, const std::string& name) {
  const OIIO::ImageSpec spec = SpecOf(file);
  std::vector<unsigned char> bytes;
  // Both declared before the writer, so that they outlive it: a writer destroyed
  // while an error unwinds closes its file through the proxy.
  OIIO::Filesystem::IOVecOutput proxy(bytes);
  std::optional<MemoryFile> memory;
  auto output = OIIO::ImageOutput::create(file.library_name);
  if (!output) Refuse(name, OIIO::geterror());
  if (file.type == ImageFileType::kTiff) {
    // Given an IOProxy, the library's TIFF writer loses the image's
    // directory whenever it also writes an EXIF block (every file tagged
    // sRGB): the header then points at the EXIF block and no reader opens
    // the file. So TIFF files go through a real file, kept in memory.
    memory.emplace(name);
    if (!output->open(memory->path(), spec)) Refuse(name, output->geterror());
    WriteRows(*output, file, spec, handed, fill, name);
    return memory->Contents(name);
  }
  // Room for the raw pixels up front: the buffer never moves while it grows,
  // and the pages a smaller file leaves unused are never touched.
  bytes.reserve(spec.image_bytes() + 65536);
  if (!output->set_ioproxy(&proxy) || !output->open(name, spec)) {
    Refuse(name, output->geterror());
  }
  WriteRows(*output, file, spec, handed, fill, name);
  return bytes;
}

void WriteRows(OIIO::ImageOutput& output, const LibraryFileSpec& file, const OIIO::ImageSpec& spec,
               FileValues handed, const LibraryRowFill& fill, const std::string& name) {
  const OIIO::TypeDesc data_format = TypeOf(handed);
  const std::size_t row_bytes =
      static_cast<std::size_t>(spec.width) * spec.nchannels * data_format.size();
  std::vector<unsigned char> block(row_bytes *
                                   static_cast<std::size_t>(std::min<long long>(kBlockRows, file.height)));
  for (long long first = 0; first < file.height; first += kBlockRows) {
    const long long last = std::min(first + kBlockRows, file.height);
    fill(first, last, block.data());
    if (!output.write_scanlines(static_cast<int>(first), static_cast<int>(last), 0, data_format,
                                block.data())) {
      Refuse(name, output.geterror());
    }
  }
  if (!output.close()) Refuse(name, output.geterror());
}

void ConvertColors(float* pixels, long long width, long long height, const std::string& from,
                   const std::string& to, const std::string& name) {
  OIIO::ImageSpec spec(static_cast<int>(width), static_cast<int>(height), 4,
                       OIIO::TypeDesc::FLOAT);
  spec.alpha_channel = 3;
  OIIO::ImageBuf buffer(spec, pixels);
  if (!OIIO::ImageBufAlgo::colorconvert(buffer, buffer, from, to, /*unpremult=*/false)) {
    Refuse(name,
           "cannot convert from colour space " + from + " to " + to + ": " + buffer.geterror());
  }
}

std::vector<std::string> ColorspaceNames() { return OIIO::ColorConfig().getColorSpaceNames(); }

void SetThreads(int threads) {
  OIIO::attribute("threads", threads);
  OIIO::attribute("exr_threads", threads);
}

constexpr ImageLibrary kTable = {&ReadHeader, &ReadImage, &Encode, &ConvertColors,
                                 &ColorspaceNames, &SetThreads};

}  // namespace
}  // namespace host

extern "C" __attribute__((visibility("default"))) const host::ImageLibrary* OrbuletImageLibrary() {
  return &host::kTable;
}
