#pragma once
// What the window's callbacks do: the language and appearance, the log, the chosen folder, the
// removal's preparation, the job on its worker thread with its progress and result posted to
// the event loop, the finish and the refused close.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/error.h"
#include "setup/install.h"
#include "system/desktop_user.h"
#include "toolkit/event_loop.h"
#include "toolkit/item_tree.h"
#include "ui/setup_window.h"

namespace qv {

using WindowWeak = toolkit::ThreadBoundWeak<ui::SetupWindow>;

struct SetupJob {
  InstallOptions options;
  WindowWeak window;
  bool uninstall = false;
  bool remove_data = false;
  bool update = false;
};

struct JobFinished {
  JobResult result;
  WindowWeak window;
  bool update = false;
};

// The job's worker thread, kept so that the window's run can wait for the job's end: a process
// that ended in the middle of a job would leave it half done and nothing undone.
class JobThread {
 public:
  JobThread() = default;
  JobThread(const JobThread&) = delete;
  JobThread& operator=(const JobThread&) = delete;
  ~JobThread() { join(); }
  // Waits for the previous body first; an error when no thread can start.
  Status start(std::function<void()> body);
  // Returns once the body has ended (at once when none runs).
  void join();

 private:
  std::thread thread_;
};

// What the handlers reach outside the window; tests replace the parts that would change the
// machine or need a person at it.
struct WindowServices {
  // Runs the body on the worker thread; an error when no thread can start.
  std::function<Status(std::function<void()>)> start_thread;
  // The job itself, on the worker thread.
  std::function<JobResult(const SetupJob&, const ProgressCallback&)> run_job;
  // The users whose folders lead to RAM disks.
  std::function<std::vector<std::string>()> redirect_users;
  // The shell through which programs start as the signed-in user.
  DesktopShell* shell = nullptr;
  // The folder picker: the picked folder, or none.
  std::function<std::optional<std::string>(ui::SetupWindow&, const std::string& start,
                                           const std::string& title)>
      pick_folder;
  // The folder check of a fresh install: what is in the way, if anything.
  std::function<std::optional<FolderProblem>(const std::string&)> check_folder;
};
// Its worker thread is `job_thread`.
WindowServices real_window_services(const std::shared_ptr<JobThread>& job_thread);

// Runs the event loop and then waits for the job's end before it returns.
void run_until_closed(toolkit::EventLoop& loop, JobThread& job_thread);

// The controller's state that the handlers share, main thread only.
struct WindowChoices {
  std::shared_ptr<std::uint32_t> exit_code = std::make_shared<std::uint32_t>(1602);
  std::shared_ptr<std::optional<std::string>> language = std::make_shared<std::optional<std::string>>();
  std::shared_ptr<std::optional<Appearance>> appearance = std::make_shared<std::optional<Appearance>>();
  bool options_from_window = true;
  std::optional<StartupMode> startup;
  bool update = false;
};

// Sets the folder's text and its check (0 fine, 1 to 3 the problems).
void set_install_folder(ui::SetupWindow& window, const std::string& folder, const WindowServices& services);

void choose_language(ui::SetupWindow& window, std::optional<std::string>& choice, int index);
// `appearance` is the window's value of an `Appearance`.
void choose_appearance(ui::SetupWindow& window, std::optional<Appearance>& choice, int appearance);
// Notepad with the setup log, started as the signed-in user.
void show_log(DesktopShell& shell);
void choose_install_folder(ui::SetupWindow& window, const WindowServices& services);
void load_redirect_users(ui::SetupWindow& window, const WindowServices& services);
void start_setup_job(ui::SetupWindow& window, const WindowChoices& choices, const WindowServices& services);
// The worker thread's body.
void run_setup_job(SetupJob job, const WindowServices& services);
void show_job_result(JobFinished finished);
void finish_setup(ui::SetupWindow& window, std::uint32_t& exit_code, DesktopShell& shell,
                  const std::function<void()>& hide);
// Answers whether the window may go: never while the job runs.
bool confirm_window_close(const WindowWeak& window, std::uint32_t& exit_code);

// Registers every handler of the window but the tooltips' (the native window's) and
// prepare_removal's (the controller's, which may call it at once).
void register_job_handlers(const std::shared_ptr<ui::SetupWindow>& window, const WindowChoices& choices,
                           const WindowServices& services, std::function<void()> end_run);

}  // namespace qv
