// Japanese and Chinese lines of every page at the window's widest and narrowest page widths:
// no line starts with a mark that must not start one or ends with an opening bracket, no
// katakana word is split, and a text that wraps has break marks and breaks only at them (or at
// its spaces).

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/toolkit/text_lines.h"
#include "tests/ui/setup_window_fixture.h"
#include "toolkit/text.h"
#include "ui/text_table.h"

namespace qv::ui::testing {
namespace {

using toolkit::BREAK_MARK;
using toolkit::TextStyle;
using toolkit::TextWrap;

// Kept apart from the wrapper's own lists, so that a mark dropped from them shows here.
constexpr std::u32string_view NEVER_STARTS =
    U"、。，．：；？！）」』】》〉”’ーぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ・々…";
constexpr std::u32string_view NEVER_ENDS = U"（「『【《〈“‘";

bool katakana(char32_t c) { return (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FF); }

// Where a laid-out text broke against the rules, as "line/line" pairs; empty when it did not.
std::vector<std::string> faults_of(const std::vector<std::u32string>& lines, std::u32string_view text) {
  std::vector<std::string> out;
  const bool marked = text.find(BREAK_MARK) != std::u32string_view::npos;
  // Without marks the wrapper may break between any two ideographs ("…していま/す").
  const bool cjk = std::ranges::any_of(text, [](char32_t c) { return c >= 0x3040 && c <= 0x9FFF; });
  if (cjk && !marked && lines.size() > 1)
    out.push_back("wraps without marks: " + toolkit::testing::shown_lines(lines));
  for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
    std::u32string before = lines[k];
    const bool at_gap = !before.empty() && toolkit::testing::is_gap(before.back());
    while (!before.empty() && toolkit::testing::is_gap(before.back())) before.pop_back();
    const std::u32string& after = lines[k + 1];
    if (before.empty() || after.empty()) continue;
    std::string why;
    if (NEVER_STARTS.find(after.front()) != std::u32string_view::npos) why = "starts with a closing mark";
    if (NEVER_ENDS.find(before.back()) != std::u32string_view::npos) why = "ends with an opening bracket";
    if (katakana(before.back()) && katakana(after.front())) why = "splits a katakana word";
    if (marked && !at_gap) why = "breaks away from a mark";
    if (!why.empty()) out.push_back(why + ": " + toolkit::testing::shown_lines({lines[k], lines[k + 1]}));
  }
  return out;
}

// One box a text is laid out in: its width and style.
struct TextBox {
  float width;
  std::string family;
  float size;
  int weight;
  auto operator<=>(const TextBox&) const = default;
};

class LineBreaksTest : public SetupWindowTest {
 protected:
  // Every wrapped text on screen now, laid out as the renderer does; faults are added, with the
  // box of each text kept for the table below.
  void check_screen(const std::string& where) {
    settle();
    const std::string default_family = w->window.default_font_family.get().str();
    const float default_size = w->window.default_font_size.get();
    std::function<void(toolkit::Component&, std::int64_t)> walk = [&](toolkit::Component& c,
                                                                      std::int64_t node) {
      c.visit_children(
          node, toolkit::TraversalOrder::FirstToLast,
          [&](toolkit::Component& cc, std::uint32_t n, toolkit::ItemRef item) {
            if (item.kind() == toolkit::ItemKind::Text) {
              auto& t = item.as<toolkit::TextItem>();
              const float width = cc.item_geometry(n).width;
              const std::string text = t.text.get().str();
              if (t.wrap.get() == TextWrap::WordWrap && width > 0 && !text.empty() && t.color.get().a != 0) {
                const std::string family = t.font_family.get().str();
                const TextBox box{width, family.empty() ? default_family : family,
                                  t.font_size.get() > 0 ? t.font_size.get() : default_size,
                                  t.font_weight.get() > 0 ? t.font_weight.get() : 400};
                boxes.insert(box);
                check(text, box, where);
                ++checked;
              }
            }
            walk(cc, n);
            return toolkit::VISIT_CONTINUE;
          });
    };
    walk(*w, -1);
  }
  void check(const std::string& text, const TextBox& box, const std::string& where) {
    const TextStyle style{{box.family, box.weight}, box.size};
    const auto layout = toolkit::default_shaper().layout(text, style, {box.width, 0, TextWrap::WordWrap});
    const std::u32string chars = toolkit::decode_utf8(text);
    const auto lines = toolkit::testing::line_texts(layout, chars);
    std::size_t glyphs = 0, shown = 0;
    for (const auto& line : layout.lines) glyphs += line.glyphs.size();
    for (char32_t c : chars) shown += toolkit::testing::is_gap(c) ? 0 : 1;
    if (glyphs != shown)
      faults.push_back(where + ": draws " + std::to_string(glyphs) + " glyphs for " + text);
    for (const std::string& f : faults_of(lines, chars))
      faults.push_back(where + " at " + std::to_string(static_cast<int>(box.width)) + " px, " +
                       std::to_string(static_cast<int>(box.size)) + " px font: " + f);
  }

  std::set<TextBox> boxes;
  std::vector<std::string> faults;
  int checked = 0;
};

// The states that show the pages' texts (and every notice and problem).
struct State {
  const char* name;
  std::function<void(SetupWindow&)> set;
};
const State states[] = {
    {"start", [](SetupWindow&) {}},
    {"update",
     [](SetupWindow& w) {
       w.installed_version.set("1.2.0");
       w.installed_driver_kind.set(2);
       w.disk_count.set(3);
       w.other_driver.set(true);
     }},
    {"update-replaced-at-restart",
     [](SetupWindow& w) {
       w.installed_version.set("1.2.0");
       w.installed_driver_kind.set(1);
       w.disk_count.set(1);
     }},
    {"update-disks-stay",
     [](SetupWindow& w) {
       w.installed_version.set("1.2.0");
       w.disk_count.set(2);
     }},
    {"problem-1", [](SetupWindow& w) { w.startup_problem.set(1); }},
    {"problem-2", [](SetupWindow& w) { w.startup_problem.set(2); }},
    {"problem-3", [](SetupWindow& w) { w.startup_problem.set(3); }},
    {"problem-4", [](SetupWindow& w) { w.startup_problem.set(4); }},
    {"removal",
     [](SetupWindow& w) {
       w.installed_version.set("1.2.0");
       w.uninstalling.set(true);
       w.disk_count.set(2);
       w.ram_disk_folder_users.set("anna, ben");
     }},
    {"options", [](SetupWindow& w) { w.page.set(static_cast<int>(PageState::Options)); }},
    {"options-folder-1",
     [](SetupWindow& w) {
       w.folder_problem.set(1);
       w.page.set(static_cast<int>(PageState::Options));
     }},
    {"options-folder-2",
     [](SetupWindow& w) {
       w.folder_problem.set(2);
       w.page.set(static_cast<int>(PageState::Options));
     }},
    {"options-folder-3",
     [](SetupWindow& w) {
       w.folder_problem.set(3);
       w.page.set(static_cast<int>(PageState::Options));
     }},
    {"options-folder-4",
     [](SetupWindow& w) {
       w.folder_problem.set(4);
       w.page.set(static_cast<int>(PageState::Options));
     }},
    {"options-folder-5",
     [](SetupWindow& w) {
       w.folder_problem.set(5);
       w.page.set(static_cast<int>(PageState::Options));
     }},
    {"options-folder-6",
     [](SetupWindow& w) {
       w.folder_problem.set(6);
       w.page.set(static_cast<int>(PageState::Options));
     }},
    {"options-folder-7",
     [](SetupWindow& w) {
       w.folder_problem.set(7);
       w.page.set(static_cast<int>(PageState::Options));
     }},
    {"progress",
     [](SetupWindow& w) {
       w.progress_step.set(2);
       w.page.set(static_cast<int>(PageState::Progress));
     }},
    {"removing",
     [](SetupWindow& w) {
       w.installed_version.set("1.2.0");
       w.uninstalling.set(true);
       w.page.set(static_cast<int>(PageState::Progress));
     }},
    {"done", [](SetupWindow& w) { w.page.set(static_cast<int>(PageState::Done)); }},
    {"done-restart",
     [](SetupWindow& w) {
       w.restart_needed.set(true);
       w.page.set(static_cast<int>(PageState::Done));
     }},
    {"done-driver-pending",
     [](SetupWindow& w) {
       w.installed_version.set("1.2.0");
       w.driver_pending_restart.set(true);
       w.page.set(static_cast<int>(PageState::Done));
     }},
    {"done-removal",
     [](SetupWindow& w) {
       w.installed_version.set("1.2.0");
       w.uninstalling.set(true);
       w.page.set(static_cast<int>(PageState::Done));
     }},
    {"failed",
     [](SetupWindow& w) {
       w.error_text.set("starting the service: the service did not start in time (os error 1053)");
       w.page.set(static_cast<int>(PageState::Failed));
     }},
    {"failed-not-undone",
     [](SetupWindow& w) {
       w.installed_version.set("1.2.0");
       w.uninstalling.set(true);
       w.rolled_back.set(false);
       w.error_text.set("removing the driver: access is denied (os error 5)");
       w.page.set(static_cast<int>(PageState::Failed));
     }},
};

TEST_F(LineBreaksTest, JapaneseAndChineseAtBothPageWidths) {
  for (const char* code : {"ja", "zh_CN", "zh_TW"}) {
    for (float page_width : {560.0f, 440.0f}) {
      for (const State& state : states) {
        TearDown();
        SetUp();
        apply_ui_language(*w, code, {"Segoe UI", "Segoe UI Light"});
        state.set(*w);
        settle();
        adapter->set_size(page_width, std::max(420.0f, w->content_height.get()));
        check_screen(std::string(code) + " " + state.name + " " +
                     std::to_string(static_cast<int>(page_width)));
      }
    }
  }
  EXPECT_GT(checked, 300);
  for (const std::string& f : faults) ADD_FAILURE() << f;

  // Every Japanese and Chinese text of the table, in every box a text had on those pages, but
  // for those never wrapped: the titles (which also leave the window) and the version lines.
  const std::set<std::string_view> one_line = {"window_title_setup", "window_title_uninstall",
                                               "folder_dialog_title", "version_line", "version_replaces"};
  const std::string_view args[] = {"1.3.1", "1.2.0"};
  std::vector<std::pair<std::string, std::string>> texts;  // name, text
  for (int language : {6, 14, 15}) {
    const std::string code(LANGUAGES[static_cast<std::size_t>(language)].code);
    for (const texts::NamedText& t : texts::all_texts())
      if (!one_line.contains(t.name))
        texts.emplace_back(code + " " + std::string(t.name), lookup_text(*t.text, language, args));
    for (const texts::NamedPluralText& t : texts::all_plural_texts())
      texts.emplace_back(code + " " + std::string(t.name), lookup_plural(*t.text, language, 3));
  }
  faults.clear();
  for (const TextBox& box : boxes)
    for (const auto& [name, text] : texts) check(text, box, name);
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace qv::ui::testing
