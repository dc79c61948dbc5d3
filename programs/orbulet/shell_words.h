// Values written into shell scripts as single words: whatever a path or an
// option holds (spaces, quotes, $, `, ;, newlines), the shell reads back
// exactly that value and runs nothing of it.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// The value in single quotes, each ' written as '\'' (the only character a
// single-quoted word cannot hold).
std::string ShellWord(std::string_view value);

}  // namespace cli
