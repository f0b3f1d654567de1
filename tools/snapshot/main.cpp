// Renders a component to a PNG file through the headless window adapter.
// usage: snapshot [--width=W] [--height=H] [--scale=S] [--text=T] <out.png>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "toolkit/demo/sample_window.h"
#include "toolkit/headless_window.h"
#include "toolkit/png.h"

int main(int argc, char** argv) {
  float width = 360, height = 240, scale = 1;
  std::string out, text =
                       "The toolkit draws this window with its own software renderer: rounded and bordered "
                       "rectangles, text with word wrap, and input.";
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::string_view name) -> const char* {
      return arg.substr(0, name.size()) == name ? argv[i] + name.size() : nullptr;
    };
    if (const char* v = value("--width="))
      width = std::strtof(v, nullptr);
    else if (const char* v = value("--height="))
      height = std::strtof(v, nullptr);
    else if (const char* v = value("--scale="))
      scale = std::strtof(v, nullptr);
    else if (const char* v = value("--text="))
      text = v;
    else if (!arg.empty() && arg[0] != '-')
      out = std::string(arg);
    else {
      std::fprintf(stderr, "snapshot: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (out.empty() || !(width > 0) || !(height > 0) || !(scale > 0)) {
    std::fprintf(stderr, "usage: snapshot [--width=W] [--height=H] [--scale=S] [--text=T] <out.png>\n");
    return 2;
  }
  qv::toolkit::HeadlessWindowAdapter adapter(width, height, scale);
  auto sample = qv::toolkit::demo::SampleWindow::create();
  sample->body_text.set(text);
  adapter.set_component(sample);
  adapter.render_frame();
  if (auto written = qv::toolkit::write_png(adapter.canvas(), out); !written) {
    std::fprintf(stderr, "snapshot: %s\n", written.error().message.c_str());
    return 1;
  }
  return 0;
}
