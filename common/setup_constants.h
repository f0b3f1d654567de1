#pragma once
// Values that the engine reports and the window's pages show. Shared so that neither side has to
// know the other: the pages see a problem as its value plus one, 0 meaning none.

#include <cstdint>
#include <string_view>

namespace qv {

// Why the setup cannot start at all.
enum class StartupProblem : std::uint8_t {
  NotAdministrator = 0,
  OldWindows = 1,      // older than build 14393
  OtherProcessor = 2,  // not 64-bit Windows on an x64 or ARM64 processor
  NoPayload = 3,       // nothing readable for this processor
};

// Why a proposed install folder cannot be used.
enum class FolderProblem : std::uint8_t {
  NotLocalNtfs = 0,     // a network drive, a removable drive, a RAM disk, or no NTFS or ReFS
  NotEmpty = 1,         // other files are in it
  LeadsElsewhere = 2,   // a link or a volume mounted in a folder leads elsewhere
  HoldsSemicolon = 3,   // a ";" in the path, which could never be one entry of the PATH
  ServiceData = 4,      // it is, holds or lies inside the service's data folder
  HoldsPercent = 5,     // a "%" in the path, which the service's registration and cmd would expand
  TooLong = 6,          // the paths of its files would not fit in MAX_PATH
  EndsInSpace = 7,      // a folder name on its way ends in a space, which Windows keeps only inside a path
  OthersCanChange = 8,  // others than the administrators could swap a folder above it
  AboveUnreadable = 9,  // a folder above it cannot be read to tell who may change it
};

// How the app starts with Windows: not at all, with its window, or in the tray only.
enum class StartupMode : std::uint8_t { Off = 0, Window = 1, Tray = 2 };

// How the window and the app look; the app and the window's options take it by its value.
enum class Appearance : std::uint8_t { System = 0, Light = 1, Dark = 2 };

// The progress steps of an install or update, in the order they are reported.
enum class InstallStep : std::uint8_t {
  ClosingApp = 0,
  CopyingFiles = 1,
  InstallingDriver = 2,
  StartingService = 3,
  AddingToWindows = 4,
};

// The progress steps of a removal, in the order they are reported.
enum class UninstallStep : std::uint8_t {
  ClosingApp = 0,
  EjectingDisks = 1,
  RemovingService = 2,
  RemovingDriver = 3,
  RemovingFiles = 4,
};

// Ends a failed job's error text when an undo step (other than starting the app again) failed.
inline constexpr std::string_view NOT_ALL_UNDONE =
    "Not everything could be undone: install again to set it right.";

}  // namespace qv
