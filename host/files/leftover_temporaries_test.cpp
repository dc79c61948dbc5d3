/*
 * Tests the recognition of leftover temporaries by name and their removal from a folder. The names
 * come from the same functions that make them for real writers, combined with a PID that is known
 * to be gone, the test's own PID or PID 1. Each removal test fills a new folder with entries that
 * should go and entries that should stay, sweeps it once, then checks both the returned count and
 * what is left on disk.
 */
#include "host/files/leftover_temporaries.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/files/temporary_names.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// A PID that ran and is gone: a child that exits at once, reaped.
pid_t GonePid() {
  // The child must be waited for: until it is reaped it is a zombie, which kill(pid, 0) still
  // finds, so ProcessIsGone would say false.
  const pid_t child = ::fork();
  // _exit, unlike exit, runs no exit handlers and flushes no buffers copied from the test process.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// The six letters mkdtemp puts in place of XXXXXX.
std::string FolderName(pid_t writer) {
  std::string name = PrivateFolderTemplate(writer);
  return name.replace(name.size() - 6, 6, "a1B2c3");
}

fs::path FreshFolder(const std::string& name) {
  const fs::path folder = fs::path(testing::TempDir()) /
                          ("leftovers-" + name + "-" + std::to_string(::getpid()));
  // A folder of this name may remain from an earlier run that had the same PID, and its entries
  // would upset the counts.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

TEST(TemporaryNames, OnlyThisMachinesNamesOfThePatternTellTheirWriter) {
  const std::string file = TemporaryFileName(1234, 7);
  // Cutting the ten characters of "1234-7.tmp" leaves the part that depends on the machine, with
  // its closing dash. The near misses below are built on it, so that they are refused for their
  // endings and not for a foreign machine.
  const std::string prefix = file.substr(0, file.size() - std::string("1234-7.tmp").size());
  // Every name goes through both readers, so a file's name must also be refused as a folder's, and
  // the other way round. Among the near misses, PID 0 is no process's own number and 99999999999
  // does not fit a 32-bit pid_t.
  const struct {
    std::string name;
    std::optional<pid_t> file_writer;
    std::optional<pid_t> folder_writer;
  } cases[] = {
      {file, 1234, std::nullopt},
      {TemporaryVideoName(1234, 2, ".mp4"), 1234, std::nullopt},
      {TemporaryVideoName(99, 10, ".webm"), 99, std::nullopt},
      {FolderName(1234), std::nullopt, 1234},
      // Another machine, and the names of earlier versions, which held no
      // machine: their PIDs were counted elsewhere.
      {".orbulet-elsewhere-0badf00d-1234-7.tmp", std::nullopt, std::nullopt},
      {".orbulet-1234-7.tmp", std::nullopt, std::nullopt},
      {".orbulet-1234-video1.mp4", std::nullopt, std::nullopt},
      {"orbulet-1234-a1B2c3", std::nullopt, std::nullopt},
      // Near misses of the pattern.
      {file + ".bak", std::nullopt, std::nullopt},
      {file.substr(1), std::nullopt, std::nullopt},
      {prefix + "0-7.tmp", std::nullopt, std::nullopt},
      {prefix + "12a-7.tmp", std::nullopt, std::nullopt},
      {prefix + "-7.tmp", std::nullopt, std::nullopt},
      {prefix + "1234-.tmp", std::nullopt, std::nullopt},
      {prefix + "1234-7.png", std::nullopt, std::nullopt},
      {prefix + "99999999999-7.tmp", std::nullopt, std::nullopt},
      {prefix + "1234-video2", std::nullopt, std::nullopt},
      {prefix + "1234-video2.", std::nullopt, std::nullopt},
      {prefix + "1234-video2.mp4.part", std::nullopt, std::nullopt},
      {prefix + "1234-videox.mp4", std::nullopt, std::nullopt},
      {FolderName(1234) + "d", std::nullopt, std::nullopt},
      {FolderName(1234).substr(0, FolderName(1234).size() - 1), std::nullopt, std::nullopt},
      {"f_0001.png", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriterOfTemporaryFile(c.name), c.file_writer) << c.name;
    EXPECT_EQ(WriterOfPrivateFolder(c.name), c.folder_writer) << c.name;
  }
}

TEST(TemporaryNames, HoldTheHostName) {
  char host[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends the string even if the
  // name is cut short.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  // People reading a shared folder see which machine left a file.
  EXPECT_NE(TemporaryFileName(1, 1).find(std::string(host).substr(0, 8)), std::string::npos);
  // A slash would turn the name into a path into another folder.
  EXPECT_EQ(TemporaryFileName(1, 1).find('/'), std::string::npos);
}

TEST(LeftoverTemporaries, ProcessIsGone) {
  EXPECT_FALSE(ProcessIsGone(::getpid()));
  // Signalling PID 1 is refused with EPERM for an ordinary user and succeeds for root; neither is
  // ESRCH, so both count as running.
  EXPECT_FALSE(ProcessIsGone(1)) << "init, another user's process for most";
  EXPECT_TRUE(ProcessIsGone(GonePid()));
}

TEST(LeftoverTemporaries, OnlyFilesOfGoneWritersOfThisMachineAreRemoved) {
  const fs::path folder = FreshFolder("files");
  const pid_t gone = GonePid();
  Touch(folder / "target");
  // `make` creates the entry at the path it is given, which lets links and folders stand in the
  // same table as plain files.
  const struct {
    std::string name;
    void (*make)(const fs::path&);
    bool removed;
  } cases[] = {
      {TemporaryFileName(gone, 1), &Touch, true},
      {TemporaryVideoName(gone, 1, ".mkv"), &Touch, true},
      {TemporaryFileName(::getpid(), 99), &Touch, false},  // being written
      {TemporaryFileName(1, 1), &Touch, false},            // another user's process
      {".orbulet-elsewhere-0badf00d-" + std::to_string(gone) + "-1.tmp", &Touch, false},
      {".orbulet-" + std::to_string(gone) + "-1.tmp", &Touch, false},
      {TemporaryFileName(gone, 2) + ".keep", &Touch, false},
      {"f_0001.png", &Touch, false},
      // Only regular files: never a link (nor what it points to), never a
      // folder of that name.
      {TemporaryFileName(gone, 3),
       [](const fs::path& path) { fs::create_symlink(path.parent_path() / "target", path); },
       false},
      {TemporaryFileName(gone, 4), [](const fs::path& path) { fs::create_directory(path); },
       false},
  };
  for (const auto& c : cases) c.make(folder / c.name);
  // All entries are present during this single sweep, so 2 is exactly the number of rows marked as
  // removed.
  EXPECT_EQ(RemoveLeftoverFiles(folder), 2);
  for (const auto& c : cases) {
    // symlink_status looks at the link itself; a plain exists would follow it and report on the
    // target.
    EXPECT_EQ(!fs::exists(fs::symlink_status(folder / c.name)), c.removed) << c.name;
  }
  EXPECT_TRUE(fs::exists(folder / "target"));
  // A folder that cannot be opened gives a count of zero, not an exception.
  EXPECT_EQ(RemoveLeftoverFiles(folder / "absent"), 0);
  fs::remove_all(folder);
}

TEST(LeftoverTemporaries, AnotherUsersLeftoverStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const fs::path folder = FreshFolder("owner");
  const fs::path file = folder / TemporaryFileName(GonePid(), 1);
  Touch(file);
  // The name and the gone writer both fit, and root could delete the file, so the owner check is
  // all that keeps it.
  ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  EXPECT_EQ(RemoveLeftoverFiles(folder), 0);
  EXPECT_TRUE(fs::exists(file));
  fs::remove_all(folder);
}

TEST(LeftoverTemporaries, PrivateFoldersOfGoneWritersGoWithWhatTheyHold) {
  const fs::path system = FreshFolder("private");
  const fs::path outside = FreshFolder("outside");
  Touch(outside / "kept.png");
  const pid_t gone = GonePid();
  const fs::path leftover = system / FolderName(gone);
  fs::create_directory(leftover);
  Touch(leftover / "picture-1.png");
  // Removing the folder with its contents has to delete this link without following it.
  fs::create_symlink(outside / "kept.png", leftover / "link.png");
  fs::create_directory(system / FolderName(::getpid()));
  Touch(system / FolderName(GonePid()));  // a file of that name is no folder of ours
  EXPECT_EQ(RemoveLeftoverPrivateFolders(system), 1);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(system / FolderName(::getpid())));
  EXPECT_TRUE(fs::exists(outside / "kept.png")) << "a link's target outside was removed";
  // What stays is the running process's folder and the plain file that has a folder's name.
  EXPECT_EQ(std::distance(fs::directory_iterator(system), fs::directory_iterator()), 2);
  fs::remove_all(system);
  fs::remove_all(outside);
}

}  // namespace
}  // namespace host
