#include "common/file_bytes.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>

#include "common/utf.h"
#include "common/win32.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sys/stat.h>
#endif

namespace qv {

#ifdef _WIN32

std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::string& path) {
  UniqueFile file(::CreateFileW(to_wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size) ||
      size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > SIZE_MAX / 2)
    return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  std::size_t at = 0;
  while (at < bytes.size()) {
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(file.get(), bytes.data() + at, part, &got, nullptr)) return std::nullopt;
    if (got == 0) break;  // the file shrank while being read
    at += got;
  }
  bytes.resize(at);
  return bytes;
}

bool is_regular_file(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  UniqueFile file(::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const DWORD part = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    DWORD wrote = 0;
    if (!::WriteFile(file.get(), bytes.data() + at, part, &wrote, nullptr) || wrote == 0) return false;
    at += wrote;
  }
  return true;
}

#else

std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> result;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t at = 0;
    bool ok = true;
    while (at < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + at, bytes.size() - at);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        ok = false;
        break;
      }
      if (got == 0) break;
      at += static_cast<std::size_t>(got);
    }
    if (ok) {
      bytes.resize(at);
      result = std::move(bytes);
    }
  }
  ::close(fd);
  return result;
}

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t at = 0;
  bool ok = true;
  while (ok && at < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (wrote < 0 && errno == EINTR) continue;
    ok = wrote > 0;
    if (ok) at += static_cast<std::size_t>(wrote);
  }
  return ::close(fd) == 0 && ok;
}

#endif

}  // namespace qv
