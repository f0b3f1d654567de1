/*
 * Tells whether the carried driver has to go in, installs it, and takes the product's devices and
 * package copies off the machine again. The functions before the Windows part work on text alone.
 * read_inf_driver_ver compares the payload's INF with the version in the device's driver key;
 * extract_driver_files then writes the files that install_driver_package needs on disk, and that
 * one makes a root device when none is present. Removal takes devices first and INF copies after
 * them, leaving whatever an earlier DriverFootprint names. Each walk over devices goes through
 * for_each_device and is_product_device, which knows the product by its hardware ID.
 */
#include "setup/driver_package.h"

#include "common/fill.h"
#include "common/utf.h"

#ifdef _WIN32
#include <cfgmgr32.h>
#include <newdev.h>
#include <shlobj.h>

#include "common/file_bytes.h"
#include "common/setup_log.h"
#include "common/system_library.h"
#include "system/paths.h"
#include "system/registry.h"
#endif

namespace qv {

namespace {}  // namespace

// Units are put together low byte first: after the mark, 41 00 gives 0x0041, "A". An odd byte at
// the end has no partner and is dropped. Without the mark the bytes make a round trip through
// UTF-16, which is what replaces invalid UTF-8, so callers get valid text either way.
std::string decode_inf_text(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    std::u16string units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return utf16_to_utf8_lossy(units);
  }
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return utf16_to_utf8_lossy(utf8_to_utf16_lossy(raw));
}

std::optional<std::string> inf_driver_ver(std::string_view text) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed leaves the rest empty, which ends the loop after this line
    // is looked at.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (!equals_ignoring_ascii_case(trim_blanks(line.substr(0, equals)), "DriverVer")) continue;
    std::string_view value = line.substr(equals + 1);
    // The comment goes before the comma is looked for: a comma inside it would otherwise be taken
    // for the one before the version.
    value = value.substr(0, value.find(';'));
    if (const auto comma = value.rfind(','); comma != std::string_view::npos) value = value.substr(comma + 1);
    return std::string(trim_blanks(value));
  }
  return std::nullopt;
}

std::string optional_debug(const std::optional<std::string>& value) {
  return value ? fill("Some(\"{}\")", escape_control_characters(*value)) : std::string("None");
}

bool driver_must_go_in(const std::optional<std::string>& carried, const std::optional<std::string>& installed,
                       DriverState driver_state) {
  return !(carried && installed && *carried == *installed && driver_state != DriverState::NotFound);
}

bool is_driver_oem_inf(std::string_view file_name, std::string_view text) {
  const std::string name = ascii_lower(file_name);
  if (!name.starts_with("oem") || name.size() <= 3 || !name.ends_with(".inf")) return false;
  // The text is lowered once, so both search strings below have to stay in lower case. Both must
  // be found: another vendor's INF may be named oem*.inf too.
  const std::string lower = ascii_lower(text);
  return lower.find("root\\qvramdisk") != std::string::npos &&
         lower.find("qvramdisk.sys") != std::string::npos;
}

bool is_listed(std::string_view name, const std::vector<std::string>& names) {
  for (const std::string& listed : names) {
    if (equals_ignoring_ascii_case(listed, name)) return true;
  }
  return false;
}

#ifdef _WIN32

namespace {

// {4D36E97B-E325-11CE-BFC1-08002BE10318}
constexpr GUID SCSI_ADAPTER_CLASS = {
    0x4d36e97b, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// Wine's ntdll exports this function and that of Windows does not, so its presence tells them
// apart.
bool running_on_wine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

// Wine's DiUninstallDevice is a stub that aborts: there the class installer removes it.
bool uninstall_device(HDEVINFO list, SP_DEVINFO_DATA& device, bool& needs_reboot) {
  // Set first because the Wine path and the failures return without another word on restarting.
  needs_reboot = false;
  if (running_on_wine()) return ::SetupDiCallClassInstaller(DIF_REMOVE, list, &device);
  // Looked up on the first call and kept for the life of the process, a failed lookup included.
  static const auto call = system_function<decltype(::DiUninstallDevice)>(L"newdev.dll", "DiUninstallDevice");
  if (!call) {
    ::SetLastError(call.error().os_code);
    // The caller reads GetLastError after a false return, so the lookup's code was put there to
    // reach it like a failure of the call itself.
    return false;
  }
  // The function writes a four-byte BOOL, so it gets a variable of that type rather than the
  // caller's bool.
  BOOL reboot = FALSE;
  const BOOL done = (*call)(nullptr, list, &device, 0, &reboot);
  needs_reboot = reboot;
  return done;
}

// The visitor returns true to go on and false to stop. The walk also ends when the enumeration
// call fails, which is how it reports that the index is past the last device.
template <class Visit>
void for_each_device(HDEVINFO list, Visit&& visit) {
  for (DWORD index = 0;; ++index) {
    // The first field is cbSize, which the setup functions check before they use the structure;
    // the other fields start as zero.
    SP_DEVINFO_DATA device{sizeof device};
    if (!::SetupDiEnumDeviceInfo(list, index, &device)) return;
    if (!visit(device)) return;
  }
}

bool product_device_has_driver();

Result<std::string> device_instance_id(HDEVINFO list, SP_DEVINFO_DATA& device) {
  // The extra unit leaves room for the closing NUL. The length is then measured within the buffer,
  // so the text ends at the first NUL or at the buffer's end.
  wchar_t buffer[MAX_DEVICE_ID_LEN + 1] = {};
  DWORD needed = 0;
  if (!::SetupDiGetDeviceInstanceIdW(list, &device, buffer, MAX_DEVICE_ID_LEN + 1, &needed))
    return std::unexpected(last_os_error());
  return from_wide(std::wstring_view(buffer, ::wcsnlen(buffer, MAX_DEVICE_ID_LEN + 1)));
}

// The instance IDs of the product's devices, present or not.
Result<std::vector<std::string>> product_device_ids() {
  // Leaving out DIGCF_PRESENT is what brings in devices that are registered but not there now.
  UniqueDeviceInfoList list(::SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES));
  if (!list) return std::unexpected(last_os_error());
  std::vector<std::string> ids;
  // The visitor can return no more than go on or stop, so an error leaves the walk through this
  // variable. One device that cannot be named fails the whole list, since a partial one would pass
  // for complete.
  Status failure;
  for_each_device(list.get(), [&](SP_DEVINFO_DATA& device) {
    if (!is_product_device(list.get(), device)) return true;
    auto id = device_instance_id(list.get(), device);
    if (!id) {
      failure = forward(id);
      return false;
    }
    ids.push_back(std::move(*id));
    return true;
  });
  if (!failure) return forward(failure);
  return ids;
}

std::string inf_folder() { return join_path(windows_folder(), "INF"); }

// The position lives across the calls, so each search starts after the last match. With oem1
// foreign and oem2 and oem3 the product's, the calls return oem2 (position 2), oem3 (position 3)
// and then none.
std::vector<std::string> package_copies(const std::vector<FolderEntry>& listing) {
  const std::string folder = inf_folder();
  std::vector<std::string> names;
  std::size_t position = 0;
  while (auto name = find_driver_oem_inf(folder, listing, position)) names.push_back(*name);
  return names;
}

}  // namespace

// The property is a list of NUL-ended strings closed by an empty one. When it cannot be read the
// result is empty, and is_product_device then takes the device for someone else's.
std::vector<std::string> device_hardware_ids(HDEVINFO list, SP_DEVINFO_DATA& device) {
  wchar_t buffer[512] = {};
  if (!::SetupDiGetDeviceRegistryPropertyW(list, &device, SPDRP_HARDWAREID, nullptr,
                                           reinterpret_cast<BYTE*>(buffer), sizeof buffer, nullptr)) {
    return {};
  }
  std::vector<std::string> ids;
  std::size_t at = 0;
  // For "A", NUL, "B", NUL, NUL: "A" spans 0 to 1, "B" spans 2 to 3, and at 4 the start equals the
  // end, which is the closing empty string. Both loops stop at 512 units, the size of the buffer.
  while (at < 512) {
    std::size_t end = at;
    while (end < 512 && buffer[end] != 0) ++end;
    if (end == at) break;
    ids.push_back(
        utf16_to_utf8_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(buffer + at), end - at)));
    at = end + 1;
  }
  return ids;
}

// One matching ID among the device's hardware IDs is enough. The removal relies on this test, so
// loosening it would uninstall other devices.
bool is_product_device(HDEVINFO list, SP_DEVINFO_DATA& device) {
  for (const std::string& id : device_hardware_ids(list, device)) {
    if (equals_ignoring_ascii_case(id, DRIVER_HARDWARE_ID)) return true;
  }
  return false;
}

// The first failure ends the work and leaves the files written so far, so the caller has to be
// ready to remove the folder.
Status extract_driver_files(std::span<const PayloadFile> payload, std::string_view folder) {
  const auto failed = [&](DWORD code) {
    return fail(fill("writing the driver to {}: {}", folder, os_error_text(code)), code);
  };
  // A file in the way shows when the first body cannot be written under it.
  if (Status made = create_folders(folder); !made && made.error().os_code != ERROR_ALREADY_EXISTS)
    return failed(made.error().os_code);
  for (const PayloadFile& file : payload) {
    std::string_view name = file.name;
    if (!name.starts_with("Driver/")) continue;
    while (name.starts_with("Driver/")) name.remove_prefix(7);
    std::string path = join_path(folder, name);
    // Payload names use "/": "Driver/qvramdisk.inf" has lost its prefix by now, and separators
    // further in become "\" for Windows.
    for (char& c : path) c = c == '/' ? '\\' : c;
    UniqueFile out(::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return failed(::GetLastError());
    DWORD written = 0;
    // A write that succeeds but takes fewer bytes than asked counts as a failure, as the file
    // would be cut short.
    if (!::WriteFile(out.get(), file.contents.data(), static_cast<DWORD>(file.contents.size()), &written,
                     nullptr) ||
        written != file.contents.size()) {
      return failed(::GetLastError());
    }
  }
  return {};
}

// Answers whether the driver must go in, and logs what the answer rests on. If the payload has no
// INF under that exact name, the carried version is unknown and the answer is true.
bool read_inf_driver_ver(std::span<const PayloadFile> payload, DriverState driver_state) {
  std::optional<std::string> carried;
  for (const PayloadFile& file : payload) {
    if (file.name == DRIVER_INF) {
      carried = inf_driver_ver(decode_inf_text(file.contents));
      break;
    }
  }
  const auto installed = installed_driver_version();
  write_log(fill("driver carried {}, installed {}, runs {}", optional_debug(carried),
                 optional_debug(installed), driver_state != DriverState::NotFound ? "true" : "false"));
  return driver_must_go_in(carried, installed, driver_state);
}

// Looks at present SCSI adapters, and the first product device with a DriverVersion in its driver
// key decides. None means no such device, no driver key or no version; install_driver_package is
// not told which.
std::optional<std::string> installed_driver_version() {
  UniqueDeviceInfoList list(::SetupDiGetClassDevsW(&SCSI_ADAPTER_CLASS, nullptr, nullptr, DIGCF_PRESENT));
  if (!list) return std::nullopt;
  std::optional<std::string> version;
  for_each_device(list.get(), [&](SP_DEVINFO_DATA& device) {
    if (!is_product_device(list.get(), device)) return true;
    UniqueKey key(
        ::SetupDiOpenDevRegKey(list.get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_QUERY_VALUE));
    // This function reports failure with INVALID_HANDLE_VALUE, not null. The value is released so
    // that UniqueKey does not try to close it, and the walk goes on to the next device.
    if (key.get() == INVALID_HANDLE_VALUE) {
      (void)key.release();
      return true;
    }
    version = read_registry_string(key.get(), "DriverVersion");
    return !version;
  });
  return version;
}

namespace {

// One present product device with an InfPath is enough. When the devices cannot be listed the
// answer is false, so install_driver_package then reports a failure rather than a success it
// cannot confirm.
bool product_device_has_driver() {
  UniqueDeviceInfoList list(
      ::SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT));
  if (!list) return false;
  bool found = false;
  for_each_device(list.get(), [&](SP_DEVINFO_DATA& device) {
    if (!is_product_device(list.get(), device)) return true;
    UniqueKey key(
        ::SetupDiOpenDevRegKey(list.get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_QUERY_VALUE));
    if (key.get() == INVALID_HANDLE_VALUE) {
      (void)key.release();
      return true;
    }
    found = read_registry_string(key.get(), "InfPath").has_value();
    return !found;
  });
  return found;
}

}  // namespace

Result<bool> uninstall_product_devices(const std::vector<std::string>& kept) {
  UniqueDeviceInfoList list(::SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES));
  if (!list) return false;
  bool restart = false;
  // Holds the code of the device that failed, taken at once because later calls may change the
  // thread's last error. The walk stops there, and devices after it are not touched.
  DWORD failure = 0;
  for_each_device(list.get(), [&](SP_DEVINFO_DATA& device) {
    if (!is_product_device(list.get(), device)) return true;
    if (!kept.empty()) {
      // A device that cannot be named cannot be told from a kept one: it stays.
      const auto id = device_instance_id(list.get(), device);
      if (!id || is_listed(*id, kept)) return true;
    }
    bool needs_reboot = false;
    if (!uninstall_device(list.get(), device, needs_reboot)) {
      failure = ::GetLastError();
      return false;
    }
    // One device asking for a restart is enough; a later one that does not ask must not clear it.
    restart = restart || needs_reboot;
    return true;
  });
  if (failure != 0) return std::unexpected(os_error(failure));
  return restart;
}

// Uses the product device that is present or registers a new one, then has Windows install the INF
// on devices with its hardware ID. When that fails, a device made here is taken away again, while
// one that was present before the call is left.
Result<bool> install_driver_package(std::string_view inf_path, bool interactive) {
  const auto failed = [](DWORD code) {
    return std::unexpected(Error(fill("installing the driver: {}", os_error_text(code)), code));
  };
  static const auto update_driver = system_function<decltype(::UpdateDriverForPlugAndPlayDevicesW)>(
      L"newdev.dll", "UpdateDriverForPlugAndPlayDevicesW");
  if (!update_driver) return forward(update_driver, "installing the driver");
  // Wine reports success for an INF that is not there; Windows fails, and so do we.
  if (::GetFileAttributesW(to_wide(inf_path).c_str()) == INVALID_FILE_ATTRIBUTES)
    return failed(::GetLastError());
  // Creating a device without looking first would add a second adapter with each installation, as
  // DICD_GENERATE_ID gives every new one its own instance ID.
  bool exists = false;
  {
    UniqueDeviceInfoList all(
        ::SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT));
    if (all) {
      for_each_device(all.get(), [&](SP_DEVINFO_DATA& device) {
        exists = is_product_device(all.get(), device);
        return !exists;
      });
    }
  }
  const bool created = !exists;
  // A product device that is not present was there before and stays should this call fail.
  std::vector<std::string> earlier;
  if (created) {
    if (auto ids = product_device_ids()) earlier = std::move(*ids);
    UniqueDeviceInfoList list(::SetupDiCreateDeviceInfoList(&SCSI_ADAPTER_CLASS, nullptr));
    if (!list) return failed(::GetLastError());
    SP_DEVINFO_DATA device{sizeof device};
    if (!::SetupDiCreateDeviceInfoW(list.get(), L"SCSIAdapter", &SCSI_ADAPTER_CLASS, nullptr, nullptr,
                                    DICD_GENERATE_ID, &device)) {
      return failed(::GetLastError());
    }
    static const wchar_t ids[] = L"Root\\QvRamDisk\0";  // with the array's own NUL: two NUL units
    // The 14 characters and two NULs make 16 units of 2 bytes, 32 in all. The property needs both
    // NULs: one ends the string, the other the list.
    static_assert(sizeof ids == 32);
    // The ID is set before the device is registered, since UpdateDriverForPlugAndPlayDevices finds
    // its devices by that ID.
    if (!::SetupDiSetDeviceRegistryPropertyW(list.get(), &device, SPDRP_HARDWAREID,
                                             reinterpret_cast<const BYTE*>(ids), sizeof ids) ||
        !::SetupDiCallClassInstaller(DIF_REGISTERDEVICE, list.get(), &device)) {
      return failed(::GetLastError());
    }
  }
  BOOL reboot = FALSE;
  // INSTALLFLAG_FORCE puts the INF's driver in even where Windows ranks the present one higher. A
  // run without a user adds the flag that makes the call fail where it would have to show a
  // window.
  const DWORD flags = INSTALLFLAG_FORCE | (interactive ? 0 : INSTALLFLAG_NONINTERACTIVE);
  if ((*update_driver)(nullptr, L"Root\\QvRamDisk", to_wide(inf_path).c_str(), flags, &reboot)) {
    // Wine reports success also when nothing was installed; a device that got a driver names
    // its INF in the driver key.
    if (product_device_has_driver()) return reboot != FALSE;
    ::SetLastError(ERROR_NO_DRIVER_SELECTED);
  }
  // Read before the device is removed, as the removal makes calls of its own that change the last
  // error. A success without a driver arrives here too, with the code set just above.
  const DWORD code = ::GetLastError();
  if (created) (void)uninstall_product_devices(earlier);
  return failed(code);
}

std::optional<std::string> find_driver_oem_inf(std::string_view inf_folder,
                                               const std::vector<FolderEntry>& listing,
                                               std::size_t& position) {
  while (position < listing.size()) {
    // The position moves on before any test, so every way out of this round, a match included,
    // leaves it at the next entry.
    const FolderEntry& entry = listing[position++];
    const std::string lower = ascii_lower(entry.name);
    if (!lower.starts_with("oem") || lower.size() <= 3 || !lower.ends_with(".inf")) continue;
    // The file is opened after its name has passed, which spares reading the many other INF files.
    // One that cannot be read is passed over.
    const auto bytes = read_file_bytes(join_path(inf_folder, entry.name));
    if (!bytes) continue;
    if (is_driver_oem_inf(entry.name, decode_inf_text(*bytes))) return entry.name;
  }
  return std::nullopt;
}

// Has to be taken before a driver goes in: whatever it lists is what remove_driver_package leaves
// in place when it is handed back.
Result<DriverFootprint> driver_footprint() {
  DriverFootprint footprint;
  auto devices = product_device_ids();
  if (!devices) return forward(devices, "listing the devices");
  footprint.devices = std::move(*devices);
  const std::string folder = inf_folder();
  const auto listing = list_folder(folder);
  if (!listing) return std::unexpected(last_os_error().context(fill("listing {}", folder)));
  footprint.packages = package_copies(*listing);
  return footprint;
}

// Devices go before packages, so that no removed device still leans on a package being deleted.
// The first package that cannot be removed ends the work, and those after it stay.
Result<bool> remove_driver_package(const DriverFootprint& kept) {
  auto restart = uninstall_product_devices(kept.devices);
  if (!restart)
    return fail(fill("removing the adapter: {}", os_error_text(restart.error().os_code)),
                restart.error().os_code);
  std::vector<std::string> names;
  if (auto listing = list_folder(inf_folder())) names = package_copies(*listing);
  for (const std::string& name : names) {
    if (is_listed(name, kept.packages)) continue;
    // Takes the bare file name, such as "oem12.inf", not a path. SUOI_FORCEDELETE removes the
    // package even when a device still uses it.
    if (!::SetupUninstallOEMInfW(to_wide(name).c_str(), SUOI_FORCEDELETE, nullptr)) {
      const DWORD code = ::GetLastError();
      return fail(fill("removing the driver package {}: {}", name, os_error_text(code)), code);
    }
  }
  return *restart;
}

#endif

}  // namespace qv
