// Images owned by the host: the input layer, output worlds and the temporary
// worlds the module asks for. Rows are padded (rowbytes exceeds width times
// the pixel size) so that code ignoring rowbytes reads the wrong pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "sdk/effect_api.h"

namespace host {

class BufferPool;  // host/core/session/buffer_pool.h
class PixelFile;    // host/core/session/internal/pixel_file.h
class PixelFileView;
class PixelFileWriter;

// Pixel depth of a world: 8 or 16 bits per channel, or 32-bit float.
enum class Depth { k8, k16, kFloat };

PF_PixelFormat PixelFormatOf(Depth depth);            // "argb", "ae16", "ae32"
std::optional<Depth> DepthOfFormat(PF_PixelFormat format);
A_long BytesPerPixel(Depth depth);                    // 4, 8, 16
A_short BitDepthOf(Depth depth);                      // 8, 16, 32 (smart render's bitdepth)

// Pixel format of any world: worlds made by this host carry their format in
// host_reserved; any other world is told apart by its deep flag alone.
PF_PixelFormat PixelFormatOf(const PF_EffectWorld& world);

// Extra pixels at the end of every row.
inline constexpr A_long kRowPaddingPixels = 3;

// What a new world's bytes hold.
enum class InitialPixels {
  kClear,  // transparent black
  kJunk,   // a fixed pattern (0xA5 bytes), so that reading unwritten pixels shows
  kUnset,  // whatever the buffer held: for a maker that sets every pixel itself
};

class OwnedWorld {
 public:
  OwnedWorld();  // 0 x 0, 8-bit
  // Pixels start transparent black when `clear`, else hold the junk pattern.
  static OwnedWorld Make(A_long width, A_long height, Depth depth,
                         bool clear = true);
  // Pixels from `pool` (fresh memory when null), to which they return when
  // the world goes; the pool lives as long as its worlds.
  static OwnedWorld Make(A_long width, A_long height, Depth depth, InitialPixels initial,
                         const std::shared_ptr<BufferPool>& pool);
  // A world record that reports success but has no pixels (data null).
  static OwnedWorld MakeWithoutPixels(A_long width, A_long height, Depth depth);
  // The bytes Make allocates for a world of this size and depth, for a
  // caller that must know before it asks (a render's memory budget).
  static std::uint64_t BytesFor(A_long width, A_long height, Depth depth);

  OwnedWorld(OwnedWorld&&) noexcept;
  OwnedWorld& operator=(OwnedWorld&&) noexcept;
  OwnedWorld(const OwnedWorld&) = delete;
  OwnedWorld& operator=(const OwnedWorld&) = delete;
  ~OwnedWorld();

  // Same pixels, size, origin and format; the copy's pixels from `pool`
  // (fresh memory when null).
  // A copy-on-write world's clone is a new view of its pixels (no copy).
  OwnedWorld Clone(const std::shared_ptr<BufferPool>& pool = nullptr) const;

  // `source` with its pixels moved into a sealed memory file that its clones
  // map copy-on-write: a clone then costs a mapping instead of a copy, and
  // the pages nobody writes exist once however many clones read them; a
  // clone's writes stay its own. `source` itself where the system has no
  // memory files, or when it already is such a world.
  static OwnedWorld CopyOnWrite(OwnedWorld source);

  // Whether this world and `other` hold the same bytes (padding included),
  // told without reading them all: for clones of one copy-on-write world,
  // from the pages each wrote. Nullopt for any other pair, when both wrote,
  // or where the system does not tell which pages were written.
  std::optional<bool> SameBytesKnown(const OwnedWorld& other) const;

  // For a copy-on-write world that nobody writes and the host read once
  // (to build its table): unmaps the pages it read, which stay in the file,
  // so that the system does not count them again beside the clones that
  // map them. Nothing for other worlds.
  void ForgetReadPages() const;

  // The record to hand to the module; its address stays fixed when the
  // OwnedWorld is moved.
  PF_EffectWorld* world();
  const PF_EffectWorld& world() const;

  Depth depth() const;
  PF_PixelFormat format() const { return PixelFormatOf(depth()); }
  A_long width() const;
  A_long height() const;
  A_long rowbytes() const;
  bool has_pixels() const;
  void SetOrigin(A_long origin_x, A_long origin_y);

  // Pixel (x, y) counted from the world's first pixel (not its origin).
  PF_Pixel8& Pixel8(A_long x, A_long y);
  PF_Pixel16& Pixel16(A_long x, A_long y);
  PF_PixelFloat& PixelFloat(A_long x, A_long y);
  const PF_Pixel8& Pixel8(A_long x, A_long y) const;
  const PF_Pixel16& Pixel16(A_long x, A_long y) const;
  const PF_PixelFloat& PixelFloat(A_long x, A_long y) const;
  // Pixel (x, y) at any depth with 1.0 as full intensity (8 bits / 255,
  // 16 bits / 32768).
  PF_PixelFloat ReadAsFloat(A_long x, A_long y) const;

 private:
  friend class CopyOnWriteRows;
  struct Storage;
  explicit OwnedWorld(std::nullptr_t);  // no storage yet
  void AdoptView(std::shared_ptr<const PixelFile> file, PixelFileView view);
  std::byte* PixelAddress(A_long x, A_long y) const;
  std::unique_ptr<Storage> storage_;
};

// A copy-on-write world (OwnedWorld::CopyOnWrite) written row by row
// straight into its memory file, for a maker of rows one at a time (a
// decoder): the world never sits whole in memory of its own first, which
// the file would copy and the system would fault in, page by page, on the
// thread a render's every core waits for. Where the system offers no
// memory file, or refuses its bytes, the rows go into an ordinary world.
//
//   CopyOnWriteRows rows(width, height, Depth::k8);
//   for (A_long y = 0; y < height; ++y) Decode(y, rows.Row(y));
//   OwnedWorld layer = rows.Finish();
class CopyOnWriteRows {
 public:
  CopyOnWriteRows(A_long width, A_long height, Depth depth);
  CopyOnWriteRows(const CopyOnWriteRows&) = delete;
  CopyOnWriteRows& operator=(const CopyOnWriteRows&) = delete;
  ~CopyOnWriteRows();

  A_long rowbytes() const { return world_.rowbytes(); }

  // Where row y goes: rowbytes of the world, every byte (padding too) to be
  // written. Rows are asked for in order, each written before the next is
  // asked for.
  std::byte* Row(A_long y);

  // The world, once every row is written; the writer is spent.
  OwnedWorld Finish();

 private:
  bool Flush();        // the band's rows into the file
  void LeaveTheFile();  // the rows written so far into a world of their own

  OwnedWorld world_;  // the record; its pixels once in an ordinary world
  std::unique_ptr<PixelFileWriter> file_;
  std::unique_ptr<std::byte[]> band_;  // rows [band_first_, band_first_ + band_rows_)
  A_long band_rows_ = 0;
  A_long band_first_ = 0;
  A_long band_used_ = 0;  // rows of the band handed out
};

}  // namespace host
