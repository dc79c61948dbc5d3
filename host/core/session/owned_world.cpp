/*
 * Makes and copies pixel worlds whose bytes lie either in a buffer of their own or in a private
 * view of a sealed file that clones share. Storage has room for both kinds and world.data points
 * at the one in use, so the pixel accessors need not tell them apart. CopyOnWrite and
 * CopyOnWriteRows make the file-backed kind and Clone maps further views of it; where the system
 * refuses, the pixels stay in or return to ordinary memory. SameBytesKnown uses the shared file to
 * compare two clones without reading them whole.
 */
#include "host/core/session/owned_world.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "host/core/session/internal/buffer_pool.h"
#include "host/core/session/internal/pixel_file.h"
#include "host/core/session/internal/pixel_values.h"
#include "host/core/pixels/large_buffer.h"

namespace host {
namespace {

// The padding is counted in pixels, so its bytes grow with the depth: one pixel of it takes 4
// bytes at 8 bits and 16 in float. Rows must therefore be stepped by rowbytes, not by the width.
A_long RowBytes(A_long width, Depth depth) {
  return (width + kRowPaddingPixels) * BytesPerPixel(depth);
}

// What host_reserved of this host's worlds points at. The marker tells such a
// world from one whose host_reserved was set by somebody else.
struct WorldTag {
  static constexpr A_u_long kMarker = 0x4F574C44u;
  A_u_long marker = kMarker;
  PF_PixelFormat format = PF_PixelFormat_ARGB32;
};

// Fills worlds that were not asked to be clear, so that pixels nobody wrote do not pass for
// transparent black.
constexpr std::byte kJunk{0xA5};

}  // namespace

// Lives on the heap because world.host_reserved points at the tag beside it: moving an OwnedWorld
// moves only the pointer to this object, and the addresses inside stay good. A copy would point
// into its source, hence none is allowed.
struct OwnedWorld::Storage {
  Storage() = default;
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;
  ~Storage() {
    if (pool) pool->Give(std::move(pixels), bytes);
  }

  PF_EffectWorld world{};
  WorldTag tag;
  Depth depth = Depth::k8;
  // Large images get huge pages: the module reads its input at scattered
  // places, and fresh frames fault in far fewer pages.
  LargeBuffer<std::byte> pixels;
  std::size_t bytes = 0;  // as allocated: at least one
  std::shared_ptr<BufferPool> pool;  // where `pixels` return; null: freed
  // Or the pixels are a view of a file that clones share (pixels unused).
  std::shared_ptr<const PixelFile> file;
  PixelFileView view;

  std::byte* data() const { return static_cast<std::byte*>(world.data); }
};

PF_PixelFormat PixelFormatOf(Depth depth) {
  switch (depth) {
    case Depth::k8: return PF_PixelFormat_ARGB32;
    case Depth::k16: return PF_PixelFormat_ARGB64;
    case Depth::kFloat: return PF_PixelFormat_ARGB128;
  }
  return PF_PixelFormat_INVALID;
}

std::optional<Depth> DepthOfFormat(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB32: return Depth::k8;
    case PF_PixelFormat_ARGB64: return Depth::k16;
    case PF_PixelFormat_ARGB128: return Depth::kFloat;
    default: return std::nullopt;
  }
}

A_long BytesPerPixel(Depth depth) {
  switch (depth) {
    case Depth::k8: return 4;
    case Depth::k16: return 8;
    case Depth::kFloat: return 16;
  }
  return 4;
}

A_short BitDepthOf(Depth depth) {
  switch (depth) {
    case Depth::k8: return 8;
    case Depth::k16: return 16;
    case Depth::kFloat: return 32;
  }
  return 8;
}

// Without the tag only the DEEP flag is left to go by, so such a world comes out as 8 or 16 bits,
// never float.
PF_PixelFormat PixelFormatOf(const PF_EffectWorld& world) {
  const auto* tag = static_cast<const WorldTag*>(world.host_reserved);
  if (tag != nullptr && tag->marker == WorldTag::kMarker) return tag->format;
  return (world.world_flags & PF_WorldFlag_DEEP) ? PF_PixelFormat_ARGB64
                                                 : PF_PixelFormat_ARGB32;
}

// A world of 0 by 0 still gets a buffer of one byte, so has_pixels() is true for it.
OwnedWorld::OwnedWorld() : OwnedWorld(Make(0, 0, Depth::k8)) {}

// Widened to 64 bits before multiplying: 40000 rows of 160000 bytes make 6.4 billion, more than 32
// bits hold.
std::uint64_t OwnedWorld::BytesFor(A_long width, A_long height, Depth depth) {
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(RowBytes(width, depth)) * static_cast<std::uint64_t>(height);
  // At least one byte, so that even an empty world has a data pointer.
  return bytes == 0 ? 1 : bytes;
}

// world.data stays null, and has_pixels() false, until the caller gives the world a buffer or a
// view.
OwnedWorld OwnedWorld::MakeWithoutPixels(A_long width, A_long height,
                                         Depth depth) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative world size");
  // The null constructor is needed here: the default one calls Make, which calls this function,
  // and would recurse without end.
  OwnedWorld result(nullptr);
  result.storage_ = std::make_unique<Storage>();
  Storage& s = *result.storage_;
  s.depth = depth;
  s.tag.format = PixelFormatOf(depth);
  // Float has no flag of its own here; the tag alone tells it.
  s.world.world_flags = depth == Depth::k16 ? PF_WorldFlag_DEEP : 0;
  s.world.rowbytes = RowBytes(width, depth);
  s.world.width = width;
  s.world.height = height;
  s.world.extent_hint = {0, 0, width, height};
  s.world.host_reserved = &s.tag;
  return result;
}

OwnedWorld OwnedWorld::Make(A_long width, A_long height, Depth depth,
                            bool clear) {
  return Make(width, height, depth, clear ? InitialPixels::kClear : InitialPixels::kJunk,
              nullptr);
}

// With kUnset the buffer holds whatever was there before, so the caller must write every byte,
// padding included.
OwnedWorld OwnedWorld::Make(A_long width, A_long height, Depth depth, InitialPixels initial,
                            const std::shared_ptr<BufferPool>& pool) {
  OwnedWorld result = MakeWithoutPixels(width, height, depth);
  Storage& s = *result.storage_;
  // Unlike s.bytes this can be 0: an empty world owns one byte but has none filled.
  const std::size_t bytes = static_cast<std::size_t>(s.world.rowbytes) *
                            static_cast<std::size_t>(height);
  s.bytes = static_cast<std::size_t>(BytesFor(width, height, depth));
  s.pixels = pool ? pool->Take(s.bytes) : LargeBuffer<std::byte>(s.bytes, Access::kStreamed);
  s.pool = pool;
  if (initial != InitialPixels::kUnset) {
    std::memset(s.pixels.data(), initial == InitialPixels::kClear ? 0 : static_cast<int>(kJunk),
                bytes);
  }
  s.world.data = s.pixels.data();
  return result;
}

OwnedWorld::OwnedWorld(std::nullptr_t) {}
// Defaulted here, where Storage is complete, since deleting one needs its definition.
OwnedWorld::OwnedWorld(OwnedWorld&&) noexcept = default;
OwnedWorld& OwnedWorld::operator=(OwnedWorld&&) noexcept = default;
OwnedWorld::~OwnedWorld() = default;

// Keeps the origin as well as the pixels. The pool serves only the last resort, a full copy into a
// buffer; a new view takes nothing from it.
OwnedWorld OwnedWorld::Clone(const std::shared_ptr<BufferPool>& pool) const {
  if (!has_pixels()) {
    OwnedWorld copy = MakeWithoutPixels(width(), height(), depth());
    copy.SetOrigin(storage_->world.origin_x, storage_->world.origin_y);
    return copy;
  }
  if (storage_->file) {
    // A new view shares every page this one did not write; those it wrote
    // are copied over.
    PixelFileView view = storage_->file->Map();
    // If either step fails, the new view is unmapped on leaving the block and the full copy below
    // takes over.
    if (view.mapped() && storage_->file->CopyWrittenPages(storage_->view, view)) {
      OwnedWorld copy = MakeWithoutPixels(width(), height(), depth());
      copy.AdoptView(storage_->file, std::move(view));
      copy.SetOrigin(storage_->world.origin_x, storage_->world.origin_y);
      return copy;
    }
  }
  // Every byte is copied over, padding included, so none needs setting first.
  OwnedWorld copy = Make(width(), height(), depth(), InitialPixels::kUnset, pool);
  // The counts agree because both come from BytesFor with the same size and depth; a view's file
  // was made at that size too.
  std::memcpy(copy.storage_->data(), storage_->data(), storage_->bytes);
  copy.SetOrigin(storage_->world.origin_x, storage_->world.origin_y);
  return copy;
}

// Gives the source back as it came when it has no pixels, is a view already, or the system refuses
// a file or a mapping. Callers thus get a usable world either way, only without the sharing.
OwnedWorld OwnedWorld::CopyOnWrite(OwnedWorld source) {
  Storage& s = *source.storage_;
  if (!source.has_pixels() || s.file) return source;
  std::shared_ptr<const PixelFile> file = PixelFile::Create(s.data(), s.bytes);
  PixelFileView view = file ? file->Map() : PixelFileView();
  if (!view.mapped()) return source;
  OwnedWorld result = MakeWithoutPixels(source.width(), source.height(), source.depth());
  result.AdoptView(std::move(file), std::move(view));
  result.SetOrigin(s.world.origin_x, s.world.origin_y);
  return result;
}

namespace {

// Rows written to the file at once: few calls, a band that stays in cache.
constexpr std::size_t kBandBytes = 256 * 1024;

}  // namespace

// Rows are gathered in a band and go to the file a band at a time. Without a file they are written
// straight into the world's own memory.
CopyOnWriteRows::CopyOnWriteRows(A_long width, A_long height, Depth depth)
    : world_(OwnedWorld::MakeWithoutPixels(width, height, depth)) {
  const std::size_t bytes = static_cast<std::size_t>(OwnedWorld::BytesFor(width, height, depth));
  const std::size_t row = static_cast<std::size_t>(world_.rowbytes());
  // No file for an empty world: a row of 0 bytes would divide by zero below, and a height of 0
  // would put the clamp's upper bound under its lower one.
  if (height > 0 && row > 0) file_ = PixelFileWriter::Begin(bytes);
  if (!file_) {
    LeaveTheFile();
    return;
  }
  // Rows of 16000 bytes give 262144 / 16000 = 16 to a band; rows of 300000 give 0, raised to 1.
  band_rows_ = static_cast<A_long>(std::clamp<std::size_t>(kBandBytes / row, 1,
                                                           static_cast<std::size_t>(height)));
  band_ = std::make_unique<std::byte[]>(static_cast<std::size_t>(band_rows_) * row);
}

CopyOnWriteRows::~CopyOnWriteRows() = default;

// Rows are to be asked for from top to bottom, and each filled before the next call, which may
// write the band out and reuse it. With bands of 16 rows, Row(16) first flushes rows 0 to 15, then
// starts the band again at 16.
std::byte* CopyOnWriteRows::Row(A_long y) {
  const std::size_t row = static_cast<std::size_t>(world_.rowbytes());
  if (file_ && y - band_first_ >= band_rows_ && !Flush()) LeaveTheFile();
  if (!file_) return world_.storage_->data() + static_cast<std::size_t>(y) * row;
  if (band_used_ == 0) band_first_ = y;
  band_used_ = y - band_first_ + 1;
  return band_.get() + static_cast<std::size_t>(y - band_first_) * row;
}

// On failure the band and its counters stay untouched, which LeaveTheFile relies on to recover the
// rows.
bool CopyOnWriteRows::Flush() {
  const std::size_t row = static_cast<std::size_t>(world_.rowbytes());
  if (band_used_ > 0 && !file_->Write(static_cast<std::size_t>(band_first_) * row, band_.get(),
                                      static_cast<std::size_t>(band_used_) * row)) {
    return false;
  }
  band_first_ += band_used_;
  band_used_ = 0;
  return true;
}

// Moves the work into ordinary memory, after which Row gives addresses there. With 16 rows in the
// file and 5 in the band, rows 0 to 15 are read back and 16 to 20 copied from the band. The
// constructor calls it with no file, when there is nothing to bring over.
void CopyOnWriteRows::LeaveTheFile() {
  OwnedWorld::Storage& s = *world_.storage_;
  s.bytes = static_cast<std::size_t>(OwnedWorld::BytesFor(world_.width(), world_.height(),
                                                           world_.depth()));
  s.pixels = LargeBuffer<std::byte>(s.bytes, Access::kStreamed);
  s.world.data = s.pixels.data();
  if (!file_) return;
  // What reached the file comes back; the band's rows are copied over.
  const std::size_t row = static_cast<std::size_t>(world_.rowbytes());
  const std::size_t written = static_cast<std::size_t>(band_first_) * row;
  // The rows already written exist nowhere else, so a refused read cannot be made good and has to
  // throw.
  if (written > 0 && !file_->Read(0, s.data(), written)) throw std::bad_alloc();
  std::memcpy(s.data() + written, band_.get(), static_cast<std::size_t>(band_used_) * row);
  file_.reset();
  band_.reset();
}

// Moves the world out, so it is the last call on this object.
OwnedWorld CopyOnWriteRows::Finish() {
  if (file_ && !Flush()) LeaveTheFile();
  if (!file_) return std::move(world_);
  std::shared_ptr<const PixelFile> file = file_->Seal();
  if (!file) {
    // A failed Seal leaves the writer usable, so its bytes can still be read back.
    LeaveTheFile();
    return std::move(world_);
  }
  file_.reset();
  band_.reset();
  PixelFileView view = file->Map();
  if (view.mapped()) {
    world_.AdoptView(std::move(file), std::move(view));
    return std::move(world_);
  }
  // Sealed but no view: the bytes come back into a world of their own.
  OwnedWorld::Storage& s = *world_.storage_;
  // LeaveTheFile cannot serve here: it reads through the writer, which Seal has spent.
  s.bytes = file->size();
  s.pixels = LargeBuffer<std::byte>(s.bytes, Access::kStreamed);
  s.world.data = s.pixels.data();
  if (!file->Read(0, s.data(), s.bytes)) throw std::bad_alloc();
  return std::move(world_);
}

// The size is read before the file pointer is moved, and the address is taken from the view in its
// final place.
void OwnedWorld::AdoptView(std::shared_ptr<const PixelFile> file, PixelFileView view) {
  Storage& s = *storage_;
  s.bytes = file->size();
  s.file = std::move(file);
  s.view = std::move(view);
  s.world.data = s.view.data();
}

// Both unchanged gives true, and just one changed gives false, since the other still holds the
// file's bytes. Two changed views may have received the same new bytes, so that stays unknown, as
// do worlds that share no file.
std::optional<bool> OwnedWorld::SameBytesKnown(const OwnedWorld& other) const {
  const std::shared_ptr<const PixelFile>& file = storage_->file;
  if (!file || file != other.storage_->file) return std::nullopt;
  const std::optional<bool> mine = file->Unchanged(storage_->view);
  const std::optional<bool> theirs = file->Unchanged(other.storage_->view);
  if (!mine || !theirs || (!*mine && !*theirs)) return std::nullopt;  // both wrote: compare
  return *mine == *theirs;
}

void OwnedWorld::ForgetReadPages() const {
  if (storage_->file) storage_->file->ForgetReadPages(storage_->view);
}

PF_EffectWorld* OwnedWorld::world() { return &storage_->world; }
const PF_EffectWorld& OwnedWorld::world() const { return storage_->world; }
Depth OwnedWorld::depth() const { return storage_->depth; }
A_long OwnedWorld::width() const { return storage_->world.width; }
A_long OwnedWorld::height() const { return storage_->world.height; }
A_long OwnedWorld::rowbytes() const { return storage_->world.rowbytes; }
bool OwnedWorld::has_pixels() const { return storage_->world.data != nullptr; }

void OwnedWorld::SetOrigin(A_long origin_x, A_long origin_y) {
  storage_->world.origin_x = origin_x;
  storage_->world.origin_y = origin_y;
}

// Padding counts as outside, though its bytes exist. At 16 bits with rows of 256 bytes, pixel (3,
// 2) lies at 2 * 256 + 3 * 8 = 536.
std::byte* OwnedWorld::PixelAddress(A_long x, A_long y) const {
  if (!has_pixels() || x < 0 || y < 0 || x >= width() || y >= height()) {
    throw std::out_of_range("pixel outside the world");
  }
  return storage_->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowbytes()) +
         static_cast<std::size_t>(x) * static_cast<std::size_t>(BytesPerPixel(depth()));
}

// The caller must pick the accessor that matches depth(): the address is stepped by the world's
// depth, whatever type is read there.
PF_Pixel8& OwnedWorld::Pixel8(A_long x, A_long y) {
  return *reinterpret_cast<PF_Pixel8*>(PixelAddress(x, y));
}
PF_Pixel16& OwnedWorld::Pixel16(A_long x, A_long y) {
  return *reinterpret_cast<PF_Pixel16*>(PixelAddress(x, y));
}
PF_PixelFloat& OwnedWorld::PixelFloat(A_long x, A_long y) {
  return *reinterpret_cast<PF_PixelFloat*>(PixelAddress(x, y));
}
const PF_Pixel8& OwnedWorld::Pixel8(A_long x, A_long y) const {
  return *reinterpret_cast<const PF_Pixel8*>(PixelAddress(x, y));
}
const PF_Pixel16& OwnedWorld::Pixel16(A_long x, A_long y) const {
  return *reinterpret_cast<const PF_Pixel16*>(PixelAddress(x, y));
}
const PF_PixelFloat& OwnedWorld::PixelFloat(A_long x, A_long y) const {
  return *reinterpret_cast<const PF_PixelFloat*>(PixelAddress(x, y));
}

// Full scale becomes 1 at either integer depth: 255 at 8 bits, 32768 at 16, where 16384 gives 0.5.
// Float pixels are returned as stored, without clamping.
PF_PixelFloat OwnedWorld::ReadAsFloat(A_long x, A_long y) const {
  switch (depth()) {
    case Depth::k8: return FloatOf(Pixel8(x, y));
    case Depth::k16: return FloatOf(Pixel16(x, y));
    case Depth::kFloat: return PixelFloat(x, y);
  }
  return {};
}

}  // namespace host
