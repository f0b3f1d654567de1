#pragma once
// The program's start: checks of Windows, elevation and the single-instance mutex, then the
// window or the quiet job.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/setup_constants.h"
#include "system/windows_version.h"

#ifdef _WIN32
#include "system/processes.h"
#endif

namespace qv {

inline constexpr std::string_view SETUP_MUTEX_NAME = "Global\\QuolixRamDisk.Setup";
inline constexpr std::string_view OLD_WINDOWS_ENGLISH =
    "Quolix RamDisk needs Windows 10 version 1607 or later, or Windows Server 2016 or later.";

struct OldWindowsMessage {
  std::string_view code;
  std::string_view text;
};
inline constexpr std::array<OldWindowsMessage, 15> OLD_WINDOWS_MESSAGES{{
    {"be",
     "Quolix RamDisk патрабуе Windows 10 версіі 1607 або навейшай ці Windows Server 2016 або навейшай."},
    {"de",
     "Quolix RamDisk erfordert Windows 10 Version 1607 oder höher oder Windows Server 2016 oder höher."},
    {"es", "Quolix RamDisk requiere Windows 10 versión 1607 o posterior, o Windows Server 2016 o posterior."},
    {"fr",
     "Quolix RamDisk nécessite Windows 10 version 1607 ou ultérieure, ou Windows Server 2016 ou ultérieur."},
    {"it",
     "Quolix RamDisk richiede Windows 10 versione 1607 o successiva oppure Windows Server 2016 o "
     "successivo."},
    {"ja", "Quolix RamDiskには、Windows 10 バージョン1607以降またはWindows Server 2016以降が必要です。"},
    {"ko",
     "Quolix RamDisk를 사용하려면 Windows 10 버전 1607 이상 또는 Windows Server 2016 이상이 필요합니다."},
    {"nl", "Quolix RamDisk vereist Windows 10 versie 1607 of hoger, of Windows Server 2016 of hoger."},
    {"pl",
     "Quolix RamDisk wymaga systemu Windows 10 w wersji 1607 lub nowszej albo systemu Windows Server 2016 "
     "lub nowszego."},
    {"pt_BR",
     "O Quolix RamDisk requer o Windows 10 versão 1607 ou posterior, ou o Windows Server 2016 ou posterior."},
    {"ru", "Quolix RamDisk нужна Windows 10 версии 1607 или новее либо Windows Server 2016 или новее."},
    {"tr",
     "Quolix RamDisk için Windows 10 sürüm 1607 veya üstü ya da Windows Server 2016 veya üstü gerekir."},
    {"uk", "Quolix RamDisk потребує Windows 10 версії 1607 або новішої чи Windows Server 2016 або новішої."},
    {"zh_CN", "Quolix RamDisk 需要 Windows 10 版本 1607 或更高版本，或 Windows Server 2016 或更高版本。"},
    {"zh_TW", "Quolix RamDisk 需要 Windows 10 版本 1607 或更新版本，或 Windows Server 2016 或更新版本。"},
}};

// The message for a language code (exact comparison); English for any other code.
std::string_view old_windows_message(std::string_view code);

// The name of a StartupProblem as "cannot go on: {}" prints it.
std::string_view startup_problem_name(StartupProblem problem);

#ifdef _WIN32
void attach_parent_console();

// Every road of the start-up, given the arguments without the program path; gives the exit
// code. The mutex, once taken, stays held until the process ends.
std::uint32_t run_setup(const std::vector<std::string>& args);
[[noreturn]] void setup_main();
#endif

}  // namespace qv
