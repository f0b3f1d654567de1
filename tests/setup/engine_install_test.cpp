/*
 * Checks the setup engine's decisions and waits without a real service, driver or disk. Service
 * states come from scripted lists and time from a clock that moves only when slept on, so waits of
 * minutes finish at once and their length can be compared exactly. Ejecting takes its eject and
 * restart steps as callbacks, which here record what was asked of them. The driver tests follow
 * one path: INF bytes are decoded, the version is read from the text, versions and driver state
 * decide whether the driver must go in, and that answer with the service's disks decides when.
 * Most tests are tables, so a new rule usually means a new row.
 */
#include <cstring>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "setup/app_handoff.h"
#include "setup/driver_package.h"
#include "setup/machine_state.h"
#include "setup/service_control.h"

namespace qv {
namespace {

using std::chrono::milliseconds;

// Time moves only when a wait sleeps.
class FakeClock final : public MonotonicClock {
 public:
  // Reading the time does not advance it, so a wait that polled without sleeping would loop here
  // for ever.
  milliseconds now() override { return now_; }
  void sleep(milliseconds span) override { now_ += span; }
  // The start is not zero: a wait that took now() for the time elapsed would come out 5 s short.
  // The waits test subtracts this same 5000, so the two change together.
  milliseconds now_{5000};
};

// Gives the states in turn, then the last one for ever.
ServiceStateQuery states(std::vector<std::optional<std::uint32_t>> list) {
  // The queue is shared, so copies of the returned query go on through one script instead of each
  // starting again. The list must not be empty, since the query reads front() without asking.
  auto queue = std::make_shared<std::deque<std::optional<std::uint32_t>>>(list.begin(), list.end());
  return [queue] {
    // Copied before the pop, which destroys the front element.
    auto state = queue->front();
    // The last state is never popped: {START_PENDING, RUNNING} gives START_PENDING once and then
    // RUNNING at every later poll.
    if (queue->size() > 1) queue->pop_front();
    return state;
  };
}

constexpr std::uint32_t STOPPED = SERVICE_STATE_STOPPED, START_PENDING = SERVICE_STATE_START_PENDING,
                        STOP_PENDING = SERVICE_STATE_STOP_PENDING, RUNNING = SERVICE_STATE_RUNNING;

// Each wait over a scripted list of states: what it gives and how long it waited. A limit is
// polled at still, and given up at the first poll past it.
TEST(ServiceWaits, EachEndsAtItsStateOrItsLimit) {
  using Wait = std::function<Status(const ServiceStateQuery&, MonotonicClock&)>;
  const Wait runs = wait_until_service_runs, stopped = wait_until_service_stopped,
             stop_pending = wait_while_stop_pending;
  // Whatever this wait gives is dropped and an empty Status stands for success, so its row can
  // check only how long it waited.
  const Wait start_pending = [](const ServiceStateQuery& query, MonotonicClock& clock) {
    wait_while_start_pending(query, clock);
    return Status{};
  };
  // The service exists while a state is read.
  const Wait gone = [](const ServiceStateQuery& query, MonotonicClock& clock) {
    // Existence is derived from the script: a state means the service is there, std::nullopt that
    // it is gone.
    wait_until_service_gone([&] { return query().has_value(); }, clock);
    return Status{};
  };
  struct Case {
    const char* what;
    const Wait& wait;
    // std::nullopt is a poll that got no state. In the "runs" and "stopped" rows it does not end
    // the wait, while "stop pending" ends on it at once.
    std::vector<std::optional<std::uint32_t>> states;
    std::optional<std::string> error;
    // Polls are 200 ms apart, the first without a sleep: three states take 400 ms. A wait that
    // fails at its 60 s limit is still polled at 60000 and gives up at 60200. The "start pending"
    // and "gone" rows end exactly at their limits, 150000 and 10000.
    milliseconds waited;
  };
  const Case cases[] = {
      {"runs", runs, {START_PENDING, std::nullopt, RUNNING}, std::nullopt, milliseconds(400)},
      {"runs",
       runs,
       {START_PENDING, STOPPED},
       "the RamDisk service stopped as it started; see service.log in its data folder",
       milliseconds(200)},
      {"runs", runs, {START_PENDING}, "the RamDisk service did not start", milliseconds(60200)},
      {"stopped", stopped, {STOP_PENDING}, "the RamDisk service did not stop", milliseconds(150200)},
      {"stopped", stopped, {std::nullopt, std::nullopt, STOPPED}, std::nullopt, milliseconds(400)},
      {"stop pending",
       stop_pending,
       {STOP_PENDING},
       "the RamDisk service is still stopping; it starts with Windows",
       milliseconds(150200)},
      {"stop pending", stop_pending, {std::nullopt}, std::nullopt, milliseconds(0)},
      {"start pending", start_pending, {START_PENDING}, std::nullopt, milliseconds(150000)},
      {"gone", gone, {RUNNING}, std::nullopt, milliseconds(10000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    const Status got = c.wait(states(c.states), clock);
    if (c.error) {
      // Has to be an ASSERT: the next line reads error(), which a successful result does not have.
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error().message, *c.error);
    } else {
      // The message after << is evaluated only when the check fails, so error() is not touched on
      // success.
      EXPECT_TRUE(got) << got.error().message;
    }
    EXPECT_EQ(clock.now_ - milliseconds(5000), c.waited);
  }
}

// White space at both ends and each repeated program prefix go, bytes that are not UTF-8 become
// U+FFFD, and an inner line break is written out as visible \r\n, so the reason stays on one line.
TEST(ServiceProgram, ReasonLosesEveryLeadingPrefix) {
  EXPECT_EQ(service_program_reason("  ramdisk-service: ramdisk-service: no room\r\n"), "no room");
  EXPECT_EQ(service_program_reason("\xff reason"), "\xef\xbf\xbd reason");
  EXPECT_EQ(service_program_reason(" \n"), "");
  EXPECT_EQ(service_program_reason("ramdisk-service: no room\r\nuninstalled\n"), "no room\\r\\nuninstalled");
}

TEST(EjectDisks, OneFailureAmongThreeRestartsTheServiceOnce) {
  std::vector<ServiceDisk> disks{{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}};
  std::vector<std::string> tried;
  int restarts = 0;
  // Alpha and Gamma are ejected and Beta fails. The failure does not stop the loop, and the
  // restart comes once for the whole call, not once for each ejected disk.
  auto result = eject_each_disk(
      disks,
      [&](const ServiceDisk& disk) -> std::optional<EjectFailure> {
        tried.push_back(disk.id);
        if (disk.id == "b") return EjectFailure{"in use"};
        return std::nullopt;
      },
      [&] { ++restarts; });
  EXPECT_EQ(tried, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(restarts, 1);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "ejecting Beta: in use");

  // The counter is shared with the call above, so it starts again at zero. Here no disk was
  // ejected, so there is nothing a restart would bring back, and the errors are joined in disk
  // order.
  restarts = 0;
  auto all = eject_each_disk(
      disks, [](const ServiceDisk&) -> std::optional<EjectFailure> { return EjectFailure{"no"}; },
      [&] { ++restarts; });
  EXPECT_EQ(restarts, 0);
  ASSERT_FALSE(all);
  EXPECT_EQ(all.error().message, "ejecting Alpha: no\nejecting Beta: no\nejecting Gamma: no");

  // A disk's name is the service's: its line feed is shown, the join's stays.
  auto named = eject_each_disk(
      {{"a", "A\nuninstalled"}, {"b", "B"}},
      [](const ServiceDisk&) -> std::optional<EjectFailure> { return EjectFailure{"no"}; }, [] {});
  EXPECT_EQ(named.error().message, "ejecting A\\nuninstalled: no\nejecting B: no");

  // With no disks the callback that would fail is not asked, and the result is a success.
  EXPECT_TRUE(eject_each_disk(
      {}, [](const ServiceDisk&) { return std::optional<EjectFailure>(EjectFailure{"x"}); }, [] {}));
}

// A service that leaves an eject unanswered is not asked for the disks after it: each would
// wait out a limit of its own.
TEST(EjectDisks, AnUnansweredEjectEndsTheLoop) {
  const std::vector<ServiceDisk> disks{{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}, {"d", "Delta"}};
  struct Case {
    // The id of the first disk that gets no answer; ids are compared as text, so every later one
    // is silent too.
    const char* silent_from;
    std::vector<std::string> tried;
    int restarts;
    const char* error;
  };
  const Case cases[] = {
      {"a", {"a"}, 0, "ejecting Alpha: no answer"},
      {"c", {"a", "b", "c"}, 1, "ejecting Beta: in use\nejecting Gamma: no answer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.silent_from);
    std::vector<std::string> tried;
    int restarts = 0;
    auto result = eject_each_disk(
        disks,
        [&](const ServiceDisk& disk) -> std::optional<EjectFailure> {
          tried.push_back(disk.id);
          // The second field marks the failure as unanswered, which ends the loop; the plain "in
          // use" below lets it go on. In the second row "a" is ejected, "b" is in use, "c" is
          // silent and "d" is not tried, and the ejected "a" still brings one restart.
          if (disk.id >= c.silent_from) return EjectFailure{"no answer", true};
          if (disk.id == "b") return EjectFailure{"in use"};
          return std::nullopt;
        },
        [&] { ++restarts; });
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(restarts, c.restarts);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, c.error);
  }
}

// The limit is 60 s plus one second for each 20,000,000 bytes or part of them, at most 24 hours.
// 20,000,001 bytes round up to 2 s, giving 62; 1 GiB is 53.7 s, rounded to 54, giving 114. The
// largest size must reach the cap without wrapping round to a short limit.
TEST(EjectDisks, TheLimitGrowsWithWhatTheDiskHoldsToSave) {
  using std::chrono::seconds;
  const std::pair<std::uint64_t, seconds> cases[] = {
      {0, seconds(60)},
      {1, seconds(61)},
      {20'000'000, seconds(61)},
      {20'000'001, seconds(62)},
      {1073741824, seconds(114)},         // 1 GiB: 53.7 s of saving
      {34359738368, seconds(60 + 1718)},  // 32 GiB
      {UINT64_MAX, std::chrono::hours(24)},
  };
  for (const auto& [size, limit] : cases) {
    SCOPED_TRACE(size);
    EXPECT_EQ(eject_answer_limit(size), limit);
  }
}

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Writes the byte order mark FF FE and then each unit low byte first: "A" becomes FF FE 41 00.
std::vector<std::uint8_t> utf16_file(std::u16string_view text) {
  std::vector<std::uint8_t> out{0xFF, 0xFE};
  for (char16_t unit : text) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return out;
}

// The version is what follows the comma, without the comment after ";", or the whole value when
// there is no comma. The key is matched in any letter case with blanks around it ignored, under
// whatever section it stands, and the first one wins.
TEST(DriverInf, DecodingAndDriverVer) {
  struct Case {
    std::vector<std::uint8_t> file;
    std::optional<std::string> version;
  };
  const Case cases[] = {
      {utf16_file(u"[Version]\r\nSignature=\"$Windows NT$\"\r\nDriverVer = 12/01/2026,1.3.1.0 ; built\r\n"),
       "1.3.1.0"},
      {bytes("driverver=1.2\n"), "1.2"},
      {bytes("[Strings]\nName = \"x\"\nDriverVer=01/01/2026,1.0\nDriverVer=02/02/2026,2.0\n"), "1.0"},
      {bytes("; DriverVer=1.0 only in a comment\nno equals here\n"), std::nullopt},
      {bytes("\xEF\xBB\xBF"
             "DriverVer=1,2,3.4\r\n"),
       std::nullopt},  // the mark stays in the key
      {bytes(" DriverVer\t= 3.0\r\n"), "3.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inf_driver_ver(decode_inf_text(c.file)), c.version);
  }
  // An odd last byte of UTF-16 goes; an unpaired surrogate is replaced.
  std::vector<std::uint8_t> odd = utf16_file(u"A");
  // The file is now FF FE 41 00 41, whose last byte has no partner.
  odd.push_back(0x41);
  EXPECT_EQ(decode_inf_text(odd), "A");
  EXPECT_EQ(decode_inf_text(std::vector<std::uint8_t>{0xFF, 0xFE, 0x00, 0xD8}), "\xef\xbf\xbd");
}

TEST(DriverInf, WhenTheDriverMustGoIn) {
  struct Case {
    std::optional<std::string> carried, installed;
    DriverState state;
    bool must;
  };
  const Case cases[] = {
      {"1.3.1.0", "1.3.1.0", DriverState::NoDisks, false},
      {"1.3.1.0", "1.3.1.0", DriverState::HasDisks, false},
      {"1.3.1.0", "1.3.1.0", DriverState::NotFound, true},
      {"1.3.1.0", "1.3.1", DriverState::NoDisks, true},
      {std::nullopt, "1.0", DriverState::NoDisks, true},
      {"1.0", std::nullopt, DriverState::NoDisks, true},
  };
  for (const Case& c : cases) EXPECT_EQ(driver_must_go_in(c.carried, c.installed, c.state), c.must);
  // A present value is quoted, so a missing version cannot be mistaken for the text None.
  EXPECT_EQ(optional_debug(std::nullopt), "None");
  EXPECT_EQ(optional_debug(std::string("1.3")), "Some(\"1.3\")");
}

// Both the name and the text must fit: an oem INF name in any letter case, and contents that hold
// more than the name of the .sys file. The product's own qvramdisk.inf is no package copy, even
// with the right text.
TEST(DriverInf, PackageCopies) {
  const std::string text = "[Models]\nHW = Install, ROOT\\QvRamDisk\n[Files]\nqvramdisk.sys\n";
  EXPECT_TRUE(is_driver_oem_inf("oem12.inf", text));
  EXPECT_TRUE(is_driver_oem_inf("OEM40.INF", text));
  EXPECT_FALSE(is_driver_oem_inf("oem7.inf", "qvramdisk.sys only"));
  EXPECT_FALSE(is_driver_oem_inf("qvramdisk.inf", text));
  EXPECT_FALSE(is_driver_oem_inf("oem.txt", text));
}

// A driver that need not go in stays, and without service disks it goes in now. With disks it
// waits for a restart, unless no driver was found or one of another interface runs. The service's
// disks count even when the driver itself reports none.
TEST(MachineState, DriverDisksDecision) {
  struct Case {
    bool must_install, has_disks;
    DriverState state;
    DriverChange expected;
  };
  using enum DriverState;
  using enum DriverChange;
  const Case cases[] = {
      {false, true, HasDisks, Stays},
      {false, false, NotFound, Stays},  // the same driver stays
      {true, false, NoDisks, Now},
      {true, false, NotFound, Now},  // nothing to lose
      {true, true, NoDisks, AtRestart},
      {true, true, HasDisks, AtRestart},
      {true, true, ListUnreadable, AtRestart},  // disks wait
      {true, true, NotFound, Now},
      {true, true, OtherInterface, Now},  // no driver of ours keeps them
  };
  for (const Case& c : cases) {
    EXPECT_EQ(driver_disks_for(c.must_install, c.has_disks, c.state), c.expected)
        << c.must_install << c.has_disks << int(c.state);
  }
}

// The whole pre-check for each driver state: the versions decide whether the driver must go
// in, then the service's disks and the state decide what that means for the disks.
TEST(MachineState, PreCheckTable) {
  struct Case {
    DriverState state;
    std::optional<std::string> installed;
    bool has_disks;
    DriverChange expected;
  };
  // "same" has to equal the carried version passed to driver_must_go_in below; changing only one
  // would turn every "same" row into an update.
  const std::optional<std::string> same = "1.3.1.0", older = "1.3.0.0", none;
  using enum DriverState;
  using enum DriverChange;
  const Case cases[] = {
      // Ours answers without disks, with disks, or with a list that cannot be read.
      {NoDisks, same, false, Stays},
      {NoDisks, same, true, Stays},
      {NoDisks, older, false, Now},
      {NoDisks, older, true, AtRestart},
      {NoDisks, none, true, AtRestart},
      {HasDisks, same, true, Stays},
      {HasDisks, older, true, AtRestart},
      {HasDisks, older, false, Now},
      {ListUnreadable, same, true, Stays},
      {ListUnreadable, older, true, AtRestart},
      {ListUnreadable, none, false, Now},
      // No driver answers, so even the same version goes in and nothing keeps the disks.
      {NotFound, same, false, Now},
      {NotFound, same, true, Now},
      {NotFound, older, true, Now},
      {NotFound, none, false, Now},
      // A driver of another interface runs; the disks cannot wait for ours.
      {OtherInterface, same, true, Stays},
      {OtherInterface, older, true, Now},
      {OtherInterface, none, false, Now},
  };
  for (const Case& c : cases) {
    // The first decision feeds the second: with NotFound even the same version must go in, so the
    // result is Now where the other states give Stays.
    const bool must = driver_must_go_in(std::string("1.3.1.0"), c.installed, c.state);
    EXPECT_EQ(driver_disks_for(must, c.has_disks, c.state), c.expected)
        << int(c.state) << " " << c.installed.value_or("none") << " " << c.has_disks;
  }
}

// An option that is not set adds no item, so the app's own setting is left out of the list. The
// items come in the order language, appearance, startup, whatever was set first, and the options
// set here build up from step to step.
TEST(AppHandoff, SettingsItems) {
  InstallOptions options;
  EXPECT_TRUE(settings_items(options, std::nullopt).empty());
  options.language = "de";
  EXPECT_EQ(settings_items(options, std::nullopt), (std::vector<std::string>{"language=de"}));
  options.appearance = Appearance::Dark;
  EXPECT_EQ(settings_items(options, StartupMode::Tray),
            (std::vector<std::string>{"language=de", "appearance=2", "startup=tray"}));
  InstallOptions none;
  EXPECT_EQ(settings_items(none, StartupMode::Off), (std::vector<std::string>{"startup=off"}));
}

}  // namespace
}  // namespace qv
