/*
 * Checks that writing a file atomically either replaces it completely or leaves the earlier one as
 * it was, with no temporary file beside it. Real failures are provoked through a lowered file-size
 * limit, awkward paths and a folder without write permission, and the exception's text is searched
 * for the system's reason. The helpers read back the file's bytes and list the folder's other
 * entries, which together show both halves of the promise.
 */
#include "host/files/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/testing/scratch_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names of the folder's entries other than `keep`: what a failed write left.
std::vector<std::string> Leftovers(const fs::path& dir, const std::string& keep) {
  // Sorted before it is returned, since a directory iterator promises no order and the tests
  // compare whole lists.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<unsigned char> kGood(100, 'g');
// Larger than the 4096-byte limit used below, while kGood's 100 bytes fit within it.
const std::vector<unsigned char> kNew(20000, 'n');

// Each failure names the file and the system's reason, leaves the good file
// that was there untouched and no temporary file behind.
TEST(AtomicFile, FailedWritesKeepTheEarlierFileAndSayWhy) {
  const fs::path dir = host::testing::ScratchDir();
  const fs::path good = dir / "frame.png";
  WriteFileAtomically(good, kGood);

  // A file too large for the process's file-size limit stands in for a full
  // disk: the write fails part-way, as it would there.
  const auto limited = [&](const fs::path& path) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead,
    // which becomes the exception under test.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so an unprivileged process may raise it again afterwards.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    try {
      WriteFileAtomically(path, kNew);
    } catch (...) {
      // The limit and the signal handler belong to the whole process, so they are put back before
      // the exception goes on to the caller.
      setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, previous);
      throw;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  };
  fs::create_directories(dir / "taken.png");
  std::ofstream(dir / "plain_file") << "x";
  // The cases fail at different steps: "full" while writing, "directory" at the check before
  // anything is created, "not a folder" when the temporary file is opened. "long name" gets as far
  // as the rename, because the temporary name is short and only the final one, 304 characters, is
  // refused.
  const struct {
    const char* name;
    fs::path path;
    bool size_limited;
    const char* reason;
  } cases[] = {
      {"full", good, true, "File too large"},
      {"directory", dir / "taken.png", false, "Is a directory"},
      {"not a folder", dir / "plain_file" / "frame.png", false, "Not a directory"},
      {"long name", dir / (std::string(300, 'n') + ".png"), false, "File name too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.size_limited ? limited(c.path) : WriteFileAtomically(c.path, kNew);
      ADD_FAILURE() << "written";
    } catch (const FileWriteError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.path.string()), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_EQ(Contents(good), std::string(kGood.begin(), kGood.end()));
    // Just the two obstacles set up above may remain beside the good file; a temporary file would
    // show up as a further name.
    EXPECT_EQ(Leftovers(dir, "frame.png"), (std::vector<std::string>{"plain_file", "taken.png"}));
  }
}

TEST(AtomicFile, PermissionIsReported) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  const fs::path dir = host::testing::ScratchDir();
  fs::create_directories(dir / "locked");
  // Without write permission no entry can be created in the folder, so opening the temporary file
  // is what fails.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  try {
    WriteFileAtomically(dir / "locked" / "f.png", kNew);
    ADD_FAILURE() << "written";
  } catch (const FileWriteError& error) {
    EXPECT_NE(std::string(error.what()).find("Permission denied"), std::string::npos)
        << error.what();
  }
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

TEST(AtomicFile, ReplacesWholeFiles) {
  const fs::path dir = host::testing::ScratchDir();
  WriteFileAtomically(dir / "f.png", kGood);
  WriteFileAtomically(dir / "f.png", kNew);
  EXPECT_EQ(Contents(dir / "f.png"), std::string(kNew.begin(), kNew.end()));
  EXPECT_TRUE(Leftovers(dir, "f.png").empty());
}

}  // namespace
}  // namespace host
