#pragma once
// An immutable UTF-8 text that is cheap to copy (properties copy their values on read).

#include <memory>
#include <string>
#include <string_view>

namespace qv::toolkit {

class SharedString {
 public:
  SharedString() = default;
  SharedString(std::string_view text)  // NOLINT(google-explicit-constructor)
      : text_(text.empty() ? nullptr : std::make_shared<const std::string>(text)) {}
  SharedString(const std::string& text) : SharedString(std::string_view(text)) {}  // NOLINT
  SharedString(const char* text) : SharedString(std::string_view(text)) {}         // NOLINT

  std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
  const std::string& str() const {
    static const std::string empty;
    return text_ ? *text_ : empty;
  }
  bool empty() const { return !text_; }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  friend bool operator==(const SharedString& a, const SharedString& b) {
    return a.text_ == b.text_ || a.view() == b.view();
  }

 private:
  std::shared_ptr<const std::string> text_;
};

}  // namespace qv::toolkit
