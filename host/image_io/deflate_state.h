// The level-1 compressor's state, placed so that the bytes it writes depend
// on its input alone.
//
// On x86-64 the library's level-1 compressor (every vector variant) hashes
// the wrong register at the first bytes of a stream: where it should hash
// input bytes 2 to 5 it hashes bits 16 to 47 of the state's own address, and
// marks that hash-table slot as holding position 2. Most of the time the
// slot is never looked at before it is overwritten; now and then a later
// look-up finds it and takes a different one of two equally long matches,
// so the same pixels made files that differ in a few bytes depending on
// where the allocator had put the state (which thread, what it freed
// before). Placing the state at an address whose hash is the hash of bytes
// 2 to 5 makes that mark the one the compressor means to make.
#pragma once

#include <isa-l/igzip_lib.h>

#include <cstddef>
#include <cstdint>

namespace host {

// The compressor's hash of four input bytes read as a little-endian word:
// CRC-32C from zero, cut to the level-1 table's 8192 slots.
std::uint32_t DeflateHashSlot(std::uint32_t word);

// The slot the compressor marks for a state at `address`.
std::uint32_t DeflateHashSlotOf(const void* address);

// The slot the compressor should mark at the start of `input` (bytes 2 to 5;
// missing bytes count as zero, and a stream that short never reaches the
// faulty code).
std::uint32_t DeflateHashSlotOfStart(const unsigned char* input, std::size_t size);

// A zeroed compressor state in pages of its own at an address whose slot is
// `slot`. Should no such address be free, the state lives wherever the
// system puts it and the bytes are as the library alone makes them.
class DeflateState {
 public:
  explicit DeflateState(std::uint32_t slot);
  ~DeflateState();
  DeflateState(const DeflateState&) = delete;
  DeflateState& operator=(const DeflateState&) = delete;

  isal_zstream* get() const { return stream_; }

 private:
  isal_zstream* stream_;
};

}  // namespace host
