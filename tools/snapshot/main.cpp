// Renders a component to a PNG file through the headless window adapter, or compares what it
// renders with a picture and writes the difference.
// usage: snapshot [--scene=NAME] [--width=W] [--height=H] [--scale=S] [--text=T] [--state=S]
//                 [--folder=PATH] [--dark] [--language=CODE] [--compare=PICTURE] <out.png>
// A scene is a named way to make a component; more scenes join the table below. With --compare
// the output is the picture of the difference, written only when the two differ (exit code 1).

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/setup_constants.h"
#include "system/languages.h"
#include "toolkit/headless_window.h"
#include "toolkit/png.h"
#include "toolkit/translation.h"
#include "tools/snapshot/sample_window.h"
#include "ui/license_text.h"
#include "ui/setup_window.h"

namespace {

struct Options {
  std::string scene = "sample";
  float width = 0, height = 0, scale = 1;
  std::string text;
  std::string state = "start";
  std::string folder;  // the install folder, when not the usual one
  bool dark = false;
  std::string language = "en";
  std::string compare;
  std::string out;
};

using Adapter = std::shared_ptr<qv::toolkit::HeadlessWindowAdapter>;

// The setup window in one of its states, each one the window reaches: start, update, again,
// update-asking, update-silent, start-notices, start-problem, removal, removal-notices,
// removal-silent, removal-silent-disks, options, options-notices, license,
// language-list (the start page with the language list open), progress, done, done-removal,
// failed (everything undone) and failed-not-undone. The window is the adapter that draws it, so
// that focus and pop-ups behave as in the real window.
std::shared_ptr<qv::toolkit::Component> make_setup_window(const Options& o, const Adapter& adapter) {
  auto made = qv::ui::new_setup_window([&adapter](std::shared_ptr<qv::toolkit::Component> root) {
    adapter->set_component(std::move(root));
    return qv::Result<std::shared_ptr<qv::toolkit::WindowAdapter>>(adapter);
  });
  if (!made) return nullptr;
  auto w = *made;
  qv::ui::apply_ui_language(*w, o.language, {"Segoe UI", "Segoe UI Light"});
  w->this_version.set("1.3.1");
  w->dark.set(o.dark);
  // Each language in the family the font table gives it (the fallback chain serves the rest).
  w->languages.set(qv::ui::language_rows([](std::string_view code) {
    return qv::font_families_for(code, [](std::string_view file) { return file != "SegUIVar.ttf"; }).regular;
  }));
  w->language_index.set(qv::toolkit::current_translation_index().get_untracked());
  w->license_text.set(o.text.empty() ? std::string(qv::ui::built_in_license_text()) : o.text);
  using qv::ui::PageState;
  auto page = [&](PageState p) { w->page.set(static_cast<int>(p)); };
  w->folder.set(o.folder.empty() ? "C:\\Program Files\\Quolix RamDisk" : o.folder);
  if (o.state == "update") w->installed_version.set("1.2.0");
  // The start page's notices: an update that ejects the disks of a driver of another version.
  if (o.state == "start-notices") {
    w->installed_version.set("1.2.0");
    w->installed_driver_kind.set(2);
    w->disk_count.set(3);
    w->other_driver.set(true);
  }
  if (o.state == "start-problem") w->startup_problem.set(1);
  // The same version installed again.
  if (o.state == "again") w->installed_version.set("1.3.1");
  // An update while the service is still asked for its disks.
  if (o.state == "update-asking") {
    w->installed_version.set("1.2.0");
    w->checking_machine.set(true);
  }
  // A service that did not answer within the limit: an update cannot start; a removal stops it,
  // unless the driver holds RAM disks.
  if (o.state == "update-silent") {
    w->installed_version.set("1.2.0");
    w->service_silent.set(true);
  }
  if (o.state == "removal-silent" || o.state == "removal-silent-disks") {
    w->installed_version.set("1.2.0");
    w->uninstalling.set(true);
    w->service_silent.set(true);
    w->driver_has_disks.set(o.state == "removal-silent-disks");
  }
  if (o.state == "removal-notices") {
    w->installed_version.set("1.2.0");
    w->uninstalling.set(true);
    w->disk_count.set(2);
    w->ram_disk_folder_users.set("anna, ben");
  }
  if (o.state == "removal") {
    w->installed_version.set("1.2.0");
    w->uninstalling.set(true);
  }
  if (o.state == "options") page(PageState::Options);
  // A long folder with other files in it, no shortcuts (so no scope chooser) and no start with
  // Windows (the notification-area row dimmed).
  if (o.state == "options-notices") {
    w->folder.set("D:\\Very long folder names\\that do not fit into the row\\Tools\\Quolix RamDisk");
    w->folder_problem.set(2);
    w->start_menu_shortcut.set(false);
    w->desktop_shortcut.set(false);
    w->start_with_windows.set(false);
    page(PageState::Options);
  }
  if (o.state == "license") page(PageState::License);
  // A job in its third step: rows done, running and pending.
  if (o.state == "progress") {
    page(PageState::Progress);
    w->progress_step.set(2);
  }
  // The job reports 99 when it has succeeded, then the done page shows.
  if (o.state == "done" || o.state == "done-removal") {
    if (o.state == "done-removal") {
      w->installed_version.set("1.2.0");
      w->uninstalling.set(true);
    }
    page(PageState::Progress);
    w->progress_step.set(99);
    page(PageState::Done);
  }
  // A failed job's text, and whether all was undone, as the window takes them from the job.
  if (o.state == "failed" || o.state == "failed-not-undone") {
    std::string text =
        o.text.empty() ? "starting the service: the service did not start in time (os error 1053)" : o.text;
    if (o.state == "failed-not-undone") text += "\n" + std::string(qv::NOT_ALL_UNDONE);
    page(PageState::Progress);
    w->rolled_back.set(o.state != "failed-not-undone");
    w->error_text.set(text);
    page(PageState::Failed);
  }
  // Without an event loop the change handlers (the colour scheme among them) run here.
  qv::toolkit::flush_change_handlers();
  return w;
}

// The language list opens as a click on the field opens it.
void open_language_list(qv::toolkit::Component& component, qv::toolkit::HeadlessWindowAdapter& adapter) {
  auto& w = static_cast<qv::ui::SetupWindow&>(component);
  const auto& box = w.language_box.instance();
  if (!box) return;
  const auto field = adapter.window().item_rect(qv::toolkit::ItemWeak{box, 0});
  if (!field) return;
  adapter.click(field->x + field->width / 2, field->y + field->height / 2);
  qv::toolkit::flush_change_handlers();
}

struct Scene {
  const char* name;
  float width, height;  // the size when none is given
  // Makes the component and puts it into the adapter's window.
  std::function<std::shared_ptr<qv::toolkit::Component>(const Options&, const Adapter&)> make;
  // Enlarges the size to what the component asks for, as its window would (none: keep it).
  std::function<void(qv::toolkit::Component&, float& width, float& height)> fit = {};
};

void fit_setup_window(qv::toolkit::Component& component, float& width, float& height) {
  auto& w = static_cast<qv::ui::SetupWindow&>(component);
  width = std::max(width, w.preferred_width.get());
  height = std::max(height, w.content_height.get());
}

const Scene scenes[] = {
    {"sample", 360, 240,
     [](const Options& o, const Adapter& adapter) {
       auto sample = qv::toolkit::demo::SampleWindow::create();
       adapter->set_component(sample);
       sample->body_text.set(o.text.empty()
                                 ? "The toolkit draws this window with its own software renderer: "
                                   "rounded and bordered rectangles, text with word wrap, and input."
                                 : o.text);
       return sample;
     }},
    {"setup", 560, 360, make_setup_window, fit_setup_window},
};

// A pixel differs when one of its channels differs by more than this (of 255).
constexpr int TOLERANCE = 0;

// Compares the rendering with the picture; when they differ, writes the difference: the picture
// faded, with the differing pixels in magenta (or the rendering itself when the sizes differ).
int compare(const qv::toolkit::RgbaPicture& drawn, const std::string& picture, const std::string& out) {
  auto expected = qv::toolkit::read_png(picture);
  if (!expected) {
    std::fprintf(stderr, "snapshot: %s\n", expected.error().message.c_str());
    (void)qv::toolkit::write_png(drawn, out);
    return 1;
  }
  if (expected->width != drawn.width || expected->height != drawn.height) {
    std::fprintf(stderr, "snapshot: %s is %dx%d, the rendering %dx%d (written to %s)\n", picture.c_str(),
                 expected->width, expected->height, drawn.width, drawn.height, out.c_str());
    (void)qv::toolkit::write_png(drawn, out);
    return 1;
  }
  qv::toolkit::RgbaPicture difference = *expected;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < drawn.rgba.size(); i += 4) {
    bool differs = false;
    for (std::size_t c = 0; c < 4; ++c)
      differs = differs || std::abs(int{drawn.rgba[i + c]} - int{expected->rgba[i + c]}) > TOLERANCE;
    unsigned char* d = &difference.rgba[i];
    if (differs) {
      ++differing;
      d[0] = 255, d[1] = 0, d[2] = 255, d[3] = 255;
    } else {
      for (std::size_t c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(255 - (255 - d[c]) / 4);
    }
  }
  if (differing == 0) return 0;
  std::fprintf(stderr, "snapshot: %zu pixels differ from %s (the difference: %s)\n", differing,
               picture.c_str(), out.c_str());
  (void)qv::toolkit::write_png(difference, out);
  return 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: snapshot [--scene=NAME] [--width=W] [--height=H] [--scale=S] [--text=T] [--state=S] "
               "[--folder=PATH] [--dark] [--language=CODE] [--compare=PICTURE] <out.png>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::string_view name) -> const char* {
      return arg.substr(0, name.size()) == name ? argv[i] + name.size() : nullptr;
    };
    if (const char* v = value("--scene="))
      o.scene = v;
    else if (const char* v = value("--width="))
      o.width = std::strtof(v, nullptr);
    else if (const char* v = value("--height="))
      o.height = std::strtof(v, nullptr);
    else if (const char* v = value("--scale="))
      o.scale = std::strtof(v, nullptr);
    else if (const char* v = value("--text="))
      o.text = v;
    else if (const char* v = value("--state="))
      o.state = v;
    else if (const char* v = value("--folder="))
      o.folder = v;
    else if (const char* v = value("--language="))
      o.language = v;
    else if (const char* v = value("--compare="))
      o.compare = v;
    else if (arg == "--dark")
      o.dark = true;
    else if (!arg.empty() && arg[0] != '-' && o.out.empty())
      o.out = std::string(arg);
    else
      return usage();
  }
  const Scene* scene = nullptr;
  for (const Scene& s : scenes)
    if (o.scene == s.name) scene = &s;
  if (!scene) {
    std::fprintf(stderr, "snapshot: no scene %s\n", o.scene.c_str());
    return 2;
  }
  if (o.width <= 0) o.width = scene->width;
  if (o.height <= 0) o.height = scene->height;
  if (o.out.empty() || !(o.scale > 0) || o.scale > 8) return usage();
  auto adapter = std::make_shared<qv::toolkit::HeadlessWindowAdapter>(o.width, o.height, o.scale);
  auto component = scene->make(o, adapter);
  if (!component) {
    std::fprintf(stderr, "snapshot: the scene could not be made\n");
    return 1;
  }
  adapter->render_frame();  // makes the children, whose sizes the fit reads
  if (scene->fit) {
    float width = o.width, height = o.height;
    scene->fit(*component, width, height);
    adapter->set_size(width, height);
  }
  adapter->render_frame();
  if (o.scene == "setup" && o.state == "language-list") open_language_list(*component, *adapter);
  const qv::toolkit::Canvas frame = adapter->composed_frame();
  component->globals()->set_adapter(nullptr);
  if (!o.compare.empty()) return compare(qv::toolkit::straight_rgba(frame), o.compare, o.out);
  if (auto written = qv::toolkit::write_png(frame, o.out); !written) {
    std::fprintf(stderr, "snapshot: %s\n", written.error().message.c_str());
    return 1;
  }
  return 0;
}
