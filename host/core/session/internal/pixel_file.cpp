/*
 * Keeps pixels in a sealed memory file whose pages are shared by many private mappings until one
 * of them writes. PixelFileWriter creates and fills the file, then Seal passes its descriptor to a
 * PixelFile, and Map gives out copy-on-write views. WrittenPagesOf asks the kernel which pages of
 * a view were written, so that comparing, copying and dropping pages need not go through all the
 * pixels. Without Linux, the operations that can report failure do so, and the caller has to work
 * without a file.
 */
#include "host/core/session/internal/pixel_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#ifdef __linux__
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace host {

#ifdef __linux__
namespace {

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

// Loops because pread may return fewer bytes than asked. It leaves the descriptor's file position
// alone, so readers of one descriptor do not disturb each other. Reaching the end of the file
// early counts as failure.
bool ReadAll(int descriptor, std::byte* bytes, std::size_t size, std::size_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        pread(descriptor, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// /proc/self/pagemap holds one 64-bit entry per virtual page.
constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
constexpr std::uint64_t kSwapped = std::uint64_t{1} << 62;
constexpr std::uint64_t kFileOrShared = std::uint64_t{1} << 61;

// A page of a private file mapping that the process wrote is its own
// anonymous page: in memory without the file bit, or swapped out.
bool Written(std::uint64_t entry) {
  // An untouched page has neither the present nor the swapped bit, and a page only read is present
  // with the file bit set; both count as not written.
  return (entry & kSwapped) != 0 || ((entry & kPresent) != 0 && (entry & kFileOrShared) == 0);
}

}  // namespace

PixelFileView::~PixelFileView() {
  if (data_ != nullptr) munmap(data_, size_);
}

std::unique_ptr<PixelFileWriter> PixelFileWriter::Begin(std::size_t size) {
  if (size == 0) return nullptr;
  // Without MFD_ALLOW_SEALING the seals that Seal adds later would be refused.
  const int descriptor = memfd_create("orbulet-pixels", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (descriptor < 0) return nullptr;
  // The new length reads as zeros, so ranges that are never written hold zeros.
  if (ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
    close(descriptor);
    return nullptr;
  }
  return std::unique_ptr<PixelFileWriter>(new PixelFileWriter(descriptor, size));
}

PixelFileWriter::~PixelFileWriter() {
  if (descriptor_ >= 0) close(descriptor_);
}

// Has to come before Seal succeeds: after that descriptor_ is -1 and a write of any bytes fails.
bool PixelFileWriter::Write(std::size_t offset, const std::byte* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote =
        pwrite(descriptor_, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool PixelFileWriter::Read(std::size_t offset, std::byte* bytes, std::size_t size) const {
  return ReadAll(descriptor_, bytes, size, offset);
}

std::shared_ptr<const PixelFile> PixelFileWriter::Seal() {
  // Sealed: no mapping or descriptor can change the bytes the views share.
  constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
  if (fcntl(descriptor_, F_ADD_SEALS, kSeals) != 0) return nullptr;
  // The exchange moves ownership, so the writer's destructor does not close the descriptor the
  // PixelFile now holds. If sealing failed, the writer still owns it.
  return std::shared_ptr<const PixelFile>(new PixelFile(std::exchange(descriptor_, -1), size_));
}

bool PixelFile::Read(std::size_t offset, std::byte* bytes, std::size_t size) const {
  return ReadAll(descriptor_, bytes, size, offset);
}

std::shared_ptr<const PixelFile> PixelFile::Create(const std::byte* bytes, std::size_t size) {
  const std::unique_ptr<PixelFileWriter> writer = PixelFileWriter::Begin(size);
  if (!writer || !writer->Write(0, bytes, size)) return nullptr;
  return writer->Seal();
}

// Views already mapped stay usable, since a mapping keeps the memory file alive without the
// descriptor.
PixelFile::~PixelFile() { close(descriptor_); }

PixelFileView PixelFile::Map() const {
  // MAP_PRIVATE is what permits a writable mapping of a write-sealed file: a write goes to the
  // view's own copy of the page.
  void* data = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor_, 0);
  if (data == MAP_FAILED) return {};
  return PixelFileView(static_cast<std::byte*>(data), size_);
}

// Returns byte offsets from the view's start, in ascending order and a page apart or more. An
// empty list means nothing was written; nullopt means the kernel did not tell, and callers must
// not mix up the two.
std::optional<std::vector<std::size_t>> PixelFile::WrittenPagesOf(
    const PixelFileView& view) const {
  const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (pagemap < 0) return std::nullopt;
  const std::size_t page = PageSize();
  const std::size_t first = reinterpret_cast<std::uintptr_t>(view.data()) / page;
  // Rounds up to cover a partial last page: 10000 bytes with pages of 4096 make 3.
  const std::size_t pages = (size_ + page - 1) / page;
  std::vector<std::size_t> written;
  std::uint64_t entries[512];
  bool told = true;
  for (std::size_t start = 0; start < pages && told; start += std::size(entries)) {
    const std::size_t count = std::min(std::size(entries), pages - start);
    // Entries are indexed by virtual page number: with 4096-byte pages, address 0x10000 is page
    // 16, whose entry starts at byte 128.
    told = ReadAll(pagemap, reinterpret_cast<std::byte*>(entries), count * sizeof entries[0],
                   (first + start) * sizeof entries[0]);
    for (std::size_t i = 0; told && i < count; ++i) {
      if (Written(entries[i])) written.push_back((start + i) * page);
    }
  }
  close(pagemap);
  if (!told) return std::nullopt;
  return written;
}

// A written page is only a candidate, as the module may have stored the same bytes again, so it is
// compared with the file. Unwritten pages still show the sealed bytes and need no reading.
std::optional<bool> PixelFile::Unchanged(const PixelFileView& view) const {
  const std::optional<std::vector<std::size_t>> written = WrittenPagesOf(view);
  if (!written) return std::nullopt;
  const std::size_t page = PageSize();
  std::vector<std::byte> stored(page);
  for (const std::size_t offset : *written) {
    // The last page may be partial: of 10000 bytes, offset 8192 leaves 1808. Asking for a whole
    // page there would run past the end of the file and fail.
    const std::size_t length = std::min(page, size_ - offset);
    if (!ReadAll(descriptor_, stored.data(), length, offset)) return std::nullopt;
    if (std::memcmp(stored.data(), view.data() + offset, length) != 0) return false;
  }
  return true;
}

// Makes `to` equal to `from` if `to` is a view of this file not yet written to; pages written only
// in `to` keep their contents. False means nothing was copied.
bool PixelFile::CopyWrittenPages(const PixelFileView& from, const PixelFileView& to) const {
  const std::optional<std::vector<std::size_t>> written = WrittenPagesOf(from);
  if (!written) return false;
  const std::size_t page = PageSize();
  for (const std::size_t offset : *written) {
    std::memcpy(to.data() + offset, from.data() + offset, std::min(page, size_ - offset));
  }
  return true;
}

void PixelFile::ForgetReadPages(const PixelFileView& view) const {
  const std::optional<std::vector<std::size_t>> written = WrittenPagesOf(view);
  // On a private mapping MADV_DONTNEED discards the view's own pages, and written ones would fall
  // back to the file's bytes. It therefore runs only when the list is known and empty, and no
  // thread may write to the view meanwhile. Later reads fetch the pages from the file again.
  if (written && written->empty()) madvise(view.data(), size_, MADV_DONTNEED);
}

#else  // no memory files: the host copies

PixelFileView::~PixelFileView() = default;
// With no writer ever made, no PixelFile comes about either, and callers take their copying path
// from this null.
std::unique_ptr<PixelFileWriter> PixelFileWriter::Begin(std::size_t) { return nullptr; }
PixelFileWriter::~PixelFileWriter() = default;
bool PixelFileWriter::Write(std::size_t, const std::byte*, std::size_t) { return false; }
bool PixelFileWriter::Read(std::size_t, std::byte*, std::size_t) const { return false; }
std::shared_ptr<const PixelFile> PixelFileWriter::Seal() { return nullptr; }
std::shared_ptr<const PixelFile> PixelFile::Create(const std::byte*, std::size_t) {
  return nullptr;
}
PixelFile::~PixelFile() = default;
PixelFileView PixelFile::Map() const { return {}; }
bool PixelFile::Read(std::size_t, std::byte*, std::size_t) const { return false; }
std::optional<std::vector<std::size_t>> PixelFile::WrittenPagesOf(const PixelFileView&) const {
  return std::nullopt;
}
// Says "cannot tell", which is different from false for "changed".
std::optional<bool> PixelFile::Unchanged(const PixelFileView&) const { return std::nullopt; }
bool PixelFile::CopyWrittenPages(const PixelFileView&, const PixelFileView&) const {
  return false;
}
void PixelFile::ForgetReadPages(const PixelFileView&) const {}

#endif

// Empties the source, so that only one view unmaps the memory.
PixelFileView::PixelFileView(PixelFileView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

PixelFileView& PixelFileView::operator=(PixelFileView&& other) noexcept {
  // Takes over the old mapping and unmaps it on return, after the new one is in place.
  PixelFileView gone(std::move(*this));
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  return *this;
}

}  // namespace host
