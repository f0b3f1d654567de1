// The window road of the setup: builds the window, fills it from the pre-check, the user's app
// settings and the command line, hands the callbacks their handlers, places and shows it, and
// runs the event loop until it closes.

#include "setup/window/run_setup_window.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "common/languages.h"
#include "common/setup_log.h"
#include "common/utf.h"
#include "common/win32.h"
#include "setup/app_settings.h"
#include "setup/install.h"
#include "setup/install_folder.h"
#include "setup/machine_state.h"
#include "setup/payload.h"
#include "setup/registrations.h"
#include "setup/shortcuts.h"
#include "setup/window/window_fonts.h"
#include "setup/window/window_handlers.h"
#include "setup/window/window_placement.h"
#include "setup/window/window_rules.h"
#include "system/desktop_user.h"
#include "system/languages.h"
#include "system/paths.h"
#include "system/processes.h"
#include "system/registry.h"
#include "toolkit/event_loop.h"
#include "toolkit/win32_window.h"
#include "ui/license_text.h"

namespace qv {

namespace {

using toolkit::Duration;
using toolkit::Timer;
using toolkit::Win32WindowAdapter;
using ui::SetupWindow;

constexpr int PROGRAM_ICON = 1;
// How long the window waits for the service's disks before it shows without them.
constexpr std::chrono::milliseconds QUICK_ANSWER{2000};

bool environment_has(std::string_view name) {
  return ::GetEnvironmentVariableW(to_wide(name).c_str(), nullptr, 0) != 0;
}

// Through the C runtime, which keeps its own copy of the environment that the toolkit reads,
// and which passes the change on to the process's environment.
void set_environment(std::string_view name, std::string_view value) {
  (void)::_wputenv_s(to_wide(name).c_str(), to_wide(value).c_str());
}

void apply_text_scale() {
  if (environment_has(SCALE_FOR_TEXT_VARIABLE)) {
    set_environment(SCALE_FACTOR_VARIABLE, "");
    set_environment(SCALE_FOR_TEXT_VARIABLE, "");
  }
  const auto setting = read_hkcu_dword("Software\\Microsoft\\Accessibility", "TextScaleFactor");
  const bool variable_set = environment_has(SCALE_FACTOR_VARIABLE);
  if (!(text_scale_of(setting) > 1.0f) || variable_set) return;
  const UINT dpi = effective_monitor_dpi(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
  if (auto text = text_scale_variable(setting, variable_set, dpi)) {
    set_environment(SCALE_FACTOR_VARIABLE, *text);
    set_environment(SCALE_FOR_TEXT_VARIABLE, "1");
  }
}

void fill_options(SetupWindow& w, const CommandLine& line, const MachineState& state, WindowChoices& choices,
                  const WindowServices& services) {
  const bool fresh = !line.uninstall && !state.installed_version;
  if (fresh) {
    set_install_folder(w, default_install_folder(line.folder), services);
    w.start_menu_shortcut.set(line.start_menu_shortcut);
    w.desktop_shortcut.set(line.desktop_shortcut);
    w.shortcut_scope.set(line.shortcuts_for_me ? 1 : 0);
    w.add_to_path.set(line.add_to_path);
    const StartupChoice startup = startup_choice_of(line.startup);
    w.start_with_windows.set(startup.start_with_windows);
    w.tray_only.set(startup.tray_only);
    choices.options_from_window = true;
    return;
  }
  const std::string folder = install_location();
  w.folder.set(toolkit::SharedString(folder));
  w.add_to_path.set(machine_path_holds(folder));
  bool start_menu = false;
  for (const std::string& shortcut : update_shortcuts_list())
    start_menu = start_menu || shortcut.find("\\Start Menu\\") != std::string::npos;
  w.start_menu_shortcut.set(start_menu);
  choices.options_from_window = false;
}

// An update started with --update begins by itself once the window has been shown and the
// service's disks are known, whichever comes last. Main thread only.
struct AutoStart {
  bool update = false;
  std::optional<StartupProblem> problem;
  bool shown = false;
  bool checked = false;
};

void start_by_itself(SetupWindow& w, AutoStart& start) {
  if (!start.shown || !start.checked) return;
  if (!auto_start_update(start.update, start.problem, w.can_start.get_untracked(),
                         w.installed_driver_kind.get_untracked(), w.disk_count.get_untracked(),
                         w.driver_replaced_at_restart.get_untracked())) {
    return;
  }
  if (w.page.get_untracked() == PAGE_START && !w.uninstalling.get_untracked()) w.start_job.call();
}

void show_service_disks(SetupWindow& w, const MachineState& state, AutoStart& start) {
  if (start.checked) return;
  w.disk_count.set(static_cast<int>(state.service_disks.size()));
  w.installed_driver_kind.set(static_cast<int>(state.driver_disks));
  w.service_silent.set(state.service_silent);
  w.checking_machine.set(false);
  start.checked = true;
  start_by_itself(w, start);
}

// The service's answer as the thread that asked for it hands it over.
struct ServiceAnswer {
  std::mutex mutex;
  std::optional<MachineState> state;
  UniqueHandle arrived{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

// The service is asked on a thread of its own: it may take its time to answer, and the window
// goes on meanwhile. The thread is not waited for at the end; what it posts then is dropped.
std::shared_ptr<ServiceAnswer> ask_service_beside(const WindowWeak& weak, MachineProbe probe,
                                                  const std::shared_ptr<AutoStart>& start) {
  auto answer = std::make_shared<ServiceAnswer>();
  const auto show = [weak, start](const MachineState& state) {
    if (auto window = weak.upgrade()) show_service_disks(*window, state, *start);
  };
  const auto ask = [answer, show](MachineProbe asked) {
    MachineState state = with_service_disks(std::move(asked));
    {
      std::lock_guard lock(answer->mutex);
      answer->state = state;
    }
    if (answer->arrived) ::SetEvent(answer->arrived.get());
    (void)toolkit::EventLoop::post_to_main([show, state = std::move(state)] { show(state); });
  };
  try {
    std::thread(ask, probe).detach();
  } catch (const std::system_error&) {
    ask(std::move(probe));
  }
  return answer;
}

// A service that answers at once is shown with the first frame, as if it had been asked here.
void take_a_quick_answer(SetupWindow& w, ServiceAnswer& answer, AutoStart& start) {
  if (!answer.arrived || ::WaitForSingleObject(answer.arrived.get(),
                                               static_cast<DWORD>(QUICK_ANSWER.count())) != WAIT_OBJECT_0) {
    return;
  }
  std::optional<MachineState> state;
  {
    std::lock_guard lock(answer.mutex);
    state = answer.state;
  }
  if (state) show_service_disks(w, *state, start);
}

void pulse_window_shown(const WindowWeak& weak) {
  auto w = weak.upgrade();
  if (!w) return;
  w->window_shown.set(true);
  Timer::single_shot(Duration{100}, [weak] {
    if (auto window = weak.upgrade()) window->window_shown.set(false);
  });
}

void dismiss_tooltips(const WindowWeak& weak) {
  auto w = weak.upgrade();
  if (!w) return;
  auto tips = w->tooltips();
  const double next = static_cast<double>(tips->generation.get_untracked()) + 1;
  tips->generation.set(static_cast<int>(std::clamp(next, static_cast<double>(std::numeric_limits<int>::min()),
                                                   static_cast<double>(std::numeric_limits<int>::max()))));
  tips->hide();
}

void after_first_show(const WindowWeak& weak, const std::shared_ptr<AutoStart>& auto_start) {
  auto w = weak.upgrade();
  if (!w) return;
  if (auto adapter = std::dynamic_pointer_cast<Win32WindowAdapter>(w->window_adapter())) {
    adapter->set_cloaked(false);
    adapter->bring_to_front();
  }
  auto_start->shown = true;
  start_by_itself(*w, *auto_start);
}

void set_up_native_window(const WindowSetUp& setup, const std::shared_ptr<AutoStart>& auto_start,
                          SetupWindow& w) {
  auto adapter = std::dynamic_pointer_cast<Win32WindowAdapter>(w.window_adapter());
  if (!adapter || !adapter->alive()) return;
  adapter->set_cloaked(true);
  adapter->set_position(setup.x, setup.y);
  adapter->set_icons(PROGRAM_ICON);
  const toolkit::CaptionMetrics caption{w.caption_height.get_untracked(),
                                        w.caption_buttons_width.get_untracked()};
  const WindowWeak weak = w.as_weak();
  adapter->use_own_caption(caption, fixed_scale_factor(), [weak] { pulse_window_shown(weak); });
  toolkit::native_tooltips::add_listener(adapter->hwnd(), [weak] { dismiss_tooltips(weak); });
  adapter->fit_in_monitor(w.preferred_width.get_untracked(), w.content_height.get_untracked());
  // Once the user has made the window wider or narrower, its page wraps anew: the height is the
  // page's again, taller or shorter, as at the first placement.
  adapter->width_changed_by_user.set_handler([weak] {
    auto window = weak.upgrade();
    auto native = window ? std::dynamic_pointer_cast<Win32WindowAdapter>(window->window_adapter()) : nullptr;
    if (native)
      native->fit_height_in_monitor(
          std::max(window->preferred_height.get_untracked(), window->content_height.get_untracked()));
  });
  adapter->set_dark_title_bar(w.dark.get_untracked());
  Timer::single_shot(Duration{80}, [weak, auto_start] { after_first_show(weak, auto_start); });
}

}  // namespace

std::uint32_t run_setup_window(const CommandLine& line) {
  // The pre-check below inflates the payload before the window may show; it is inflated here
  // beside the window's build instead, once, as the pre-check would (it then waits for the end).
  std::jthread payload_ahead;
  if (is_elevated()) payload_ahead = std::jthread([] { (void)payload_files(); });

  apply_text_scale();

  toolkit::EventLoop loop;
  toolkit::Win32EventLoopBackend backend(loop);
  if (!backend.ready()) {
    write_log("the window cannot open: " + backend.ready().error().message);
    return 1603;
  }
  std::shared_ptr<Win32WindowAdapter> adapter;
  auto made = ui::new_setup_window(
      [&](std::shared_ptr<toolkit::Component> root) -> Result<std::shared_ptr<toolkit::WindowAdapter>> {
        // The window has no Maximize button, so nothing maximizes it.
        toolkit::Win32WindowOptions options;
        options.style = WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX;
        auto created = Win32WindowAdapter::create(std::move(root), options);
        if (!created) return forward(created);
        adapter = *created;
        return std::shared_ptr<toolkit::WindowAdapter>(adapter);
      });
  if (!made) {
    write_log("the window cannot open: " + made.error().message);
    return 1603;
  }
  const std::shared_ptr<SetupWindow> w = *made;
  const WindowWeak weak = w->as_weak();
  const auto job_thread = std::make_shared<JobThread>();
  const WindowServices services = real_window_services(job_thread);
  WindowChoices choices;
  *choices.language = line.language;
  *choices.appearance = line.appearance;
  choices.startup = line.startup;
  choices.update = line.update;

  const std::optional<Chosen> settings = read_app_settings();

  const std::string code = choose_ui_language(line.language, settings ? settings->language : std::nullopt,
                                              read_uninstall_value("Language"), preferred_language());
  (void)add_language_fonts(toolkit::default_fonts(), windows_folder() + "\\Fonts");
  ui::apply_ui_language(*w, code, font_for_language(code));
  w->languages.set(ui::language_rows([](std::string_view c) { return font_for_language(c).regular; }));
  w->language_index.set(static_cast<int>(find_language(code).value_or(0)));
  w->choose_language.set_handler([weak, choice = choices.language](int index) {
    if (auto window = weak.upgrade()) choose_language(*window, *choice, index);
  });

  const Appearance appearance =
      choose_appearance_value(line.appearance, settings ? settings->appearance : std::nullopt);
  w->dark.set(is_dark_appearance(appearance));
  w->appearance.set(static_cast<int>(appearance));

  auto tips = w->tooltips();
  tips->show_tooltip.set_handler([weak](toolkit::SharedString text, float x, float y, float width,
                                        float height) {
    auto window = weak.upgrade();
    auto native = window ? std::dynamic_pointer_cast<Win32WindowAdapter>(window->window_adapter()) : nullptr;
    if (!native) return;
    toolkit::native_tooltips::show(native->hwnd(), text.str(), x, y, width, height, native->scale_factor(),
                                   window->theme()->dark.get_untracked());
  });
  tips->hide_tooltip.set_handler([] { (void)toolkit::native_tooltips::hide(); });
  w->choose_appearance.set_handler([weak, choice = choices.appearance](int value) {
    if (auto window = weak.upgrade()) choose_appearance(*window, *choice, value);
  });

  MachineProbe probe = probe_machine_at_once();
  const MachineState state = probe.state;

  w->prepare_removal.set_handler([weak, services] {
    if (auto window = weak.upgrade()) load_redirect_users(*window, services);
  });
  if (line.uninstall) w->prepare_removal.call();
  w->delete_data.set(line.remove_data);
  w->this_version.set(toolkit::SharedString(THIS_VERSION));
  w->license_text.set(toolkit::SharedString(ui::built_in_license_text()));
  w->installed_version.set(toolkit::SharedString(state.installed_version.value_or("")));
  w->installed_is_newer.set(installed_is_newer(state.installed_version, THIS_VERSION));
  w->disk_count.set(static_cast<int>(state.service_disks.size()));
  w->driver_replaced_at_restart.set(state.other_driver);
  w->installed_driver_kind.set(static_cast<int>(state.driver_disks));
  fill_options(*w, line, state, choices, services);
  w->browse_folder.set_handler([weak, services] {
    if (auto window = weak.upgrade()) choose_install_folder(*window, services);
  });
  w->startup_problem.set(ui::startup_problem_value(state.problem));
  const auto auto_start = std::make_shared<AutoStart>(AutoStart{line.update, state.problem});
  w->driver_has_disks.set(probe.driver_state == DriverState::HasDisks);
  if (probe.ask_service) {
    w->checking_machine.set(true);
    const auto answer = ask_service_beside(weak, std::move(probe), auto_start);
    take_a_quick_answer(*w, *answer, *auto_start);
  } else {
    auto_start->checked = true;
  }

  register_job_handlers(w, choices, services, [&loop] { loop.quit(); });
  adapter->destroyed.set_handler([&loop] { loop.quit(); });

  const WindowSetUp setup = place_window(*w, *adapter);
  if (!adapter->show_off_screen()) {
    w->drop_window();
    return 1603;
  }
  adapter->first_shown.set_handler([weak, setup, auto_start] {
    if (auto window = weak.upgrade()) set_up_native_window(setup, auto_start, *window);
  });

  run_until_closed(loop, *job_thread);

  if (auto any = w->window_adapter()) (void)any->hide();
  const std::uint32_t code_at_end = *choices.exit_code;
  w->drop_window();
  return code_at_end;
}

}  // namespace qv
