#include "setup/install_files.h"

#include "common/fill.h"

#ifdef _WIN32
#include <algorithm>
#include <optional>
#include <vector>

#include "common/setup_log.h"
#include "common/utf.h"
#include "common/win32.h"
#include "system/paths.h"
#include "system/secure_folder.h"
#include "system/signer.h"
#endif

namespace qv {

std::string aside_candidate(std::string_view path, unsigned number) {
  std::string candidate = std::string(path) + ".old";
  if (number >= 2) candidate += std::to_string(number);
  return candidate;
}

std::string choose_aside_path(std::string_view path, const std::function<bool(const std::string&)>& take) {
  for (unsigned number = 1; number <= 99; ++number) {
    std::string candidate = aside_candidate(path, number);
    if (take(candidate)) return candidate;
  }
  return aside_candidate(path, 100);
}

#ifdef _WIN32

namespace {

// The folder made on a file's way, each journalled as it is made: emptied by the undo of what
// was written into it, then removed.
Status create_folders_journalled(std::string_view folder, UndoJournal& journal) {
  return create_folders(folder, [&](const std::string& made) {
    journal.push_back(undo::FolderCreated{made, true});
  });
}

enum class Lookup { Absent, Present, Failed };

// Looks the path up through links. Only "nothing is there" is absent: a link that leads nowhere
// stands at the path and fails the lookup like any other error.
Lookup look_up(const std::wstring& path, DWORD& code) {
  UniqueFile handle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle) return Lookup::Present;
  code = ::GetLastError();
  if (!is_not_found(code)) {
    // Some files cannot be opened even for nothing (a paging file); their attributes tell.
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return Lookup::Present;
    return Lookup::Failed;
  }
  if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return Lookup::Failed;
  return Lookup::Absent;
}

// An aside name is free when nothing stands there, or when what stands there (a copy left by an
// earlier run, or a link) could be deleted and its name went with it. A copy that another handle
// holds with delete sharing is only marked for deletion: it keeps its name until that handle
// closes, and a rename onto it fails.
bool free_aside_name(const std::string& candidate) {
  const std::wstring wide = to_wide(candidate);
  if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return is_not_found(::GetLastError());
  if (!::DeleteFileW(wide.c_str())) return false;
  return ::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES && is_not_found(::GetLastError());
}

Status write_all(HANDLE file, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
      return std::unexpected(last_os_error());
    }
    if (written == 0) return std::unexpected(os_error(ERROR_WRITE_FAULT));
    done += written;
  }
  return {};
}

// The file's bytes come from `fill`, which writes them through the handle it is given.
using FileFiller = std::function<Status(HANDLE)>;

Status write_new_file(const std::wstring& path, const FileFiller& fill) {
  // CREATE_NEW with the reparse flag: a link that appeared at the path is never followed.
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return std::unexpected(last_os_error());
  return fill(file.get());
}

std::optional<std::string> final_path(HANDLE handle) {
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    const DWORD length =
        ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length == 0) return std::nullopt;
    if (length < buffer.size())
      return strip_verbatim_prefix(from_wide(std::wstring_view(buffer.data(), length)));
    buffer.assign(length + 1, L'\0');
  }
}

std::optional<std::string> final_path(std::string_view path) {
  UniqueFile handle(::CreateFileW(to_wide(path).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::nullopt;
  return final_path(handle.get());
}

// The running setup program, read a piece at a time, so that its copy of itself never sits in
// memory whole.
class PieceReader {
 public:
  explicit PieceReader(HANDLE file) : file_(file), piece_(1u << 20) {}

  // The next piece, empty at the end.
  Result<std::span<const std::uint8_t>> next() {
    if (!sized_) {
      LARGE_INTEGER size{};
      if (!::GetFileSizeEx(file_, &size)) return std::unexpected(last_os_error());
      total_ = static_cast<std::uint64_t>(size.QuadPart);
      sized_ = true;
    }
    if (done_ == total_) return std::span<const std::uint8_t>{};
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(done_);
    at.OffsetHigh = static_cast<DWORD>(done_ >> 32);
    const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(total_ - done_, piece_.size()));
    DWORD got = 0;
    if (!::ReadFile(file_, piece_.data(), want, &got, &at)) return std::unexpected(last_os_error());
    // The file shrank while it was read: what was read is not the program.
    if (got == 0) return std::unexpected(os_error(ERROR_HANDLE_EOF));
    done_ += got;
    return std::span<const std::uint8_t>(piece_.data(), got);
  }

 private:
  HANDLE file_;
  std::vector<std::uint8_t> piece_;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  bool sized_ = false;
};

Status write_file_from(std::string_view path, const FileFiller& fill, UndoJournal& journal);

}  // namespace

Status secure_install_folder(std::string_view folder, UndoJournal& journal) {
  Result<SecureFolderOutcome> secured = secure_folder(folder, INSTALL_FOLDER_SDDL, true);
  if (!secured) return forward(secured, qv::fill("securing {}", folder));
  for (const std::string& aside : secured->moved_aside) {
    write_log(qv::fill("{} was not safe to keep; moved it aside to {}", folder, aside));
  }
  if (!secured->moved_aside.empty()) {
    journal.push_back(undo::FolderMovedAside{std::string(folder), secured->moved_aside.front(), true});
  } else if (secured->created) {
    journal.push_back(undo::FolderCreated{std::string(folder)});
  }
  return {};
}

Status write_payload_file(std::string_view path, std::span<const std::uint8_t> bytes, UndoJournal& journal) {
  return write_file_from(
      path, [bytes](HANDLE file) { return write_all(file, bytes); }, journal);
}

namespace {

Status write_file_from(std::string_view path, const FileFiller& fill, UndoJournal& journal) {
  if (const std::optional<std::string> parent = parent_folder(path)) {
    Status made = create_folders_journalled(*parent, journal);
    if (!made) return made;
  }
  const std::wstring wide = to_wide(path);
  DWORD code = 0;
  switch (look_up(wide, code)) {
    case Lookup::Absent:
      journal.push_back(undo::FileWritten{std::string(path)});
      break;
    case Lookup::Failed:
      return fail(qv::fill("writing {}: {}", path, os_error_text(code)), code);
    case Lookup::Present: {
      std::string aside = choose_aside_path(path, free_aside_name);
      if (!::MoveFileExW(wide.c_str(), to_wide(aside).c_str(), 0)) {
        const DWORD moved = ::GetLastError();
        return fail(qv::fill("replacing {}: {}", path, os_error_text(moved)), moved);
      }
      journal.push_back(undo::FileReplaced{std::string(path), std::move(aside)});
      break;
    }
  }
  Status written = write_new_file(wide, fill);
  if (!written) return forward(written, qv::fill("writing {}", path));
  return {};
}

}  // namespace

Result<std::uint64_t> fill_install_folder(std::span<const PayloadFile> payload, std::string_view folder,
                                          HANDLE setup_program, std::string_view setup_path,
                                          UndoJournal& journal) {
  std::uint64_t byte_count = 0;
  for (const PayloadFile& file : payload) {
    if (file.name.starts_with("Driver/")) continue;
    Status written = write_payload_file(join_path(folder, file.name), file.contents, journal);
    if (!written) return forward(written);
    byte_count += file.contents.size();
  }

  const std::string copy = join_path(folder, SETUP_FILE_NAME);
  const std::optional<std::string> running = final_path(setup_program);
  const std::optional<std::string> copy_final = final_path(copy);
  if (running && copy_final && paths_equal(*running, *copy_final)) return byte_count;

  // The first piece is read before the copy is made: an installer that cannot be read at all
  // leaves nothing behind.
  PieceReader own(setup_program);
  Result<std::span<const std::uint8_t>> piece = own.next();
  if (!piece) return forward(piece, "reading the installer");
  std::optional<Error> read_failure;
  Status copied = write_file_from(
      copy,
      [&](HANDLE file) -> Status {
        while (!piece->empty()) {
          if (Status written = write_all(file, *piece); !written) return written;
          piece = own.next();
          if (!piece) return std::unexpected(read_failure.emplace(piece.error()));
        }
        return {};
      },
      journal);
  if (read_failure) return std::unexpected(read_failure->context("reading the installer"));
  if (!copied) return forward(copied);

  // The same signing certificate, whatever roots this machine trusts.
  const auto app_signature = file_signature(join_path(folder, "QuolixRamDisk.exe"));
  if (!app_signature) return forward(app_signature, "checking who signed the app");
  if (!*app_signature) return byte_count;
  const auto copy_signature = file_signature(copy);
  if (!copy_signature) return forward(copy_signature, "checking who signed the installer");
  if (!signed_alike(*copy_signature, *app_signature)) {
    return fail(qv::fill("{} is not signed by {}, as the programs it installs are", setup_path,
                         escape_control_characters((*app_signature)->subject)));
  }
  return byte_count;
}

#endif

}  // namespace qv
