#include "common/locked_buffer.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>

#include "common/system_library.h"
#include "common/win32.h"
#else
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#endif

namespace qv {
namespace {

std::size_t whole_pages(std::size_t length) {
  if (length == 0) length = 1;
  return (length + LOCKED_PAGE_SIZE - 1) / LOCKED_PAGE_SIZE * LOCKED_PAGE_SIZE;
}

#ifdef _WIN32
using WerRegister = HRESULT WINAPI(PVOID, DWORD);
using WerUnregister = HRESULT WINAPI(PVOID);

struct WerExclusion {
  WerRegister* register_block = nullptr;
  WerUnregister* unregister_block = nullptr;
};

// Looked up once; both or neither, since older systems lack them.
const WerExclusion& wer_exclude_memory() {
  static const WerExclusion pair = [] {
    WerExclusion found;
    const auto reg = system_function<WerRegister>(L"kernel32.dll", "WerRegisterExcludedMemoryBlock");
    const auto unreg = system_function<WerUnregister>(L"kernel32.dll", "WerUnregisterExcludedMemoryBlock");
    if (reg && unreg) found = {*reg, *unreg};
    return found;
  }();
  return pair;
}
#endif

}  // namespace

void wipe_locked_buffer(void* memory, std::size_t size) noexcept {
  if (!memory) return;
#ifdef _WIN32
  ::SecureZeroMemory(memory, size);
#else
  volatile std::uint8_t* p = static_cast<volatile std::uint8_t*>(memory);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
#endif
}

Result<LockedBuffer> locked_buffer(std::size_t length) {
  LockedBuffer buffer;
  const std::size_t size = whole_pages(length);
#ifdef _WIN32
  void* memory = ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!memory) return std::unexpected(last_os_error());
  buffer.memory_ = static_cast<std::uint8_t*>(memory);
  buffer.locked_ = ::VirtualLock(memory, size) != FALSE;
  const WerExclusion& wer = wer_exclude_memory();
  if (wer.register_block && size < (std::size_t{1} << 32)) {
    buffer.excluded_ = SUCCEEDED(wer.register_block(memory, static_cast<DWORD>(size)));
  }
#else
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED)
    return fail(std::string("allocating locked memory: ") + std::strerror(errno),
                static_cast<std::uint32_t>(errno));
  buffer.memory_ = static_cast<std::uint8_t*>(memory);
  buffer.locked_ = ::mlock(memory, size) == 0;
#ifdef MADV_DONTDUMP
  buffer.excluded_ = ::madvise(memory, size, MADV_DONTDUMP) == 0;
#endif
#endif
  buffer.length_ = length;
  buffer.reserved_ = size;
  return buffer;
}

LockedBuffer::LockedBuffer(LockedBuffer&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      reserved_(std::exchange(other.reserved_, 0)),
      locked_(std::exchange(other.locked_, false)),
      excluded_(std::exchange(other.excluded_, false)) {}

LockedBuffer& LockedBuffer::operator=(LockedBuffer&& other) noexcept {
  if (this != &other) {
    release();
    memory_ = std::exchange(other.memory_, nullptr);
    length_ = std::exchange(other.length_, 0);
    reserved_ = std::exchange(other.reserved_, 0);
    locked_ = std::exchange(other.locked_, false);
    excluded_ = std::exchange(other.excluded_, false);
  }
  return *this;
}

LockedBuffer::~LockedBuffer() { release(); }

void LockedBuffer::release() noexcept {
  if (!memory_) return;
  wipe_locked_buffer(memory_, reserved_);
#ifdef _WIN32
  // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): excluded_ means both were found
  if (excluded_) wer_exclude_memory().unregister_block(memory_);
  if (locked_) ::VirtualUnlock(memory_, reserved_);
  ::VirtualFree(memory_, 0, MEM_RELEASE);
#else
  if (locked_) ::munlock(memory_, reserved_);
  ::munmap(memory_, reserved_);
#endif
  memory_ = nullptr;
  length_ = reserved_ = 0;
  locked_ = excluded_ = false;
}

}  // namespace qv
