#pragma once
// Owners of a thread's COM apartment, COM interfaces and VARIANTs, and the text of a COM error.

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <propidl.h>

#include <utility>

#include "common/error.h"
#include "common/unique_resource.h"
#include "common/win32.h"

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

// A VARIANT or PROPVARIANT that is cleared when it goes.
template <class Value, void (*init)(Value*), HRESULT (*clear)(Value*)>
class UniqueValue {
 public:
  UniqueValue() noexcept { init(&v_); }
  UniqueValue(const UniqueValue&) = delete;
  UniqueValue& operator=(const UniqueValue&) = delete;
  ~UniqueValue() { clear(&v_); }
  Value* get() noexcept { return &v_; }
  Value& operator*() noexcept { return v_; }
  Value* operator->() noexcept { return &v_; }

 private:
  Value v_;
};

inline void init_variant(VARIANT* value) { ::VariantInit(value); }
inline HRESULT clear_variant(VARIANT* value) { return ::VariantClear(value); }
inline void init_prop_variant(PROPVARIANT* value) { ::PropVariantInit(value); }
inline HRESULT clear_prop_variant(PROPVARIANT* value) { return ::PropVariantClear(value); }

using UniqueVariant = UniqueValue<VARIANT, &init_variant, &clear_variant>;
using UniquePropVariant = UniqueValue<PROPVARIANT, &init_prop_variant, &clear_prop_variant>;

using UniqueBstr = UniqueResource<NullIsNothing<BSTR, &::SysFreeString>>;

// "{system message} (0x{HRESULT})", with the HRESULT as eight hexadecimal digits.
Error com_error(HRESULT result);

}  // namespace qv
