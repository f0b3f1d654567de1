/*
 * Edits a list of NUL-ended source and destination strings so that deletions inside the install
 * folder disappear from it. The first pass only splits the value into views of the caller's text,
 * so a malformed value is refused before anything is decided. The second pass judges each pair and
 * copies the kept ones unchanged and in order.
 */
#include "setup/pending_renames.h"

#include <vector>

#include "common/utf.h"
#include "system/files_in_use.h"

namespace qv {

std::optional<std::u16string> prune_pending_renames(
    std::u16string_view value, std::string_view install_folder,
    const std::function<std::string(std::string_view)>& lower) {
  struct Pair {
    std::u16string_view source, destination;
  };
  std::vector<Pair> pairs;
  std::size_t at = 0;
  while (at < value.size()) {
    const auto source_end = value.find(u'\0', at);
    if (source_end == std::u16string_view::npos || source_end == at) break;
    const auto destination_end = value.find(u'\0', source_end + 1);
    if (destination_end == std::u16string_view::npos) return std::nullopt;
    pairs.push_back(
        {value.substr(at, source_end - at), value.substr(source_end + 1, destination_end - source_end - 1)});
    at = destination_end + 1;
  }
  const std::string folder = lower(install_folder);
  bool dropped = false;
  std::u16string kept;
  for (const Pair& pair : pairs) {
    bool drop = false;
    if (pair.destination.empty()) {
      std::string source = lower(utf16_to_utf8_lossy(pair.source));
      std::string_view rest = source;
      while (!rest.empty() &&
             (rest.front() == '!' || rest.front() == '*' || (rest.front() >= '0' && rest.front() <= '9'))) {
        rest.remove_prefix(1);
      }
      while (rest.starts_with("\\??\\")) rest.remove_prefix(4);
      if (rest == folder) {
        drop = true;
      } else if (rest.starts_with(folder) && rest.size() > folder.size() && rest[folder.size()] == '\\') {
        // The backslash test above keeps "c:\app2" from counting as inside "c:\app".
        drop = !name_before_aside(rest.substr(folder.size() + 1)).has_value();
      }
    }
    if (drop) {
      dropped = true;
      continue;
    }
    kept.append(pair.source).push_back(u'\0');
    kept.append(pair.destination).push_back(u'\0');
  }
  if (!dropped) return std::nullopt;
  // The closing NUL ends a list that has pairs; without any the result stays empty.
  if (!kept.empty()) kept.push_back(u'\0');
  return kept;
}

}  // namespace qv
