#pragma once
// The setup window's root component: the wizard's state, the facts of the pre-check, derived
// flags and texts, the callbacks through which the pages ask the logic to act, and the frame
// (title bar, header, page area, separator, button bar) with its twelve conditional children.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/languages.h"
#include "common/setup_constants.h"
#include "toolkit/bound_timer.h"
#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/layout.h"
#include "toolkit/window.h"
#include "ui/button_bar.h"
#include "ui/header.h"
#include "ui/language_box.h"
#include "ui/page_area.h"
#include "ui/texts.h"
#include "ui/theme.h"
#include "ui/title_bar.h"
#include "ui/tooltips.h"

namespace qv::ui {

using toolkit::Property;
using toolkit::SharedString;

enum class PageState : int { Start = 0, Progress = 1, Done = 2, Failed = 3, Options = 4, License = 5 };

// Integer properties are compared as numbers with a small tolerance.
bool page_is(double page, PageState state);

// A problem as the pages see it: its value plus one in 8 bits, so "none" (255) is 0.
int problem_value(std::uint8_t raw);
int startup_problem_value(std::optional<StartupProblem> problem);
int folder_problem_value(std::optional<FolderProblem> problem);

// What a page says of the service's answer to the pre-check: nothing, that it is still asked,
// or, when it did not answer within the limit, why a job cannot start or that a removal stops it.
enum class ServiceNotice : int { None = 0, Asking = 1, NoInstall = 2, RemovalStopsIt = 3, NoRemoval = 4 };
ServiceNotice service_notice_of(bool checking, bool silent, bool uninstalling, bool driver_has_disks);
// Whether a job may start past the notice.
bool job_may_start(ServiceNotice notice);
// The notice's text and severity (none for ServiceNotice::None).
const TranslatedText* service_notice_text(ServiceNotice notice);
int service_notice_severity(ServiceNotice notice);

// The window's dynamic indices.
enum class RootChild : std::uint32_t {
  HeaderBadge = 0,
  PageBody = 1,
  LicensePage = 2,
  LanguageComboBox = 3,
  FirstButton = 4,  // the bar buttons 4 to 10, in BarButton order
  MaximizeCaptionButton = 11,
};
inline constexpr std::uint32_t ROOT_DYNAMIC_COUNT = 12;
inline constexpr std::uint32_t ROOT_NODE_COUNT = 40;

class SetupWindow final : public toolkit::Component {
 public:
  SetupWindow();
  ~SetupWindow() override;

  // ---- Input and output properties ----
  Property<int> appearance{0};
  Property<bool> dark{false};
  Property<bool> desktop_shortcut{true};
  Property<int> disk_count{0};
  Property<bool> driver_replaced_at_restart{false};
  Property<bool> driver_pending_restart{false};
  Property<int> installed_driver_kind{0};
  Property<bool> other_driver{false};
  Property<SharedString> error_text;
  Property<SharedString> folder;
  Property<int> folder_problem{0};
  Property<SharedString> installed_version;
  Property<int> language_index{0};
  Property<toolkit::ModelRc<LanguageRow>> languages;
  Property<bool> open_app{true};
  Property<SharedString> license_text;
  Property<bool> installed_is_newer{false};
  Property<SharedString> ram_disk_folder_users;
  Property<int> page{0};
  Property<bool> add_to_path{true};
  Property<int> startup_problem{0};
  Property<bool> restart_needed{false};
  Property<bool> delete_data{false};
  Property<bool> window_shown{false};
  Property<int> shortcut_scope{0};
  Property<bool> tray_only{true};
  Property<bool> start_menu_shortcut{true};
  Property<bool> start_with_windows{true};
  Property<int> progress_step{0};
  Property<bool> rolled_back{true};
  Property<bool> uninstalling{false};
  // The service's disks are still being asked for: nothing may start before they are known.
  Property<bool> checking_machine{false};
  // The service took the question and did not answer within the limit.
  Property<bool> service_silent{false};
  // The driver itself reports RAM disks, which only the service can save and eject.
  Property<bool> driver_has_disks{false};
  Property<SharedString> this_version;
  Property<float> min_width{560.0f};
  Property<float> preferred_height{360.0f};
  Property<float> caption_height{CAPTION_HEIGHT};

  // ---- Derived properties (bindings) ----
  Property<float> preferred_width;
  Property<float> content_height;
  Property<float> caption_buttons_width;
  Property<bool> version_changes;
  Property<bool> updating;
  Property<bool> installed_already;
  Property<bool> folder_choosable;
  Property<bool> can_start;
  Property<int> service_notice;  // a ServiceNotice
  Property<SharedString> folder_dialog_title;
  Property<SharedString> folder_problem_text;
  Property<toolkit::ModelRc<SharedString>> progress_step_texts;
  Property<SharedString> window_title;
  Property<SharedString> heading_text;
  Property<SharedString> version_text;

  // ---- Callbacks ----
  toolkit::Callback<void(int)> choose_appearance;
  toolkit::Callback<void()> browse_folder;
  toolkit::Callback<void()> request_close;
  toolkit::Callback<void()> finish;
  toolkit::Callback<void(int)> choose_language;
  toolkit::Callback<void()> minimize_window;
  toolkit::Callback<void(float, float)> resize_window;
  toolkit::Callback<void()> show_log;
  toolkit::Callback<void()> start_job;
  toolkit::Callback<void()> prepare_removal;

  // ---- Items ----
  toolkit::WindowItem window;             // 0
  TitleBar title_bar;                     // 1, 9-23, dynamic 11
  Header header;                          // 2, 24-30
  toolkit::RectangleItem separator;       // 5
  toolkit::EmptyItem button_bar;          // 6
  toolkit::EmptyItem tooltip_timer_host;  // 7
  toolkit::RectangleItem repaint_nudge;   // 8
  toolkit::EmptyItem spacer;              // 32

  // ---- Conditional children ----
  toolkit::ConditionalChild<HeaderBadge> badge;                                   // 0
  toolkit::ConditionalChild<PageBody> page_body;                                  // 1
  toolkit::ConditionalChild<LicensePage> license_page;                            // 2
  toolkit::ConditionalChild<LanguageComboBox> language_box;                       // 3
  std::array<toolkit::ConditionalChild<ActionButton>, BAR_BUTTON_COUNT> buttons;  // 4-10

  // ---- Layout caches ----
  Property<std::vector<toolkit::CellPlacement>>
      column;  // C: title bar, header, page body, licence, separator, bar
  Property<std::vector<toolkit::CellPlacement>> bar;  // B: language box, spacer, seven buttons
  Property<toolkit::LayoutConstraints> bar_h, bar_v, column_h, column_v;
  Property<float> frame_preferred_width;

  // The watch that hides a tooltip its owner stopped refreshing.
  toolkit::BoundTimer tooltip_watch;

  std::shared_ptr<Theme> theme() const;
  std::shared_ptr<Tooltips> tooltips() const;
  std::shared_ptr<StylePalette> palette() const;
  const std::shared_ptr<ActionButton>& button(BarButton which) const {
    return buttons[static_cast<std::size_t>(which)].instance();
  }
  // The window adapter held by the shared globals; null once the window was dropped.
  std::shared_ptr<toolkit::WindowAdapter> window_adapter() const;
  // Lets go of the window adapter (which holds this component), after the event loop ended.
  void drop_window();
  // A weak handle that other threads may carry; it resolves on this thread only.
  toolkit::ThreadBoundWeak<SetupWindow> as_weak();

  // Where a child's root sits in its parent item.
  toolkit::ItemRect bar_cell(std::uint32_t dynamic_index) const;
  toolkit::ItemRect page_area_cell(std::uint32_t dynamic_index) const;

  // ---- Tree operations ----
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return ROOT_DYNAMIC_COUNT; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
  void accessibility_action(std::uint32_t index, toolkit::AccessibilityAction action) override;
  std::uint32_t supported_accessibility_actions(std::uint32_t index) const override;
  // Also gives the keyboard focus to the default button of a page that has just appeared.
  bool ensure_dynamic_children() override;

  // A key that no control took: Escape asks the window to close, as the caption's Close does,
  // on every page but the progress page, where it does nothing.
  toolkit::EventResult key_not_taken(const toolkit::KeyEvent& event);

 private:
  friend Result<std::shared_ptr<SetupWindow>> new_setup_window(
      const std::function<
          Result<std::shared_ptr<toolkit::WindowAdapter>>(std::shared_ptr<toolkit::Component>)>&);
  void init_properties();
  void init_children();
  void init_frame();
  void init_layout();
  void finish_construction(float scale_factor);

  toolkit::ChangeHandler<bool> dark_watch_;
  toolkit::ChangeHandler<float> width_watch_, height_watch_;
  toolkit::ChangeHandler<bool> start_watch_;
  int focused_page_ = -1;     // the page whose default button was last given the focus
  bool focus_waits_ = false;  // that page's default button was off when the page appeared
  void focus_primary_come_on();
};

// Makes the window's root, its globals and its window (through `make_adapter`, which gets the
// root); fails only when the window cannot be made.
using AdapterMaker =
    std::function<Result<std::shared_ptr<toolkit::WindowAdapter>>(std::shared_ptr<toolkit::Component>)>;
Result<std::shared_ptr<SetupWindow>> new_setup_window(const AdapterMaker& make_adapter);

// The user interface's current language, one per UI thread.
LanguageContext& ui_language();

// Switches the interface language to a LANGUAGES code ("en" and an unknown code: see below) and
// sets the theme's two font families. An unknown code leaves the index as it was.
void apply_ui_language(SetupWindow& window, std::string_view code, const FontFamilies& fonts);

// A translated text in the current language, read inside a binding (which then follows it).
std::string tr(const TranslatedText& text, std::span<const std::string_view> args = {});

// The rows of SetupWindow.languages: each language's font family and native name.
toolkit::ModelRc<LanguageRow> language_rows(const std::function<std::string(std::string_view)>& font_of);

}  // namespace qv::ui
