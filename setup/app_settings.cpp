#include "setup/app_settings.h"

#include <algorithm>
#include <charconv>

#include "protocol/record_table.h"

#ifdef _WIN32
#include <windows.h>

#include <sddl.h>
#include <shlobj.h>

#include "common/fill.h"
#include "common/utf.h"
#include "common/win32.h"
#include "system/desktop_user.h"
#include "system/paths.h"
#include "system/profiles.h"
#include "system/registry.h"
#include "system/security.h"
#endif

namespace qv::protocol::detail {

using namespace std::string_view_literals;
using redirects::KnownTarget;
using redirects::PreviousTemp;
using redirects::Redirect;
using redirects::RedirectTarget;

template <>
struct Codec<std::int32_t> {
  static ReadOutcome read(const JsonValue& v, std::int32_t& out) {
    switch (v.kind) {
      case JsonValue::Kind::Unsigned:
        if (v.number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) break;
        out = static_cast<std::int32_t>(v.number);
        return {};
      case JsonValue::Kind::Negative: {
        std::int32_t n = 0;
        const auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), n);
        if (ec != std::errc() || end != v.text.data() + v.text.size()) break;
        out = n;
        return {};
      }
      case JsonValue::Kind::BigInteger:
        break;
      default:
        return wrong_type(v, "i32");
    }
    return read_error("invalid value: " + describe_json(v) + ", expected i32");
  }
  static void print(std::string& out, std::int32_t n) { out += std::to_string(n); }
};

constexpr std::array KNOWN_TAGS = {"npm"sv, "yarn"sv,  "pip"sv,       "cargo"sv,  "gradle"sv, "maven"sv,
                                   "go"sv,  "nuget"sv, "nugethttp"sv, "chrome"sv, "edge"sv,   "firefox"sv};
constexpr std::array KNOWN_NAMES = {"Npm"sv, "Yarn"sv,  "Pip"sv,       "Cargo"sv,  "Gradle"sv, "Maven"sv,
                                    "Go"sv,  "Nuget"sv, "NugetHttp"sv, "Chrome"sv, "Edge"sv,   "Firefox"sv};

// The name as text, or an object holding the name as its one member with null as its value.
template <>
struct Codec<KnownTarget> {
  static ReadOutcome read(const JsonValue& v, KnownTarget& out) {
    std::string tag;
    const JsonValue* payload = nullptr;
    if (auto r = read_enum_tag(v, "KnownTarget", tag, payload); !r) return r;
    if (payload && payload->kind != JsonValue::Kind::Null) return wrong_type(*payload, "unit variant");
    for (std::size_t i = 0; i < KNOWN_TAGS.size(); ++i) {
      if (KNOWN_TAGS[i] == tag) {
        out = static_cast<KnownTarget>(i);
        return {};
      }
    }
    return read_error("unknown variant `" + shown_outside_text(tag) + "`, expected " + one_of(KNOWN_TAGS));
  }
  static void print(std::string& out, KnownTarget t) { out += KNOWN_NAMES[static_cast<std::size_t>(t)]; }
};

constexpr std::array TARGET_TAGS = {"known"sv, "app"sv, "temp"sv, "folder"sv};

// {"kind": ..., "value": ...} in either order, or [kind, value]; "value" may be left off (or
// be null) for "temp" only.
template <>
struct Codec<RedirectTarget> {
  static ReadOutcome read(const JsonValue& v, RedirectTarget& out) {
    const JsonValue* kind = nullptr;
    const JsonValue* value = nullptr;
    if (v.kind == JsonValue::Kind::Object) {
      for (const JsonMember& m : v.members) {
        const JsonValue** slot = m.key == "kind" ? &kind : m.key == "value" ? &value : nullptr;
        if (!slot) continue;
        if (*slot) return read_error("duplicate field `" + m.key + "`");
        *slot = &m.value;
      }
      if (!kind) return read_error("missing field `kind`");
    } else if (v.kind == JsonValue::Kind::Array) {
      if (v.items.size() != 2) {
        return read_error("invalid length " + std::to_string(v.items.size()) +
                          ", expected adjacently tagged enum RedirectTarget with 2 elements");
      }
      kind = &v.items[0];
      value = &v.items[1];
    } else {
      return wrong_type(v, "adjacently tagged enum RedirectTarget");
    }
    auto index = read_kind_tag(*kind, TARGET_TAGS);
    if (!index) return std::unexpected(at_key(std::move(index.error()), "kind"));
    if (*index == 2) {
      if (value && value->kind != JsonValue::Kind::Null) {
        return std::unexpected(at_key(wrong_type(*value, "unit variant").error(), "value"));
      }
      out.kind = RedirectTarget::Temp{};
      return {};
    }
    if (!value) return read_error("missing field `value`");
    ReadOutcome r;
    switch (*index) {
      case 0: {
        RedirectTarget::Known known;
        r = Codec<KnownTarget>::read(*value, known.target);
        out.kind = known;
        break;
      }
      case 1: {
        RedirectTarget::App app;
        r = Codec<std::string>::read(*value, app.value);
        out.kind = std::move(app);
        break;
      }
      default: {
        RedirectTarget::Folder folder;
        r = Codec<std::string>::read(*value, folder.value);
        out.kind = std::move(folder);
        break;
      }
    }
    if (!r) return std::unexpected(at_key(std::move(r.error()), "value"));
    return {};
  }
  static void print(std::string& out, const RedirectTarget& t) {
    if (const auto* known = std::get_if<RedirectTarget::Known>(&t.kind)) {
      out += "Known(";
      Codec<KnownTarget>::print(out, known->target);
      out += ')';
    } else if (const auto* app = std::get_if<RedirectTarget::App>(&t.kind)) {
      out += "App(";
      append_debug_string(out, app->value);
      out += ')';
    } else if (const auto* folder = std::get_if<RedirectTarget::Folder>(&t.kind)) {
      out += "Folder(";
      append_debug_string(out, folder->value);
      out += ')';
    } else {
      out += "Temp";
    }
  }
};

// Exactly two elements, each text or null.
template <>
struct Codec<PreviousTemp> {
  static ReadOutcome read(const JsonValue& v, PreviousTemp& out) {
    if (v.kind != JsonValue::Kind::Array) return wrong_type(v, "a tuple of size 2");
    if (v.items.size() != 2) {
      return read_error("invalid length " + std::to_string(v.items.size()) + ", expected a tuple of size 2");
    }
    for (std::size_t i = 0; i < 2; ++i) {
      if (auto r = Codec<std::optional<std::string>>::read(v.items[i], out[i]); !r)
        return std::unexpected(at_index(std::move(r.error()), i));
    }
    return {};
  }
  static void print(std::string& out, const PreviousTemp& p) {
    out += '(';
    Codec<std::optional<std::string>>::print(out, p[0]);
    out += ", ";
    Codec<std::optional<std::string>>::print(out, p[1]);
    out += ')';
  }
};

template <>
struct RecordTraits<Redirect> {
  using R = Redirect;
  static constexpr std::string_view name = "Redirect";
  static constexpr std::size_t min_elements = 7;
  static constexpr std::array fields = {
      required<&R::disk_id>("disk_id", "diskId"),
      required<&R::target>("target", "target"),
      optional<&R::folder>("folder", "folder"),
      optional<&R::backup>("backup", "backup"),
      required<&R::root>("root", "root"),
      required<&R::on_disk>("on_disk", "onDisk"),
      optional<&R::previous_temp>("previous_temp", "previousTemp"),
  };
};

template <>
struct RecordTraits<redirects::File> {
  using R = redirects::File;
  static constexpr std::string_view name = "File";
  static constexpr std::size_t min_elements = 1;
  static constexpr std::array fields = {required<&R::redirects>("redirects", "redirects")};
};

// The array form may stop early: the members left off are absent.
template <>
struct RecordTraits<Chosen> {
  using R = Chosen;
  static constexpr std::string_view name = "Chosen";
  static constexpr std::size_t min_elements = 0;
  static constexpr std::array fields = {
      optional<&R::language>("language", "language"),
      optional<&R::appearance>("appearance", "appearance"),
  };
};

}  // namespace qv::protocol::detail

namespace qv {

namespace {

template <class R>
Result<R> read_whole_file(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  auto json = protocol::parse_json(bytes);
  if (!json) return forward(json);
  R record;
  if (auto r = protocol::detail::Codec<R>::read(*json, record); !r) return fail(r.error().account());
  return record;
}

}  // namespace

Result<Chosen> read_chosen(std::string_view bytes) { return read_whole_file<Chosen>(bytes); }

Result<redirects::File> read_redirects(std::string_view bytes) {
  return read_whole_file<redirects::File>(bytes);
}

Result<redirects::RedirectTarget> read_redirect_target(const protocol::JsonValue& value) {
  redirects::RedirectTarget target;
  if (auto r = protocol::detail::Codec<redirects::RedirectTarget>::read(value, target); !r)
    return fail(r.error().account());
  return target;
}

std::string debug_chosen(const Chosen& chosen) {
  std::string out;
  protocol::detail::print_record(out, chosen);
  return out;
}

std::string debug_redirects(const redirects::File& file) {
  std::string out;
  protocol::detail::print_record(out, file);
  return out;
}

bool redirect_file_names_user(const Result<std::string>& contents) {
  if (!contents) return contents.error().os_code != 2 && contents.error().os_code != 3;
  const auto file = read_redirects(*contents);
  return !file || !file->redirects.empty();
}

#ifdef _WIN32

namespace {

std::string path_text_not_regular(std::string_view path) { return fill("{} is not a regular file", path); }

}  // namespace

Result<std::string> read_regular_file(std::string_view path, std::uint64_t limit, bool refuse_larger) {
  const std::wstring wide = to_wide(path);
  // Wine follows a link even when asked not to: its attributes, read first, show it.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::unexpected(last_os_error());
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    return fail(path_text_not_regular(path));
  }
  UniqueFile file(::CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return std::unexpected(last_os_error());
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof tag)) {
    return std::unexpected(last_os_error());
  }
  if (tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
    return fail(path_text_not_regular(path));
  }
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return std::unexpected(last_os_error());
  const auto file_size = static_cast<std::uint64_t>(size.QuadPart);
  if (refuse_larger && file_size > limit) return fail(fill("{} is larger than {} bytes", path, limit));
  std::string bytes(static_cast<std::size_t>(std::min(file_size, limit)), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    DWORD read = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1 << 20));
    if (!::ReadFile(file.get(), bytes.data() + filled, chunk, &read, nullptr)) {
      return std::unexpected(last_os_error());
    }
    if (read == 0) break;
    filled += read;
  }
  bytes.resize(filled);
  return bytes;
}

std::optional<Chosen> read_app_settings() {
  std::optional<UniqueToken> token = desktop_user_token();
  if (!token) return std::nullopt;
  const std::optional<std::string> local = known_folder_path(FOLDERID_LocalAppData, token->get());
  if (!local) return std::nullopt;
  const std::string path = join_path(join_path(*local, "Quolix RamDisk"), "App Settings.json");
  Result<Chosen> chosen = act_as_user(std::move(*token), [&]() -> Result<Chosen> {
    auto bytes = read_regular_file(path, APP_SETTINGS_READ_LIMIT, false);
    if (!bytes) return forward(bytes);
    return read_chosen(*bytes);
  });
  if (!chosen) return std::nullopt;
  return *chosen;
}

namespace {

std::optional<std::string> signed_in_sid() {
  std::optional<UniqueToken> token = desktop_user_token();
  if (!token) return std::nullopt;
  alignas(TOKEN_USER) std::uint8_t buffer[256];
  DWORD size = 0;
  if (!::GetTokenInformation(token->get(), TokenUser, buffer, sizeof buffer, &size)) return std::nullopt;
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return std::nullopt;
  UniqueLocal owner(text);
  return from_wide(text);
}

std::string display_name(const std::string& sid_text) {
  auto sid = sid_from_string(sid_text);
  if (!sid) return sid_text;
  wchar_t name[256] = {}, domain[256] = {};
  DWORD name_size = 256, domain_size = 256;
  SID_NAME_USE use{};
  if (!::LookupAccountSidW(nullptr, sid->get(), name, &name_size, domain, &domain_size, &use))
    return sid_text;
  const std::string account = from_wide(name);
  const std::string realm = from_wide(domain);
  return realm.empty() ? account : realm + "\\" + account;
}

}  // namespace

std::vector<std::string> read_folder_redirects() {
  const std::optional<std::string> signed_in = signed_in_sid();
  std::vector<std::string> subkeys;
  {
    auto key = open_registry_key(RegistryRoot::LocalMachine, PROFILE_LIST_KEY, KEY_READ);
    if (!key) return {};
    subkeys = enum_registry_subkeys(key->get());
  }
  std::vector<std::string> names;
  for (const UserProfile& profile : user_profiles(std::move(subkeys))) {
    if (signed_in && profile.sid == *signed_in) continue;
    const std::string path = profile.folder + "\\AppData\\Local\\Quolix RamDisk\\Folder Redirects.json";
    if (redirect_file_names_user(read_regular_file(path, FOLDER_REDIRECTS_SIZE_LIMIT, true))) {
      names.push_back(display_name(profile.sid));
    }
  }
  return names;
}

#endif

}  // namespace qv
