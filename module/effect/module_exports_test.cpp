// The built module must export MainEntry and nothing else of its own: hosts
// find the entry by name, and any other exported symbol could clash with
// those of other modules loaded into the same host.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DefinedDynamicSymbols(const std::string& path) {
  const std::string command = "nm -D --defined-only '" + path + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> symbols;
  if (!pipe) return symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    // "address type name"; an absolute symbol may come without address.
    fields >> address >> type >> name;
    if (name.empty()) name = type;
    const std::size_t at = name.find('@');  // drop symbol versions
    symbols.push_back(name.substr(0, at));
  }
  return symbols;
}

TEST(ModuleExportsTest, OnlyMainEntryIsExported) {
  const std::set<std::string> linker_provided = {"_init", "_fini", "_edata", "_end",
                                                 "__bss_start"};
  const std::vector<std::string> symbols = DefinedDynamicSymbols(ORBULET_MODULE_PATH);
  std::vector<std::string> ours;
  for (const std::string& s : symbols) {
    if (!linker_provided.count(s)) ours.push_back(s);
  }
  EXPECT_EQ(ours, std::vector<std::string>{"MainEntry"});
}

}  // namespace
