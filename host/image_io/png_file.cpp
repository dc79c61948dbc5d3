#include "host/image_io/png_file.h"

#include <png.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/image_io/image_file_error.h"

namespace host {
namespace {

constexpr std::size_t kSignatureBytes = 8;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  // libpng's documented way out of a failed read is a jump back to the
  // setjmp in Reader::Run (no C++ object lives between the two).
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  *why = message;
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// One read of one file: the header, and the pixels when asked for.
class Reader {
 public:
  explicit Reader(const std::filesystem::path& path) : path_(path) {
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_) Fail("cannot open the file");
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why_, &OnError, &OnWarning);
    if (png_ == nullptr) Fail("out of memory");
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) Fail("out of memory");
  }
  ~Reader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  ImageHeader Header() {
    ImageHeader header;
    if (!ReadInfo()) Fail(why_);
    CheckDataCanFill();
    header.width = png_get_image_width(png_, info_);
    header.height = png_get_image_height(png_, info_);
    header.depth = png_get_bit_depth(png_, info_) == 16 ? Depth::k16 : Depth::k8;
    return header;
  }

  DecodedImage Pixels() {
    DecodedImage image;
    std::vector<png_bytep> rows;
    if (!ReadInfo()) Fail(why_);
    CheckDataCanFill();
    if (!Decode(image, rows)) Fail(why_);
    return image;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw ImageFileError("cannot read image " + path_.string() + ": " + why);
  }

  // Deflate packs at most 1032 bytes into one (a run of 258-byte copies, two
  // bits each), so a file smaller than its rows' bytes / 1032 holds no such
  // image: a header can declare 30000 x 30000 pixels in a file of 65 bytes,
  // and the decode would allocate gigabytes before finding the data gone.
  void CheckDataCanFill() const {
    constexpr std::uint64_t kLargestRatio = 1032;
    const std::uint64_t width = png_get_image_width(png_, info_);
    const std::uint64_t height = png_get_image_height(png_, info_);
    const std::uint64_t bits = static_cast<std::uint64_t>(png_get_channels(png_, info_)) *
                               png_get_bit_depth(png_, info_);
    const std::uint64_t row_bytes = (width * bits + 7) / 8;
    std::error_code error;
    const std::uintmax_t file_bytes = std::filesystem::file_size(path_, error);
    if (error) return;
    if (height * row_bytes > kLargestRatio * file_bytes + 1024) {
      throw ImageFileError("cannot read image " + path_.string() + ": it declares " +
                           std::to_string(width) + " x " + std::to_string(height) +
                           " pixels, more than its " + std::to_string(file_bytes) +
                           " bytes can hold (the file is cut short or damaged)");
    }
  }

  // The steps that may call OnError sit in functions without C++ objects
  // of their own, each with its setjmp; false when the file was refused.
  bool ReadInfo() {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_init_io(png_, file_.get());
    png_read_info(png_, info_);
    return true;
  }

  // The transformations the image library applies, then the whole image.
  bool Decode(DecodedImage& image, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png_))) return false;
    const int color_type = png_get_color_type(png_, info_);
    const int bit_depth = png_get_bit_depth(png_, info_);
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png_);
    if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png_);
    if (bit_depth == 16 && std::endian::native == std::endian::little) png_set_swap(png_);
    png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    image.width = png_get_image_width(png_, info_);
    image.height = png_get_image_height(png_, info_);
    image.channels = png_get_channels(png_, info_);
    image.depth = bit_depth == 16 ? Depth::k16 : Depth::k8;
    const std::size_t row_bytes = png_get_rowbytes(png_, info_);
    image.bytes.resize(row_bytes * static_cast<std::size_t>(image.height));
    rows.resize(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = image.bytes.data() + y * row_bytes;
    png_read_image(png_, rows.data());
    png_read_end(png_, nullptr);
    return true;
  }

  std::filesystem::path path_;
  File file_;
  std::string why_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace

bool IsPngFile(const std::filesystem::path& path) {
  const File file(std::fopen(path.c_str(), "rb"));
  std::array<unsigned char, kSignatureBytes> signature{};
  return file && std::fread(signature.data(), 1, signature.size(), file.get()) == signature.size() &&
         png_sig_cmp(signature.data(), 0, signature.size()) == 0;
}

ImageHeader ReadPngHeader(const std::filesystem::path& path) { return Reader(path).Header(); }

DecodedImage ReadPngFile(const std::filesystem::path& path) { return Reader(path).Pixels(); }

}  // namespace host
