#pragma once
// Acting as the signed-in user: the token of the user's shell for short impersonations on the
// calling thread, and starting programs through the desktop shell, which runs as the user.

#include <windows.h>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "common/error.h"
#include "common/win32.h"
#include "system/processes.h"

namespace qv {

// The token (query, impersonate, duplicate) of the Windows folder's explorer.exe running in
// the signed-in user's session; none when there is no such shell or its token cannot be had.
std::optional<UniqueToken> desktop_user_token();

// The token of that process when it is the Windows folder's explorer.exe, else none.
std::optional<UniqueToken> shell_token(std::uint32_t process_id);

// This thread acts as the token's user until the owner goes; a failed revert ends the process
// at once, since the thread would go on with the wrong rights.
class Impersonation {
 public:
  static Result<Impersonation> begin(HANDLE token);
  Impersonation(Impersonation&& other) noexcept : active_(std::exchange(other.active_, false)) {}
  Impersonation& operator=(Impersonation&&) = delete;
  Impersonation(const Impersonation&) = delete;
  ~Impersonation();

 private:
  Impersonation() = default;
  bool active_ = false;
};

// Runs `work` on this thread as the token's user and closes the token. `work` gives a Result
// (or Status); a failed impersonation gives "Acting as the user: {}".
template <class Work>
  requires std::invocable<Work&>
auto act_as_user(UniqueToken token, Work&& work) -> std::invoke_result_t<Work&> {
  Result<Impersonation> impersonation = Impersonation::begin(token.get());
  if (!impersonation) return forward(impersonation);
  return work();
}

// Window modes handed to the shell.
inline constexpr int SHOW_HIDDEN = 0;
inline constexpr int SHOW_NORMAL = 1;

// The desktop shell's ShellExecute, the one part of starting a program as the user that a test
// cannot have for real.
class DesktopShell {
 public:
  virtual ~DesktopShell() = default;
  virtual HRESULT shell_execute(const std::wstring& program, const std::wstring& arguments,
                                const std::wstring& folder, const std::wstring& operation, int show) = 0;
};
DesktopShell& explorer_desktop_shell();

// Starts the program through the desktop shell, working folder its own folder; the error is
// "starting the app: {}" with the COM error. COM stays initialised on this thread.
Status run_as_desktop_user(std::string_view program, std::string_view arguments, int show);
Status run_as_desktop_user(std::string_view program, std::string_view arguments, int show,
                           DesktopShell& shell);

}  // namespace qv
