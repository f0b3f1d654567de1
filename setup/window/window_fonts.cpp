#include "setup/window/window_fonts.h"

#include "system/languages.h"

namespace qv {

int add_language_fonts(toolkit::FontCollection& fonts, const std::string& fonts_folder) {
  std::string folder = fonts_folder;
#ifdef _WIN32
  constexpr char SEPARATOR = '\\';
#else
  constexpr char SEPARATOR = '/';
#endif
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += SEPARATOR;
  int added = 0;
  for (const FamilyFile& f : family_files())
    added += fonts.add_family(std::string(f.family), folder + std::string(f.file));
  for (const char* family : {"Segoe UI Variable Text", "Segoe UI Variable Display"}) {
    if (!fonts.has_family(family)) continue;
    if (fonts.add_face(family, 600, folder + "seguisb.ttf")) ++added;
    if (fonts.add_face(family, 700, folder + "segoeuib.ttf")) ++added;
  }
  return added;
}

}  // namespace qv
