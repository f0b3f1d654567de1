#pragma once
// The user profiles of the machine, from the ProfileList key.

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view PROFILE_LIST_KEY =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";

struct UserProfile {
  std::string sid;     // "S-1-5-21-..."
  std::string folder;  // environment variables expanded
  friend bool operator==(const UserProfile&, const UserProfile&) = default;
};

// The profile under one ProfileList subkey; none for accounts other than local and domain
// users, and when its folder cannot be read or expanded.
std::optional<UserProfile> user_profile(std::string_view subkey_name);

// The profiles of the given subkey names, each read when the walk reaches it.
class UserProfiles {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = UserProfile;
    using difference_type = std::ptrdiff_t;
    using pointer = const UserProfile*;
    using reference = const UserProfile&;

    iterator() = default;
    iterator(const std::vector<std::string>* names, std::size_t next) : names_(names), next_(next) {
      advance();
    }
    const UserProfile& operator*() const { return *current_; }
    const UserProfile* operator->() const { return &*current_; }
    iterator& operator++() {
      advance();
      return *this;
    }
    void operator++(int) { advance(); }
    friend bool operator==(const iterator& a, const iterator& b) { return a.done() == b.done(); }

   private:
    bool done() const { return !current_.has_value(); }
    void advance();

    const std::vector<std::string>* names_ = nullptr;
    std::size_t next_ = 0;
    std::optional<UserProfile> current_;
  };

  explicit UserProfiles(std::vector<std::string> subkey_names) : names_(std::move(subkey_names)) {}
  iterator begin() const { return iterator(&names_, 0); }
  iterator end() const { return iterator(); }

 private:
  std::vector<std::string> names_;
};

inline UserProfiles user_profiles(std::vector<std::string> subkey_names) {
  return UserProfiles(std::move(subkey_names));
}

}  // namespace qv
