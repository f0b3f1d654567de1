/*
 * Assembles the setup window and derives from its state what it shows and which buttons work.
 * new_setup_window builds the component, runs four init steps, has an adapter made and then
 * completes what needs a real window. State lives in properties such as page, uninstalling and the
 * two versions; bindings turn it into texts, child conditions and layout, and callbacks such as
 * start_job and finish carry clicks out. The enums, the node table, the item table and the dynamic
 * indexes describe one tree and must change together. Keyboard focus is handled apart: it goes to
 * a page's main button, at once or when that button is enabled later.
 */
#include "ui/setup_window.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/fill.h"
#include "toolkit/font.h"
#include "toolkit/input_event.h"
#include "toolkit/translation.h"
#include "toolkit/window.h"
#include "ui/icons.h"
#include "ui/text_table.h"

namespace qv::ui {

using namespace toolkit;

// Page numbers are whole, so a difference below 1e-6 means the same page. The tolerance makes the
// comparison work for a page held as a floating-point number as well as for an int.
bool page_is(double page, PageState state) {
  return std::fabs(page - static_cast<double>(static_cast<int>(state))) < 1e-6;
}

// Shifts by one and wraps in eight bits, so that 0 is free for "no problem": 0xFF + 1 is 256,
// which is cut to 0, while a raw value of 0 becomes 1. A problem must therefore not use the raw
// value 0xFF itself.
int problem_value(std::uint8_t raw) { return static_cast<std::uint8_t>(raw + 1); }
int startup_problem_value(std::optional<StartupProblem> problem) {
  return problem_value(problem ? static_cast<std::uint8_t>(*problem) : std::uint8_t{0xFF});
}
int folder_problem_value(std::optional<FolderProblem> problem) {
  return problem_value(problem ? static_cast<std::uint8_t>(*problem) : std::uint8_t{0xFF});
}

// The order of the tests is the priority: while the check still runs the other flags are ignored,
// and a service that answers gives no notice. A silent one blocks an installation; for a removal
// it depends on the disks, so silent, uninstalling and with disks gives NoRemoval.
ServiceNotice service_notice_of(bool checking, bool silent, bool uninstalling, bool driver_has_disks) {
  if (checking) return ServiceNotice::Asking;
  if (!silent) return ServiceNotice::None;
  if (!uninstalling) return ServiceNotice::NoInstall;
  // Past a silent service a removal stops it through the service manager; the disks the driver
  // holds would go unsaved.
  return driver_has_disks ? ServiceNotice::NoRemoval : ServiceNotice::RemovalStopsIt;
}

// Asking counts as a block too, so the job cannot start until the check has come to an end.
bool job_may_start(ServiceNotice notice) {
  return notice == ServiceNotice::None || notice == ServiceNotice::RemovalStopsIt;
}

// Gives a pointer into the text table, or null when there is nothing to show; test it before use.
const TranslatedText* service_notice_text(ServiceNotice notice) {
  switch (notice) {
    case ServiceNotice::Asking:
      return &texts::service_asking_notice;
    case ServiceNotice::NoInstall:
      return &texts::service_silent_notice;
    case ServiceNotice::RemovalStopsIt:
      return &texts::removal_service_silent_notice;
    case ServiceNotice::NoRemoval:
      return &texts::removal_service_silent_disks_notice;
    default:
      return nullptr;
  }
}

// Uses the scale that NoticeRow::look_for reads: 2 for a notice that blocks the job, 1 for a
// warning, 0 for the rest, including Asking, which blocks the job but is no error.
int service_notice_severity(ServiceNotice notice) {
  switch (notice) {
    case ServiceNotice::NoInstall:
    case ServiceNotice::NoRemoval:
      return 2;
    case ServiceNotice::RemovalStopsIt:
      return 1;
    default:
      return 0;
  }
}

// One context per thread, made on first use. A language set on one thread is not seen through this
// function on another, so it has to be set on the thread that uses it.
LanguageContext& ui_language() {
  thread_local LanguageContext context;
  return context;
}

// Reads the translation index through get(), which is what makes a binding that calls tr follow a
// change of language. Several bindings below read nothing else and depend on it.
std::string tr(const TranslatedText& text, std::span<const std::string_view> args) {
  return lookup_text(text, current_translation_index().get(), args);
}

namespace {

// The argument array lives for the length of the call, which is enough because the result is a
// string of its own.
std::string tr1(const TranslatedText& text, std::string_view a) {
  const std::array<std::string_view, 1> args{a};
  return tr(text, args);
}

// The lambda captures nothing and can therefore stand in a constexpr table as a plain function.
// Its cast is unchecked, so the macro fits items of SetupWindow alone.
#define ROOT_ITEM(kind, member)                                                               \
  TreeItemEntry {                                                                             \
    ItemKind::kind, [](Component& c) -> Item& { return static_cast<SetupWindow&>(c).member; } \
  }

// The root's nodes, in the order of the table below.
enum RootNode : std::uint32_t {
  WindowNode,
  TitleBarNode,
  HeaderNode,
  PageBodyNode,
  LicensePageNode,
  SeparatorNode,
  ButtonBarNode,
  TooltipTimerNode,
  RepaintNudgeNode,
  TitleIconBoxNode,  // the title bar's own nodes, up to CloseGlyphNode
  CaptionTextNode,
  CaptionButtonBoxNode,
  ProgramIconNode,
  MinimizeNode,
  MaximizeNode,
  CloseNode,
  MinimizeGlyphBoxNode,
  MinimizeHoverNode,
  MinimizeClickNode,
  MinimizeGlyphNode,
  CloseGlyphBoxNode,
  CloseHoverNode,
  CloseClickNode,
  CloseGlyphNode,
  ProductIconBoxNode,  // the header's own nodes, up to HeadingNode
  HeaderTextColumnNode,
  ProductIconNode,
  BadgeNode,
  HeadingBoxNode,
  VersionLineNode,
  HeadingNode,
  LanguageBoxNode,
  SpacerNode,
  FirstButtonNode,  // the bar buttons, in BarButton order
};
// Ties enum and table together: the bar buttons are the last nodes, 33 to 39, so 33 + 7 must equal
// the node count of 40.
static_assert(FirstButtonNode + BAR_BUTTON_COUNT == ROOT_NODE_COUNT);

// The cells of the window's column.
enum ColumnCell : std::size_t { CaptionCell, HeaderCell, PageBodyCell, LicenseCell, SeparatorCell, BarCell };
// The slots of the button bar.
enum BarSlot : std::size_t { LanguageSlot, SpacerSlot, FirstButtonSlot };
// The item of a bar button that takes the focus: its focus area.
constexpr std::uint32_t BUTTON_FOCUS_NODE = 2;

// An item entry holds, after its flag, the number of children, the first child, the parent and the
// position in root_items; a dynamic entry holds the holder's index and the parent. Children must
// be contiguous: the button bar has 9 from 31, which are nodes 31 to 39. Inserting a node shifts
// the numbers after it here, in RootNode and in the geometry ranges.
constexpr TreeNode root_nodes[ROOT_NODE_COUNT] = {
    TreeNode::item(false, 8, 1, 0, 0),     // 0 window
    TreeNode::item(false, 3, 9, 0, 1),     // 1 title-bar area
    TreeNode::item(false, 2, 24, 0, 2),    // 2 header area
    TreeNode::dynamic(1, 0),               // 3 PageBody
    TreeNode::dynamic(2, 0),               // 4 LicensePage
    TreeNode::item(false, 0, 9, 0, 3),     // 5 separator
    TreeNode::item(false, 9, 31, 0, 4),    // 6 button bar
    TreeNode::item(false, 0, 9, 0, 5),     // 7 tooltip timer host
    TreeNode::item(false, 0, 9, 0, 6),     // 8 repaint nudge
    TreeNode::item(false, 1, 12, 1, 7),    // 9 title-bar icon box
    TreeNode::item(true, 0, 12, 1, 8),     // 10 caption text
    TreeNode::item(false, 3, 13, 1, 9),    // 11 caption-button box
    TreeNode::item(true, 0, 13, 9, 10),    // 12 program icon
    TreeNode::item(true, 3, 16, 11, 11),   // 13 Minimize
    TreeNode::dynamic(11, 11),             // 14 MaximizeCaptionButton
    TreeNode::item(true, 3, 20, 11, 12),   // 15 Close
    TreeNode::item(true, 1, 19, 13, 13),   // 16 Minimize glyph box
    TreeNode::item(false, 0, 19, 13, 14),  // 17 Minimize hover area
    TreeNode::item(false, 0, 19, 13, 15),  // 18 Minimize click area
    TreeNode::item(true, 0, 20, 16, 16),   // 19 Minimize glyph
    TreeNode::item(true, 1, 23, 15, 17),   // 20 Close glyph box
    TreeNode::item(false, 0, 23, 15, 18),  // 21 Close hover area
    TreeNode::item(false, 0, 23, 15, 19),  // 22 Close click area
    TreeNode::item(true, 0, 24, 20, 20),   // 23 Close glyph
    TreeNode::item(false, 2, 26, 2, 21),   // 24 product-icon box
    TreeNode::item(false, 2, 28, 2, 22),   // 25 header text column
    TreeNode::item(true, 0, 28, 24, 23),   // 26 product icon
    TreeNode::dynamic(0, 24),              // 27 HeaderBadge
    TreeNode::item(false, 1, 30, 25, 24),  // 28 heading box
    TreeNode::item(true, 0, 30, 25, 25),   // 29 version line
    TreeNode::item(true, 0, 31, 28, 26),   // 30 page heading
    TreeNode::dynamic(3, 6),               // 31 LanguageComboBox
    TreeNode::item(false, 0, 33, 6, 27),   // 32 spacer
    TreeNode::dynamic(4, 6),               // 33 OptionsButton
    TreeNode::dynamic(5, 6),               // 34 RemoveButton
    TreeNode::dynamic(6, 6),               // 35 LeadingCancelButton
    TreeNode::dynamic(7, 6),               // 36 BackButton
    TreeNode::dynamic(8, 6),               // 37 PrimaryButton
    TreeNode::dynamic(9, 6),               // 38 TrailingCancelButton
    TreeNode::dynamic(10, 6),              // 39 CloseButton
};

// Listed in the order of the item numbers in root_nodes. Dynamic nodes have no entry, so the
// numbers drift apart: the separator is node 5 but item 3.
constexpr TreeItemEntry root_items[] = {
    ROOT_ITEM(Window, window),
    ROOT_ITEM(EmptyItem, title_bar.area),
    ROOT_ITEM(EmptyItem, header.area),
    ROOT_ITEM(Rectangle, separator),
    ROOT_ITEM(EmptyItem, button_bar),
    ROOT_ITEM(EmptyItem, tooltip_timer_host),
    ROOT_ITEM(Rectangle, repaint_nudge),
    ROOT_ITEM(EmptyItem, title_bar.icon_box),
    ROOT_ITEM(Text, title_bar.caption_text),
    ROOT_ITEM(EmptyItem, title_bar.button_box),
    ROOT_ITEM(Image, title_bar.logo),
    ROOT_ITEM(Rectangle, title_bar.minimize.button),
    ROOT_ITEM(Rectangle, title_bar.close.button),
    ROOT_ITEM(EmptyItem, title_bar.minimize.glyph_box),
    ROOT_ITEM(PointerArea, title_bar.minimize.hover_area),
    ROOT_ITEM(PointerArea, title_bar.minimize.click_area),
    ROOT_ITEM(Image, title_bar.minimize.glyph),
    ROOT_ITEM(EmptyItem, title_bar.close.glyph_box),
    ROOT_ITEM(PointerArea, title_bar.close.hover_area),
    ROOT_ITEM(PointerArea, title_bar.close.click_area),
    ROOT_ITEM(Image, title_bar.close.glyph),
    ROOT_ITEM(EmptyItem, header.icon_box),
    ROOT_ITEM(EmptyItem, header.text_column),
    ROOT_ITEM(Image, header.product_icon),
    ROOT_ITEM(EmptyItem, header.heading_box),
    ROOT_ITEM(PlainText, header.version_line),
    ROOT_ITEM(Text, header.heading),
    ROOT_ITEM(EmptyItem, spacer),
};
// 40 nodes less the 12 dynamic ones.
static_assert(std::size(root_items) == 28);

constexpr float BAR_PADDING_SIDE = 28, BAR_PADDING_VERTICAL = 16, BAR_SPACING = 8;
// The first and last are used in layout_constraints as the smallest width and as both the smallest
// and the preferred height; 560 is the preferred width and also the lower bound of
// frame_preferred_width.
constexpr float MIN_WINDOW_WIDTH = 440, FIRST_WINDOW_WIDTH = 560, WINDOW_HEIGHT = 360;
// A shown tooltip is looked at every 300 ms and hidden once it has gone untouched for more than
// 600, so it disappears roughly 600 to 900 ms after the last touch.
constexpr int TOOLTIP_WATCH_MS = 300;
constexpr std::int64_t TOOLTIP_STALE_MS = 600;
// Black with an alpha of 1 out of 255: practically invisible, yet a different colour from
// transparent, so switching between the two changes what is drawn.
constexpr Color REPAINT_NUDGE = Color::argb(0x01000000);

// The button bar's slot of a dynamic index.
std::size_t bar_slot(std::uint32_t dynamic_index) {
  // The language box has slot 0, the spacer slot 1 and the buttons follow from 2. The first
  // button's dynamic index is 4, so index 6 gives slot 2 + (6 - 4) = 4.
  if (dynamic_index == std::to_underlying(RootChild::LanguageComboBox)) return LanguageSlot;
  return FirstButtonSlot + (dynamic_index - std::to_underlying(RootChild::FirstButton));
}

// The heading of the page, in the current language.
std::string heading_for(SetupWindow& w) {
  // Pages with a heading of their own are tested first; what is left is the start page, whose
  // heading names the job. On each page that distinguishes them, uninstalling outranks updating.
  const int page = w.page.get();
  const bool uninstalling = w.uninstalling.get();
  const bool updating = w.updating.get();
  if (page_is(page, PageState::Progress))
    return tr(uninstalling ? texts::heading_removing
              : updating   ? texts::heading_updating
                           : texts::heading_installing);
  if (page_is(page, PageState::Done))
    return tr(uninstalling ? texts::heading_removed
              : updating   ? texts::heading_updated
                           : texts::heading_installed);
  if (page_is(page, PageState::Failed))
    return tr(uninstalling ? texts::heading_not_removed_completely : texts::heading_not_installed);
  if (page_is(page, PageState::Options)) return tr(texts::heading_options);
  if (page_is(page, PageState::License)) return tr(texts::heading_license);
  if (uninstalling) return tr(texts::heading_remove);
  if (updating) return tr(texts::heading_update);
  return tr(w.installed_already.get() ? texts::heading_install_again : texts::heading_install);
}

// Tests the states in the same order as the start page's heading, so that button and heading name
// the same job.
std::string primary_text_for(SetupWindow& w) {
  if (w.uninstalling.get()) return tr(texts::button_remove);
  if (w.updating.get()) return tr(texts::button_update);
  if (w.installed_already.get()) return tr(texts::button_install_again);
  return tr(texts::button_install);
}

}  // namespace

SetupWindow::SetupWindow() = default;
SetupWindow::~SetupWindow() = default;

std::span<const TreeNode> SetupWindow::node_array() const { return root_nodes; }
std::span<const TreeItemEntry> SetupWindow::item_array() const { return root_items; }

std::shared_ptr<Theme> SetupWindow::theme() const { return globals()->global<Theme>(); }
std::shared_ptr<Tooltips> SetupWindow::tooltips() const { return globals()->global<Tooltips>(); }
std::shared_ptr<StylePalette> SetupWindow::palette() const { return globals()->global<StylePalette>(); }
// May be null, before new_setup_window has set the adapter and after drop_window, so test the
// result as the callers here do.
std::shared_ptr<WindowAdapter> SetupWindow::window_adapter() const {
  return globals()->window_adapter(false);
}
void SetupWindow::drop_window() { globals()->set_adapter(nullptr); }
// The static cast holds because self_rc() returns this very object.
ThreadBoundWeak<SetupWindow> SetupWindow::as_weak() {
  return ThreadBoundWeak<SetupWindow>(std::static_pointer_cast<SetupWindow>(self_rc()));
}

// Maps a dynamic index from root_nodes to its holder. The buttons share the default branch: they
// take 4 to 10, one after the other in BarButton order, and the Maximize slot at 11 has its own
// case. Other indexes end in fatal, after which nothing is returned.
DynamicHolder* SetupWindow::dynamic_holder(std::uint32_t dynamic_index) {
  const std::uint32_t first_button = std::to_underlying(RootChild::FirstButton);
  switch (static_cast<RootChild>(dynamic_index)) {
    case RootChild::HeaderBadge:
      return &badge;
    case RootChild::PageBody:
      return &page_body;
    case RootChild::LicensePage:
      return &license_page;
    case RootChild::LanguageComboBox:
      return &language_box;
    case RootChild::MaximizeCaptionButton:
      return &title_bar.maximize;
    default:
      if (dynamic_index >= first_button && dynamic_index < first_button + BAR_BUTTON_COUNT)
        return &buttons[dynamic_index - first_button];
      fatal(fill("invalid dyn_index {}", dynamic_index));
  }
}

// Installs the derived state: first the flags that compare the versions, then what may be chosen
// and started, then the texts. Later bindings read the earlier flags instead of testing the inputs
// again, so a change in one input reaches them all.
void SetupWindow::init_properties() {
  version_changes.set_binding([this] {
    const SharedString installed = installed_version.get();
    // True for an older and a newer installed version alike, since the two texts are just compared
    // for equality. Nothing installed does not count as a change.
    return !installed.empty() && installed.view() != this_version.get().view();
  });
  // With 2.0 installed, 1.9 in this setup and installed_is_newer set, this is false while
  // version_changes is true: the heading then speaks of installing and not of updating, and the
  // version line still names both versions.
  updating.set_binding([this] { return version_changes.get() && !installed_is_newer.get(); });
  installed_already.set_binding(
      [this] { return installed_version.get().view() == this_version.get().view(); });
  // A folder can be chosen for a first installation alone; can_start ignores folder_problem in the
  // other cases.
  folder_choosable.set_binding([this] { return installed_version.get().empty() && !uninstalling.get(); });
  service_notice.set_binding([this] {
    return static_cast<int>(service_notice_of(checking_machine.get(), service_silent.get(),
                                              uninstalling.get(), driver_has_disks.get()));
  });
  can_start.set_binding([this] {
    // Three gates: no startup problem, where 0 is the value for none, a notice that lets the job
    // start, and a usable folder if one can be chosen at all. The Primary button is enabled by
    // this value, and the focus code watches it.
    return startup_problem.get() == 0 && job_may_start(static_cast<ServiceNotice>(service_notice.get())) &&
           (!folder_choosable.get() || folder_problem.get() == 0);
  });
  caption_buttons_width.set_binding([this] { return title_bar.buttons_h.get().min; });
  folder_dialog_title.set_binding([] { return SharedString(tr(texts::folder_dialog_title)); });
  folder_problem_text.set_binding([this] {
    // The cases are problem values as folder_problem_value makes them, the enumerator plus one. 0,
    // which means no problem, falls into the default branch like an unlisted value, so show this
    // text only while folder_problem is not 0.
    switch (folder_problem.get()) {
      case 1:
        return SharedString(tr(texts::folder_problem_not_local_ntfs));
      case 2:
        return SharedString(tr1(texts::folder_problem_not_empty, folder.get().view()));
      case 4:
        return SharedString(tr(texts::folder_problem_semicolon));
      case 5:
        return SharedString(tr(texts::folder_problem_service_data));
      case 6:
        return SharedString(tr(texts::folder_problem_percent));
      case 7:
        return SharedString(tr(texts::folder_problem_too_long));
      case 8:
        return SharedString(tr(texts::folder_problem_ends_in_space));
      case 9:
        return SharedString(tr(texts::folder_problem_others_can_change));
      case 10:
        return SharedString(tr(texts::folder_problem_above_unreadable));
      default:
        return SharedString(tr(texts::folder_problem_leads_elsewhere));
    }
  });
  // Builds a fresh model when the language or the kind of job changes. Both jobs have five steps,
  // and a row's position is the step's number, so keep the order of the lists.
  progress_step_texts.set_binding([this] {
    std::vector<SharedString> rows;
    if (uninstalling.get()) {
      for (const TranslatedText* t :
           {&texts::step_closing_app, &texts::step_ejecting_disks, &texts::step_removing_service,
            &texts::step_removing_driver, &texts::step_removing_files})
        rows.emplace_back(tr(*t));
    } else {
      for (const TranslatedText* t :
           {&texts::step_closing_app, &texts::step_copying_files, &texts::step_installing_driver,
            &texts::step_starting_service, &texts::step_adding_to_windows})
        rows.emplace_back(tr(*t));
    }
    return ModelRc<SharedString>(std::make_shared<VectorModel<SharedString>>(std::move(rows)));
  });
  window_title.set_binding([this] {
    return SharedString(tr(uninstalling.get() ? texts::window_title_uninstall : texts::window_title_setup));
  });
  heading_text.set_binding([this] { return SharedString(heading_for(*this)); });
  version_text.set_binding([this] {
    // A removal names the installed version, since that is the one that goes.
    if (uninstalling.get()) return SharedString(tr1(texts::version_line, installed_version.get().view()));
    if (version_changes.get()) {
      // The order matters for the text: the new version first, the one it replaces second.
      const std::array<std::string_view, 2> args{this_version.get().view(), installed_version.get().view()};
      return SharedString(tr(texts::version_replaces, args));
    }
    return SharedString(tr1(texts::version_line, this_version.get().view()));
  });
}

// Gives every dynamic child a condition and, apart from the Maximize slot, a factory. Conditions
// decide by page which children exist; the factories run later, when a child is wanted, so they
// capture what they need by value and fetch the root then.
void SetupWindow::init_children() {
  auto on_page = [this](std::initializer_list<PageState> states) {
    // One tracked read of the page per evaluation, so the bindings that use this lambda run again
    // when the page changes.
    const int p = page.get();
    return std::any_of(states.begin(), states.end(), [p](PageState s) { return page_is(p, s); });
  };
  badge.condition.set_binding([on_page] { return on_page({PageState::Done, PageState::Failed}); });
  // The exact opposite of the licence page's condition, so one of the two fills the middle of the
  // column.
  page_body.condition.set_binding([this] { return !page_is(page.get(), PageState::License); });
  license_page.condition.set_binding([on_page] { return on_page({PageState::License}); });
  language_box.condition.set_binding([on_page] { return on_page({PageState::Start, PageState::Options}); });
  auto condition = [&](BarButton which) -> Property<bool>& {
    return buttons[static_cast<std::size_t>(which)].condition;
  };
  condition(BarButton::Options).set_binding([this, on_page] {
    // Needs an empty installed version, through folder_choosable, whereas Remove needs one that is
    // set; the two buttons therefore do not appear together.
    return on_page({PageState::Start}) && folder_choosable.get() && startup_problem.get() == 0;
  });
  condition(BarButton::Remove).set_binding([this, on_page] {
    return on_page({PageState::Start}) && !installed_version.get().empty() && !uninstalling.get();
  });
  condition(BarButton::LeadingCancel).set_binding([on_page] { return on_page({PageState::Start}); });
  condition(BarButton::Back).set_binding([on_page] {
    return on_page({PageState::Options, PageState::License});
  });
  condition(BarButton::Primary).set_binding([on_page] {
    return on_page({PageState::Start, PageState::Options});
  });
  condition(BarButton::TrailingCancel).set_binding([on_page] { return on_page({PageState::Progress}); });
  condition(BarButton::Close).set_binding([on_page] {
    return on_page({PageState::Done, PageState::Failed});
  });

  // A child reaches the root through a weak reference: a binding that outlives the root yields
  // its default, and a handler does nothing.
  auto self = [this] { return std::static_pointer_cast<SetupWindow>(self_rc()); };

  // The factories take a strong pointer to the root for as long as they run, and what they leave
  // in the child is weak. A strong one kept there would let root and child hold each other alive.
  badge.set_factory([self] {
    auto root = self();
    return HeaderBadge::create(
        root, weak_binding(root, [](SetupWindow& w) { return page_is(w.page.get(), PageState::Done); }));
  });
  page_body.set_factory([self] {
    auto root = self();
    return make_component<PageBody>(root->globals(), [&](PageBody& body) {
      // Parent, placement and width are in place before init, so code in init can already rely on
      // them.
      body.set_parent(root, PageBodyNode);
      body.placement = weak_binding(
          root, [](SetupWindow& w) { return w.page_area_cell(std::to_underlying(RootChild::PageBody)); });
      body.visible_width = weak_binding(root, [](SetupWindow& w) { return w.window.width.get(); });
      body.init(root);
    });
  });
  license_page.set_factory([self] {
    auto root = self();
    return make_component<LicensePage>(root->globals(), [&](LicensePage& lp) {
      lp.set_parent(root, LicensePageNode);
      lp.placement = weak_binding(
          root, [](SetupWindow& w) { return w.page_area_cell(std::to_underlying(RootChild::LicensePage)); });
      lp.init(root);
    });
  });
  language_box.set_factory([self] {
    auto root = self();
    return make_component<LanguageComboBox>(root->globals(), [&](LanguageComboBox& box) {
      box.set_parent(root, LanguageBoxNode);
      box.placement = weak_binding(
          root, [](SetupWindow& w) { return w.bar_cell(std::to_underlying(RootChild::LanguageComboBox)); });
      box.init();
      box.model.set_binding(weak_binding(root, [](SetupWindow& w) { return w.languages.get(); }));
      box.current_index.link(root->language_index);
      std::weak_ptr<SetupWindow> weak = root;
      // Does not switch the language itself: the index goes out through choose_language, and
      // whoever handles that applies it.
      box.selected.set_handler([weak](int index) {
        if (auto w = weak.lock()) w->choose_language.call(index);
      });
    });
  });

  // Makes one factory per button. Number k gives both the dynamic index 4 + k and the node 33 + k:
  // Back, with k = 3, is dynamic 7 at node 36. Both are captured by value, because the factories
  // run after the loop has ended.
  for (std::size_t k = 0; k < BAR_BUTTON_COUNT; ++k) {
    const auto which = static_cast<BarButton>(k);
    const std::uint32_t dynamic_index =
        std::to_underlying(RootChild::FirstButton) + static_cast<std::uint32_t>(k);
    buttons[k].set_factory([self, which, dynamic_index] {
      auto root = self();
      std::weak_ptr<SetupWindow> weak = root;
      return ActionButton::create(
          root, FirstButtonNode + static_cast<std::uint32_t>(which), which, [&](ActionButton& b) {
            b.placement =
                weak_binding(root, [dynamic_index](SetupWindow& w) { return w.bar_cell(dynamic_index); });
            // Takes a plain function pointer, so the actions passed in cannot capture anything and
            // reach the window through their parameter alone. If the root is gone, a click does
            // nothing.
            auto act = [weak](void (*action)(SetupWindow&)) {
              return [weak, action] {
                if (auto w = weak.lock()) action(*w);
              };
            };
            // Keeps a reference to the text, so pass entries of the text table and no temporary:
            // the binding reads it again at each change of language.
            auto text_of = [&](const TranslatedText& t) {
              b.text.set_binding(weak_binding(root, [&t](SetupWindow&) { return SharedString(tr(t)); }));
            };
            switch (which) {
              case BarButton::Options:
                text_of(texts::button_options);
                b.clicked.set_handler(
                    act([](SetupWindow& w) { w.page.set(static_cast<int>(PageState::Options)); }));
                break;
              case BarButton::Remove:
                text_of(texts::button_remove_ellipsis);
                b.destructive.set(true);
                b.clicked.set_handler(act([](SetupWindow& w) { w.prepare_removal.call(); }));
                break;
              case BarButton::LeadingCancel:
                text_of(texts::button_cancel);
                b.clicked.set_handler(act([](SetupWindow& w) { w.finish.call(); }));
                break;
              case BarButton::Back:
                text_of(texts::button_back);
                b.icon.set(icons::arrow_left());
                // On the licence page Back is the one button in the bar and gets the emphasis; on
                // the options page that belongs to Primary.
                b.primary.set_binding(weak_binding(
                    root, [](SetupWindow& w) { return page_is(w.page.get(), PageState::License); }));
                b.clicked.set_handler(
                    act([](SetupWindow& w) { w.page.set(static_cast<int>(PageState::Start)); }));
                break;
              case BarButton::Primary:
                b.text.set_binding(
                    weak_binding(root, [](SetupWindow& w) { return SharedString(primary_text_for(w)); }));
                b.primary.set(true);
                b.destructive.set_binding(
                    weak_binding(root, [](SetupWindow& w) { return w.uninstalling.get(); }));
                // Follows can_start, so the button can come on while its page is showing;
                // focus_primary_come_on deals with that case.
                b.enabled.set_binding(weak_binding(root, [](SetupWindow& w) { return w.can_start.get(); }));
                b.clicked.set_handler(act([](SetupWindow& w) { w.start_job.call(); }));
                break;
              case BarButton::TrailingCancel:
                text_of(texts::button_cancel);
                // Off and without a click handler: a running job cannot be cancelled from the bar.
                b.enabled.set(false);
                break;
              case BarButton::Close:
                b.text.set_binding(weak_binding(root, [](SetupWindow& w) {
                  return SharedString(
                      tr(page_is(w.page.get(), PageState::Done) ? texts::button_done : texts::button_close));
                }));
                b.primary.set(true);
                b.clicked.set_handler(act([](SetupWindow& w) { w.finish.call(); }));
                break;
            }
          });
    });
  }
}

// Connects theme, title bar, header and tooltip timer to the window's properties. Some lambdas
// here read `column`, which gets its binding in init_layout, so they must not be evaluated before
// that step has run.
void SetupWindow::init_frame() {
  std::shared_ptr<Theme> t = theme();
  std::shared_ptr<Tooltips> tips = tooltips();
  t->attach(palette());
  window.title.set_binding([this] { return window_title.get(); });
  window.background.set_binding([t] { return t->window_background.get(); });
  window.default_font_family.set_binding([t] { return t->font_family.get(); });
  separator.background.set_binding([t] { return t->hover_overlay.get(); });
  // Turns from transparent to the nearly invisible colour when window_shown is set. The item
  // covers the whole window, so that change touches all of it.
  repaint_nudge.background.set_binding(
      [this] { return window_shown.get() ? REPAINT_NUDGE : colors::transparent; });

  title_bar.title.set_binding([this] { return window_title.get(); });
  title_bar.width.set_binding([this] { return window.width.get(); });
  title_bar.minimize.label.set_binding([] { return SharedString(tr(texts::caption_minimize)); });
  title_bar.close.label.set_binding([] { return SharedString(tr(texts::button_close)); });
  title_bar.on_minimize.set_handler([this] { minimize_window.call(); });
  title_bar.on_close.set_handler([this] { request_close.call(); });
  // The last function gives the title bar its position in the window. It reads `column` untracked
  // and so creates no dependency on the layout.
  title_bar.init(
      *this, t, tips, [] { return 0.0f; },
      [this] { return column.get_untracked().at(CaptionCell).position; });
  // The setup window has no Maximize button.
  title_bar.maximizable.set(false);

  header.init(t);
  header.heading.text.set_binding([this] { return heading_text.get(); });
  header.version_line.text.set_binding([this] { return version_text.get(); });
  header.width.set_binding([this] { return window.width.get(); });
  // The height comes from the solved column, whereas the header's own constraints are an input to
  // that column; the header must not derive its constraints from this property.
  header.height.set_binding([this] { return column.get().at(HeaderCell).size; });
  // The heading wraps at the width the window has, so its height is measured there; before the
  // window has a size, at the frame's preferred width.
  header.layout_width.set_binding([this] {
    const float w = window.width.get();
    return w > 0 ? w : frame_preferred_width.get();
  });

  // The timer runs just while a tooltip is shown, so an idle window is not woken.
  tooltip_watch.running.set_binding([tips] { return tips->shown.get(); });
  tooltip_watch.interval_ms.set(TOOLTIP_WATCH_MS);
  tooltip_watch.triggered.set_handler([weak = std::weak_ptr<Tooltips>(tips)] {
    auto t = weak.lock();
    // Catches a tooltip that was left standing without being touched again. The read is untracked
    // because this is a timer callback and no binding.
    if (t && tooltip_now() - t->touched_at.get_untracked() > TOOLTIP_STALE_MS) t->hide();
  });
}

// Builds two nested layouts, the button bar and the window's column. Each gets constraints in both
// directions and a solved list of positions; bar_h and bar_v are inputs to the column, so the bar
// must not read the column in turn.
void SetupWindow::init_layout() {
  // `squeezed`: in a window narrower than the bar (large text on a small screen) the language
  // box gives way first, so that the buttons at the right end stay whole.
  auto bar_cells = [this](Orientation o, bool squeezed = false) {
    // Fills the cells in BarSlot order. An absent child is still added, as null, so the slots
    // behind it keep their numbers and bar_slot stays right.
    BoxLayoutCells cells;
    (void)language_box.range();
    LayoutConstraints combo;
    if (language_box.instance()) combo = language_box.instance()->layout_constraints(o);
    // Used when solving alone, not in bar_h, so the reported minimum still includes the whole box.
    // If the bar needs 470 and the window has 440, the box can give up the missing 30.
    if (squeezed) combo.min = 0;
    cells.add_optional(language_box.instance() ? &combo : nullptr);
    // The spacer takes up spare width, which puts the buttons at the right end of the bar.
    cells.add(LayoutConstraints::stretchable());
    for (auto& holder : buttons) {
      (void)holder.range();
      LayoutConstraints c;
      if (holder.instance()) c = holder.instance()->layout_constraints(o);
      cells.add_optional(holder.instance() ? &c : nullptr);
    }
    return cells;
  };
  bar_h.set_binding([bar_cells] {
    return bar_cells(Orientation::Horizontal).info(BAR_SPACING, {BAR_PADDING_SIDE, BAR_PADDING_SIDE});
  });
  bar_v.set_binding([bar_cells] {
    // The bar is as high as its tallest child plus 16 above and 16 below.
    return bar_cells(Orientation::Vertical).info_ortho({BAR_PADDING_VERTICAL, BAR_PADDING_VERTICAL});
  });
  bar.set_binding([this, bar_cells] {
    return bar_cells(Orientation::Horizontal, true)
        .solve({window.width.get(),
                BAR_SPACING,
                {BAR_PADDING_SIDE, BAR_PADDING_SIDE},
                LayoutAlignment::Stretch});
  });

  // Adds the six cells in ColumnCell order for either direction, with null for the page that is
  // not there. Header and page are measured for the direction asked; the caption bar's height is a
  // constant.
  auto column_cells = [this](Orientation o) {
    BoxLayoutCells cells;
    cells.add(o == Orientation::Vertical ? LayoutConstraints::fixed(CAPTION_HEIGHT)
                                         : title_bar.constraints(o));
    cells.add(header.constraints(o));
    (void)page_body.range();
    LayoutConstraints body;
    if (page_body.instance()) body = page_body.instance()->layout_constraints(o);
    cells.add_optional(page_body.instance() ? &body : nullptr);
    (void)license_page.range();
    LayoutConstraints license;
    if (license_page.instance()) {
      license = license_page.instance()->layout_constraints(o);
      // Lets the licence text take the height the other cells leave.
      license.stretch = 1;
    }
    cells.add_optional(license_page.instance() ? &license : nullptr);
    cells.add(o == Orientation::Vertical ? LayoutConstraints{1, 100, 1, 0, 0, 1} : LayoutConstraints{});
    cells.add(o == Orientation::Vertical ? bar_v.get() : bar_h.get());
    return cells;
  };
  // In a column the widths are combined across the cells, hence info_ortho, while the heights
  // below are added up with info.
  column_h.set_binding([column_cells] { return column_cells(Orientation::Horizontal).info_ortho({}); });
  column_v.set_binding([column_cells] { return column_cells(Orientation::Vertical).info(0, {}); });
  column.set_binding([this, column_cells] {
    return column_cells(Orientation::Vertical).solve({window.height.get(), 0, {}, LayoutAlignment::Stretch});
  });
  frame_preferred_width.set_binding(
      [this] { return std::max(column_h.get().preferred, FIRST_WINDOW_WIDTH); });
  // Holds the column's min width, not its preferred one; this is the width passed to
  // resize_window.
  preferred_width.set_binding([this] { return column_h.get().min; });
  // The heights of wrapped texts depend on the window's width, so a new width can change this
  // value, and the height watch then asks for another resize.
  content_height.set_binding([this] { return column_v.get().preferred; });
}

// Does the work that needs a window. Call it once, after the adapter has been set in the globals:
// the scale factor is read from the adapter, and the first resize request goes out from here.
void SetupWindow::finish_construction(float scale_factor) {
  // The logos' pictures follow the window's scale factor (another monitor, another DPI); once
  // the window is gone they keep the last one.
  auto scale = [this, last = scale_factor]() mutable {
    if (auto adapter = window_adapter()) last = adapter->window().tracked_scale_factor();
    return last;
  };
  // The lambda is copied into both bindings, so title bar and header each remember a last scale
  // factor of their own.
  title_bar.scale_factor.set_binding(scale);
  header.scale_factor.set_binding(scale);
  title_bar.minimize.start_tooltips();
  title_bar.close.start_tooltips();
  tooltip_watch.activate();

  auto scheme = [this] {
    palette()->color_scheme.set(dark.get_untracked() ? StylePalette::Dark : StylePalette::Light);
  };
  // Applied once by hand for the starting value; the watch then carries later changes of `dark`
  // into the palette.
  scheme();
  dark_watch_.init([this] { return dark.get(); }, [scheme](const bool&) { scheme(); });

  // So far the root has been given to the adapter maker alone, so a handler for resize_window has
  // to be set there to receive this first request.
  resize_window.call(preferred_width.get_untracked(), content_height.get_untracked());
  auto resize = [this](const float&) {
    resize_window.call(preferred_width.get_untracked(), content_height.get_untracked());
  };
  // Height and width have a watch each but share the handler, which sends both current values, so
  // a change in one does not send an outdated other.
  height_watch_.init([this] { return content_height.get(); }, resize);
  // A primary button that comes on later (the service answered late) takes the focus it would
  // have had, had it been on when its page appeared.
  start_watch_.init([this] { return can_start.get(); },
                    [this](const bool& on) {
                      if (on) focus_primary_come_on();
                    });
  width_watch_.init([this] { return preferred_width.get(); }, resize);
}

// Gives the body or licence page its rectangle, or an empty one while that page does not exist.
// Both span the full window width and differ just in the slot they look up.
ItemRect SetupWindow::page_area_cell(std::uint32_t dynamic_index) const {
  const auto& c = column.get();
  const std::size_t slot =
      dynamic_index == std::to_underlying(RootChild::PageBody) ? PageBodyCell : LicenseCell;
  // For an optional cell the slot holds no rectangle but a reference: `size` is the number of
  // cells present, 0 or 1 here, and `position` is the index of the real cell in the same list. A
  // position of 6 means that entry 6 has the coordinates.
  const CellPlacement group = c.at(slot);
  if (group.size < 1) return {};
  const CellPlacement cell = c.at(static_cast<std::size_t>(group.position));
  return {0, cell.position, window.width.get(), cell.size};
}

ItemRect SetupWindow::bar_cell(std::uint32_t dynamic_index) const {
  const auto& b = bar.get();
  // The same indirection as in page_area_cell: first the slot, then the cell that its position
  // points to.
  const CellPlacement group = b.at(bar_slot(dynamic_index));
  if (group.size < 1) return {};
  const CellPlacement cell = b.at(static_cast<std::size_t>(group.position));
  const float height = dynamic_index == std::to_underlying(RootChild::LanguageComboBox)
                           ? LanguageComboBox::HEIGHT
                           : BUTTON_HEIGHT;
  // The height between the paddings. In a bar cell of 72 there are 72 - 32 = 40; an item 32 high
  // then starts at 16 + (40 - 32) / 2 = 20. An item taller than the room stays at 16 instead of
  // moving up into the padding.
  const float room = column.get().at(BarCell).size - 2 * BAR_PADDING_VERTICAL;
  return {cell.position, BAR_PADDING_VERTICAL + std::max(0.0f, (room - height) / 2), cell.size, height};
}

// The limits of the window itself. If the bar's language needs 500, that replaces the 440 as the
// smallest width. The height is reported as 360 for both min and preferred, independent of the
// content, whose height travels through content_height and resize_window.
LayoutConstraints SetupWindow::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) {
    const LayoutConstraints c = column_h.get();
    // Never narrower than the button bar needs in the window's language: a narrower window
    // would cut its buttons.
    return {std::min(c.max, FLT_MAX),
            std::min(c.max_percent, 100.0f),
            std::max(MIN_WINDOW_WIDTH, bar_h.get().min),
            std::max(c.min_percent, 0.0f),
            FIRST_WINDOW_WIDTH,
            std::min(c.stretch, 0.0f)};
  }
  const LayoutConstraints c = column_v.get();
  return {std::min(c.max, FLT_MAX),
          std::min(c.max_percent, 100.0f),
          WINDOW_HEIGHT,
          std::max(c.min_percent, 0.0f),
          WINDOW_HEIGHT,
          std::min(c.stretch, 0.0f)};
}

// Gives the root's own items their place, relative to the parent node, from the solved column and
// bar. The reads are tracked, so geometry evaluated in a binding follows a resize.
ItemRect SetupWindow::item_geometry(std::uint32_t index) {
  const float w = window.width.get(), h = window.height.get();
  auto c = [this](std::size_t i) { return column.get().at(i); };
  switch (index) {
    case WindowNode:
    case RepaintNudgeNode:
      return {0, 0, w, h};
    case TitleBarNode:
      return {0, c(CaptionCell).position, w, CAPTION_HEIGHT};
    case HeaderNode:
      return {0, c(HeaderCell).position, w, c(HeaderCell).size};
    case SeparatorNode:
      return {0, c(SeparatorCell).position, w, 1};
    case ButtonBarNode:
      return {0, c(BarCell).position, w, c(BarCell).size};
    case TooltipTimerNode:
      // The timer's host has no size and draws nothing; it just needs some place in the tree.
      return {w * 0.5f, h * 0.5f, 0, 0};
    case SpacerNode: {
      // The spacer is a plain cell, so its slot holds position and size directly, without the
      // indirection that bar_cell follows.
      const CellPlacement s = bar.get().at(SpacerSlot);
      return {s.position, BAR_PADDING_VERTICAL, s.size,
              std::max(0.0f, c(BarCell).size - 2 * BAR_PADDING_VERTICAL)};
    }
    default:
      // The index is passed on unchanged, so title bar and header work with the root's node
      // numbers. The range tests rely on those nodes being consecutive in RootNode.
      if (index >= TitleIconBoxNode && index <= CloseGlyphNode) return title_bar.geometry(index);
      if (index >= ProductIconBoxNode && index <= HeadingNode) return header.geometry(index);
      // Dynamic children outside these ranges get their rectangles from the placement functions
      // set in init_children.
      return {};
  }
}

AccessibleRole SetupWindow::accessible_role(std::uint32_t index) const {
  switch (index) {
    case CaptionTextNode:
    case VersionLineNode:
    case HeadingNode:
      return AccessibleRole::Text;
    case MinimizeNode:
    case CloseNode:
      return AccessibleRole::Button;
    case MinimizeGlyphNode:
    case CloseGlyphNode:
      return AccessibleRole::Image;
    default:
      return AccessibleRole::None;
  }
}

// Answers from the same properties that are drawn, so what is read out matches the window's
// language. `result` is left alone when false is returned.
bool SetupWindow::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (kind == AccessibleTextKind::Label) {
    switch (index) {
      case CaptionTextNode:
        result = window_title.get().str();
        return true;
      case MinimizeNode:
        result = title_bar.minimize.label.get().str();
        return true;
      case CloseNode:
        result = title_bar.close.label.get().str();
        return true;
      case VersionLineNode:
        result = version_text.get().str();
        return true;
      case HeadingNode:
        result = heading_text.get().str();
        return true;
      default:
        return false;
    }
  }
  // The two caption buttons have no disabled state here, so the answer is constant.
  if (kind == AccessibleTextKind::Enabled && (index == MinimizeNode || index == CloseNode)) {
    result = "true";
    return true;
  }
  return false;
}

// Must cover the same nodes as supported_accessibility_actions, which announces the default action
// for Minimize and Close.
void SetupWindow::accessibility_action(std::uint32_t index, AccessibilityAction action) {
  if (action != AccessibilityAction::Default) return;
  if (index == MinimizeNode) title_bar.minimize.activate();
  if (index == CloseNode) title_bar.close.activate();
}

std::uint32_t SetupWindow::supported_accessibility_actions(std::uint32_t index) const {
  return index == MinimizeNode || index == CloseNode ? action_bit(AccessibilityAction::Default) : 0;
}

// Adds the focus handling to the base class's work. The base call comes first, because it brings
// the children up to date with the page and the button to be focused has to exist. The return
// value is the base's alone; moving the focus does not count as a change.
bool SetupWindow::ensure_dynamic_children() {
  const bool changed = Component::ensure_dynamic_children();
  const int shown = page.get_untracked();
  auto adapter = window_adapter();
  // Before the root is in its window the page has not appeared yet.
  if (!adapter) return changed;
  if (shown == focused_page_) {
    // The window shows its page before its loop first turns, so the start watch may never see
    // the button go off and on again when the service answers before that turn: each frame
    // after the button comes on looks for the focus that waits for it as well.
    focus_primary_come_on();
    return changed;
  }
  // Recorded before the focus is set, so that each page is treated as new just once and later
  // passes leave the user's focus alone.
  focused_page_ = shown;
  // As a dialog's default button: Enter works on a page at once. The licence page takes the
  // focus itself; the progress page has nothing to press.
  const std::shared_ptr<ActionButton>* target = nullptr;
  if (page_is(shown, PageState::Start) || page_is(shown, PageState::Options))
    target = &button(BarButton::Primary);
  if (page_is(shown, PageState::Done) || page_is(shown, PageState::Failed))
    target = &button(BarButton::Close);
  // Drops a wait left from the previous page, whose button may be gone.
  focus_waits_ = false;
  // Two tests: the page may have no target, and the button may not have been made. A button that
  // exists but is disabled sets focus_waits_, and the focus follows once it comes on.
  if (target && *target) {
    if ((*target)->enabled.get_untracked())
      adapter->window().set_focus(ItemWeak{*target, BUTTON_FOCUS_NODE});
    else
      focus_waits_ = true;
  }
  return changed;
}

// Gives the focus once to a Primary button that was off when its page appeared. Say the start page
// opens while the service is being asked: the button is off and focus_waits_ is set; the answer
// turns can_start on, and the start watch or the next pass of ensure_dynamic_children ends here.
void SetupWindow::focus_primary_come_on() {
  if (!focus_waits_) return;
  auto adapter = window_adapter();
  const int shown = page.get_untracked();
  // A page that ensure_dynamic_children has not handled yet is left to it; it will choose the
  // target for that page itself.
  if (!adapter || shown != focused_page_) return;
  if (!page_is(shown, PageState::Start) && !page_is(shown, PageState::Options)) return;
  const std::shared_ptr<ActionButton>& primary = button(BarButton::Primary);
  // Returns with focus_waits_ still set, so a later call can try again.
  if (!primary || !primary->enabled.get_untracked()) return;
  // Cleared before the test below, so the wait also ends when something else already has the
  // focus; otherwise the button could seize it later.
  focus_waits_ = false;
  // The user's own move of the focus meanwhile stands.
  if (!adapter->window().focus_item().empty()) return;
  adapter->window().set_focus(ItemWeak{primary, BUTTON_FOCUS_NODE});
}

// Handles keys that nobody in the window took. Escape asks to close, except on the progress page,
// where it is accepted without effect so that it cannot interrupt the job. Other keys are
// rejected.
EventResult SetupWindow::key_not_taken(const KeyEvent& event) {
  if (event.text != key::Escape) return EventResult::Reject;
  // As the caption's Close: never a page's own button, which may start the app on Done.
  if (!page_is(page.get_untracked(), PageState::Progress)) request_close.call();
  return EventResult::Accept;
}

// Creates the window in a fixed order: globals, the root with its bindings, the adapter, then what
// depends on the adapter. On failure the error is returned and the local references to root and
// globals are dropped. The caller receives the root and has to keep it, since the key handler
// holds it just weakly.
Result<std::shared_ptr<SetupWindow>> new_setup_window(const AdapterMaker& make_adapter) {
  auto globals = std::make_shared<WindowGlobals>();
  // The layout bindings come last although init_frame already refers to them, so nothing may read
  // the layout until all four steps are done.
  auto root = make_component<SetupWindow>(globals, [](SetupWindow& w) {
    w.init_properties();
    w.init_children();
    w.init_frame();
    w.init_layout();
  });
  auto adapter = make_adapter(root);
  if (!adapter) return forward(adapter);
  // A maker can succeed and still hand over a null adapter; this catches that before it is
  // dereferenced below.
  if (!*adapter) return fail("the window could not be made");
  // Has to precede finish_construction, whose scale binding asks the globals for the adapter.
  globals->set_adapter(*adapter);
  std::weak_ptr<SetupWindow> weak = root;
  (*adapter)->window().key_not_taken.set_handler([weak](const KeyEvent& event) {
    auto w = weak.lock();
    return w ? w->key_not_taken(event) : EventResult::Reject;
  });
  root->finish_construction((*adapter)->window().scale_factor());
  return root;
}

// Switches texts and fonts together, so that the texts are not measured in one family and drawn in
// another. Run it on the window's thread, because ui_language() is separate for each thread.
void apply_ui_language(SetupWindow& window, std::string_view code, const FontFamilies& fonts) {
  const std::optional<int> index = translation_index(code == "en" ? std::string_view() : code);
  // A code without a translation leaves the texts in the language they had; the fonts below are
  // set all the same.
  if (index) {
    ui_language().set_index(*index);
    // This is the index tr reads, so setting it is what renews the texts in the bindings.
    current_translation_index().set(*index);
  }
  auto theme = window.theme();
  theme->font_family.set(SharedString(fonts.regular));
  theme->light_font_family.set(SharedString(fonts.light));
  // The texts are measured as they are drawn: in the language's family where it is there, and
  // with the faces of its own forms first for what that family lacks.
  toolkit::FontCollection& faces = toolkit::default_fonts();
  faces.set_language(code == "en" ? std::string() : std::string(code));
  faces.set_default_family(fonts.regular);
}

// Makes one row per entry of LANGUAGES and in its order, so a row number is also an index into
// that table. Without a font_of function the rows get an empty font name.
ModelRc<LanguageRow> language_rows(const std::function<std::string(std::string_view)>& font_of) {
  std::vector<LanguageRow> rows;
  for (const auto& language : LANGUAGES)
    rows.push_back(
        {SharedString(font_of ? font_of(language.code) : std::string()), SharedString(language.native_name)});
  return std::make_shared<VectorModel<LanguageRow>>(std::move(rows));
}

}  // namespace qv::ui
