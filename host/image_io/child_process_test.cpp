#include "host/image_io/child_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace host {
namespace {

// A child that never reads its input, so that a write fills the pipe and
// then waits: a cancel from another thread must end that write at once and
// stop the child, with SIGKILL when it ignores SIGTERM.
// Each sleeps for long enough to fail the test, not for ever, should the
// cancel not reach it.
struct StuckChild {
  const char* name;
  // Made into the child's command with a file that the child creates once
  // it is set up (its SIGTERM disposition in place).
  std::vector<std::string> (*command)(const std::string& ready);
  int status;  // what Wait reports
};

class ChildProcessCancelTest : public testing::TestWithParam<StuckChild> {};

TEST_P(ChildProcessCancelTest, CancelEndsABlockedWriteAndStopsTheChild) {
  const std::filesystem::path ready =
      std::filesystem::path(testing::TempDir()) /
      ("child-ready-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
  std::filesystem::remove(ready);
  ChildProcess child(GetParam().command(ready.string()));
  for (int i = 0; i < 1000 && !std::filesystem::exists(ready); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(ready)) << "the child never started";
  std::filesystem::remove(ready);
  // Far more than any pipe holds.
  const std::vector<unsigned char> bytes(16 << 20, 0x5a);
  std::promise<void> writing;
  std::future<bool> written = std::async(std::launch::async, [&] {
    writing.set_value();
    return child.Write(bytes.data(), bytes.size());
  });
  writing.get_future().wait();
  // The write stays blocked: the child takes nothing.
  ASSERT_EQ(written.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  child.Cancel();
  ASSERT_EQ(written.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the cancel did not reach the blocked write";
  EXPECT_FALSE(written.get());
  EXPECT_FALSE(child.stalled());
  EXPECT_EQ(child.Wait(), GetParam().status);
  EXPECT_FALSE(child.Write(bytes.data(), 1)) << "a cancelled child took more input";
}

INSTANTIATE_TEST_SUITE_P(
    Children, ChildProcessCancelTest,
    testing::Values(StuckChild{"Sleeps",
                               [](const std::string& ready) -> std::vector<std::string> {
                                 return {"sh", "-c", ": >\"$0\"; exec sleep 30", ready};
                               },
                               128 + SIGTERM},
                    StuckChild{"IgnoresSigterm",
                               [](const std::string& ready) -> std::vector<std::string> {
                                 return {"sh", "-c", "trap '' TERM; : >\"$0\"; exec sleep 30",
                                         ready};
                               },
                               128 + SIGKILL}),
    [](const testing::TestParamInfo<StuckChild>& info) { return info.param.name; });

TEST(ChildProcessTest, CancelStopsAChildThatNeverEndsAfterItsInput) {
  // All input taken, then the child goes on for ever (an encoder that hangs
  // writing out, or one stopped): waiting for it ends on a cancel.
  ChildProcess child({"sh", "-c", "cat >/dev/null; exec sleep 30"});
  const std::vector<unsigned char> bytes(1 << 16, 1);
  ASSERT_TRUE(child.Write(bytes.data(), bytes.size()));
  std::future<int> status = std::async(std::launch::async, [&] { return child.Wait(); });
  ASSERT_EQ(status.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "the child ended by itself";
  child.Cancel();
  ASSERT_EQ(status.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the cancel did not reach the wait";
  EXPECT_EQ(status.get(), 128 + SIGTERM);
}

TEST(ChildProcessTest, AChildThatReadsEverythingEndsByItself) {
  // The normal path is untouched by the cancel machinery: the input closes
  // and the child's own status comes back.
  ChildProcess child({"sh", "-c", "cat >/dev/null; exit 3"});
  const std::vector<unsigned char> bytes(1 << 20, 1);
  EXPECT_TRUE(child.Write(bytes.data(), bytes.size()));
  EXPECT_EQ(child.Wait(), 3);
}

}  // namespace
}  // namespace host
