/*
 * Turns a frame into bytes on disk and back without loss, choosing the format by depth: integer
 * frames go through the PAM pair of functions, float frames through the PFM pair, run once for
 * colour and once for alpha. Writers and readers must agree on sample order and byte order, so a
 * change to one side needs the same change to the other. Stream errors are not tested at each
 * sample; they stay set on the stream and are turned into FrameFileError once the data is through.
 */
#include "programs/windows_test_host/frame_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace test_host {
namespace {

namespace fs = std::filesystem;
using host::Depth;
using host::OwnedWorld;

constexpr int kMax8 = 255;
constexpr int kMax16 = 32768;  // a 16-bit world's full intensity

fs::path AlphaPath(const fs::path& base) {
  fs::path path = base;
  // Appends to the file name itself, where /= would add a directory level: "out/a" becomes
  // "out/a_alpha.pfm".
  path += "_alpha.pfm";
  return path;
}

std::ofstream OpenForWriting(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  if (!out) throw FrameFileError("cannot write " + path.string());
  return out;
}

void Finish(std::ofstream& out, const fs::path& path) {
  // Buffered bytes may fail to reach the disk only here; left to the destructor, that failure
  // would pass unnoticed.
  if (!out.flush()) throw FrameFileError("cannot write " + path.string());
}

void WritePam(const fs::path& path, const OwnedWorld& frame) {
  std::ofstream out = OpenForWriting(path);
  const bool deep = frame.depth() == Depth::k16;
  out << "P7\nWIDTH " << frame.width() << "\nHEIGHT " << frame.height()
      << "\nDEPTH 4\nMAXVAL " << (deep ? kMax16 : kMax8) << "\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  for (A_long y = 0; y < frame.height(); ++y) {
    for (A_long x = 0; x < frame.width(); ++x) {
      if (deep) {
        const PF_Pixel16& p = frame.Pixel16(x, y);
        // Samples above 255 are two bytes, most significant first.
        for (const A_u_short v : {p.red, p.green, p.blue, p.alpha}) {
          out.put(static_cast<char>(v >> 8)).put(static_cast<char>(v & 0xFF));
        }
      } else {
        const PF_Pixel8& p = frame.Pixel8(x, y);
        for (const A_u_char v : {p.red, p.green, p.blue, p.alpha}) out.put(static_cast<char>(v));
      }
    }
  }
  Finish(out, path);
}

void PutFloat(std::ostream& out, float value) {
  // Going through the integer bits keeps negative zero, subnormals and NaN payloads, and fixes the
  // byte order whatever the processor's: 1.0f is 0x3F800000 and is written 00 00 80 3F.
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int shift = 0; shift < 32; shift += 8) out.put(static_cast<char>((bits >> shift) & 0xFF));
}

float GetFloat(std::istream& in) {
  std::uint32_t bits = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // At the end of the file get() returns EOF, which becomes 0xFF here; the caller's CheckRead
    // afterwards rejects the value.
    bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(in.get())) << shift;
  }
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// PFM: "PF" (three channels) or "Pf" (one), the size, a negative scale for
// little-endian samples, then the rows from the bottom up.
void WritePfm(const fs::path& path, const OwnedWorld& frame, bool alpha) {
  std::ofstream out = OpenForWriting(path);
  out << (alpha ? "Pf" : "PF") << "\n" << frame.width() << " " << frame.height() << "\n-1.0\n";
  for (A_long y = frame.height() - 1; y >= 0; --y) {
    for (A_long x = 0; x < frame.width(); ++x) {
      const PF_PixelFloat& p = frame.PixelFloat(x, y);
      if (alpha) {
        PutFloat(out, p.alpha);
      } else {
        PutFloat(out, p.red);
        PutFloat(out, p.green);
        PutFloat(out, p.blue);
      }
    }
  }
  Finish(out, path);
}

std::ifstream OpenForReading(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FrameFileError("cannot open " + path.string());
  return in;
}

void CheckRead(const std::istream& in, const fs::path& path) {
  // A failed read leaves the stream failed, so one call after a run of reads covers them all.
  if (!in) throw FrameFileError(path.string() + " ends early or is malformed");
}

OwnedWorld ReadPam(const fs::path& path, Depth depth) {
  std::ifstream in = OpenForReading(path);
  std::string word;
  A_long width = 0, height = 0;
  int channels = 0, maxval = 0;
  in >> word;
  if (word != "P7") throw FrameFileError(path.string() + " is not a PAM file");
  // Header lines are taken as pairs of a key and one value, in whatever order they come; a file
  // without ENDHDR leaves the stream failed and is refused by the check below.
  while (in >> word && word != "ENDHDR") {
    if (word == "WIDTH") in >> width;
    else if (word == "HEIGHT") in >> height;
    else if (word == "DEPTH") in >> channels;
    else if (word == "MAXVAL") in >> maxval;
    else in >> word;  // TUPLTYPE's value
  }
  // Takes exactly one byte: skipping whitespace would also swallow a first sample that happens to
  // equal a space or a line break.
  in.get();  // the line break after ENDHDR
  CheckRead(in, path);
  // The maximum must match the requested depth, since it also decides whether a sample is one byte
  // or two; an 8-bit file asked for as 16-bit is refused before its pixels are read.
  const int expected_max = depth == Depth::k16 ? kMax16 : kMax8;
  if (width <= 0 || height <= 0 || channels != 4 || maxval != expected_max) {
    throw FrameFileError(path.string() + ": expected four channels of maximum " +
                         std::to_string(expected_max));
  }
  OwnedWorld frame = OwnedWorld::Make(width, height, depth);
  for (A_long y = 0; y < height; ++y) {
    for (A_long x = 0; x < width; ++x) {
      A_u_short v[4];
      for (A_u_short& sample : v) {
        sample = static_cast<unsigned char>(in.get());
        // The first byte is the high one: 0x80 then 0x00 gives 0x8000, full intensity.
        if (depth == Depth::k16) sample = static_cast<A_u_short>(sample << 8 | static_cast<unsigned char>(in.get()));
      }
      if (depth == Depth::k16) {
        // v is in file order (red, green, blue, alpha), the struct in alpha-first order, hence
        // v[3] in front.
        frame.Pixel16(x, y) = PF_Pixel16{v[3], v[0], v[1], v[2]};
      } else {
        frame.Pixel8(x, y) = PF_Pixel8{static_cast<A_u_char>(v[3]), static_cast<A_u_char>(v[0]),
                                       static_cast<A_u_char>(v[1]), static_cast<A_u_char>(v[2])};
      }
    }
  }
  CheckRead(in, path);
  return frame;
}

// Reads one PFM file into the frame's colour or alpha; the frame is made by
// the first file read.
void ReadPfm(const fs::path& path, bool alpha, OwnedWorld& frame) {
  std::ifstream in = OpenForReading(path);
  std::string magic;
  A_long width = 0, height = 0;
  double scale = 0;
  in >> magic >> width >> height >> scale;
  in.get();
  CheckRead(in, path);
  // By the PFM convention a positive scale means big-endian samples, which GetFloat would misread.
  if (magic != (alpha ? "Pf" : "PF") || scale >= 0 || width <= 0 || height <= 0) {
    throw FrameFileError(path.string() + " is not a little-endian PFM file of " +
                         (alpha ? "one channel" : "three channels"));
  }
  // Zero width means that no file has been read yet. The second file fills in its channel of the
  // existing frame, so its size must match or the pixel loop would leave the frame's bounds.
  if (frame.width() == 0) {
    frame = OwnedWorld::Make(width, height, Depth::kFloat);
  } else if (frame.width() != width || frame.height() != height) {
    throw FrameFileError(path.string() + " differs in size from the frame's colour");
  }
  for (A_long y = height - 1; y >= 0; --y) {
    for (A_long x = 0; x < width; ++x) {
      PF_PixelFloat& p = frame.PixelFloat(x, y);
      if (alpha) {
        p.alpha = GetFloat(in);
      } else {
        p.red = GetFloat(in);
        p.green = GetFloat(in);
        p.blue = GetFloat(in);
      }
    }
  }
  CheckRead(in, path);
}

}  // namespace

fs::path FrameFilePath(const fs::path& base, Depth depth) {
  fs::path path = base;
  // Appending keeps dots in the base name: "a.b" becomes "a.b.pam", where replace_extension would
  // give "a.pam".
  path += depth == Depth::kFloat ? ".pfm" : ".pam";
  return path;
}

fs::path WriteFrame(const fs::path& base, const OwnedWorld& frame) {
  const fs::path path = FrameFilePath(base, frame.depth());
  if (frame.depth() == Depth::kFloat) {
    WritePfm(path, frame, false);
    WritePfm(AlphaPath(base), frame, true);
  } else {
    WritePam(path, frame);
  }
  return path;
}

OwnedWorld ReadFrame(const fs::path& base, Depth depth) {
  if (depth != Depth::kFloat) return ReadPam(FrameFilePath(base, depth), depth);
  // The empty frame tells the first ReadPfm to allocate; colour goes first, so a size mismatch is
  // reported against the alpha file.
  OwnedWorld frame = OwnedWorld::Make(0, 0, Depth::kFloat);
  ReadPfm(FrameFilePath(base, depth), false, frame);
  ReadPfm(AlphaPath(base), true, frame);
  return frame;
}

}  // namespace test_host
