// The window's handlers on a headless window: the job on its worker thread, its progress and
// result, the finish, the refused close, the language, the log and the chosen folder.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

#include "common/setup_log.h"
#include "common/utf.h"
#include "setup/install_folder.h"
#include "setup/window/window_handlers.h"
#include "setup/window/window_rules.h"
#include "system/paths.h"
#include "toolkit/event_loop.h"
#include "toolkit/headless_window.h"
#include "toolkit/translation.h"
#include "ui/text_table.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// Stands in for the desktop shell. Each request is kept in order and answered with S_OK, so
// nothing is really started and a test can read which program would have opened and with what
// arguments.
class RecordingShell final : public DesktopShell {
 public:
  struct Call {
    std::wstring program, arguments;
  };
  std::vector<Call> calls;
  // The unnamed parameters are dropped, so a test can check only the program and its arguments.
  HRESULT shell_execute(const std::wstring& program, const std::wstring& arguments, const std::wstring&,
                        const std::wstring&, int) override {
    calls.push_back({program, arguments});
    return S_OK;
  }
};

class WindowHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    toolkit::current_translation_index().set(0);
    ui::ui_language().set_index(0);
    // The adapter is kept in the fixture as well as returned, so that a test can ask the window
    // itself to close.
    auto made = ui::new_setup_window([this](std::shared_ptr<toolkit::Component> root) {
      adapter = std::make_shared<toolkit::HeadlessWindowAdapter>(560, 420, 1);
      adapter->set_component(std::move(root));
      return Result<std::shared_ptr<toolkit::WindowAdapter>>(adapter);
    });
    // A failure here leaves SetUp before w is assigned. The test body is then skipped, but
    // TearDown still runs, which is why it checks w.
    ASSERT_TRUE(made);
    w = *made;
    w->this_version.set("1.3.1");
    // Joined in TearDown, so that no job outlives the fixture when an assertion ends a test.
    services.start_thread = [this](std::function<void()> body) -> Status {
      threads.emplace_back(std::move(body));
      return {};
    };
    // Runs on the worker thread: records the job, reports steps 0 to 4 and returns the outcome the
    // test chose.
    services.run_job = [this](const SetupJob& job, const ProgressCallback& progress) {
      {
        // The job and the thread's id are written on the worker and read by the tests on the main
        // thread, so both sides take this mutex.
        std::lock_guard lock(mutex);
        seen = job;
        job_thread = std::this_thread::get_id();
      }
      for (std::uint64_t step = 0; step < 5; ++step) {
        progress(step);
        // Runs on the main thread just after the step's own post: the step the window shows.
        (void)toolkit::EventLoop::post_to_main([this] { arrived.push_back(w->progress_step.get()); });
      }
      // Read without the lock: the tests set outcome before start_job, and starting the thread
      // makes that write visible here.
      return outcome;
    };
    services.redirect_users = [] { return std::vector<std::string>{"PC\\ann", "PC\\bob"}; };
    services.shell = &shell;
    // Notes each folder it is asked about and answers with an empty optional, which means no
    // problem.
    services.check_folder = [this](const std::string& folder) {
      checked.push_back(folder);
      return std::optional<FolderProblem>();
    };
    register_job_handlers(w, choices, services, [this] { ++ended; });
  }
  void TearDown() override {
    // Joining comes first because the job's lambda uses the fixture's members and the window. A
    // std::thread destroyed while still joinable would also end the whole program.
    for (std::thread& thread : threads) thread.join();
    if (w) w->drop_window();
    // The language is held outside the fixture, so it is put back for whichever test runs next.
    toolkit::current_translation_index().set(0);
    ui::ui_language().set_index(0);
  }
  // The job runs on a thread of its own: on a loaded machine it may take seconds to be scheduled.
  template <class F>
  bool pump_until(F condition) {
    // The limit is real time, not the loop's manual clock: waiting here never makes a timer of the
    // loop due. Tests of timers advance the clock themselves.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!condition() && std::chrono::steady_clock::now() < end) {
      loop.process_due();
      std::this_thread::sleep_for(5ms);
    }
    // Asked once more, so that work done by the last pass counts. False means the time ran out.
    return condition();
  }
  // Gives the exit code the run would end with if the window were closed now, or 0xFFFFFFFF when
  // the close is refused.
  std::uint32_t close_code() {
    return confirm_window_close(w->as_weak(), *choices.exit_code) ? *choices.exit_code : 0xFFFFFFFF;
  }

  // Must stay declared before loop, which is built from it: members are initialised in the order
  // of their declaration.
  std::shared_ptr<toolkit::ManualClock> clock = std::make_shared<toolkit::ManualClock>();
  toolkit::EventLoop loop{clock};
  std::shared_ptr<toolkit::HeadlessWindowAdapter> adapter;
  std::shared_ptr<ui::SetupWindow> w;
  WindowChoices choices;
  WindowServices services;
  RecordingShell shell;
  JobResult outcome = JobOutcome{};
  std::mutex mutex;
  std::optional<SetupJob> seen;
  std::vector<std::string> checked;
  // Counts how often the handlers asked for the run to end.
  int ended = 0;
  std::vector<std::thread> threads;
  std::thread::id job_thread;
  std::vector<int> arrived;  // main thread only
};

TEST_F(WindowHandlers, TheJobRunsOnItsThreadAndItsProgressComesBackInOrder) {
  *choices.language = "de";
  *choices.appearance = Appearance::Dark;
  // Scope 1 is what the job receives as shortcuts_for_me.
  w->shortcut_scope.set(1);
  w->add_to_path.set(false);
  w->start_with_windows.set(true);
  w->tray_only.set(false);
  w->folder.set("C:\\Apps\\Quolix RamDisk");
  w->start_job.call();
  // The page changes within the call itself, before any post from the worker has been handled.
  EXPECT_EQ(w->page.get(), PAGE_PROGRESS);
  ASSERT_TRUE(pump_until([&] { return w->page.get() == PAGE_DONE; }));
  EXPECT_EQ(w->progress_step.get(), PROGRESS_ALL_DONE);
  // Each number was read from the window when its post ran, so this order holds only if every step
  // was shown before the next one arrived.
  EXPECT_EQ(arrived, (std::vector<int>{0, 1, 2, 3, 4}));
  std::lock_guard lock(mutex);
  // A default id names no thread, so this shows that the job ran at all; the next check shows that
  // it did not run on the main thread.
  EXPECT_NE(job_thread, std::thread::id());
  EXPECT_NE(job_thread, std::this_thread::get_id());
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->options.folder, "C:\\Apps\\Quolix RamDisk");
  EXPECT_EQ(seen->options.language, "de");
  EXPECT_EQ(seen->options.appearance, Appearance::Dark);
  EXPECT_TRUE(seen->options.shortcuts_for_me);
  EXPECT_FALSE(seen->options.add_to_path);
  // From the window's options: with Windows, not in the tray.
  EXPECT_EQ(seen->options.startup, StartupMode::Window);
  EXPECT_FALSE(seen->uninstall);
  EXPECT_EQ(close_code(), 0u);
}

// With options_from_window off, the window's start switch is not consulted: the empty startup from
// the choices reaches the job still empty.
TEST_F(WindowHandlers, AnInstalledProductKeepsTheCommandLinesStartupMode) {
  choices.options_from_window = false;
  choices.startup = std::nullopt;
  register_job_handlers(w, choices, services, [] {});
  w->start_with_windows.set(false);
  w->start_job.call();
  ASSERT_TRUE(pump_until([&] { return w->page.get() == PAGE_DONE; }));
  std::lock_guard lock(mutex);
  EXPECT_FALSE(seen->options.startup);
}

TEST_F(WindowHandlers, TheRunDoesNotReturnWhileAJobIsStillRunning) {
  // Hides the fixture's member of the same name. The real start_thread hands the thread to this
  // object, so TearDown has nothing to join for this test.
  const auto job_thread = std::make_shared<JobThread>();
  services.start_thread = real_window_services(job_thread).start_thread;
  std::atomic<bool> job_ended = false;
  services.run_job = [&](const SetupJob&, const ProgressCallback&) -> JobResult {
    // The loop ends another way than through the refused close, in the middle of the job.
    EXPECT_TRUE(loop.post([this] { loop.quit(); }));
    // Gives the loop time to quit while the job is still busy. Without waiting for the job,
    // run_until_closed would return with job_ended still false.
    std::this_thread::sleep_for(300ms);
    job_ended = true;
    return JobOutcome{};
  };
  register_job_handlers(w, choices, services, [] {});
  w->start_job.call();
  run_until_closed(loop, *job_thread);
  EXPECT_TRUE(job_ended);
}

// No pumping is needed: the failure is known within start_job.call. Nothing was changed on the
// machine, so the page reports it as rolled back.
TEST_F(WindowHandlers, AThreadThatCannotStartShowsTheFailurePage) {
  services.start_thread = [](std::function<void()>) -> Status {
    return fail("Resource temporarily unavailable");
  };
  register_job_handlers(w, choices, services, [] {});
  w->start_job.call();
  EXPECT_EQ(w->page.get(), PAGE_FAILED);
  EXPECT_EQ(w->error_text.get().str(), "starting the job: Resource temporarily unavailable");
  EXPECT_TRUE(w->rolled_back.get());
  EXPECT_EQ(close_code(), 1603u);  // and the window can be closed
}

// The undo walk's word decides, never the text's last words: a text may end with outside words.
TEST_F(WindowHandlers, AFailedJobSaysWhetherEverythingWasUndone) {
  const std::string not_undone =
      "registering the RamDisk service: no room\nNot everything could be undone: install again to set it "
      "right.";
  // The second and third cases share one text and differ only in the flag, so a handler that
  // searched the text would fail one of them.
  const struct {
    std::string text;
    bool not_all_undone;
    bool rolled_back;
  } cases[] = {
      {"registering the RamDisk service: no room", false, true},
      {not_undone, true, false},
      {not_undone, false, true},
      {"the driver installed stays", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    w->page.set(PAGE_START);
    // Starts as the opposite of the expected value, so the check passes only if the handler writes
    // it.
    w->rolled_back.set(!c.rolled_back);
    outcome = std::unexpected(JobFailure{c.text, c.not_all_undone});
    w->start_job.call();
    ASSERT_TRUE(pump_until([&] { return w->page.get() == PAGE_FAILED; }));
    EXPECT_EQ(w->error_text.get().str(), c.text);
    EXPECT_EQ(w->rolled_back.get(), c.rolled_back);
    EXPECT_EQ(close_code(), 1603u);
  }
}

TEST_F(WindowHandlers, AnUpdateWithoutRestartFinishesByItselfAndOpensTheApp) {
  choices.update = true;
  register_job_handlers(w, choices, services, [this] { ++ended; });
  w->start_job.call();
  ASSERT_TRUE(pump_until([&] { return w->page.get() == PAGE_DONE; }));
  // The finish is due 500 ms after the done page: nothing at 400, and the further 100 reaches it.
  // The manual clock must be advanced before process_due can see the timer as due.
  clock->advance(400ms);
  loop.process_due();
  EXPECT_EQ(ended, 0);
  clock->advance(100ms);
  loop.process_due();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(*choices.exit_code, 0u);
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_TRUE(shell.calls[0].program.ends_with(L"\\QuolixRamDisk.exe"));
  EXPECT_EQ(shell.calls[0].arguments, L"");
}

TEST_F(WindowHandlers, ARestartStopsTheAutomaticFinishAndTheApp) {
  choices.update = true;
  register_job_handlers(w, choices, services, [this] { ++ended; });
  // The first flag asks for a restart, which turns the exit code from 0 into 3010.
  outcome = JobOutcome{true, false};
  w->start_job.call();
  ASSERT_TRUE(pump_until([&] { return w->page.get() == PAGE_DONE; }));
  // Twice the automatic finish's delay, so a timer that had been started would have fired.
  clock->advance(1000ms);
  loop.process_due();
  EXPECT_EQ(ended, 0);
  w->finish.call();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(*choices.exit_code, 3010u);
  EXPECT_TRUE(shell.calls.empty());
}

TEST_F(WindowHandlers, ARemovalNeverOpensTheApp) {
  // The test installs this handler itself; register_job_handlers is not what loads the users.
  w->prepare_removal.set_handler([this] { load_redirect_users(*w, services); });
  w->prepare_removal.call();
  EXPECT_TRUE(w->uninstalling.get());
  EXPECT_EQ(w->ram_disk_folder_users.get().str(), "PC\\ann, PC\\bob");
  outcome = JobOutcome{false, true};  // the removal's own outcome never waits for a driver
  w->start_job.call();
  ASSERT_TRUE(pump_until([&] { return w->page.get() == PAGE_DONE; }));
  w->finish.call();
  EXPECT_TRUE(shell.calls.empty());
  std::lock_guard lock(mutex);
  EXPECT_TRUE(seen->uninstall);
}

TEST_F(WindowHandlers, TheCloseIsRefusedWhileTheJobRuns) {
  EXPECT_EQ(close_code(), 1602u);
  w->page.set(PAGE_PROGRESS);
  *choices.exit_code = 1602;
  EXPECT_FALSE(confirm_window_close(w->as_weak(), *choices.exit_code));
  // The same refusal through the window's own close request, which shows that the handler is
  // connected to it.
  EXPECT_FALSE(adapter->window().request_close());
  w->page.set(PAGE_OPTIONS);
  EXPECT_TRUE(adapter->window().request_close());
  EXPECT_EQ(*choices.exit_code, 1602u);
  EXPECT_TRUE(confirm_window_close({}, *choices.exit_code));  // the window is gone
}

TEST_F(WindowHandlers, ALanguageOutsideTheTableChangesNothing) {
  std::optional<std::string> choice = "ru";
  // Values just past and far past both ends; the lowest int also catches arithmetic that would
  // overflow.
  for (int index : {16, -1, 1000, std::numeric_limits<int>::min()}) {
    choose_language(*w, choice, index);
    EXPECT_EQ(choice, "ru") << index;
    EXPECT_EQ(toolkit::current_translation_index().get(), 0) << index;
  }
  choose_language(*w, choice, 2);
  EXPECT_EQ(choice, "de");
  EXPECT_NE(toolkit::current_translation_index().get(), 0);
}

TEST_F(WindowHandlers, TheLogOpensInNotepadAsTheUserWithItsPathQuoted) {
  w->show_log.call();
  ASSERT_EQ(shell.calls.size(), 1u);
  EXPECT_EQ(shell.calls[0].program, to_wide(join_path(system32_folder(), "notepad.exe")));
  EXPECT_EQ(shell.calls[0].arguments, L"\"" + setup_log_path() + L"\"");
  // Without a space in the path, the check of the quotes above would say little.
  EXPECT_NE(setup_log_path().find(L' '), std::wstring::npos);
}

TEST_F(WindowHandlers, APickedFolderGetsTheProductFolderAndIsCheckedAgain) {
  std::string started_in;
  services.pick_folder = [&](ui::SetupWindow&, const std::string& start, const std::string&) {
    started_in = start;
    return std::optional<std::string>("D:\\Tools");
  };
  w->folder.set("C:\\Program Files\\Quolix RamDisk");
  choose_install_folder(*w, services);
  // The picker starts in the parent of the current folder, since the product's own folder name is
  // added again to whatever is picked.
  EXPECT_EQ(started_in, "C:\\Program Files");
  EXPECT_EQ(w->folder.get().str(), "D:\\Tools\\Quolix RamDisk");
  EXPECT_EQ(checked, std::vector<std::string>{"D:\\Tools\\Quolix RamDisk"});
  EXPECT_EQ(w->folder_problem.get(), 0);
  // An empty optional is a dialog left without a choice: the folder stays as it was.
  services.pick_folder = [](ui::SetupWindow&, const std::string&, const std::string&) {
    return std::optional<std::string>();
  };
  choose_install_folder(*w, services);
  EXPECT_EQ(w->folder.get().str(), "D:\\Tools\\Quolix RamDisk");
}

// Folders refused by the real check for what their path holds: the window names the reason in
// every language it can show, and nothing can start.
TEST_F(WindowHandlers, AFolderRefusedForItsPathIsNamedInEveryLanguage) {
  const struct {
    const char* typed;
    const char* folder;
    FolderProblem problem;
    const ui::TranslatedText& text;
  } cases[] = {
      {"C:\\x%OS%y", "C:\\x%OS%y\\Quolix RamDisk", FolderProblem::HoldsPercent,
       ui::texts::folder_problem_percent},
      // Chosen as "C:\Apps " its product folder has a name ending in a space inside the path.
      {"C:\\Apps ", "C:\\Apps \\Quolix RamDisk", FolderProblem::EndsInSpace,
       ui::texts::folder_problem_ends_in_space},
  };
  // Takes the real folder check in place of the fixture's, which accepts everything.
  const WindowServices real = real_window_services(std::make_shared<JobThread>());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    set_install_folder(*w, default_install_folder(c.typed), real);
    EXPECT_EQ(w->folder.get().str(), c.folder);
    EXPECT_EQ(w->folder_problem.get(), ui::folder_problem_value(c.problem));
    EXPECT_FALSE(w->can_start.get());
    std::optional<std::string> choice;
    for (int index = 0; index < static_cast<int>(LANGUAGES.size()); ++index) {
      // Only the language changes here; the problem's text must follow without the folder being
      // set again.
      choose_language(*w, choice, index);
      EXPECT_EQ(w->folder_problem_text.get().str(), ui::lookup_text(c.text, index))
          << LANGUAGES[static_cast<std::size_t>(index)].code;
    }
  }
}

// "--folder=C:\Apps" through the real check: Wine names the Unix user as the owner of C:\Apps, and
// on Windows it inherits Modify for Authenticated Users from the drive's root. Others than the
// administrators could swap it, which the window says in every language, and nothing can start.
// Program Files is taken as Windows makes it.
TEST_F(WindowHandlers, AFolderOthersCanSwapIsRefusedInEveryLanguage) {
  const WindowServices real = real_window_services(std::make_shared<JobThread>());
  // The folder has to exist for its owner and rights to be read. One left from before will do.
  ASSERT_TRUE(::CreateDirectoryW(L"C:\\Apps", nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
  set_install_folder(*w, default_install_folder("C:\\Apps"), real);
  ::RemoveDirectoryW(L"C:\\Apps");
  // The folder is already removed by now; the window keeps the verdict from when it was set.
  EXPECT_EQ(w->folder_problem.get(), ui::folder_problem_value(FolderProblem::OthersCanChange));
  EXPECT_FALSE(w->can_start.get());
  std::optional<std::string> choice;
  std::set<std::string> texts;
  for (int index = 0; index < static_cast<int>(LANGUAGES.size()); ++index) {
    choose_language(*w, choice, index);
    const std::string text = w->folder_problem_text.get().str();
    EXPECT_EQ(text, ui::lookup_text(ui::texts::folder_problem_others_can_change, index))
        << LANGUAGES[static_cast<std::size_t>(index)].code;
    texts.insert(text);
  }
  // A set drops duplicates, so a language that showed another's text would make it smaller than
  // the table.
  EXPECT_EQ(texts.size(), LANGUAGES.size());
  // With no folder given, the default one is used, and its acceptance clears the earlier problem.
  set_install_folder(*w, default_install_folder(std::nullopt), real);
  EXPECT_EQ(w->folder_problem.get(), 0);
}

}  // namespace
}  // namespace qv
