#include "setup/window/folder_picker.h"

#include <shobjidl.h>

#include "common/utf.h"
#include "common/win32.h"
#include "system/com.h"

namespace qv {

std::optional<std::string> pick_folder(HWND owner, const std::string& start, const std::string& title) {
  // The dialog's thread stays in its apartment until it ends.
  thread_local const ComApartment apartment;
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                dialog.put_void())) ||
      !dialog)
    return std::nullopt;
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(dialog->GetOptions(&options))) return std::nullopt;
  if (FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST)))
    return std::nullopt;
  ComPtr<IShellItem> folder;
  if (SUCCEEDED(::SHCreateItemFromParsingName(to_wide(start).c_str(), nullptr, IID_IShellItem,
                                              folder.put_void())) &&
      folder)
    (void)dialog->SetFolder(folder.get());
  (void)dialog->SetTitle(to_wide(title).c_str());
  if (FAILED(dialog->Show(owner))) return std::nullopt;
  ComPtr<IShellItem> picked;
  if (FAILED(dialog->GetResult(picked.put())) || !picked) return std::nullopt;
  UniqueCoTaskString path;
  if (FAILED(picked->GetDisplayName(SIGDN_FILESYSPATH, path.put())) || !path) return std::nullopt;
  return from_wide(path.get());
}

}  // namespace qv
