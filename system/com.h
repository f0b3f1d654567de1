#pragma once
// Owners of a thread's COM apartment, COM interfaces and VARIANTs, and the text of a COM error.

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <utility>

#include "common/error.h"
#include "common/unique_resource.h"

namespace qv {

// The calling thread's COM apartment for the owner's lifetime. A thread already in another
// apartment keeps it (and `ready()` is false); only a successful start is ended again.
class ComApartment {
 public:
  explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED) noexcept
      : result_(::CoInitializeEx(nullptr, model)) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  bool ready() const noexcept { return SUCCEEDED(result_); }
  HRESULT result() const noexcept { return result_; }

 private:
  HRESULT result_;
};

// One COM interface pointer, released once.
template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  T** put() noexcept {
    reset();
    return &p_;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
  void reset() noexcept {
    if (p_) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

// A VARIANT that is cleared when it goes.
class UniqueVariant {
 public:
  UniqueVariant() noexcept { ::VariantInit(&v_); }
  UniqueVariant(const UniqueVariant&) = delete;
  UniqueVariant& operator=(const UniqueVariant&) = delete;
  ~UniqueVariant() { ::VariantClear(&v_); }
  VARIANT* get() noexcept { return &v_; }
  VARIANT& operator*() noexcept { return v_; }
  VARIANT* operator->() noexcept { return &v_; }

 private:
  VARIANT v_;
};

struct BstrTraits {
  using Type = BSTR;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type b) noexcept { ::SysFreeString(b); }
};
using UniqueBstr = UniqueResource<BstrTraits>;

// "{system message} (0x{HRESULT})", with the HRESULT as eight hexadecimal digits.
Error com_error(HRESULT result);

}  // namespace qv
