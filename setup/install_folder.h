#pragma once
// Where the product goes: the folder check that a fresh install runs before it writes anything,
// the folder a fresh install proposes, and the folder an update uses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/setup_constants.h"

namespace qv {

inline constexpr std::string_view PRODUCT_FOLDER_NAME = "Quolix RamDisk";

std::string_view folder_problem_reason(FolderProblem problem);

// The chosen folder itself when its last component is the product folder's name (ASCII
// letters in any case), otherwise that name inside it.
std::string append_product_folder(std::string_view folder);

// The names of `own`, then those of `recorded` that `own` lacks (ASCII letters in any case):
// what one version knows of the files it puts in the folder and what earlier ones recorded.
std::vector<std::string> with_recorded_names(std::vector<std::string> own,
                                             const std::vector<std::string>& recorded);

// The seconds of a name that setting `folder_name` aside gives ("{} (set aside, {})", or with a
// number or random part after the seconds); none for any other name.
std::optional<std::uint64_t> set_aside_seconds(std::string_view folder_name, std::string_view name);

#ifdef _WIN32

class FolderSecurityReport;

// One entry of a folder listing, as the find functions give it.
struct FolderEntry {
  std::string name;  // unpaired surrogates replaced
  std::uint32_t attributes = 0;
  std::uint32_t reparse_tag = 0;
};

// None when the folder cannot be listed.
std::optional<std::vector<FolderEntry>> list_folder(std::string_view folder);

// What is in an install folder, judged by the names of the files it is to hold: each of them
// (by its name under the folder, or as an aside copy of one), the folders on the way to them
// (each listed after what is in it), and everything else (a link, any other file, a folder on
// no such file's way or one that cannot be listed), which is never walked into. All full paths,
// in the order met.
struct FolderContents {
  std::vector<std::string> product_files;
  std::vector<std::string> product_folders;
  std::vector<std::string> others;
};

// The listing of `folder` sorted as above, the names taken under `prefix`; with
// `stop_at_other` the walk ends at the first thing that is not the product's.
FolderContents sort_folder_contents(std::string_view folder, const std::vector<FolderEntry>& listing,
                                    std::string_view prefix, const std::vector<std::string>& expected,
                                    bool stop_at_other);

// True when everything in the listing of `folder` is one of the expected files (by its name
// under `prefix`, or as an aside copy of one) or a folder on the way to them.
bool walk_folder_contents(std::string_view folder, const std::vector<FolderEntry>& listing,
                          std::string_view prefix, const std::vector<std::string>& expected);

// What is in the way; none when nothing is. After the first tests of the text typed the folder
// is judged in its long form (`long_path`), the one the install records.
// It is refused too when others than the administrators could swap a folder above it (as
// `report` tells who may change each).
std::optional<FolderProblem> check_install_folder(std::string_view typed,
                                                  const std::vector<std::string>& expected);
std::optional<FolderProblem> check_install_folder(std::string_view typed,
                                                  const std::vector<std::string>& expected,
                                                  FolderSecurityReport& report);

// Program Files and the folders above it, which are taken as Windows makes them.
bool taken_as_windows_makes_them(std::string_view folder);

// The folder a fresh install proposes: the product folder inside the given one, or under
// Program Files.
std::string default_install_folder(const std::optional<std::string>& folder);

// Where the product is installed: the entry's "InstallLocation" in its long form, else the
// default folder.
std::string install_location();

// The folders no install folder may be, or hold: the Windows, Program Files and ProgramData
// folders and every user profile, in their long forms.
std::vector<std::string> kept_folders();

// Why nothing of the product can be where `folder` (in its long form) is: it is no full path
// below a drive's root, it is or holds one of `kept_folders`, or it is a link itself. None when
// it may be an install folder.
std::optional<std::string> refuse_install_location(std::string_view folder);

// Whether the setup's own copy counts among the programs that mark a folder: in the folder the
// Programs and Features entry names (only an administrator writes the entry, and the install put
// the copy there) it does; a downloaded setup lies anywhere else.
enum class SetupCopy { DoesNotCount, Counts };

// The signed program that marks `folder` as the product's: the first of the expected programs
// that is a plain file right in it and verifies with the running setup's signing certificate.
// None when there is none, or when the running setup carries no signature to compare with.
std::optional<std::string> products_program_in(std::string_view folder,
                                               const std::vector<std::string>& expected,
                                               SetupCopy setup_copy);

// The folder is the product's: it passes the refusals, and it holds one of its signed programs
// (`products_program_in`) or nothing but empty folders on the way to the expected files, as a
// removal that stopped half-way leaves them. Anything else may be anyone's, and an update or a
// removal changes nothing there.
bool is_products_folder(std::string_view folder, const std::vector<std::string>& expected,
                        SetupCopy setup_copy);

// Nobody but SYSTEM, Administrators and TrustedInstaller can change the folder (the owner and
// access an install asks of its own folder) or swap a folder above it (as a fresh install
// checks them). What cannot be told counts as open.
bool only_administrators_can_change(std::string_view folder);
bool only_administrators_can_change(std::string_view folder, FolderSecurityReport& report);

// An update that was ended after it set the folder aside leaves the product in the set-aside
// copy beside it and, at the folder's path, nothing or only what it was writing. Then the
// newest set-aside copy that is the product's is moved back to the path; gives the path it was
// moved from. None, changing nothing, in every other case.
std::optional<std::string> put_back_set_aside_copy(std::string_view folder,
                                                   const std::vector<std::string>& expected);

#endif

}  // namespace qv
