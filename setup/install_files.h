#pragma once
// Filling the install folder: the payload's program files and the setup's own copy. A file in
// the way is never overwritten in place: it is moved to a free aside name first (Windows lets a
// running program be renamed), and every file is journalled before its bytes go out.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/error.h"
#include "setup/undo_journal.h"

#ifdef _WIN32
#include <windows.h>

#include "setup/payload.h"
#endif

namespace qv {

// The aside name `number` of a path: 1 gives "{path}.old", 2 and up "{path}.old{number}".
std::string aside_candidate(std::string_view path, unsigned number);

// The first of the candidates 1 to 99 that `take` accepts (it frees the name where it can);
// candidate 100 when none is, without asking.
std::string choose_aside_path(std::string_view path, const std::function<bool(const std::string&)>& take);

#ifdef _WIN32

// The install folder secured (whatever untrusted stood there is moved aside and logged) and
// journalled as `FolderMovedAside` (by the folder check) or `FolderCreated`; "securing {}: {}".
Status secure_install_folder(std::string_view folder, UndoJournal& journal);

// Creates the missing folders above the path, moves a file in the way aside, journals
// (`FileWritten` or `FileReplaced`) and writes the bytes.
Status write_payload_file(std::string_view path, std::span<const std::uint8_t> bytes, UndoJournal& journal);

// Every payload file outside "Driver/" in payload order, then the setup's copy (unless the
// setup runs as that copy), then the signer comparison with the app. Gives the byte count of
// the payload files written.
Result<std::uint64_t> fill_install_folder(std::span<const PayloadFile> payload, std::string_view folder,
                                          HANDLE setup_program, std::string_view setup_path,
                                          UndoJournal& journal);

#endif

}  // namespace qv
