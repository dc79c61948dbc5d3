/*
 * Checks the quoting against a real shell: each value is quoted, printed by the shell and compared
 * byte for byte.
 */
#include "programs/orbulet/shell_words.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace cli {
namespace {

// What /bin/sh reads back from `printf %s WORD`.
std::string ReadBackByShell(const std::string& word) {
  // With %s, printf prints its argument untouched, so backslashes and percent signs in a value are
  // not taken as escapes or fields.
  const std::string command = "printf %s " + word;
  FILE* pipe = popen(command.c_str(), "r");
  // This text equals none of the tested values, so a shell that fails to start fails the test.
  if (pipe == nullptr) return "<no shell>";
  std::string result;
  char buffer[256];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, got);
  pclose(pipe);
  return result;
}

TEST(ShellWord, TheShellReadsBackExactlyTheValue) {
  for (const std::string value :
       {"plain", "", "two words", "it's", "''", "$HOME", "$(echo no)", "`echo no`", "a;b&c|d",
        "line\nbreak", "\\back\\slash", "\"quoted\"", "*?[a]", "#hash", "-n", "tab\there",
        "~user", "%A_%a", "!event"}) {
    EXPECT_EQ(ReadBackByShell(ShellWord(value)), value) << ShellWord(value);
  }
}

}  // namespace
}  // namespace cli
