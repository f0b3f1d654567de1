/*
 * Records the state of a Windows installation or a Wine prefix as named lines of text, for
 * registry keys and values, files and services, and lists what differs between two such records.
 * record_prefix lets three recorders fill one PrefixRecord in turn. A registry branch is taken
 * either by walking its keys or by parsing the text Wine saves for it, and any failure on the
 * second road falls back to the first. Both roads must produce the same entry names and pass
 * values through value_text, or records taken by different roads would differ without any change.
 * compare_records then goes through two records in name order, drops the names that patterns
 * excuse, and hands the rest to describe_differences.
 */
#include "prefix_record.h"

#include <windows.h>

#include <shlobj.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/utf.h"
#include "common/win32.h"

namespace qv::test {

namespace {

// Pads with zeros to `digits` but never cuts: hex(10, 2) gives "0a". The buffer holds 16 digits
// and a NUL, enough for any 64-bit value as long as `digits` is at most 16.
std::string hex(std::uint64_t value, int digits) {
  char text[17];
  std::snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
  return text;
}

// Takes the hash so far and returns it carried on, so a file hashed in pieces gives the same
// result as its bytes hashed at once. Start with FNV_START. The product wraps at 64 bits, which is
// well defined for unsigned numbers.
std::uint64_t fnv1a(std::uint64_t hash, const unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
  return hash;
}
constexpr std::uint64_t FNV_START = 0xcbf29ce484222325ull;

// Drops the NULs at the end, so a string stored with its terminator and one stored without it give
// the same text. NULs in the middle stay.
std::string wide_text(const wchar_t* units, std::size_t count) {
  while (count > 0 && units[count - 1] == L'\0') --count;
  return utf16_to_wtf8(as_u16(std::wstring_view(units, count)));
}

// --- Registry -------------------------------------------------------------------------------

std::string value_text(DWORD type, const std::vector<BYTE>& data) {
  // The data is only bytes; the unit count rounds down, so an odd last byte never makes the string
  // cases read past the end.
  const auto* units = reinterpret_cast<const wchar_t*>(data.data());
  const std::size_t count = data.size() / sizeof(wchar_t);
  switch (type) {
    case REG_SZ:
      return "REG_SZ \"" + wide_text(units, count) + "\"";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ \"" + wide_text(units, count) + "\"";
    case REG_LINK:
      return "REG_LINK \"" + wide_text(units, count) + "\"";
    // Each NUL closes one string and an empty string ends the list. For a, NUL, b, NUL, NUL: the
    // NUL at 1 closes "a" and start becomes 2, the NUL at 3 closes "b" and start becomes 4, and
    // the NUL at 4 equals start, so the loop stops.
    case REG_MULTI_SZ: {
      std::string text = "REG_MULTI_SZ";
      std::size_t start = 0;
      for (std::size_t i = 0; i < count; ++i) {
        if (units[i] != L'\0') continue;
        if (i == start) break;
        text += " \"" + wide_text(units + start, i - start) + "\"";
        start = i + 1;
      }
      return text;
    }
    // A number whose data has the wrong size breaks out to the byte form below, so nothing is read
    // beyond the data and the odd size shows in the record.
    case REG_DWORD:
      if (data.size() == 4) {
        DWORD value;
        std::memcpy(&value, data.data(), 4);
        return "REG_DWORD " + std::to_string(value);
      }
      break;
    case REG_QWORD:
      if (data.size() == 8) {
        std::uint64_t value;
        std::memcpy(&value, data.data(), 8);
        return "REG_QWORD " + std::to_string(value);
      }
      break;
    default:
      break;
  }
  // Other types and odd sizes are shown raw: three bytes of type 3 become "type 3, 3 bytes: 01 02
  // 0a". Beyond 32 bytes a hash stands for the content, which keeps entries short while a change
  // of content still changes the text.
  std::string text = "type " + std::to_string(type) + ", " + std::to_string(data.size()) + " bytes";
  if (data.size() <= 32) {
    text += ":";
    for (BYTE b : data) text += " " + hex(b, 2);
  } else {
    text += ", fnv " + hex(fnv1a(FNV_START, data.data(), data.size()), 16);
  }
  return text;
}

// The key's link target when it is a link key (CurrentControlSet, the shared parts of
// Wow6432Node), opened as itself.
std::optional<std::string> link_target(HKEY key) {
  DWORD type = 0;
  wchar_t target[1024];
  DWORD size = sizeof target;
  if (::RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, reinterpret_cast<BYTE*>(target), &size) !=
          ERROR_SUCCESS ||
      type != REG_LINK) {
    return std::nullopt;
  }
  // The size comes back in bytes and the stored target need not end in a NUL, so the length is
  // passed on rather than searched for.
  return wide_text(target, size / sizeof(wchar_t));
}

// Declared ahead because record_key tries it on subkeys and walks a subkey itself when this
// returns false.
bool record_saved_branch(HKEY key, const std::string& name, PrefixRecord& record);

// The key's values and subkeys by walking them; with `save_subkeys`, each subkey that Wine can
// save in one piece is taken so.
void record_key(HKEY key, const std::string& name, PrefixRecord& record, bool save_subkeys = false) {
  // The entry is made before anything is read, so a key without values or subkeys is recorded too.
  record.entries[name] = "key";
  DWORD subkeys = 0, values = 0, longest_subkey = 0, longest_name = 0, longest_data = 0;
  if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longest_subkey, nullptr, &values,
                         &longest_name, &longest_data, nullptr, nullptr) != ERROR_SUCCESS) {
    record.entries[name] = "key, unreadable";
    return;
  }
  // The name lengths reported exclude the terminating NUL, which the enumeration calls write as
  // well, so the buffers need room beyond the longest name.
  std::vector<wchar_t> value_name(longest_name + 2);
  std::vector<BYTE> data(longest_data + 2);
  for (DWORD index = 0;; ++index) {
    // The sizes go in as capacity and come back as the length used, so they are set anew for each
    // value.
    DWORD name_size = static_cast<DWORD>(value_name.size()), data_size = static_cast<DWORD>(data.size()),
          type = 0;
    const LSTATUS status =
        ::RegEnumValueW(key, index, value_name.data(), &name_size, nullptr, &type, data.data(), &data_size);
    if (status == ERROR_MORE_DATA) {
      // A value grew while we looked: take it again with room to spare.
      value_name.resize(value_name.size() * 2 + 256);
      data.resize(data.size() * 2 + 4096);
      // Cancels the loop's increment so the same value is asked for again. At index 0 this wraps
      // to the largest DWORD and the increment brings it back to 0.
      --index;
      continue;
    }
    // Running out of values is the usual way here; any other error ends the values as well, and
    // the subkeys are still taken.
    if (status != ERROR_SUCCESS) break;
    // The key's default value has an empty name. "@" is how Wine's saved text writes it, and
    // SavedBranchReader records it under the same name.
    const std::string shown = name_size == 0 ? "@" : wide_text(value_name.data(), name_size);
    // Only the first data_size bytes belong to this value; the rest of the buffer is spare room or
    // left over from an earlier one.
    record.entries[name + " > " + shown] = value_text(type, {data.begin(), data.begin() + data_size});
  }
  std::vector<wchar_t> subkey_name(longest_subkey + 2);
  // The names are all collected before any subkey is opened, so the enumeration is over by the
  // time the recursion starts.
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    DWORD size = static_cast<DWORD>(subkey_name.size());
    const LSTATUS status =
        ::RegEnumKeyExW(key, index, subkey_name.data(), &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA) {
      subkey_name.resize(subkey_name.size() * 2 + 256);
      --index;
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(subkey_name.data(), size);
  }
  for (const std::wstring& subkey : names) {
    const std::string child = name + "\\" + from_wide(subkey);
    HKEY raw = nullptr;
    // Opens a link key itself. Without this option the open would go through to the target, and
    // link_target would find no link to report.
    const LSTATUS opened = ::RegOpenKeyExW(key, subkey.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &raw);
    if (opened != ERROR_SUCCESS) {
      // A subkey that cannot be opened still gets an entry with its error code, so a key that
      // becomes readable or unreadable shows up as a difference.
      record.entries[child] = "key, cannot open (" + std::to_string(opened) + ")";
      continue;
    }
    UniqueKey owned(raw);
    // A link is recorded, not followed: its target is recorded where it lives.
    if (auto target = link_target(owned.get())) {
      record.entries[child] = "link to " + *target;
      continue;
    }
    // The recursive call leaves save_subkeys at false, so saving is tried only for the direct
    // children of the key the caller started from. Everything below a child that could not be
    // saved is walked.
    if (!save_subkeys || !record_saved_branch(owned.get(), child, record))
      record_key(owned.get(), child, record);
  }
}

// --- Wine's saved branches -------------------------------------------------------------------
// Walking Wine's registry takes a server request for every key and value, tens of thousands for a
// prefix and seconds of processor time for each record; Wine saves a whole branch in one request,
// as text. Windows saves a binary hive instead, which is not read: the walk takes the branch then.

// The text's reader, failing on anything it does not know rather than guessing.
class SavedBranchReader {
 public:
  explicit SavedBranchReader(std::string_view text) : text_(text) {}

  // Goes by the first character of each line. A key's values wait in values_ until the next header
  // or the end of the text, when finish_key knows whether the key is a link. With root "HKU\X",
  // the header [A\\B] starts the key "HKU\X\A\B", and an empty path means the root itself. On
  // false the record may already be partly filled, so the caller passes one it can throw away.
  bool read(const std::string& root, PrefixRecord& record) {
    if (!take_line_starting("WINE REGISTRY Version 2")) return false;
    std::string key;  // the current key's entry name; empty before the first key
    bool link = false;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      // The other cases stop at the newline instead of taking it, so every line end, blank lines
      // included, passes through here.
      if (c == '\n') {
        ++at_;
      } else if (c == ';' || c == '#') {
        // Comments and the writer's notes (#arch, #time, #class), but #link makes a link key.
        const std::size_t end = line_end();
        // The note stands after its key's header, so it marks the key now being read; the next
        // header clears it again.
        if (text_.substr(at_, end - at_) == "#link") link = true;
        at_ = end;
      } else if (c == '[') {
        // The finished key is stored first, while `key` and `link` still describe it.
        if (!key.empty() && !finish_key(key, link, record)) return false;
        ++at_;
        std::u16string path;
        if (!unescape(']', path)) return false;
        key = root;
        if (!path.empty()) key += "\\" + utf16_to_wtf8(path);
        add_key_and_parents(root, key, record);
        link = false;
        link_target_.reset();
        // Skips whatever follows the closing bracket on the header line.
        at_ = line_end();
      } else if (c == '@' || c == '"') {
        // A value before the first header has no key to belong to, so the text is refused.
        if (key.empty() || !read_value()) return false;
      } else {
        return false;
      }
    }
    // The last key has no header after it, so it is finished here. A text with no keys at all is
    // accepted.
    return key.empty() || finish_key(key, link, record);
  }

 private:
  std::size_t line_end() const {
    const std::size_t end = text_.find('\n', at_);
    return end == std::string_view::npos ? text_.size() : end;
  }

  bool take_line_starting(std::string_view start) {
    if (text_.substr(at_, start.size()) != start) return false;
    at_ = line_end();
    return true;
  }

  // The walk records every key by itself; the text leaves out keys with nothing but subkeys.
  static void add_key_and_parents(const std::string& root, const std::string& key, PrefixRecord& record) {
    // Cuts the name back one backslash at a time. With root "R", the key "R\A\B" adds "R\A\B" and
    // then "R\A", and stops at "R", which the caller has entered. A name already present had its
    // parents added along with it, so the loop can stop there.
    for (std::size_t end = key.size(); end > root.size(); end = key.rfind('\\', end - 1)) {
      if (!record.entries.emplace(key.substr(0, end), "key").second) break;
    }
  }

  // A link key is recorded as its target, as the walk does, and its values are not.
  bool finish_key(const std::string& key, bool link, PrefixRecord& record) {
    if (!link) {
      for (auto& [name, text] : values_) record.entries[key + " > " + name] = std::move(text);
    } else {
      // A link key without a target cannot be recorded as the walk would record it, so the whole
      // text is refused and the branch is walked.
      if (!link_target_) return false;
      record.entries[key] = "link to " + *link_target_;
    }
    values_.clear();
    return true;
  }

  // Gives -1 for anything but a hex digit; the callers test for that before they use the result.
  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A quoted or bracketed name or string up to its unescaped end, which is taken too.
  bool unescape(char end, std::u16string& out) {
    // On success the position is just past the end character. An escaped end character goes
    // through the escape branch below and so does not end the string.
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == end) return true;
      // The reader takes plain ASCII only, with other characters given as escapes. A raw line
      // break means the string was not closed on its line.
      if (c == '\n' || static_cast<unsigned char>(c) >= 0x80) return false;
      if (c != '\\') {
        out += static_cast<char16_t>(c);
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      // Pairs of an escape letter and the control character it stands for. A match at an even
      // place is a letter: "n" is at 6 and the newline it means at 7. A match at an odd place is a
      // control character itself and is taken as it stands.
      static constexpr std::string_view CONTROLS = "a\ab\bt\tn\nv\vf\fr\re\x1b";
      // Takes up to four hex digits, one UTF-16 unit: \x00e9 becomes U+00E9. Fewer are accepted
      // when another character follows, but none at all is an error.
      if (e == 'x') {
        unsigned value = 0;
        int digits = 0;
        for (; digits < 4 && at_ < text_.size() && hex_digit(text_[at_]) >= 0; ++digits)
          value = value * 16 + static_cast<unsigned>(hex_digit(text_[at_++]));
        if (digits == 0) return false;
        out += static_cast<char16_t>(value);
      } else if (e >= '0' && e <= '7') {
        // Takes up to three octal digits, the first already read: \0 is a NUL and \101 is 64 + 1 =
        // 65, "A". The largest, \777, is 511 and fits one unit.
        unsigned value = static_cast<unsigned>(e - '0');
        for (int digits = 1; digits < 3 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7';
             ++digits)
          value = value * 8 + static_cast<unsigned>(text_[at_++] - '0');
        out += static_cast<char16_t>(value);
      } else if (const std::size_t found = CONTROLS.find(e);
                 found != std::string_view::npos && found % 2 == 0) {
        out += static_cast<char16_t>(CONTROLS[found + 1]);
      } else {
        out += static_cast<char16_t>(e);
      }
    }
    return false;
  }

  // Moves on only when the word matches, so read_value can try one form after another from the
  // same place.
  bool take(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // "name"=... or @=... with the data as a string, a dword or bytes ("hex:" binary, "hex(N):").
  bool read_value() {
    std::u16string name;
    // read() comes here only with the position on "@" or an opening quote. "@" leaves the name
    // empty; a quote is stepped over before unescape looks for the closing one.
    if (text_[at_] == '@') {
      ++at_;
    } else if (++at_; !unescape('"', name)) {
      return false;
    }
    if (!take("=")) return false;
    DWORD type = REG_SZ;
    std::vector<BYTE> data;
    // Reads the type number and the "):" after it: "str(2):" sets type 2, REG_EXPAND_SZ. The loop
    // takes up to nine digits so that a number too long for a DWORD is noticed and refused instead
    // of being cut to eight.
    auto hex_type = [&]() -> bool {
      unsigned long long value = 0;
      int digits = 0;
      for (; at_ < text_.size() && hex_digit(text_[at_]) >= 0 && digits < 9; ++digits)
        value = value * 16 + static_cast<unsigned>(hex_digit(text_[at_++]));
      if (digits == 0 || digits > 8 || !take("):")) return false;
      type = static_cast<DWORD>(value);
      return true;
    };
    if (take("\"") || (take("str(") && hex_type() && take("\""))) {
      std::u16string units;
      if (!unescape('"', units)) return false;
      // The text leaves out the last NUL, so it is put back. For str(7):"a\0b\0" this adds the
      // empty string that ends a REG_MULTI_SZ, and value_text shows "a" and "b".
      units += u'\0';
      const auto* bytes = reinterpret_cast<const BYTE*>(units.data());
      data.assign(bytes, bytes + units.size() * sizeof(char16_t));
    } else if (take("dword:")) {
      type = REG_DWORD;
      DWORD value = 0;
      int digits = 0;
      for (; digits < 8 && at_ < text_.size() && hex_digit(text_[at_]) >= 0; ++digits)
        value = value * 16 + static_cast<DWORD>(hex_digit(text_[at_++]));
      // The number is written with all eight digits; fewer means a form this reader does not know.
      if (digits != 8) return false;
      const auto* bytes = reinterpret_cast<const BYTE*>(&value);
      data.assign(bytes, bytes + sizeof value);
    } else if (const bool binary = take("hex:"); binary || (take("hex(") && hex_type())) {
      // The plain form has no type number; for "hex(N):" hex_type has already set it.
      if (binary) type = REG_BINARY;
      // Bytes parted by commas, a line ending in a backslash going on with the next.
      while (at_ < text_.size() && text_[at_] != '\n') {
        // The backslash and newline are taken together, so the loop's test for a line end does not
        // stop at a continued line. The spaces that indent the next line are skipped.
        if (take("\\\n")) {
          while (at_ < text_.size() && text_[at_] == ' ') ++at_;
          continue;
        }
        if (at_ + 1 >= text_.size() || hex_digit(text_[at_]) < 0 || hex_digit(text_[at_ + 1]) < 0)
          return false;
        // Two digits make one byte: "0a,ff" gives 10 and 255.
        data.push_back(static_cast<BYTE>(hex_digit(text_[at_]) * 16 + hex_digit(text_[at_ + 1])));
        at_ += 2;
        if (at_ < text_.size() && text_[at_] == ',') ++at_;
      }
    } else {
      return false;
    }
    // Anything left on the line after the data means it was not fully understood, so the text is
    // refused.
    if (at_ < text_.size() && text_[at_] != '\n') return false;
    const std::wstring wide(name.begin(), name.end());
    // Kept apart from the other values because finish_key needs the bare target, without the type
    // that value_text puts before it.
    if (type == REG_LINK && wide == L"SymbolicLinkValue") {
      link_target_ = wide_text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    }
    // The same functions as in record_key make the name and the text, which is what keeps the two
    // roads alike.
    values_.emplace_back(wide.empty() ? "@" : wide_text(wide.data(), wide.size()), value_text(type, data));
    return true;
  }

  // Only a view: the text must outlive the reader. The position never goes back, so one reader
  // reads one text once.
  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<std::pair<std::string, std::string>> values_;  // of the current key
  // Set by read_value and cleared at each header, so one key's target is never used for the next.
  std::optional<std::string> link_target_;
};

// Saving needs the backup privilege, which the administrators hold but have not switched on.
bool backup_privilege_on() {
  // Tried once per process and the answer kept; the privilege stays on afterwards.
  static const bool on = [] {
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &raw)) return false;
    UniqueHandle token(raw);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges also reports success when the account does not hold the privilege, and
    // only the last error tells the difference. It must be read straight after the call, before
    // another call can change it.
    return ::LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &privileges.Privileges[0].Luid) &&
           ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr) &&
           ::GetLastError() == ERROR_SUCCESS;
  }();
  return on;
}

// The branch under `key` from Wine's saved text; false (and nothing recorded) when it cannot be
// saved or read so.
bool record_saved_branch(HKEY key, const std::string& name, PrefixRecord& record) {
  if (!backup_privilege_on()) return false;
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  // A length above MAX_PATH is the size the buffer would have needed, not a path, so it counts as
  // a failure.
  if (length == 0 || length > MAX_PATH || !::GetTempFileNameW(folder, L"reg", 0, path)) return false;
  // The file must not be there yet.
  ::DeleteFileW(path);
  const bool saved = ::RegSaveKeyExW(key, path, nullptr, REG_LATEST_FORMAT) == ERROR_SUCCESS;
  std::string text;
  if (saved) {
    UniqueFile file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    // The limit of 1 GiB keeps the size within the DWORD that a single ReadFile takes.
    if (file && ::GetFileSizeEx(file.get(), &size) && size.QuadPart < (1ll << 30)) {
      text.resize(static_cast<std::size_t>(size.QuadPart));
      DWORD read = 0;
      // A failed or short read empties the text, which the test below treats like a failed save,
      // so a cut-off branch is never parsed.
      if (!::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr) ||
          read != text.size()) {
        text.clear();
      }
    }
  }
  ::DeleteFileW(path);
  if (text.empty()) return false;
  // The branch is read into a record of its own and merged only when the whole text was
  // understood. Read straight into the caller's record, a failure halfway would leave entries
  // behind for the walk to mix with.
  PrefixRecord branch;
  branch.entries[name] = "key";
  if (!SavedBranchReader(text).read(name, branch)) return false;
  record.entries.merge(branch.entries);
  ++record.saved_branches;
  return true;
}

void record_registry(PrefixRecord& record, RegistryReading reading) {
  const bool save = reading == RegistryReading::SavedWhereWineCan;
  struct Root {
    HKEY key;
    const wchar_t* subkey;
    const char* name;
  };
  for (const Root& root :
       {Root{HKEY_LOCAL_MACHINE, L"SOFTWARE", "HKLM\\SOFTWARE"},
        Root{HKEY_LOCAL_MACHINE, L"SYSTEM", "HKLM\\SYSTEM"}, Root{HKEY_USERS, nullptr, "HKU"}}) {
    HKEY raw = nullptr;
    // A root that cannot be opened is left out and the others are still recorded.
    if (::RegOpenKeyExW(root.key, root.subkey, 0, KEY_READ, &raw) != ERROR_SUCCESS) continue;
    UniqueKey key(raw);
    // The users' hives are saved one by one: HKU itself is no branch of its own.
    if (root.subkey == nullptr) {
      // The walk takes HKU's own values and tries to save each user's hive below it. When saving
      // was not asked for, `save` is false and everything is walked.
      record_key(key.get(), root.name, record, save);
    } else if (!save || !record_saved_branch(key.get(), root.name, record)) {
      record_key(key.get(), root.name, record);
    }
  }
}

// --- Files ----------------------------------------------------------------------------------

std::string file_text(const std::wstring& path, std::uint64_t size) {
  std::string text = std::to_string(size) + " bytes";
  // Sharing is allowed in full, so files that other programs hold open for writing or deleting can
  // still be read if those programs share them.
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return text + ", unreadable (" + std::to_string(::GetLastError()) + ")";
  std::uint64_t hash = FNV_START;
  std::vector<unsigned char> buffer(1 << 16);
  DWORD read = 0;
  // At the end of the file ReadFile succeeds with zero bytes, which ends the loop. Each piece of
  // up to 64 KiB carries the hash on from the one before.
  while (::ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) &&
         read > 0) {
    hash = fnv1a(hash, buffer.data(), read);
  }
  return text + ", fnv " + hex(hash, 16);
}

void record_folder(const std::wstring& folder, PrefixRecord& record) {
  WIN32_FIND_DATAW entry{};
  HANDLE find = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                   nullptr, 0);
  // The caller has already entered the folder itself, so one that cannot be listed just has
  // nothing below it.
  if (find == INVALID_HANDLE_VALUE) return;
  // The listing is collected and its handle closed before any subfolder is entered, so a deep tree
  // does not keep one search open per level.
  std::vector<WIN32_FIND_DATAW> entries;
  do {
    const std::wstring_view name = entry.cFileName;
    // Entering "." or ".." would make the recursion go round in the same folders.
    if (name != L"." && name != L"..") entries.push_back(entry);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  for (const WIN32_FIND_DATAW& found : entries) {
    const std::wstring path = folder + L"\\" + found.cFileName;
    const std::string name = "file " + from_wide(path);
    // Tested before the directory attribute, since a link to a folder carries both. Followed as a
    // folder, it could lead out of the tree or back into it.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      record.entries[name] = "link";
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      record.entries[name] = "folder";
      record_folder(path, record);
    } else {
      // The size comes in two halves of 32 bits: high 1 and low 5 make 4294967301 bytes.
      const std::uint64_t size = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
      record.entries[name] = file_text(path, size);
    }
  }
}

std::optional<std::wstring> known_folder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  // KF_FLAG_DONT_VERIFY gives the path even when the folder does not exist; record_files checks
  // that later.
  const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::optional<std::wstring> found;
  if (SUCCEEDED(result) && path) found = path;
  ::CoTaskMemFree(path);
  return found;
}

void record_files(PrefixRecord& record) {
  std::vector<std::wstring> roots;
  // The order counts: a root is dropped only when an earlier one holds it, so ProgramData has to
  // come before the common Start menu.
  for (const KNOWNFOLDERID* id :
       {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86, &FOLDERID_ProgramData, &FOLDERID_CommonStartMenu,
        &FOLDERID_StartMenu, &FOLDERID_PublicDesktop, &FOLDERID_Desktop}) {
    if (auto folder = known_folder(*id)) roots.push_back(*folder);
  }
  wchar_t windows[MAX_PATH + 1];
  const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH + 1);
  if (length > 0 && length <= MAX_PATH) {
    roots.push_back(std::wstring(windows, length) + L"\\INF");
    roots.push_back(std::wstring(windows, length) + L"\\System32\\drivers");
  }
  for (const std::wstring& root : roots) {
    // ProgramData holds the Start menu, and 32-bit and 64-bit Program Files are one folder on
    // some setups: a root inside one already taken is not walked twice.
    bool inside = false;
    // Only the roots before this one are compared. "C:\ProgramData" has 14 characters, so a longer
    // path with the same first 14 and a backslash at index 14 lies inside it. The backslash test
    // keeps "C:\Program Files (x86)" apart from "C:\Program Files", where index 16 holds a space.
    for (const std::wstring& other : roots) {
      if (&other == &root) break;
      if (equals_ignoring_ascii_case(from_wide(root), from_wide(other)) ||
          (root.size() > other.size() && root[other.size()] == L'\\' &&
           equals_ignoring_ascii_case(from_wide(root.substr(0, other.size())), from_wide(other)))) {
        inside = true;
      }
    }
    if (inside) continue;
    const DWORD attributes = ::GetFileAttributesW(root.c_str());
    // A missing root gets no entry, so one that is created between two records shows up as an
    // added folder.
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    // Under Wine the user's desktop is a link to the Unix home folder, shared by every prefix
    // and changed by whatever else runs: it is recorded as a link and never walked.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      record.entries["file " + from_wide(root)] = "link";
      continue;
    }
    record.entries["file " + from_wide(root)] = "folder";
    record_folder(root, record);
  }
}

// --- Services -------------------------------------------------------------------------------

std::string state_text(DWORD state) {
  switch (state) {
    case SERVICE_STOPPED:
      return "stopped";
    case SERVICE_START_PENDING:
      return "starting";
    case SERVICE_STOP_PENDING:
      return "stopping";
    case SERVICE_RUNNING:
      return "running";
    case SERVICE_CONTINUE_PENDING:
      return "continuing";
    case SERVICE_PAUSE_PENDING:
      return "pausing";
    case SERVICE_PAUSED:
      return "paused";
    default:
      return "state " + std::to_string(state);
  }
}

void record_services(PrefixRecord& record) {
  SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_CONNECT);
  if (!manager) {
    record.entries["service manager"] = "cannot open (" + std::to_string(::GetLastError()) + ")";
    return;
  }
  std::vector<BYTE> buffer;
  DWORD needed = 0, count = 0, resume = 0;
  ::EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, SERVICE_TYPE_ALL, SERVICE_STATE_ALL, nullptr, 0,
                          &needed, &count, &resume, nullptr);
  // The first call has no buffer and only reports the size needed. The extra 4096 bytes leave room
  // for services added between the two calls.
  buffer.resize(needed + 4096);
  // The second call must list from the start, not from where the first one left off.
  resume = 0;
  if (::EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, SERVICE_TYPE_ALL, SERVICE_STATE_ALL,
                              buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count, &resume,
                              nullptr)) {
    // The names the entries point to lie in the same buffer, so it must not change while the loop
    // runs.
    const auto* services = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      const std::string name = "service " + from_wide(services[i].lpServiceName);
      // The state has an entry of its own, so a pattern such as "service RpcSs state" can excuse a
      // service that starts or stops without hiding a change to its configuration.
      record.entries[name + " state"] = state_text(services[i].ServiceStatusProcess.dwCurrentState);
      std::string text = "type " + std::to_string(services[i].ServiceStatusProcess.dwServiceType);
      // A service that cannot be opened or queried keeps the shorter text with its type alone.
      if (SC_HANDLE service = ::OpenServiceW(manager, services[i].lpServiceName, SERVICE_QUERY_CONFIG)) {
        DWORD size = 0;
        ::QueryServiceConfigW(service, nullptr, 0, &size);
        std::vector<BYTE> config(size + 64);
        if (::QueryServiceConfigW(service, reinterpret_cast<QUERY_SERVICE_CONFIGW*>(config.data()),
                                  static_cast<DWORD>(config.size()), &size)) {
          const auto* c = reinterpret_cast<const QUERY_SERVICE_CONFIGW*>(config.data());
          text += ", start " + std::to_string(c->dwStartType) + ", program \"" +
                  from_wide(c->lpBinaryPathName ? c->lpBinaryPathName : L"") + "\", shown as \"" +
                  from_wide(c->lpDisplayName ? c->lpDisplayName : L"") + "\"";
        }
        ::CloseServiceHandle(service);
      }
      record.entries[name] = text;
    }
  } else {
    record.entries["service list"] = "unreadable (" + std::to_string(::GetLastError()) + ")";
  }
  ::CloseServiceHandle(manager);
}

bool matches_any(std::span<const std::string_view> patterns, std::string_view name) {
  for (std::string_view pattern : patterns) {
    if (matches_pattern(pattern, name)) return true;
  }
  return false;
}

// Each pattern must match a whole entry name, and a star also runs across backslashes. One ending
// in a star covers a key with its values and subkeys, while the one ending in "{*}" covers only
// names that end in a brace: the class key, but not a subkey such as {...}\0000. The array size
// has to follow the list.
constexpr std::array<std::string_view, 10> WINE_CHURN{
    // The service manager's count of services started (Windows keeps one as well).
    "HKLM\\SYSTEM\\*\\Control\\ServiceCurrent > @",
    // A device class's own key, made when its first device is registered; Windows has them all.
    "HKLM\\SYSTEM\\*\\Control\\Class\\{*}",
    // The display adapters' and monitors' classes, which Wine's desktop writes again each time it
    // starts (the adapter's driver date is that time).
    "HKLM\\SYSTEM\\*\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}*",
    "HKLM\\SYSTEM\\*\\Control\\Class\\{4D36E96E-E325-11CE-BFC1-08002BE10318}*",
    // Made by the signature check on its first use.
    "HKU\\*\\Software\\Microsoft\\Windows\\CurrentVersion\\Wintrust*",
    // The certificate stores, made when a signature is first verified, the machine's roots filled
    // from the host's; Windows has them all.
    "HKLM\\SOFTWARE\\Microsoft\\SystemCertificates*",
    "HKU\\*\\Software\\Microsoft\\SystemCertificates*",
    // Started on demand by the signature check; on Windows it always runs.
    "service RpcSs state",
    // Wine's host processes for the drivers it loads.
    "service Winedevice*",
    // The Users folder's value, which Wine writes when a program first asks for that folder.
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion > Users",
};

}  // namespace

// The recorders' names start differently ("HKLM" or "HKU", "file ", "service "), so they do not
// overwrite one another's entries in the shared map.
PrefixRecord record_prefix(RegistryReading reading) {
  PrefixRecord record;
  record_registry(record, reading);
  record_files(record);
  record_services(record);
  return record;
}

// Matches the whole name, ignoring ASCII case; "*" stands for any run of characters, an empty one
// too, and cannot be escaped.
bool matches_pattern(std::string_view pattern, std::string_view name) {
  // Iterative glob with one star kept for backtracking.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // The star first takes nothing; `resume` remembers where the name stood in case it has to take
    // more.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && ascii_lower(pattern[p]) == ascii_lower(name[n])) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching restarts behind it. With
      // "a*bc" and "abbc" the star is empty at first, "c" fails against the second "b", the star
      // takes the first "b", and "bc" then matches.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so only stars may be left in the pattern; "a*b" does not match "a".
  return p == pattern.size();
}

std::span<const std::string_view> wine_churn() { return WINE_CHURN; }

std::vector<PrefixDifference> compare_records(const PrefixRecord& before, const PrefixRecord& after,
                                              std::span<const std::string_view> may_differ) {
  std::vector<PrefixDifference> differences;
  // The patterns are checked only for names that differ. Wine's own churn is excused in every
  // comparison, and may_differ adds what this caller expects.
  auto note = [&](const std::string& name, const std::string* was, const std::string* is) {
    if (matches_any(wine_churn(), name) || matches_any(may_differ, name)) return;
    PrefixDifference difference{name, std::nullopt, std::nullopt};
    if (was) difference.before = *was;
    if (is) difference.after = *is;
    differences.push_back(std::move(difference));
  };
  auto old_entry = before.entries.begin();
  auto new_entry = after.entries.begin();
  // Steps through both maps side by side, which relies on both being in name order. With a and c
  // before, and b and c after: a is noted as gone, b as new, and c is noted only if its text
  // changed.
  while (old_entry != before.entries.end() || new_entry != after.entries.end()) {
    if (new_entry == after.entries.end() ||
        (old_entry != before.entries.end() && old_entry->first < new_entry->first)) {
      note(old_entry->first, &old_entry->second, nullptr);
      ++old_entry;
    } else if (old_entry == before.entries.end() || new_entry->first < old_entry->first) {
      note(new_entry->first, nullptr, &new_entry->second);
      ++new_entry;
    } else {
      if (old_entry->second != new_entry->second)
        note(old_entry->first, &old_entry->second, &new_entry->second);
      ++old_entry;
      ++new_entry;
    }
  }
  return differences;
}

std::string describe_differences(const std::vector<PrefixDifference>& differences) {
  // Caps the listing: with 250 differences it shows 200 lines and then "... and 50 more".
  constexpr std::size_t SHOWN = 200;
  std::string text;
  for (std::size_t i = 0; i < differences.size() && i < SHOWN; ++i) {
    const PrefixDifference& d = differences[i];
    // "~" marks an entry whose text changed, "-" one that is gone and "+" one that is new.
    if (d.before && d.after) {
      text += "~ " + d.name + ": " + *d.before + " -> " + *d.after + "\n";
    } else if (d.before) {
      text += "- " + d.name + ": " + *d.before + "\n";
    } else {
      text += "+ " + d.name + ": " + d.after.value_or("") + "\n";
    }
  }
  if (differences.size() > SHOWN) text += "... and " + std::to_string(differences.size() - SHOWN) + " more\n";
  return text;
}

}  // namespace qv::test
