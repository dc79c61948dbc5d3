// Host-internal: the bytes of a world that many calls read, kept once in a
// sealed memory file, and private copy-on-write views of them.
//
// Every render call gets its own world of the input layer, since a module
// may write into the world it is handed and that must not reach the next
// frame. Copying the layer for each call costs a frame-sized buffer and a
// pass over it per frame, and the host then compares the copy with the
// shared pixels before lending the call the shared summed-area table. A
// view costs neither: its pages are the file's until the call writes one,
// and only that page becomes the call's own. Which pages a view wrote the
// system tells through /proc/self/pagemap, so the comparison reads only
// those.
//
// Where the system has no memory files (or refuses one: descriptor or
// memory limits) Create returns null and the host copies as before.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace host {

class PixelFile;

// A private mapping of a whole PixelFile: reads see the file's bytes, writes
// go to pages of the view's own. Unmapped when it goes.
class PixelFileView {
 public:
  PixelFileView() = default;
  PixelFileView(PixelFileView&& other) noexcept;
  PixelFileView& operator=(PixelFileView&& other) noexcept;
  PixelFileView(const PixelFileView&) = delete;
  PixelFileView& operator=(const PixelFileView&) = delete;
  ~PixelFileView();

  std::byte* data() const { return data_; }
  bool mapped() const { return data_ != nullptr; }

 private:
  friend class PixelFile;
  PixelFileView(std::byte* data, std::size_t size) : data_(data), size_(size) {}
  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

// A PixelFile made a part at a time (rows as a decoder makes them), so that
// its bytes need not sit whole in memory of their own first.
class PixelFileWriter {
 public:
  // A file of `size` bytes to write; null where the system offers none.
  static std::unique_ptr<PixelFileWriter> Begin(std::size_t size);

  PixelFileWriter(const PixelFileWriter&) = delete;
  PixelFileWriter& operator=(const PixelFileWriter&) = delete;
  ~PixelFileWriter();

  // False when the system refuses the bytes (its memory limits).
  bool Write(std::size_t offset, const std::byte* bytes, std::size_t size);
  // Bytes written before, back (false when refused).
  bool Read(std::size_t offset, std::byte* bytes, std::size_t size) const;

  // The file, sealed against every write, and the writer spent; null when
  // it cannot be sealed, the writer left as it was.
  std::shared_ptr<const PixelFile> Seal();

 private:
  PixelFileWriter(int descriptor, std::size_t size) : descriptor_(descriptor), size_(size) {}
  int descriptor_ = -1;
  std::size_t size_ = 0;
};

class PixelFile {
 public:
  // A file holding `size` bytes from `bytes` that nobody can write
  // afterwards; null where the system offers no such file.
  static std::shared_ptr<const PixelFile> Create(const std::byte* bytes, std::size_t size);

  PixelFile(const PixelFile&) = delete;
  PixelFile& operator=(const PixelFile&) = delete;
  ~PixelFile();

  std::size_t size() const { return size_; }

  // A new view; unmapped (mapped() false) when the system refuses one.
  PixelFileView Map() const;

  // Bytes of the file read without mapping them (false when refused).
  bool Read(std::size_t offset, std::byte* bytes, std::size_t size) const;

  // Whether `view` (of this file) still holds the file's bytes: true when
  // it wrote no page or wrote back the same bytes, false when some byte
  // differs; nullopt when the system does not tell which pages it wrote.
  std::optional<bool> Unchanged(const PixelFileView& view) const;

  // Copies into `to` the pages `from` wrote, so that both views hold the
  // same bytes; false (nothing copied) when the system does not tell which.
  bool CopyWrittenPages(const PixelFileView& from, const PixelFileView& to) const;

  // Unmaps the pages `view` has read, which stay in the file and are mapped
  // again on the next read: the system counts a page once for each mapping
  // that holds it, so a view the host read once (to build a table) would
  // otherwise count the layer a second time beside the calls' views. Does
  // nothing unless the view wrote no page.
  void ForgetReadPages(const PixelFileView& view) const;

 private:
  friend class PixelFileWriter;
  PixelFile(int descriptor, std::size_t size) : descriptor_(descriptor), size_(size) {}
  // The offsets of the pages `view` wrote, in order; nullopt when unknown.
  std::optional<std::vector<std::size_t>> WrittenPagesOf(const PixelFileView& view) const;

  int descriptor_ = -1;
  std::size_t size_ = 0;
};

}  // namespace host
