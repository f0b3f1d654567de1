/*
 * Writes, reads and takes back the setup's machine-wide registry entries. A PATH edit runs in
 * fixed steps: read_path_value gives the stored text, is_the_folder builds the test for one entry,
 * path_with_folder or path_without_folder works out the new text, and only when there is one is it
 * written and announced. Those two work on text alone and need no registry. The functions that
 * write stop at the first failure and return it with the name of the step in front, while
 * remove_registration carries on past failures.
 */
#include "setup/registrations.h"

#ifdef _WIN32
#include <windows.h>

#include "common/fill.h"
#include "common/setup_log.h"
#include "common/utf.h"
#include "common/win32.h"
#include "setup/shortcuts.h"
#include "system/paths.h"
#include "system/registry.h"
#include "system/security.h"
#endif

namespace qv {

namespace {

// There is one more piece than there are semicolons, so "a;;b" gives "a", "" and "b", and an empty
// text gives one empty piece. The pieces are views, good only as long as the text they were cut
// from.
std::vector<std::u16string_view> split_entries(std::u16string_view text) {
  std::vector<std::u16string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(u';', start);
    if (end == std::u16string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::optional<std::u16string> path_with_folder(std::u16string_view text, std::u16string_view folder,
                                               const std::function<bool(std::u16string_view)>& is_folder) {
  for (std::u16string_view piece : split_entries(text)) {
    if (is_folder(piece)) return std::nullopt;
  }
  std::u16string joined(text);
  // An existing semicolon at the end is used as the separator: "C:\a;" with "C:\b" becomes
  // "C:\a;C:\b".
  if (!joined.empty() && joined.back() != u';') joined += u';';
  joined += folder;
  return joined;
}

std::optional<std::u16string> path_without_folder(std::u16string_view text,
                                                  const std::function<bool(std::u16string_view)>& is_folder) {
  const std::vector<std::u16string_view> pieces = split_entries(text);
  std::u16string kept;
  // A flag is needed because an empty `kept` does not mean that nothing was kept. Dropping "C:\a"
  // from ";C:\a;C:\b" keeps the empty first piece, and the flag then puts the semicolon before
  // "C:\b", giving ";C:\b".
  bool first = true;
  bool dropped = false;
  for (std::u16string_view piece : pieces) {
    if (is_folder(piece)) {
      dropped = true;
      continue;
    }
    if (!first) kept += u';';
    kept += piece;
    first = false;
  }
  if (!dropped) return std::nullopt;
  return kept;
}

#ifdef _WIN32

namespace {

constexpr std::string_view APP_ID_KEY_PREFIX = "SOFTWARE\\Classes\\AppID\\";

// A REG_DWORD is stored with its lowest byte first: 1 becomes the bytes 1, 0, 0, 0.
std::vector<std::uint8_t> dword_bytes(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Registry text is stored with its closing NUL counted in the data, so the NUL has to be a real
// unit of the string.
std::u16string with_nul(std::u16string units) {
  units.push_back(u'\0');
  return units;
}

// The "Path" value as it is: none when it does not exist; every other failure, and a value
// that is not text, is an error, so that nothing is written over a PATH that was not read.
Result<std::optional<std::u16string>> read_path_value(HKEY key) {
  DWORD size = 0;
  DWORD type = 0;
  LSTATUS status = ::RegQueryValueExW(key, L"Path", nullptr, &type, nullptr, &size);
  std::vector<std::uint8_t> bytes;
  bool read = false;
  // A value that grew between the two queries is read again with its new size.
  for (int attempt = 0; status == ERROR_SUCCESS && !read && attempt < 16; ++attempt) {
    // The two extra bytes give even an empty value a real buffer to point at. `got` leaves them
    // out, and the resize after the read cuts them off.
    bytes.assign(size + 2, 0);
    DWORD got = size;
    status = ::RegQueryValueExW(key, L"Path", nullptr, &type, bytes.data(), &got);
    if (status == ERROR_SUCCESS) {
      bytes.resize(got);
      read = true;
    } else if (status == ERROR_MORE_DATA) {
      size = got;
      // Success only keeps the loop running here; `read` is still false, so the value does not
      // count as read.
      status = ERROR_SUCCESS;
    }
  }
  // A value that outgrew the buffer in all 16 tries is reported as an error. Left as success, it
  // would pass for an empty PATH and be written over.
  if (status == ERROR_SUCCESS && !read) status = ERROR_MORE_DATA;
  if (status == ERROR_FILE_NOT_FOUND) return std::optional<std::u16string>();
  if (status != ERROR_SUCCESS) return std::unexpected(os_error(static_cast<std::uint32_t>(status)));
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::unexpected(os_error(ERROR_INVALID_DATA));
  // An odd last byte is left out: 7 bytes give 3 units. Each unit is put together low byte first,
  // so 0x43 0x00 becomes "C".
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  // The stored NUL must go, or an entry appended later would stand behind it and be cut off by
  // whoever reads the text up to the first NUL.
  if (const std::size_t nul = units.find(u'\0'); nul != std::u16string::npos) units.resize(nul);
  return std::optional<std::u16string>(std::move(units));
}

// An entry is the folder in any spelling of it (short names, trailing dots, "..", another case):
// compared in its long form. Only a full path on the folder's own drive or share is looked up;
// a relative entry, one that starts with a variable and one elsewhere (a share that may not
// answer) are compared as they are written.
bool is_folder_entry(std::string_view entry, std::string_view long_folder, std::string_view root) {
  if (paths_equal(entry, long_folder)) return true;
  const PathParts parts = split_path(entry);
  if (!parts.absolute || !names_equal(parts.root, root)) return false;
  return paths_equal(long_path(trim_blanks(entry)), long_folder);
}

// The folder's long form and root are worked out once, not for each entry. The returned function
// owns both strings, so it may outlive `folder`.
std::function<bool(std::u16string_view)> is_the_folder(std::string_view folder) {
  std::string long_folder = long_path(folder);
  std::string root = split_path(long_folder).root;
  return [long_folder = std::move(long_folder), root = std::move(root)](std::u16string_view piece) {
    return is_folder_entry(utf16_to_utf8_lossy(piece), long_folder, root);
  };
}

Status write_entry_values(HKEY key, const UninstallEntry& entry) {
  // The quotes keep a path with spaces in one piece, apart from the switches that follow it in the
  // uninstall commands.
  const std::string quoted = qv::fill("\"{}\"", entry.setup_copy);
  const std::pair<std::string_view, std::string> texts[] = {
      {"DisplayName", "Quolix RamDisk"},
      {"DisplayVersion", entry.version},
      {"Publisher", "Quolix"},
      {"DisplayIcon", join_path(entry.folder, "QuolixRamDisk.exe") + ",0"},
      {"InstallLocation", entry.folder},
      {"UninstallString", quoted + " --uninstall"},
      {"QuietUninstallString", quoted + " --uninstall --quiet"},
      {"URLInfoAbout", std::string(ABOUT_URL)},
      {"HelpLink", std::string(HELP_URL)},
  };
  for (const auto& [name, text] : texts) {
    Status set = set_registry_string(key, name, text);
    if (!set) return set;
  }
  const std::pair<std::string_view, std::uint32_t> numbers[] = {
      {"EstimatedSize", entry.estimated_size}, {"NoModify", 1}, {"NoRepair", 1}};
  for (const auto& [name, value] : numbers) {
    Status set = set_registry_bytes(key, name, REG_DWORD, dword_bytes(value));
    if (!set) return set;
  }
  // Without a language nothing is written here, and nothing is deleted either.
  if (entry.language) {
    Status set = set_registry_string(key, "Language", *entry.language);
    if (!set) return set;
  }
  if (Status set = set_shortcuts_value(key, entry.shortcuts); !set) return set;
  return set_registry_value(key, INSTALLED_FILES_VALUE, REG_MULTI_SZ, encode_multi_sz(entry.files));
}

// The key of each program only points to the AppID by its "AppID" value; the name and the
// permissions stand once, in the key of the AppID itself. `permission` is stored byte for byte.
Status write_app_id(const std::vector<std::uint8_t>& permission) {
  for (std::string_view program : {"QuolixRamDisk.exe", "qramdisk.exe"}) {
    Result<UniqueKey> key = create_machine_key(std::string(APP_ID_KEY_PREFIX) + std::string(program));
    if (!key) return forward(key);
    Status set = set_registry_string(key->get(), "AppID", APP_ID);
    if (!set) return set;
  }
  Result<UniqueKey> key = create_machine_key(std::string(APP_ID_KEY_PREFIX) + std::string(APP_ID));
  if (!key) return forward(key);
  Status set = set_registry_string(key->get(), "", "Quolix RamDisk");
  // Each write runs only if the one before it succeeded, so the status returned is that of the
  // first failure.
  if (set) set = set_registry_bytes(key->get(), "ROTFlags", REG_DWORD, dword_bytes(1));
  if (set) set = set_registry_bytes(key->get(), "AccessPermission", REG_BINARY, permission);
  return set;
}

Status write_url_protocol(std::string_view app) {
  const std::string quoted = qv::fill("\"{}\"", app);
  Result<UniqueKey> scheme = create_machine_key(URL_SCHEME_KEY);
  if (!scheme) return forward(scheme);
  Status set = set_registry_string(scheme->get(), "", "URL:Quolix RamDisk");
  // Windows takes the key for a URL scheme because this value exists; its text may be empty.
  if (set) set = set_registry_string(scheme->get(), "URL Protocol", "");
  if (!set) return set;
  // The shell puts the link in place of %1. The quotes around it hand the link to the app as one
  // argument, after --url.
  const std::pair<std::string_view, std::string> subkeys[] = {
      {"DefaultIcon", quoted + ",0"},
      {"shell\\open\\command", quoted + " --url \"%1\""},
  };
  for (const auto& [subkey, text] : subkeys) {
    Result<UniqueKey> key = create_machine_key(std::string(URL_SCHEME_KEY) + "\\" + std::string(subkey));
    if (!key) return forward(key);
    Status written = set_registry_string(key->get(), "", text);
    if (!written) return written;
  }
  return {};
}

}  // namespace

std::optional<std::string> read_uninstall_value(std::string_view name) {
  auto key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_READ);
  if (!key) return std::nullopt;
  return read_registry_string(key->get(), name);
}

void remove_from_machine_path(std::string_view folder) {
  Result<UniqueKey> key =
      open_registry_key(RegistryRoot::LocalMachine, ENVIRONMENT_KEY, KEY_READ | KEY_SET_VALUE);
  if (!key) return;
  const Result<std::optional<std::u16string>> text = read_path_value(key->get());
  if (!text || !*text) return;
  // Every entry that is the folder goes, in whatever spelling, so duplicates leave together.
  const std::optional<std::u16string> kept = path_without_folder(**text, is_the_folder(folder));
  if (!kept) return;
  // REG_EXPAND_SZ lets variables in the other entries, such as %SystemRoot%, go on being expanded.
  // The change is announced only once it has been written.
  if (set_registry_value(key->get(), "Path", REG_EXPAND_SZ, with_nul(*kept))) broadcast_environment_change();
}

std::vector<std::string> recorded_install_files() {
  auto key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_READ);
  if (!key) return {};
  const std::optional<std::u16string> units = read_registry_value(key->get(), INSTALLED_FILES_VALUE);
  return units ? split_shortcuts_list(*units) : std::vector<std::string>{};
}

Status write_uninstall_entry(const UninstallEntry& entry) {
  Status written;
  if (Result<UniqueKey> key = create_machine_key(UNINSTALL_KEY)) {
    written = write_entry_values(key->get(), entry);
  } else {
    written = forward(key);
  }
  // A key that could not be created and a value that could not be written both arrive here and get
  // the same text in front.
  if (!written) return forward(written, "writing the entry in Programs and Features");
  return {};
}

Status register_app_id() {
  Result<UniqueSecurityDescriptor> descriptor = security_descriptor_from_sddl(APP_ID_SDDL);
  if (!descriptor) return forward(descriptor, "making the AppID's permissions");
  const DWORD length = ::GetSecurityDescriptorLength(descriptor->get());
  const auto* start = static_cast<const std::uint8_t*>(descriptor->get());
  // A plain copy of the bytes is enough only for a self-relative descriptor, which is one block
  // with offsets instead of pointers. The copy is made before the reset because `start` points
  // into the descriptor.
  const std::vector<std::uint8_t> permission(start, start + length);
  descriptor->reset();
  Status written = write_app_id(permission);
  if (!written) return forward(written, "writing the AppID");
  return {};
}

Status register_url_protocol(std::string_view app) {
  Status written = write_url_protocol(app);
  if (!written) return forward(written, "writing the app's links");
  return {};
}

Status add_to_machine_path(std::string_view folder, UndoJournal& journal) {
  Result<UniqueKey> key = create_machine_key(ENVIRONMENT_KEY);
  if (!key) return forward(key, "writing the PATH");
  const Result<std::optional<std::u16string>> text = read_path_value(key->get());
  if (!text) return forward(text, "writing the PATH");
  // A missing value counts as an empty text, so the new PATH is then the folder alone.
  const std::optional<std::u16string> path =
      path_with_folder(text->value_or(u""), utf8_to_utf16_lossy(folder), is_the_folder(folder));
  if (!path) return {};
  Status written = set_registry_value(key->get(), "Path", REG_EXPAND_SZ, with_nul(*path));
  if (!written) return forward(written, "writing the PATH");
  // The journal is marked only after the write has succeeded. Marked earlier, a failed write would
  // let the undo take out an entry that this install never added.
  note_added_to_path(journal);
  broadcast_environment_change();
  return {};
}

// The test is built once, before the loop, so the folder is looked up a single time. An empty PATH
// is still tested, as one empty entry.
bool path_holds_folder(std::string_view path, std::string_view folder) {
  const std::function<bool(std::u16string_view)> is_folder = is_the_folder(folder);
  while (true) {
    const auto semicolon = path.find(';');
    // For the last entry `semicolon` is npos, and substr then takes all the rest.
    if (is_folder(utf8_to_utf16_lossy(path.substr(0, semicolon)))) return true;
    if (semicolon == std::string_view::npos) return false;
    path.remove_prefix(semicolon + 1);
  }
}

bool machine_path_holds(const std::string& folder) {
  auto key = open_registry_key(RegistryRoot::LocalMachine, ENVIRONMENT_KEY, KEY_READ);
  if (!key) return false;
  const auto path = read_registry_string(key->get(), "Path");
  return path && path_holds_folder(*path, folder);
}

void delete_machine_key_tree(std::string_view key) {
  const LSTATUS status = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, to_wide(key).c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return;
  write_log(qv::fill("could not delete {}: {}", key, os_error_text(static_cast<std::uint32_t>(status))));
}

void remove_registration(std::string_view folder, bool remove_from_path) {
  // The shortcuts come first because the install records them in the entry under UNINSTALL_KEY,
  // which the next step deletes. For the same reason a caller that needs read_uninstall_value or
  // recorded_install_files has to call them before this function.
  remove_shortcuts_as_user(update_shortcuts_list());
  delete_machine_key_tree(UNINSTALL_KEY);
  if (remove_from_path) remove_from_machine_path(folder);
  for (std::string_view name :
       {std::string_view("QuolixRamDisk.exe"), std::string_view("qramdisk.exe"), APP_ID}) {
    delete_machine_key_tree(std::string(APP_ID_KEY_PREFIX) + std::string(name));
  }
  delete_machine_key_tree(URL_SCHEME_KEY);
}

#endif

}  // namespace qv
