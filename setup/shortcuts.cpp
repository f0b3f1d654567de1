/*
 * Creates, records for undo, lists and removes the app's shortcuts, for one signed-in user or for
 * the whole machine. shortcut_paths picks the folders and, for a single user, hands over that
 * user's token; each path is then checked, journalled and written under that account. The COM work
 * sits in make_link, which relies on create_shell_link for the folder and the apartment. Removal
 * takes recorded paths, tries the user's account first and then the setup's own.
 */
#include "setup/shortcuts.h"

#include "common/utf.h"

#ifdef _WIN32
#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <objidl.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "common/fill.h"
#include "common/setup_log.h"
#include "common/system_library.h"
#include "common/win32.h"
#include "setup/registrations.h"
#include "system/com.h"
#include "system/desktop_user.h"
#include "system/paths.h"
#include "system/processes.h"
#include "system/registry.h"
#endif

namespace qv {

std::vector<std::string> split_shortcuts_list(std::u16string_view units) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < units.size()) {
    std::size_t end = units.find(u'\0', start);
    // A list without its closing NUL still gives its last path. The units A, NUL, NUL, B give "A"
    // and "B": the second NUL is an empty piece and is skipped.
    if (end == std::u16string_view::npos) end = units.size();
    if (end > start) paths.push_back(utf16_to_wtf8(units.substr(start, end - start)));
    start = end + 1;
  }
  return paths;
}

#ifdef _WIN32

namespace {

// UTF-8 that may hold lone surrogates in their three-byte form (as the recorded list keeps
// them) back to UTF-16 units.
std::wstring wide_path(std::string_view text) {
  std::wstring out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0xE0 && b < 0xF0 && i + 2 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) & 0xC0) == 0x80) {
      const char32_t cp = ((b & 0x0F) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                          (static_cast<unsigned char>(text[i + 2]) & 0x3F);
      // The bytes ED A0 80 give 0xD000 | 0x800 | 0 = 0xD800, a lone surrogate, which is put out as
      // one unit as it stands. Other three-byte characters fall through.
      if (cp >= 0xD800 && cp <= 0xDFFF) {
        out += static_cast<wchar_t>(cp);
        i += 3;
        continue;
      }
    }
    // Everything else goes through the ordinary conversion, one code point at a time.
    std::size_t length = 1;
    // The lead byte gives the length; a stray continuation byte counts as one.
    if (b >= 0xC0) length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    // A sequence cut off at the end is shortened to what is left, so the slice stays inside the
    // text.
    length = std::min(length, text.size() - i);
    out += to_wide(text.substr(i, length));
    i += length;
  }
  return out;
}

// Either slash separates, and a path without one is its own file name.
std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Nothing at the path, as the calling thread's account sees it. Any other answer, also one it
// may not read, counts as a shortcut that is there.
bool nothing_at(std::string_view path) {
  if (::GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  return is_not_found(::GetLastError());
}

// PropVariantChangeType of propsys.dll: the import libraries also offer ole32's, which Wine
// does not implement.
HRESULT change_to_text(PROPVARIANT* destination, const PROPVARIANT& source) {
  // Looked up once and kept, a failed lookup included.
  static const auto change =
      system_function<decltype(::PropVariantChangeType)>(L"propsys.dll", "PropVariantChangeType");
  if (!change) return HRESULT_FROM_WIN32(change.error().os_code);
  return (*change)(destination, source, PVCHF_DEFAULT, VT_LPWSTR);
}

// COM must already be set up on the calling thread. The target, texts and id are set on the object
// in memory first, because the save at the end writes out what it holds by then.
Status make_link(std::string_view app, std::string_view link) {
  ComPtr<IShellLinkW> shell_link;
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      shell_link.put_void());
  // A call that reports success but gives no object is turned into an error, so the pointer is
  // never null below.
  if (SUCCEEDED(result) && !shell_link) result = E_POINTER;
  if (FAILED(result)) return std::unexpected(com_error(result));

  const std::wstring target = to_wide(app);
  if (FAILED(result = shell_link->SetPath(target.c_str()))) return std::unexpected(com_error(result));
  // A path without a parent folder just leaves the working directory unset.
  if (const std::optional<std::string> folder = parent_folder(app)) {
    if (FAILED(result = shell_link->SetWorkingDirectory(to_wide(*folder).c_str()))) {
      return std::unexpected(com_error(result));
    }
  }
  if (FAILED(result = shell_link->SetDescription(to_wide(SHORTCUT_DESCRIPTION).c_str()))) {
    return std::unexpected(com_error(result));
  }

  ComPtr<IPropertyStore> store;
  result = shell_link->QueryInterface(IID_IPropertyStore, store.put_void());
  if (SUCCEEDED(result) && !store) result = E_POINTER;
  if (FAILED(result)) return std::unexpected(com_error(result));
  UniquePropVariant text, id;
  // The id starts as a BSTR and is converted to the VT_LPWSTR form in which it is stored.
  text.get()->vt = VT_BSTR;
  text.get()->bstrVal = ::SysAllocString(to_wide(APP_USER_MODEL_ID).c_str());
  if (!text.get()->bstrVal) return std::unexpected(com_error(E_OUTOFMEMORY));
  if (FAILED(result = change_to_text(id.get(), *text.get()))) {
    return std::unexpected(com_error(result));
  }
  if (FAILED(result = store->SetValue(PKEY_AppUserModel_ID, *id.get())))
    return std::unexpected(com_error(result));
  // Has to come before the file is saved, or the id might be missing from the link.
  if (FAILED(result = store->Commit())) return std::unexpected(com_error(result));

  ComPtr<IPersistFile> file;
  result = shell_link->QueryInterface(IID_IPersistFile, file.put_void());
  if (SUCCEEDED(result) && !file) result = E_POINTER;
  if (FAILED(result)) return std::unexpected(com_error(result));
  if (FAILED(result = file->Save(to_wide(link).c_str(), TRUE))) return std::unexpected(com_error(result));
  return {};
}

// Checks the place, journals a new shortcut and makes it, all as the calling thread's account.
Status place_shortcut(std::string_view app, const std::string& path, UndoJournal& journal) {
  // Journalled before it is made, so that undoing also covers an attempt that fails halfway. A
  // shortcut already there is overwritten without an entry, so undoing does not delete it.
  if (nothing_at(path)) journal.push_back(undo::ShortcutsMade{path});
  return create_shell_link(app, path);
}

}  // namespace

ShortcutPlaces shortcut_paths(bool start_menu, bool desktop, bool for_me) {
  ShortcutPlaces places;
  if (for_me) {
    places.token = desktop_user_token();
    if (!places.token) write_log("no one is signed in here: the shortcuts are every user's");
  }
  // A null token, whether the shortcuts are for everyone or nobody is signed in, selects the
  // folders common to all users.
  const HANDLE token = places.token ? places.token->get() : nullptr;
  const KNOWNFOLDERID& menu = token ? FOLDERID_Programs : FOLDERID_CommonPrograms;
  const KNOWNFOLDERID& desk = token ? FOLDERID_Desktop : FOLDERID_PublicDesktop;
  for (const auto& [chosen, id] :
       {std::pair<bool, const KNOWNFOLDERID*>{start_menu, &menu}, {desktop, &desk}}) {
    if (!chosen) continue;
    // A folder that cannot be found is passed over, so there may be fewer paths than were chosen.
    if (const std::optional<std::string> folder = known_folder_path(*id, token)) {
      places.paths.push_back(join_path(*folder, SHORTCUT_FILE_NAME));
    }
  }
  return places;
}

Result<std::vector<std::string>> create_shortcuts_as_user(bool start_menu, bool desktop, bool for_me,
                                                          std::string_view app, UndoJournal& journal) {
  ShortcutPlaces places = shortcut_paths(start_menu, desktop, for_me);
  for (const std::string& path : places.paths) {
    // Without a token the shortcuts belong to every user and are made under the setup's own
    // account.
    if (!places.token) {
      Status made = place_shortcut(app, path, journal);
      if (!made) return forward(made);
      continue;
    }
    UniqueToken duplicate;
    const HANDLE process = ::GetCurrentProcess();
    // act_as_user takes over the token it is given, so each path gets a duplicate and the original
    // remains for the next one.
    if (!::DuplicateHandle(process, places.token->get(), process, duplicate.put(), 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
      return std::unexpected(last_os_error().context("acting as the user signed in"));
    }
    // The look whether a shortcut is there already runs as the user too: what the setup's own
    // account cannot see there is no proof that nothing is.
    Status made = act_as_user(std::move(duplicate), [&]() { return place_shortcut(app, path, journal); });
    // The first failure ends the loop; new shortcuts made before it stay in place and in the
    // journal.
    if (!made) return forward(made);
  }
  return std::move(places.paths);
}

Status create_shell_link(std::string_view app, std::string_view link) {
  if (const std::optional<std::string> folder = parent_folder(link)) {
    Status made = create_folders(*folder);
    if (!made) return forward(made, qv::fill("making {}", *folder));
  }
  // Whatever the apartment gives (also another one already there), the link is tried.
  const ComApartment apartment;
  // The link is built in a function of its own so that its COM pointers are released before the
  // apartment closes.
  Status made = make_link(app, link);
  if (!made) return forward(made, qv::fill("making the shortcut {}", link));
  return {};
}

void remove_shortcuts_as_user(const std::vector<std::string>& paths) {
  const std::optional<UniqueToken> token = desktop_user_token();
  for (const std::string& path : paths) {
    // The name must match exactly, so a recorded path that leads to some other file is never
    // deleted.
    if (file_name_of(path) != SHORTCUT_FILE_NAME) continue;
    const std::wstring wide = wide_path(path);
    if (token) {
      // The impersonation lasts only for this block, so the attempt below runs as the setup's own
      // account again. That attempt follows when no user is signed in, impersonating fails or the
      // user's delete fails.
      Result<Impersonation> as_user = Impersonation::begin(token->get());
      if (as_user && ::DeleteFileW(wide.c_str())) continue;
    }
    if (is_canonical_path(path)) (void)::DeleteFileW(wide.c_str());
  }
}

std::vector<std::string> update_shortcuts_list() {
  if (Result<UniqueKey> key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_READ)) {
    // A recorded list is final even when it is empty; the fallback below is only for an entry
    // without one.
    if (const std::optional<std::u16string> units = read_registry_value(key->get(), "Shortcuts")) {
      return split_shortcuts_list(*units);
    }
  }
  // The version value shows that the product is installed. Without it there are no shortcuts to
  // update.
  if (!read_uninstall_value("DisplayVersion")) return {};
  return shortcut_paths(true, false, false).paths;
}

#endif

}  // namespace qv
