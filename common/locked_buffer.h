#pragma once
// Memory for data that may hold secrets (service requests with passwords, driver control
// requests): whole 4096-byte pages, locked so they never reach the page file, kept out of
// error-report dumps, and zeroed before they are freed. Zero on allocation.

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/error.h"

namespace qv {

inline constexpr std::size_t LOCKED_PAGE_SIZE = 4096;

class LockedBuffer {
 public:
  LockedBuffer() noexcept = default;
  LockedBuffer(LockedBuffer&& other) noexcept;
  LockedBuffer& operator=(LockedBuffer&& other) noexcept;
  LockedBuffer(const LockedBuffer&) = delete;
  LockedBuffer& operator=(const LockedBuffer&) = delete;
  // Wipes, then releases.
  ~LockedBuffer();

  // The length asked for.
  [[nodiscard]] std::size_t length() const noexcept { return length_; }
  // The whole pages reserved (at least one).
  [[nodiscard]] std::size_t reserved() const noexcept { return reserved_; }
  [[nodiscard]] bool locked() const noexcept { return locked_; }
  [[nodiscard]] bool excluded() const noexcept { return excluded_; }
  [[nodiscard]] bool valid() const noexcept { return memory_ != nullptr; }

  // The `length` bytes asked for.
  [[nodiscard]] std::span<std::uint8_t> bytes() noexcept { return {memory_, length_}; }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return {memory_, length_}; }
  [[nodiscard]] std::uint8_t* data() noexcept { return memory_; }
  [[nodiscard]] const std::uint8_t* data() const noexcept { return memory_; }

 private:
  friend Result<LockedBuffer> locked_buffer(std::size_t length);
  void release() noexcept;

  std::uint8_t* memory_ = nullptr;
  std::size_t length_ = 0;
  std::size_t reserved_ = 0;
  bool locked_ = false;
  bool excluded_ = false;
};

// Fails only when the memory cannot be had (the OS error); a buffer that could not be locked or
// kept out of error reports is still given.
Result<LockedBuffer> locked_buffer(std::size_t length);

// Zeros that the compiler may not leave out.
void wipe_locked_buffer(void* memory, std::size_t size) noexcept;

}  // namespace qv
