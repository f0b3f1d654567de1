#include "setup/window/window_handlers.h"

#include <system_error>
#include <thread>

#include "common/fill.h"
#include "common/languages.h"
#include "common/setup_log.h"
#include "common/utf.h"
#include "setup/app_handoff.h"
#include "setup/app_settings.h"
#include "setup/install_folder.h"
#include "setup/payload.h"
#include "setup/registrations.h"
#include "setup/uninstall.h"
#include "setup/window/folder_picker.h"
#include "setup/window/window_rules.h"
#include "system/com.h"
#include "system/languages.h"
#include "system/paths.h"
#include "system/registry.h"
#include "toolkit/event_loop.h"
#include "toolkit/win32_window.h"

namespace qv {

using ui::SetupWindow;

namespace {

JobResult run_job_for_real(const SetupJob& job, const ProgressCallback& progress) {
  if (!job.uninstall) return install(progress, true, job.options);
  JobResult result = uninstall(job.remove_data, progress);
  if (result) result->driver_pending_restart = false;
  return result;
}

std::shared_ptr<toolkit::Win32WindowAdapter> native_adapter(SetupWindow& window) {
  return std::dynamic_pointer_cast<toolkit::Win32WindowAdapter>(window.window_adapter());
}

void post_progress_step(const WindowWeak& window, std::uint64_t step) {
  (void)toolkit::EventLoop::post_to_main([window, step] {
    if (auto w = window.upgrade()) w->progress_step.set(static_cast<int>(step));
  });
}

}  // namespace

Status JobThread::start(std::function<void()> body) {
  join();
  try {
    thread_ = std::thread(std::move(body));
    return {};
  } catch (const std::system_error& error) {
    return fail(error.what(), static_cast<std::uint32_t>(error.code().value()));
  }
}

void JobThread::join() {
  if (thread_.joinable()) thread_.join();
}

void run_until_closed(toolkit::EventLoop& loop, JobThread& job_thread) {
  loop.run();
  job_thread.join();
}

WindowServices real_window_services(const std::shared_ptr<JobThread>& job_thread) {
  WindowServices services;
  // Weak: the body's closure, which holds these services, must never own the thread it runs on.
  services.start_thread = [weak =
                               std::weak_ptr<JobThread>(job_thread)](std::function<void()> body) -> Status {
    const std::shared_ptr<JobThread> thread = weak.lock();
    if (!thread) return fail("the window is gone");
    return thread->start(std::move(body));
  };
  services.run_job = run_job_for_real;
  services.redirect_users = [] { return read_folder_redirects(); };
  services.shell = &explorer_desktop_shell();
  services.pick_folder = [](SetupWindow& window, const std::string& start, const std::string& title) {
    const auto adapter = native_adapter(window);
    return pick_folder(adapter ? adapter->hwnd() : nullptr, start, title);
  };
  services.check_folder = [](const std::string& folder) {
    return check_install_folder(folder, install_folder_file_names());
  };
  return services;
}

void set_install_folder(SetupWindow& window, const std::string& folder, const WindowServices& services) {
  window.folder.set(toolkit::SharedString(folder));
  window.folder_problem.set(ui::folder_problem_value(services.check_folder(folder)));
}

void choose_language(SetupWindow& window, std::optional<std::string>& choice, int index) {
  // A negative index is as far outside the table as 16 is.
  if (index < 0 || index >= static_cast<int>(LANGUAGES.size())) return;
  const std::string_view code = LANGUAGES[static_cast<std::size_t>(index)].code;
  ui::apply_ui_language(window, code, font_for_language(code));
  choice = std::string(code);
  // The arrow keys walk the languages one by one: the window takes the size of the language
  // chosen, not of the widest one passed over. The size watch that follows finds it fitted.
  if (auto adapter = native_adapter(window))
    adapter->fit_run_in_monitor(window.preferred_width.get_untracked(),
                                window.content_height.get_untracked());
}

void choose_appearance(SetupWindow& window, std::optional<Appearance>& choice, int appearance) {
  const auto chosen = static_cast<Appearance>(appearance);
  const bool dark = is_dark_appearance(chosen);
  window.dark.set(dark);
  if (auto adapter = native_adapter(window)) adapter->set_dark_title_bar(dark);
  choice = chosen;
}

void show_log(DesktopShell& shell) {
  // Notepad is the user's program: it runs with the user's rights, not the setup's. The log's
  // path holds blanks.
  const std::string log = from_wide(setup_log_path());
  (void)run_as_desktop_user(join_path(system32_folder(), "notepad.exe"), "\"" + log + "\"", SHOW_NORMAL,
                            shell);
}

void choose_install_folder(SetupWindow& window, const WindowServices& services) {
  const std::string folder = window.folder.get_untracked().str();
  const std::string start = parent_folder(folder).value_or(folder);
  const auto picked = services.pick_folder(window, start, window.folder_dialog_title.get_untracked().str());
  if (!picked || picked->empty()) return;
  set_install_folder(window, append_product_folder(*picked), services);
}

void load_redirect_users(SetupWindow& window, const WindowServices& services) {
  window.uninstalling.set(true);
  std::string names;
  for (const std::string& name : services.redirect_users()) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  window.ram_disk_folder_users.set(toolkit::SharedString(names));
}

void start_setup_job(SetupWindow& window, const WindowChoices& choices, const WindowServices& services) {
  InstallOptions options;
  options.folder = window.folder.get_untracked().str();
  options.start_menu_shortcut = window.start_menu_shortcut.get_untracked();
  options.desktop_shortcut = window.desktop_shortcut.get_untracked();
  options.shortcuts_for_me = window.shortcut_scope.get_untracked() == 1;
  options.add_to_path = window.add_to_path.get_untracked();
  options.language = *choices.language;
  options.appearance = *choices.appearance;
  options.startup = choices.options_from_window ? startup_mode_of(window.start_with_windows.get_untracked(),
                                                                  window.tray_only.get_untracked())
                                                : choices.startup;

  window.page.set(PAGE_PROGRESS);
  // Either job begins by closing the app.
  window.progress_step.set(static_cast<int>(InstallStep::ClosingApp));

  SetupJob job;
  job.options = std::move(options);
  job.remove_data = window.delete_data.get_untracked();
  job.uninstall = window.uninstalling.get_untracked();
  job.window = window.as_weak();
  job.update = choices.update;

  const Status started = services.start_thread(
      [job = std::move(job), services]() mutable { run_setup_job(std::move(job), services); });
  if (!started) {
    // Left on the progress page the window could be neither closed nor cancelled.
    const std::string text = fill("starting the job: {}", started.error().message);
    write_log(text);
    show_job_result({std::unexpected(JobFailure{text}), window.as_weak(), choices.update});
  }
}

void run_setup_job(SetupJob job, const WindowServices& services) {
  const WindowWeak context = job.window;
  const ProgressCallback progress = [context](std::uint64_t step) { post_progress_step(context, step); };
  JobFinished finished{services.run_job(job, progress), job.window, job.update};
  (void)toolkit::EventLoop::post_to_main(
      [finished = std::move(finished)]() mutable { show_job_result(std::move(finished)); });
}

void show_job_result(JobFinished finished) {
  auto w = finished.window.upgrade();
  if (!w) return;
  if (finished.result) {
    const JobOutcome outcome = *finished.result;
    w->driver_pending_restart.set(outcome.driver_pending_restart);
    w->progress_step.set(PROGRESS_ALL_DONE);
    w->restart_needed.set(outcome.restart_needed);
    w->page.set(PAGE_DONE);
    if (!outcome.restart_needed && finished.update) {
      toolkit::Timer::single_shot(toolkit::Duration{500}, [weak = finished.window] {
        if (auto window = weak.upgrade()) window->finish.call();
      });
    }
    return;
  }
  const JobFailure& failure = finished.result.error();
  w->rolled_back.set(!failure.not_all_undone);
  w->error_text.set(toolkit::SharedString(failure.text));
  w->page.set(PAGE_FAILED);
}

void finish_setup(SetupWindow& window, std::uint32_t& exit_code, DesktopShell& shell,
                  const std::function<void()>& hide) {
  exit_code = window_exit_code(window.page.get_untracked(), window.restart_needed.get_untracked(),
                               window.driver_pending_restart.get_untracked());
  if (window.page.get_untracked() == PAGE_DONE && !window.uninstalling.get_untracked() &&
      !window.restart_needed.get_untracked() && window.open_app.get_untracked()) {
    ::AllowSetForegroundWindow(ASFW_ANY);
    if (auto started = run_as_desktop_user(app_exe_path(), "", SHOW_NORMAL, shell); !started)
      write_log(started.error().message);
  }
  if (hide) hide();
}

bool confirm_window_close(const WindowWeak& window, std::uint32_t& exit_code) {
  auto w = window.upgrade();
  if (!w) return true;
  if (w->page.get_untracked() == PAGE_PROGRESS) return false;
  exit_code = window_exit_code(w->page.get_untracked(), w->restart_needed.get_untracked(),
                               w->driver_pending_restart.get_untracked());
  return true;
}

void register_job_handlers(const std::shared_ptr<SetupWindow>& window, const WindowChoices& choices,
                           const WindowServices& services, std::function<void()> end_run) {
  const WindowWeak weak = window->as_weak();
  window->start_job.set_handler([weak, choices, services] {
    if (auto w = weak.upgrade()) start_setup_job(*w, choices, services);
  });
  window->finish.set_handler([weak, cell = choices.exit_code, shell = services.shell, end_run] {
    auto w = weak.upgrade();
    if (!w) return;
    finish_setup(*w, *cell, *shell, [&] {
      if (auto adapter = w->window_adapter()) (void)adapter->hide();
      if (end_run) end_run();
    });
  });
  window->minimize_window.set_handler([weak] {
    auto w = weak.upgrade();
    if (auto adapter = w ? native_adapter(*w) : nullptr) (void)adapter->minimize();
  });
  window->request_close.set_handler([weak, end_run] {
    auto w = weak.upgrade();
    if (!w) return;
    if (auto adapter = native_adapter(*w)) {
      // Through the window's own close, as if the user had closed it.
      ::PostMessageW(adapter->hwnd(), WM_CLOSE, 0, 0);
    } else if (auto any = w->window_adapter(); any && any->window().request_close()) {
      (void)any->hide();
      if (end_run) end_run();
    }
  });
  window->resize_window.set_handler([weak](float width, float height) {
    auto w = weak.upgrade();
    if (auto adapter = w ? native_adapter(*w) : nullptr) adapter->fit_in_monitor(width, height);
  });
  window->show_log.set_handler([shell = services.shell] { show_log(*shell); });
  if (auto adapter = window->window_adapter()) {
    adapter->window().close_requested.set_handler(
        [weak, cell = choices.exit_code] { return confirm_window_close(weak, *cell); });
  }
}

}  // namespace qv
