#pragma once
// What the scenario tests of the real setup program look at. Each scenario test program runs
// in a prefix of its own.
#include <windows.h>

#include <setupapi.h>
#include <shlobj.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

#include "common/utf.h"
#include "prefix_record.h"
#include "setup/driver_package.h"
#include "setup/install_folder.h"
#include "setup/registrations.h"
#include "setup/service_control.h"
#include "setup_runner.h"
#include "system/files_in_use.h"
#include "system/paths.h"
#include "system/registry.h"
#include "tests/common/holds_within.h"

namespace qv::test {

inline bool exists(const std::string& path) {
  return ::GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::optional<std::string> machine_path() {
  auto key = open_registry_key(RegistryRoot::LocalMachine, ENVIRONMENT_KEY, KEY_READ);
  if (!key) return std::nullopt;
  return read_registry_string(key->get(), "Path");
}

inline int product_devices() {
  UniqueDeviceInfoList list(::SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES));
  int count = 0;
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device{sizeof device};
    if (!::SetupDiEnumDeviceInfo(list.get(), index, &device)) break;
    if (is_product_device(list.get(), device)) ++count;
  }
  return count;
}

// Changes the driver key of a present product device: true once `change` succeeded on one.
template <class Change>
bool change_driver_key(Change change) {
  UniqueDeviceInfoList list(
      ::SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT));
  bool changed = false;
  for (DWORD index = 0; !changed; ++index) {
    SP_DEVINFO_DATA device{sizeof device};
    if (!::SetupDiEnumDeviceInfo(list.get(), index, &device)) break;
    if (!is_product_device(list.get(), device)) continue;
    HKEY key = ::SetupDiOpenDevRegKey(list.get(), &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_SET_VALUE);
    if (key == INVALID_HANDLE_VALUE) continue;
    changed = change(key);
    ::RegCloseKey(key);
  }
  return changed;
}

// Windows' device installer writes the driver's version into the device's driver key; Wine
// writes none. A test that needs an installed version writes it the way Windows would.
inline bool set_installed_driver_version(const std::string& version) {
  return change_driver_key([&](HKEY key) {
    const std::wstring text = to_wide(version);
    return ::RegSetValueExW(key, L"DriverVersion", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  });
}

inline int driver_package_copies() {
  const std::string folder = join_path(windows_folder(), "INF");
  int count = 0;
  if (auto listing = list_folder(folder)) {
    std::size_t position = 0;
    while (find_driver_oem_inf(folder, *listing, position)) ++count;
  }
  return count;
}

inline std::string install_folder() { return join_path(program_files_folder(), "Quolix RamDisk"); }

// The scenarios run on two setup programs: the shipped one, which under Wine trusts none of the
// product's folders (Wine names the Unix user as every file's owner) and so sets them aside on
// every update, and TrustingSetup, whose report reads that user as Administrators: it takes
// the path Windows takes, keeping the folders and replacing files through their aside names.
inline bool trusting_setup() { return std::getenv("QV_SETUP_TRUSTS_PREFIX_USER") != nullptr; }

// The objects set aside beside the install folder and the service's data folder.
inline std::vector<std::string> set_aside_objects() {
  std::vector<std::string> found;
  for (const std::string& path : {install_folder(), service_data_folder()}) {
    const std::size_t slash = path.find_last_of('\\');
    const std::string folder = path.substr(0, slash), prefix = path.substr(slash + 1) + " (set aside, ";
    for (const FolderEntry& entry : list_folder(folder).value_or(std::vector<FolderEntry>{})) {
      if (entry.name.starts_with(prefix)) found.push_back(join_path(folder, entry.name));
    }
  }
  return found;
}

// The files in the install folder's tree whose names are aside names (".old", ".old2", ...).
inline std::vector<std::string> aside_files(const std::string& folder = install_folder()) {
  std::vector<std::string> found;
  for (const FolderEntry& entry : list_folder(folder).value_or(std::vector<FolderEntry>{})) {
    const std::string path = join_path(folder, entry.name);
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (std::string& inner : aside_files(path)) found.push_back(std::move(inner));
    } else if (name_before_aside(entry.name)) {
      found.push_back(path);
    }
  }
  return found;
}

// A RAM disk the user saved, where the service keeps its saved images.
inline constexpr char SAVED_IMAGE[] = "Saved Disk A1.img";
inline constexpr char SAVED_IMAGE_TEXT[] = "the user's saved disk";
inline std::string write_saved_image() {
  const std::string path = join_path(service_data_folder(), SAVED_IMAGE);
  std::ofstream(std::filesystem::path(to_wide(path)), std::ios::binary) << SAVED_IMAGE_TEXT;
  return path;
}

// The files of this name anywhere under the folder; links are not followed.
inline std::vector<std::string> files_named(const std::string& folder, const std::string& name) {
  std::vector<std::string> found;
  for (const FolderEntry& entry : list_folder(folder).value_or(std::vector<FolderEntry>{})) {
    const std::string path = join_path(folder, entry.name);
    if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (std::string& inner : files_named(path, name)) found.push_back(std::move(inner));
    } else if (entry.name == name) {
      found.push_back(path);
    }
  }
  return found;
}

inline void write_service_scenario(const std::string& json) {
  const std::string folder = join_path(known_folder_path(FOLDERID_ProgramData).value(), "Quolix Standin");
  ::CreateDirectoryW(to_wide(folder).c_str(), nullptr);
  std::ofstream(std::filesystem::path(to_wide(join_path(folder, "ramdisk-service.json")))) << json;
}

// What the stand-in driver's disk list holds: 0 no disks, 1 one disk, 2 unreadable.
inline void set_driver_disks(DWORD mode) {
  auto key = open_registry_key(RegistryRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\qvramdisk",
                               KEY_SET_VALUE);
  ASSERT_TRUE(key);
  ASSERT_EQ(::RegSetValueExW(key->get(), L"StandinDisks", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode),
                             sizeof mode),
            ERROR_SUCCESS);
}

inline void expect_in_order(const std::string& log, const std::vector<std::string>& lines) {
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const auto found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found + line.size();
  }
}

// What a test looks at to say "the machine is as it was".
struct MachineRecord {
  bool folder = false, service = false, entry = false;
  int devices = 0, packages = 0;
  std::optional<std::string> path;
  friend bool operator==(const MachineRecord&, const MachineRecord&) = default;
  // A failed comparison shows each field by its name.
  friend void PrintTo(const MachineRecord& record, std::ostream* out) {
    *out << std::boolalpha << "{folder " << record.folder << ", service " << record.service << ", entry "
         << record.entry << ", devices " << record.devices << ", packages " << record.packages << ", path "
         << ::testing::PrintToString(record.path) << "}";
  }
};

inline MachineRecord record_machine() {
  return {
      exists(install_folder()), service_exists(),        read_uninstall_value("DisplayVersion").has_value(),
      product_devices(),        driver_package_copies(), machine_path()};
}

// What a run of the setup changes besides the product, even when it is undone:
// - the stand-in service's scenario and its log;
// - what the removal of the driver package leaves: it uninstalls the devices and deletes the
//   package's "oem*.inf" copies but does not touch the driver's service and file, and Wine
//   keeps its copy of the INF under the INF's own name, which the removal does not look for.
inline constexpr std::string_view AROUND_THE_PRODUCT[] = {
    "file *\\Quolix Standin",
    "file *\\Quolix Standin\\*",
    "HKLM\\SYSTEM\\*\\Services\\qvramdisk",
    "HKLM\\SYSTEM\\*\\Services\\qvramdisk\\*",
    "HKLM\\SYSTEM\\*\\Services\\qvramdisk > *",
    "service qvramdisk",
    "service qvramdisk state",
    "file *\\System32\\drivers\\qvramdisk.sys",
    "file *\\INF\\qvramdisk.inf",
    "file *\\INF\\qvramdisk.pnf",
};

// The service's data folder where it was there before the run: a removal keeps it unless the
// data goes too, and under Wine every run that secures it sets the one before aside (Wine keeps
// no owner the setup could trust).
inline constexpr std::string_view THE_SERVICE_DATA_FOLDER[] = {
    "file *\\ProgramData\\Quolix RamDisk",
    "file *\\ProgramData\\Quolix RamDisk (set aside, *",
};

// The differences between a record and the machine now, beyond what may differ around the
// product; empty when the machine is as it was. A fresh install that failed leaves no data
// folder either: this install made it and the undo removes it.
inline std::string changed_since(const PrefixRecord& before, std::span<const std::string_view> also = {}) {
  std::vector<std::string_view> allowed(std::begin(AROUND_THE_PRODUCT), std::end(AROUND_THE_PRODUCT));
  allowed.insert(allowed.end(), also.begin(), also.end());
  return describe_differences(compare_records(before, record_prefix(), allowed));
}

// The same for a machine that held the service's data folder before.
inline std::string changed_but_the_data_folder(const PrefixRecord& before,
                                               std::span<const std::string_view> also = {}) {
  std::vector<std::string_view> allowed(std::begin(THE_SERVICE_DATA_FOLDER),
                                        std::end(THE_SERVICE_DATA_FOLDER));
  allowed.insert(allowed.end(), also.begin(), also.end());
  return changed_since(before, allowed);
}

}  // namespace qv::test
