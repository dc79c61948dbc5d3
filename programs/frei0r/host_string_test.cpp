#include "programs/frei0r/host_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace orbulet_frei0r {
namespace {

// A heap copy as a host makes one (GStreamer: g_strdup), in a block of at
// least the allocator's smallest size, zeroed so that what follows a short
// text is the same in every run.
std::unique_ptr<char[]> Copy(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 32);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

TEST(HostStringTest, ReadsTheFrei0rFormAndGStreamersPlaybackForm) {
  for (const std::string text : {"Vortex", "Bi-Directional Normalized", "30000/1001", "s", "ms",
                                 "", "Blob in & out"}) {
    const auto copy = Copy(text);
    const char* pointer = copy.get();
    // frei0r: a pointer to the char*.
    EXPECT_EQ(HostString(&pointer), pointer) << text;
    // GStreamer while playing: the char* itself.
    ASSERT_NE(HostString(pointer), nullptr) << text;
    EXPECT_EQ(std::string(HostString(pointer)), text) << text;
  }
  EXPECT_EQ(HostString(nullptr), nullptr);
}

}  // namespace
}  // namespace orbulet_frei0r
