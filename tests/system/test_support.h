#pragma once
// Scratch folders and links for the Windows tests (they run under Wine).

#include <string>
#include <string_view>

namespace qv::test {

// A fresh, empty folder under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view name);
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

 private:
  std::string path_;
};

bool running_on_wine();
// Removes what a test made; a link goes itself, never what it leads to.
void remove_made(std::string_view path);
bool exists(std::string_view path);
void make_folder(std::string_view path);
void write_file(std::string_view path, std::string_view text);
// This test program's own path.
std::string own_program();

// A link at `link` that leads to the folder `target`: under Wine a Unix symbolic link (Wine
// cannot make junctions), which it reports as a reparse point; on Windows a directory symlink.
bool make_folder_link(std::string_view link, std::string_view target);

// Under Wine: the Unix name of a path (empty when there is none), and a Unix program started by
// its command line, not waited for (a Unix child gives no handle to wait on).
std::string unix_path(std::string_view path);
bool start_unix_command(std::wstring line);

}  // namespace qv::test
