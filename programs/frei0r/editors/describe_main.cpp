// Writes the editors' descriptions of the frei0r filter from the module's
// controls:
//   orbulet_frei0r_descriptions MODULE UI_TEMPLATE OUTPUT_SHARE_DIR
// gives OUTPUT_SHARE_DIR/kdenlive/effects/frei0r_orbulet.xml and
// OUTPUT_SHARE_DIR/shotcut/qml/filters/orbulet/{meta,ui}.qml.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "programs/frei0r/editors/editor_descriptions.h"
#include "programs/frei0r/plugin_catalog.h"

namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  // Written beside and renamed: a build reading the old file never sees
  // half of the new one.
  const std::filesystem::path temporary = file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: " << argv[0] << " MODULE UI_TEMPLATE OUTPUT_SHARE_DIR\n";
    return 2;
  }
  try {
    const auto catalog = orbulet_frei0r::LoadCatalog(argv[1]);
    std::ifstream template_file(argv[2], std::ios::binary);
    if (!template_file) throw std::runtime_error(std::string("cannot read ") + argv[2]);
    std::stringstream ui_template;
    ui_template << template_file.rdbuf();
    const std::filesystem::path share = argv[3];
    Write(share / "kdenlive/effects/frei0r_orbulet.xml",
          orbulet_frei0r::KdenliveEffectXml(catalog->controls));
    Write(share / "shotcut/qml/filters/orbulet/meta.qml",
          orbulet_frei0r::ShotcutMetaQml(catalog->controls));
    Write(share / "shotcut/qml/filters/orbulet/ui.qml",
          orbulet_frei0r::ShotcutUiQml(catalog->controls, ui_template.str()));
  } catch (const std::exception& failure) {
    std::cerr << argv[0] << ": " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
