#pragma once
// A record of the parts of a Wine prefix (or a Windows machine) that the setup changes, so that
// a test can say "the machine is as it was":
//
//   const PrefixRecord before = record_prefix();
//   ... install, fail, undo ...
//   EXPECT_EQ(describe_differences(compare_records(before, record_prefix())), "");
//
// The record holds one entry per registry key and value (HKLM\SOFTWARE, HKLM\SYSTEM and every
// loaded user hive), per file and folder under Program Files, ProgramData, the Start menus, the
// desktops, the Windows INF folder and the drivers folder (size and content hash), and per
// service (configuration, and its state as a separate entry). What Wine changes by itself is left
// out of every comparison (`wine_churn`); a caller names further entries that may differ.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

struct PrefixRecord {
  // Name -> what is there. Names look like
  //   "HKLM\SOFTWARE\Quolix\RamDisk"                  a key ("key")
  //   "HKLM\SOFTWARE\Quolix\RamDisk > Version"        a value ("REG_SZ \"1.3.1\""; "@" is the default)
  //   "file C:\Program Files\Quolix RamDisk\EULA.txt" ("1234 bytes, fnv 0123abcd...", "folder", "link")
  //   "service QuolixRamDiskService"                  (type, start type, program, display name)
  //   "service QuolixRamDiskService state"            ("running", "stopped", ...)
  std::map<std::string, std::string> entries;
  int saved_branches = 0;  // registry branches read from Wine's saved text, not walked
};

// Wine saves a registry branch as text in one request, where a walk takes one for every key and
// value (seconds for each record); both give the same entries.
enum class RegistryReading { SavedWhereWineCan, Walked };
PrefixRecord record_prefix(RegistryReading reading = RegistryReading::SavedWhereWineCan);

struct PrefixDifference {
  std::string name;
  std::optional<std::string> before;  // none: not there before
  std::optional<std::string> after;   // none: not there after
};

// Patterns that may differ: '*' matches any run of characters (backslashes too), the rest
// compares without regard to ASCII case, against the whole entry name.
bool matches_pattern(std::string_view pattern, std::string_view name);

// The entries Wine itself changes while programs run (device enumeration caches, its own
// bookkeeping); never compared.
std::span<const std::string_view> wine_churn();

// The differences in name order, leaving out the entries that match `wine_churn` or `may_differ`.
std::vector<PrefixDifference> compare_records(const PrefixRecord& before, const PrefixRecord& after,
                                              std::span<const std::string_view> may_differ = {});

// One line per difference: "- name: before", "+ name: after", "~ name: before -> after";
// empty when there is none. Long lists end with a count of the lines left out.
std::string describe_differences(const std::vector<PrefixDifference>& differences);

}  // namespace qv::test
