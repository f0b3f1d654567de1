#include "system/desktop_user.h"

#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include <vector>

#include "common/utf.h"
#include "system/com.h"
#include "system/paths.h"

namespace qv {

namespace {

constexpr DWORD SHELL_TOKEN_ACCESS = TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE;

std::optional<std::string> image_path(HANDLE process) {
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    DWORD size = static_cast<DWORD>(buffer.size());
    if (::QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) {
      return from_wide(std::wstring_view(buffer.data(), size));
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= 32768) return std::nullopt;
    buffer.resize(buffer.size() * 4);
  }
}

class ExplorerDesktopShell final : public DesktopShell {
 public:
  HRESULT shell_execute(const std::wstring& program, const std::wstring& arguments,
                        const std::wstring& folder, const std::wstring& operation, int show) override {
    ComPtr<IShellWindows> windows;
    HRESULT result = ::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                        windows.put_void());
    if (FAILED(result)) return result;
    if (!windows) return E_POINTER;

    UniqueVariant location, root;
    location->vt = VT_I4;
    location->lVal = CSIDL_DESKTOP;
    LONG window = 0;
    ComPtr<IDispatch> desktop;
    result = windows->FindWindowSW(location.get(), root.get(), SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                                   desktop.put());
    if (FAILED(result)) return result;
    // S_FALSE: no desktop window.
    if (result != S_OK || !desktop) return E_POINTER;

    ComPtr<IServiceProvider> provider;
    result = desktop->QueryInterface(IID_IServiceProvider, provider.put_void());
    if (FAILED(result)) return result;
    if (!provider) return E_POINTER;
    ComPtr<IShellBrowser> browser;
    result = provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.put_void());
    if (FAILED(result)) return result;
    if (!browser) return E_POINTER;

    ComPtr<IShellView> view;
    result = browser->QueryActiveShellView(view.put());
    if (FAILED(result)) return result;
    if (!view) return E_POINTER;
    ComPtr<IDispatch> background;
    result = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.put_void());
    if (FAILED(result)) return result;
    if (!background) return E_POINTER;
    ComPtr<IShellFolderViewDual> folder_view;
    result = background->QueryInterface(IID_IShellFolderViewDual, folder_view.put_void());
    if (FAILED(result)) return result;
    if (!folder_view) return E_POINTER;

    ComPtr<IDispatch> application;
    result = folder_view->get_Application(application.put());
    if (FAILED(result)) return result;
    if (!application) return E_POINTER;
    ComPtr<IShellDispatch2> shell;
    result = application->QueryInterface(IID_IShellDispatch2, shell.put_void());
    if (FAILED(result)) return result;
    if (!shell) return E_POINTER;

    UniqueBstr file(::SysAllocString(program.c_str()));
    UniqueVariant args, dir, verb, mode;
    args->vt = VT_BSTR;
    args->bstrVal = ::SysAllocString(arguments.c_str());
    dir->vt = VT_BSTR;
    dir->bstrVal = ::SysAllocString(folder.c_str());
    verb->vt = VT_BSTR;
    verb->bstrVal = ::SysAllocString(operation.c_str());
    mode->vt = VT_I4;
    mode->lVal = show;
    if (!file || !args->bstrVal || !dir->bstrVal || !verb->bstrVal) return E_OUTOFMEMORY;
    return shell->ShellExecute(file.get(), *args, *dir, *verb, *mode);
  }
};

std::wstring parent_folder_of(std::string_view program) {
  return to_wide(parent_folder(program).value_or(""));
}

}  // namespace

std::optional<UniqueToken> shell_token(std::uint32_t process_id) {
  UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  if (!process) return std::nullopt;
  // Any program can be called explorer.exe; only the Windows folder's one is the shell.
  const std::optional<std::string> image = image_path(process.get());
  if (!image || !paths_equal(join_path(windows_folder(), "explorer.exe"), *image)) return std::nullopt;
  UniqueToken token;
  if (!::OpenProcessToken(process.get(), SHELL_TOKEN_ACCESS, token.put())) return std::nullopt;
  return token;
}

std::optional<UniqueToken> desktop_user_token() {
  const std::uint32_t session = active_session_id();
  for (const ProcessEntry& entry : list_processes("explorer.exe")) {
    if (entry.session_id != session) continue;
    if (std::optional<UniqueToken> token = shell_token(entry.process_id)) return token;
  }
  return std::nullopt;
}

Result<Impersonation> Impersonation::begin(HANDLE token) {
  if (!::ImpersonateLoggedOnUser(token)) return std::unexpected(acting_as_user_error());
  Impersonation impersonation;
  impersonation.active_ = true;
  return impersonation;
}

Impersonation::~Impersonation() {
  if (active_ && !::RevertToSelf()) ::RaiseFailFastException(nullptr, nullptr, 0);
}

DesktopShell& explorer_desktop_shell() {
  static ExplorerDesktopShell shell;
  return shell;
}

Status run_as_desktop_user(std::string_view program, std::string_view arguments, int show) {
  return run_as_desktop_user(program, arguments, show, explorer_desktop_shell());
}

Status run_as_desktop_user(std::string_view program, std::string_view arguments, int show,
                           DesktopShell& shell) {
  // Whatever this gives (also another apartment already there), the start goes on.
  const ComApartment apartment;
  const HRESULT result =
      shell.shell_execute(to_wide(program), to_wide(arguments), parent_folder_of(program), L"open", show);
  if (FAILED(result)) return std::unexpected(com_error(result).context("starting the app"));
  return {};
}

}  // namespace qv
