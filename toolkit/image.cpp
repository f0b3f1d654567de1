/*
 * Turns SVG text into a vector image in one forward scan over its tags, without building a tree. A
 * stack of attribute sets carries what groups pass down, and each shape is rewritten as path data,
 * so that a single path type holds them all. Without a positive view size there is no image,
 * whatever paths were read.
 */
#include "toolkit/image.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "common/fill.h"

namespace qv::toolkit {

namespace {

using Attributes = std::map<std::string, std::string, std::less<>>;

// An empty result means the text was not understood, which differs from "none": the caller
// replaces the former with black for a fill, but keeps the latter.
std::optional<Color> parse_color(std::string_view v) {
  if (v == "none" || v == "transparent") return Color{};
  if (v == "currentColor" || v == "black") return Color::rgb(0);
  if (v == "white") return Color::rgb(0xFFFFFF);
  if (v.size() == 7 && v[0] == '#')
    return Color::rgb(
        static_cast<std::uint32_t>(std::strtoul(std::string(v.substr(1)).c_str(), nullptr, 16)));
  if (v.size() == 4 && v[0] == '#') {
    auto h = static_cast<std::uint32_t>(std::strtoul(std::string(v.substr(1)).c_str(), nullptr, 16));
    std::uint32_t r = (h >> 8) & 15, g = (h >> 4) & 15, b = h & 15;
    // Times 17 doubles a hex digit: "#1a8" gives 1, 10 and 8, hence 17, 170 and 136, the same as
    // "#11aa88".
    return Color::rgb((r * 17) << 16 | (g * 17) << 8 | (b * 17));
  }
  return std::nullopt;
}

// The fallback serves only a missing attribute. Of a present one the leading number counts, so
// "12px" gives 12, and text without a number gives 0.
float number(const Attributes& a, std::string_view name, float fallback = 0) {
  auto it = a.find(name);
  if (it == a.end()) return fallback;
  return std::strtof(it->second.c_str(), nullptr);
}

// Reads the attributes of one tag, from just after its name to its end.
Attributes read_attributes(std::string_view tag) {
  Attributes result;
  std::size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '/')) ++i;
    std::size_t name_start = i;
    while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    std::string name(tag.substr(name_start, i - name_start));
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    // A name without a value is skipped. An empty name here means that only blanks or slashes were
    // left, so the tag is done.
    if (i >= tag.size() || tag[i] != '=') {
      if (name.empty()) break;
      continue;
    }
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    // A value without quotes ends the reading; the attributes found so far are kept.
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) break;
    char quote = tag[i++];
    std::size_t end = tag.find(quote, i);
    if (end == std::string_view::npos) break;
    result[name] = std::string(tag.substr(i, end - i));
    i = end + 1;
  }
  return result;
}

}  // namespace

std::optional<Image> Image::from_svg(std::string_view doc) {
  VectorImage image;
  bool have_view_box = false;
  std::vector<Attributes> inherited{{}};
  std::size_t pos = 0;
  while ((pos = doc.find('<', pos)) != std::string_view::npos) {
    std::size_t end = doc.find('>', pos);
    if (end == std::string_view::npos) break;
    std::string_view tag = doc.substr(pos + 1, end - pos - 1);
    pos = end + 1;
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      // The bottom set is never popped, so a stray closing tag cannot leave the stack empty for
      // the back() below.
      if (tag.substr(1, 1) == "g" && inherited.size() > 1) inherited.pop_back();
      continue;
    }
    std::size_t name_end = 0;
    while (name_end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[name_end])) &&
           tag[name_end] != '/')
      ++name_end;
    std::string_view name = tag.substr(0, name_end);
    Attributes own = read_attributes(tag.substr(name_end));
    // Starts from the enclosing group's set, which already includes its outer groups', then lets
    // the tag's own values win.
    Attributes a = inherited.back();
    for (auto& [k, v] : own) a[k] = v;
    bool self_closing = !tag.empty() && tag.back() == '/';

    if (name == "svg") {
      if (auto it = own.find("viewBox"); it != own.end()) {
        std::string box = it->second;
        // strtof skips blanks but stops at a comma. With blanks, "0,0,24,24" reads as four
        // numbers, each call moving p past the one it took; missing numbers read as 0, which fails
        // the size check below.
        for (char& c : box)
          if (c == ',') c = ' ';
        char* p = box.data();
        image.view_x = std::strtof(p, &p);
        image.view_y = std::strtof(p, &p);
        image.view_width = std::strtof(p, &p);
        image.view_height = std::strtof(p, &p);
        have_view_box = image.view_width > 0 && image.view_height > 0;
      } else if (own.count("width") && own.count("height")) {
        image.view_width = number(own, "width");
        image.view_height = number(own, "height");
        have_view_box = image.view_width > 0 && image.view_height > 0;
      }
      // Replaces the current level, so that a fill or stroke on the svg tag reaches the shapes
      // inside it.
      inherited.back() = a;
      continue;
    }
    if (name == "g") {
      // A self-closing group has no closing tag to pop its level, so it must not push one.
      if (!self_closing) inherited.push_back(a);
      continue;
    }
    std::string d;
    if (name == "path") {
      d = a.count("d") ? a["d"] : "";
    } else if (name == "circle" || name == "ellipse") {
      float cx = number(a, "cx"), cy = number(a, "cy");
      float rx = name == "circle" ? number(a, "r") : number(a, "rx");
      float ry = name == "circle" ? rx : number(a, "ry");
      // Two half arcs, because an arc that ends where it starts draws nothing. Centre 12, 12 and
      // radius 10 run from 2, 12 to 22, 12 and back.
      d = fill("M{} {}A{} {} 0 1 0 {} {}A{} {} 0 1 0 {} {}Z", std::to_string(cx - rx), std::to_string(cy),
               std::to_string(rx), std::to_string(ry), std::to_string(cx + rx), std::to_string(cy),
               std::to_string(rx), std::to_string(ry), std::to_string(cx - rx), std::to_string(cy));
    } else if (name == "rect") {
      float x = number(a, "x"), y = number(a, "y"), w = number(a, "width"), h = number(a, "height");
      // One radius serves both axes: rx, or ry when rx is absent, held to half the shorter side. A
      // 20 by 10 rectangle with rx 8 gets 5.
      float rx = std::min(number(a, "rx", number(a, "ry")), std::min(w, h) / 2);
      // Path data from numbers; each value is written out and joined by blanks.
      auto path_of = [](std::initializer_list<std::pair<const char*, std::vector<float>>> parts) {
        std::string out;
        for (const auto& [command, values] : parts) {
          out.append(command);
          for (float v : values) {
            // Whole numbers stay whole: arc flags must read "0" or "1".
            if (v == static_cast<float>(static_cast<long>(v)))
              out.append(std::to_string(static_cast<long>(v)));
            else
              out.append(std::to_string(v));
            out.push_back(' ');
          }
        }
        return out;
      };
      if (rx > 0) {
        // Clockwise from the top edge, each side stopping one radius short of its corner. At 0, 0
        // with size 24 by 24 and radius 3 it begins "M3 0 H21 A3 3 0 0 1 24 3 V21".
        d = path_of({{"M", {x + rx, y}},
                     {"H", {x + w - rx}},
                     {"A", {rx, rx, 0, 0, 1, x + w, y + rx}},
                     {"V", {y + h - rx}},
                     {"A", {rx, rx, 0, 0, 1, x + w - rx, y + h}},
                     {"H", {x + rx}},
                     {"A", {rx, rx, 0, 0, 1, x, y + h - rx}},
                     {"V", {y + rx}},
                     {"A", {rx, rx, 0, 0, 1, x + rx, y}},
                     {"Z", {}}});
      } else {
        d = path_of({{"M", {x, y}}, {"H", {x + w}}, {"V", {y + h}}, {"H", {x}}, {"Z", {}}});
      }
    } else if (name == "line") {
      d = "M";
      for (const char* k : {"x1", "y1"}) d.append(std::to_string(number(a, k))).push_back(' ');
      d.push_back('L');
      for (const char* k : {"x2", "y2"}) d.append(std::to_string(number(a, k))).push_back(' ');
    } else if (name == "polyline" || name == "polygon") {
      // The points can follow the M as they stand, since path data reads further pairs after a
      // move as lines: "0,0 10,0 10,10" becomes "M0,0 10,0 10,10", and a polygon adds the Z that
      // closes it.
      d = "M";
      if (auto it = a.find("points"); it != a.end()) d.append(it->second);
      if (name == "polygon") d += "Z";
    } else {
      continue;
    }
    VectorPath path;
    path.commands = d;
    auto fill_it = a.find("fill");
    // A missing or unreadable fill is black, while an unreadable stroke stays unset.
    path.fill = fill_it == a.end() ? Color::rgb(0) : parse_color(fill_it->second).value_or(Color::rgb(0));
    if (auto it = a.find("stroke"); it != a.end()) path.stroke = parse_color(it->second);
    path.stroke_width = number(a, "stroke-width", 1);
    if (auto it = a.find("stroke-linecap"); it != a.end())
      path.line_cap = it->second == "round"    ? LineCap::Round
                      : it->second == "square" ? LineCap::Square
                                               : LineCap::Butt;
    if (auto it = a.find("opacity"); it != a.end()) {
      float o = std::strtof(it->second.c_str(), nullptr);
      if (path.fill) *path.fill = path.fill->with_alpha(o);
      if (path.stroke) *path.stroke = path.stroke->with_alpha(o);
    }
    image.paths.push_back(std::move(path));
  }
  if (!have_view_box) return std::nullopt;
  return Image::vector(std::move(image));
}

// A raster picture answers in its pixels, a vector one in view box units, and an image with
// neither gives 0.
float Image::natural_width() const {
  if (raster_) return static_cast<float>(raster_->width);
  if (vector_) return vector_->view_width;
  return 0;
}

float Image::natural_height() const {
  if (raster_) return static_cast<float>(raster_->height);
  if (vector_) return vector_->view_height;
  return 0;
}

}  // namespace qv::toolkit
