#include "system/secure_folder.h"

#include <aclapi.h>
#include <ntsecapi.h>
#include <sddl.h>

#include <optional>
#include <tuple>
#include <vector>

#include "common/fill.h"
#include "common/setup_log.h"
#include "common/utf.h"
#include "system/paths.h"
#include "system/security.h"

namespace qv {

namespace {

constexpr std::string_view TRUSTED_INSTALLER_SID =
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
constexpr std::uint32_t CHANGE_RIGHTS = WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD;
constexpr DWORD SECURE_ACCESS = READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES;
constexpr int MAX_ATTEMPTS = 4;

bool trusted_owner(PSID sid, PSID trusted_installer) {
  return sid && ::IsValidSid(sid) &&
         (::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
          ::EqualSid(sid, trusted_installer));
}

struct FileIdentity {
  DWORD volume = 0, high = 0, low = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::optional<FileIdentity> identity_at(std::string_view path) {
  Result<UniqueFile> handle = open_for_metadata(path, FILE_READ_ATTRIBUTES);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!handle || !::GetFileInformationByHandle(handle->get(), &info)) return std::nullopt;
  return identity_of(info);
}

std::uint64_t seconds_since_1970() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  constexpr std::uint64_t EPOCH = 116444736000000000ULL;
  return ticks < EPOCH ? 0 : (ticks - EPOCH) / 10000000ULL;
}

// Names to set an object aside under, in the order tried. The first repeats within a second
// and anyone who may write beside the folder can make it ahead, so when it is taken numbered
// forms follow, then forms with a random part nobody can make ahead.
constexpr unsigned NUMBERED_ASIDE_NAMES = 9;
constexpr unsigned RANDOM_ASIDE_NAMES = 16;

std::string aside_name(std::string_view last, std::uint64_t seconds, unsigned attempt) {
  if (attempt == 1) return qv::fill("{} (set aside, {})", last, seconds);
  if (attempt <= NUMBERED_ASIDE_NAMES) return qv::fill("{} (set aside, {}, {})", last, seconds, attempt);
  std::uint64_t random = 0;
  (void)::RtlGenRandom(&random, sizeof random);
  char hex[17] = {};
  for (int i = 15; i >= 0; --i, random >>= 4) hex[i] = "0123456789abcdef"[random & 0xF];
  return qv::fill("{} (set aside, {}, {})", last, seconds, std::string_view(hex, 16));
}

// Renames the object at the path to the first free aside name; gives the name taken.
Result<std::string> set_aside(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::uint64_t seconds = seconds_since_1970();
  const std::wstring wide = to_wide(path);
  DWORD code = ERROR_SUCCESS;
  for (unsigned attempt = 1; attempt <= NUMBERED_ASIDE_NAMES + RANDOM_ASIDE_NAMES; ++attempt) {
    std::string aside = std::string(folder) + aside_name(last, seconds, attempt);
    if (::MoveFileExW(wide.c_str(), to_wide(aside).c_str(), 0)) return aside;
    code = ::GetLastError();
    if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) break;
  }
  return std::unexpected(os_error(code));
}

std::string sid_text(PSID sid) {
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(sid, &text)) return "an account";
  const UniqueLocal owned(text);
  return from_wide(text);
}

// The change rights of a mask, in words.
std::string rights_text(std::uint32_t rights) {
  std::vector<std::string_view> parts;
  if (rights & DELETE) parts.emplace_back("rename or delete it");
  if (rights & FILE_DELETE_CHILD) parts.emplace_back("rename or delete what is in it");
  if (rights & WRITE_DAC) parts.emplace_back("change its access");
  if (rights & WRITE_OWNER) parts.emplace_back("take it over");
  if (rights & (FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA | FILE_ADD_SUBDIRECTORY | FILE_ADD_FILE))
    parts.emplace_back("add to it or change its attributes");
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

Status apply_descriptor(HANDLE folder, std::string_view sddl) {
  Result<UniqueSecurityDescriptor> descriptor = security_descriptor_from_sddl(sddl);
  if (!descriptor) return forward(descriptor);
  PSID owner = nullptr;
  BOOL owner_defaulted = FALSE;
  if (!::GetSecurityDescriptorOwner(descriptor->get(), &owner, &owner_defaulted))
    return std::unexpected(last_os_error());
  BOOL dacl_present = FALSE, dacl_defaulted = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorDacl(descriptor->get(), &dacl_present, &dacl, &dacl_defaulted)) {
    return std::unexpected(last_os_error());
  }
  if (!dacl_present) dacl = nullptr;
  SECURITY_INFORMATION what = PROTECTED_DACL_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  if (owner) what |= OWNER_SECURITY_INFORMATION;
  const DWORD code = ::SetSecurityInfo(folder, SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr);
  if (code != ERROR_SUCCESS) return std::unexpected(os_error(code));
  return {};
}

}  // namespace

Result<std::optional<std::string>> what_others_can_do(PSECURITY_DESCRIPTOR descriptor,
                                                      std::uint32_t extra_rights, InheritOnly inherit_only) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (!::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted)) owner = nullptr;
  BOOL present = FALSE;
  PACL dacl = nullptr;
  if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted))
    return std::unexpected(last_os_error());
  if (!present) dacl = nullptr;
  Result<UniqueSid> trusted_installer = sid_from_string(TRUSTED_INSTALLER_SID);
  if (!trusted_installer) return forward(trusted_installer);

  if (!dacl) return std::string("it has no access list, so everybody may do anything to it");
  if (!owner || !::IsValidSid(owner)) return std::string("it has no owner");
  if (!trusted_owner(owner, trusted_installer->get()))
    return qv::fill("its owner {} may change its access", sid_text(owner));

  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  const std::uint32_t change = extra_rights | CHANGE_RIGHTS;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    if (!::GetAce(dacl, i, &raw)) return std::unexpected(last_os_error());
    const auto* header = static_cast<const ACE_HEADER*>(raw);
    // What only the folder's children inherit grants nothing on the folder itself.
    if (inherit_only == InheritOnly::Skipped && (header->AceFlags & INHERIT_ONLY_ACE)) continue;
    // Every ACE that carries a mask has it right after the 4-byte header.
    DWORD mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(raw)->Mask;
    ::MapGenericMask(&mask, &mapping);
    if ((mask & change) == 0) continue;
    switch (header->AceType) {
      case ACCESS_ALLOWED_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
        PSID sid = &reinterpret_cast<ACCESS_ALLOWED_ACE*>(raw)->SidStart;
        if (::IsWellKnownSid(sid, WinCreatorOwnerRightsSid) || ::IsWellKnownSid(sid, WinCreatorOwnerSid) ||
            trusted_owner(sid, trusted_installer->get())) {
          continue;
        }
        return qv::fill("{} may {}", sid_text(sid), rights_text(mask & change));
      }
      case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
      case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
      case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
        return qv::fill("an entry of its access list of type {} grants: {}", int{header->AceType},
                        rights_text(mask & change));
      default:
        continue;
    }
  }
  return std::nullopt;
}

Result<bool> others_can_change(PSECURITY_DESCRIPTOR descriptor, std::uint32_t extra_rights) {
  const Result<std::optional<std::string>> what =
      what_others_can_do(descriptor, extra_rights, InheritOnly::Counts);
  if (!what) return forward(what);
  return what->has_value();
}

Result<UniqueSecurityDescriptor> read_owner_and_dacl(HANDLE folder) {
  UniqueSecurityDescriptor descriptor;
  const DWORD code =
      ::GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        nullptr, nullptr, nullptr, nullptr, descriptor.put());
  if (code != ERROR_SUCCESS) return std::unexpected(os_error(code));
  return descriptor;
}

Result<bool> check_folder_owner(HANDLE folder, std::uint32_t extra_rights) {
  return check_folder_owner(folder, extra_rights, file_system_security_report());
}

Result<bool> check_folder_owner(HANDLE folder, std::uint32_t extra_rights, FolderSecurityReport& report) {
  Result<UniqueSecurityDescriptor> descriptor = report.owner_and_dacl(folder);
  if (!descriptor) return forward(descriptor);
  return others_can_change(descriptor->get(), extra_rights);
}

Result<std::optional<FolderOpenToOthers>> folder_above_open_to_others(
    std::string_view folder, const std::function<bool(std::string_view)>& taken_as_made,
    FolderSecurityReport& report) {
  for (std::optional<std::string> above = parent_folder(folder); above;) {
    std::optional<std::string> next = parent_folder(*above);
    if (!taken_as_made(*above)) {
      Result<UniqueFile> handle = open_for_metadata(*above, READ_CONTROL | FILE_READ_ATTRIBUTES);
      if (!handle) return forward(handle);
      Result<UniqueSecurityDescriptor> descriptor = report.owner_and_dacl(handle->get());
      if (!descriptor) return forward(descriptor);
      // A drive's root cannot be renamed: only who may change its access or its children counts.
      const Result<std::optional<std::string>> what =
          what_others_can_do(descriptor->get(), next ? DELETE : 0, InheritOnly::Skipped);
      if (!what) return forward(what);
      if (*what) return FolderOpenToOthers{*above, **what};
    }
    above = std::move(next);
  }
  return std::nullopt;
}

Result<SecureFolderOutcome> secure_folder(std::string_view path, std::string_view sddl, bool place_check) {
  return secure_folder(path, sddl, place_check, file_system_security_report());
}

Result<SecureFolderOutcome> secure_folder(std::string_view path, std::string_view sddl, bool place_check,
                                          FolderSecurityReport& report) {
  Result<UniqueSecurityDescriptor> descriptor = security_descriptor_from_sddl(sddl);
  if (!descriptor) return forward(descriptor);

  const std::wstring wide = to_wide(path);
  SecureFolderOutcome outcome;
  bool created_here = false;
  // What this call created, so that only that very folder skips the owner test.
  std::optional<FileIdentity> created_identity;

  const auto failed = [&](Error error) -> Result<SecureFolderOutcome> {
    if (created_here) ::RemoveDirectoryW(wide.c_str());
    if (!outcome.moved_aside.empty()) {
      const std::wstring first = to_wide(outcome.moved_aside.front());
      ::MoveFileExW(first.c_str(), wide.c_str(), 0);
    }
    return std::unexpected(std::move(error));
  };

  // What to do with an object opened at the path: true when it is secured now, false when it
  // must be set aside.
  const auto examine = [&](HANDLE handle) -> Result<bool> {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return std::unexpected(last_os_error());
    const DWORD by_path = ::GetFileAttributesW(wide.c_str());
    // Where opening follows a link anyway, the path still shows it.
    const bool link_at_path = by_path != INVALID_FILE_ATTRIBUTES && (by_path & FILE_ATTRIBUTE_REPARSE_POINT);
    const bool real_folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                             !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && !link_at_path;
    if (!real_folder) return false;
    if (!(created_identity && *created_identity == identity_of(info))) {
      const Result<bool> open_to_others = check_folder_owner(handle, SECURE_FOLDER_EXTRA_RIGHTS, report);
      // What cannot be judged is not trusted.
      if (!open_to_others || *open_to_others) return false;
    }
    if (place_check) {
      const Result<bool> canonical = check_canonical_path(handle, path);
      if (!canonical) return forward(canonical);
      if (!*canonical) return fail("it is not where it was chosen to be: a folder above it leads elsewhere");
    }
    if (Status applied = apply_descriptor(handle, sddl); !applied) return forward(applied);
    return true;
  };

  for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
    Result<UniqueFile> folder = open_for_metadata(path, SECURE_ACCESS);
    if (folder) {
      const Result<bool> secured = examine(folder->get());
      if (secured && *secured) return outcome;
      if (!secured) {
        // The clean-up may remove and rename at the path: nothing of ours may hold it then.
        folder->reset();
        return failed(secured.error());
      }
    } else {
      const DWORD code = folder.error().os_code;
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor->get(), FALSE};
        if (::CreateDirectoryW(wide.c_str(), &attributes)) {
          created_here = true;
          outcome.created = true;
          created_identity = identity_at(path);
        } else {
          const DWORD create_code = ::GetLastError();
          if (create_code != ERROR_ALREADY_EXISTS && create_code != ERROR_FILE_EXISTS) {
            return failed(os_error(create_code));
          }
          outcome.created = false;
        }
        continue;
      }
      if (code != ERROR_ACCESS_DENIED) return failed(folder.error());
    }

    Result<std::string> aside = set_aside(path);
    if (!aside) {
      if (folder) folder->reset();
      return failed(aside.error());
    }
    outcome.moved_aside.push_back(std::move(*aside));
  }
  return failed(Error("someone else makes it again and again"));
}

Result<ServiceFolder> secure_service_folder() { return secure_service_folder(file_system_security_report()); }

Result<ServiceFolder> secure_service_folder(FolderSecurityReport& report) {
  const std::string folder = service_data_folder();
  const Result<SecureFolderOutcome> outcome = secure_folder(folder, SERVICE_FOLDER_SDDL, false, report);
  if (!outcome) return forward(outcome, "securing the service's folder");
  for (const std::string& aside : outcome->moved_aside) {
    write_log(qv::fill("the service's folder was not safe to keep; moved it aside to {}", aside));
  }
  return ServiceFolder{join_path(folder, "Driver Update"), outcome->created, outcome->moved_aside};
}

}  // namespace qv
