/*
 * Quotes a value piece by piece: it's becomes 'it'\''s', and an empty value becomes ''.
 */
#include "programs/orbulet/shell_words.h"

namespace cli {

std::string ShellWord(std::string_view value) {
  std::string word = "'";
  for (const char c : value) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

}  // namespace cli
