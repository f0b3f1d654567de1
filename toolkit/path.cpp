/*
 * Turns SVG-style path text into polylines in target coordinates, and those into polygons for a
 * canvas to fill. A reader hands out letters, numbers and flags; each command is resolved against
 * the current point in path units, curves and arcs are cut into straight pieces, and points are
 * transformed as they are stored. A stroke is built as one quad per segment plus discs, all wound
 * the same way so that overlaps add up instead of cancelling. Malformed text gives no result at
 * all, and drawing an image skips such a path.
 */
#include "toolkit/path.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace qv::toolkit {

namespace {

// A cursor over text that must outlive it. Each read first skips blanks and commas, so separators
// are optional and may repeat. A failed number can leave the cursor past a sign or dot, so the
// parser gives up at that point.
class PathReader {
 public:
  explicit PathReader(std::string_view text) : text_(text) {}
  void skip() {
    while (pos_ < text_.size() &&
           (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ','))
      ++pos_;
  }
  bool at_end() {
    skip();
    return pos_ >= text_.size();
  }
  bool at_number() {
    skip();
    if (pos_ >= text_.size()) return false;
    char c = text_[pos_];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
  }
  std::optional<char> command() {
    skip();
    if (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) return text_[pos_++];
    return std::nullopt;
  }
  // Finds the number's end by hand, because numbers may run together: "1.5.5-2" reads as 1.5, .5
  // and -2, since a second dot or a sign ends the one before.
  std::optional<float> number() {
    if (!at_number()) return std::nullopt;
    std::size_t start = pos_;
    if (text_[pos_] == '-' || text_[pos_] == '+') ++pos_;
    bool dot = false, digits = false;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        digits = true;
        ++pos_;
      } else if (c == '.' && !dot) {
        dot = true;
        ++pos_;
      } else {
        break;
      }
    }
    if (!digits) return std::nullopt;
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      // An e with no digits after it does not belong to the number; the cursor steps back to it,
      // and it is read as a command letter next.
      std::size_t save = pos_++;
      if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
      if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      } else {
        pos_ = save;
      }
    }
    // strtof needs a terminated string, which a view does not promise, hence the copy.
    return std::strtof(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
  }
  // Arc flags may be written without separators ("a1 1 0 01 5 5").
  std::optional<bool> flag() {
    skip();
    if (pos_ < text_.size() && (text_[pos_] == '0' || text_[pos_] == '1')) return text_[pos_++] == '1';
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Collects the polylines. Curve arithmetic stays in path units, and only move and line apply the
// transform, so a point must not be transformed before it is passed in. The transform is held by
// reference and must outlive the builder.
struct Builder {
  const PathTransform& transform;
  std::vector<Polyline> lines;
  float tolerance;  // in path units

  void move(PointF p) { lines.push_back({{transform.apply(p)}, false}); }
  void line(PointF p) {
    // Drawing before any move starts a subpath at the origin.
    if (lines.empty()) move({0, 0});
    lines.back().points.push_back(transform.apply(p));
  }
  void close() {
    if (!lines.empty()) lines.back().closed = true;
  }
  // The number of pieces grows with the square root of the length: length 20 at tolerance 0.2
  // gives 10. The limits keep a tiny curve from becoming one line and a huge one from flooding the
  // list.
  int steps_for(float length) const {
    return std::clamp(static_cast<int>(std::ceil(std::sqrt(length / tolerance))), 2, 64);
  }
  void cubic(PointF p0, PointF p1, PointF p2, PointF p3) {
    // The control polygon is never shorter than the curve, so it serves as a cheap upper bound for
    // the length.
    float length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                   std::hypot(p3.x - p2.x, p3.y - p2.y);
    int n = steps_for(length);
    // Starts at 1 because p0 is already the last stored point.
    for (int i = 1; i <= n; ++i) {
      float t = static_cast<float>(i) / n, u = 1 - t;
      line({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
            u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
    }
  }
  void quad(PointF p0, PointF p1, PointF p2) {
    float length = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y);
    int n = steps_for(length);
    for (int i = 1; i <= n; ++i) {
      float t = static_cast<float>(i) / n, u = 1 - t;
      line({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
    }
  }
  // The endpoint arc of SVG, turned into its centre form.
  void arc(PointF p0, float rx, float ry, float angle_degrees, bool large, bool sweep, PointF p1) {
    if (p0.x == p1.x && p0.y == p1.y) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
      line(p1);
      return;
    }
    const double phi = angle_degrees * std::numbers::pi / 180.0;
    const double c = std::cos(phi), s = std::sin(phi);
    // Puts the origin midway between the ends and turns the ellipse's axes onto the coordinate
    // axes. The start is then (x1, y1) and the end its negation.
    const double dx = (p0.x - p1.x) / 2.0, dy = (p0.y - p1.y) / 2.0;
    const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
    double rx2 = double(rx) * rx, ry2 = double(ry) * ry;
    double lambda = x1 * x1 / rx2 + y1 * y1 / ry2;
    double Rx = rx, Ry = ry;
    // Above 1 the ellipse is too small to reach both ends, so the radii grow until it just does.
    // Ends 10 apart with both radii 4 give 25 / 16, whose root 1.25 makes the radii 5.
    if (lambda > 1) {
      Rx *= std::sqrt(lambda);
      Ry *= std::sqrt(lambda);
      rx2 = Rx * Rx;
      ry2 = Ry * Ry;
    }
    double num = rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1;
    double den = rx2 * y1 * y1 + ry2 * x1 * x1;
    // After such growth num should be 0 and rounding may take it below, hence the max before the
    // root. Two centres are possible, one on each side of the chord; the sign of k, set from the
    // two flags, picks one.
    double k = den == 0 ? 0 : std::sqrt(std::max(0.0, num / den));
    if (large == sweep) k = -k;
    const double cxp = k * Rx * y1 / Ry, cyp = -k * Ry * x1 / Rx;
    const double cx = c * cxp - s * cyp + (p0.x + p1.x) / 2.0;
    const double cy = s * cxp + c * cyp + (p0.y + p1.y) / 2.0;
    auto angle = [](double ux, double uy, double vx, double vy) {
      double a = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
      return a;
    };
    const double theta = angle(1, 0, (x1 - cxp) / Rx, (y1 - cyp) / Ry);
    double delta = angle((x1 - cxp) / Rx, (y1 - cyp) / Ry, (-x1 - cxp) / Rx, (-y1 - cyp) / Ry);
    // atan2 answers the shorter way round. When its direction goes against the sweep flag, a full
    // turn is added or taken off: -90 degrees with sweep set becomes 270.
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;
    int n = steps_for(static_cast<float>(std::fabs(delta) * std::max(Rx, Ry) * 2));
    // No piece spans more than 11.25 degrees, so that small arcs stay round; a half circle gets at
    // least 16 pieces.
    n = std::max(n, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 16))));
    for (int i = 1; i <= n; ++i) {
      double t = theta + delta * i / n;
      double ex = Rx * std::cos(t), ey = Ry * std::sin(t);
      // The last point is the given end itself, so that rounding leaves no gap before the next
      // segment.
      if (i == n) {
        line(p1);
      } else {
        line({static_cast<float>(c * ex - s * ey + cx), static_cast<float>(s * ex + c * ey + cy)});
      }
    }
  }
};

}  // namespace

std::optional<std::vector<Polyline>> flatten_path(std::string_view commands, const PathTransform& transform) {
  float scale = std::max(std::fabs(transform.scale_x), std::fabs(transform.scale_y));
  // The tolerance is 0.2 target units expressed in path units: 0.1 at scale 2. The floor avoids
  // dividing by a scale of zero.
  Builder b{transform, {}, 0.2f / std::max(scale, 1e-3f)};
  PathReader r(commands);
  PointF current{0, 0}, start{0, 0}, last_control{0, 0};
  char previous = 0;
  char cmd = 0;
  while (!r.at_end()) {
    // Without a letter the previous command repeats: "L1 1 2 2" draws two lines.
    if (auto c = r.command()) {
      cmd = *c;
    } else if (cmd == 0 || cmd == 'Z' || cmd == 'z' || !r.at_number()) {
      return std::nullopt;  // numbers with no command, or after a close
    } else if (cmd == 'M') {
      cmd = 'L';  // numbers after a move are lines
    } else if (cmd == 'm') {
      cmd = 'l';
    }
    const bool rel = std::islower(static_cast<unsigned char>(cmd));
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
    // Relative values add to the current point, which moves only once the command has been drawn,
    // so all points of a relative curve count from its start.
    auto point = [&]() -> std::optional<PointF> {
      auto x = r.number();
      auto y = r.number();
      if (!x || !y) return std::nullopt;
      return rel ? PointF{current.x + *x, current.y + *y} : PointF{*x, *y};
    };
    switch (up) {
      case 'M': {
        auto p = point();
        if (!p) return std::nullopt;
        b.move(*p);
        current = start = *p;
        break;
      }
      case 'L': {
        auto p = point();
        if (!p) return std::nullopt;
        b.line(*p);
        current = *p;
        break;
      }
      case 'H': {
        auto x = r.number();
        if (!x) return std::nullopt;
        current.x = rel ? current.x + *x : *x;
        b.line(current);
        break;
      }
      case 'V': {
        auto y = r.number();
        if (!y) return std::nullopt;
        current.y = rel ? current.y + *y : *y;
        b.line(current);
        break;
      }
      case 'C': {
        // Declarators in one statement are evaluated left to right, and the order of reading
        // depends on it.
        auto p1 = point(), p2 = point(), p3 = point();
        if (!p1 || !p2 || !p3) return std::nullopt;
        b.cubic(current, *p1, *p2, *p3);
        last_control = *p2;
        current = *p3;
        break;
      }
      case 'S': {
        // Mirrors the last control point about the current point: at (10, 0) with last control (8,
        // 3) it is (12, -3). After any command but C or S, last_control does not belong to a cubic
        // curve and the current point stands in.
        PointF p1 = (previous == 'C' || previous == 'S')
                        ? PointF{2 * current.x - last_control.x, 2 * current.y - last_control.y}
                        : current;
        auto p2 = point(), p3 = point();
        if (!p2 || !p3) return std::nullopt;
        b.cubic(current, p1, *p2, *p3);
        last_control = *p2;
        current = *p3;
        break;
      }
      case 'Q': {
        auto p1 = point(), p2 = point();
        if (!p1 || !p2) return std::nullopt;
        b.quad(current, *p1, *p2);
        last_control = *p1;
        current = *p2;
        break;
      }
      case 'T': {
        PointF p1 = (previous == 'Q' || previous == 'T')
                        ? PointF{2 * current.x - last_control.x, 2 * current.y - last_control.y}
                        : current;
        auto p2 = point();
        if (!p2) return std::nullopt;
        b.quad(current, p1, *p2);
        // Stores the derived control point, so that a following T mirrors this one in turn.
        last_control = p1;
        current = *p2;
        break;
      }
      case 'A': {
        auto rx = r.number(), ry = r.number(), angle = r.number();
        auto large = r.flag(), sweep = r.flag();
        auto p = point();
        if (!rx || !ry || !angle || !large || !sweep || !p) return std::nullopt;
        b.arc(current, *rx, *ry, *angle, *large, *sweep, *p);
        current = *p;
        break;
      }
      case 'Z': {
        b.close();
        current = start;
        // A new segment after Z starts at the subpath's start.
        if (!r.at_end() && r.at_number()) return std::nullopt;
        // Opens a new subpath, so that drawing can go on without a move and does not extend the
        // closed line.
        b.move(current);
        break;
      }
      default:
        return std::nullopt;
    }
    previous = up;
  }
  // Drops lone points, left by a move with nothing drawn after it or by the subpath opened after a
  // close.
  std::erase_if(b.lines, [](const Polyline& l) { return l.points.size() < 2; });
  return std::move(b.lines);
}

PathTransform fit_view_box(float view_x, float view_y, float view_width, float view_height,
                           const RectF& into) {
  // Without a usable box nothing is scaled; the path is only moved to the target's corner.
  if (view_width <= 0 || view_height <= 0) return {1, 1, into.x, into.y};
  // The smaller ratio keeps the proportions and the whole box inside, and the spare room is split
  // evenly. A 24 x 24 box at the origin, fitted into 48 x 96 there, gets scale 2 and is moved down
  // by 24.
  float scale = std::min(into.width / view_width, into.height / view_height);
  float dx = into.x + (into.width - view_width * scale) / 2 - view_x * scale;
  float dy = into.y + (into.height - view_height * scale) / 2 - view_y * scale;
  return {scale, scale, dx, dy};
}

namespace {

// The shoelace sum; its sign tells the winding, which orient uses to turn contours one way.
float signed_area(const Contour& c) {
  float area = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const PointF& a = c[i];
    const PointF& b = c[(i + 1) % c.size()];
    area += a.x * b.y - b.x * a.y;
  }
  return area / 2;
}

void orient(Contour& c) {
  if (signed_area(c) < 0) std::reverse(c.begin(), c.end());
}

Contour disc(PointF centre, float radius) {
  // Four corners per unit of radius, within limits: radius 3 gives 12.
  int n = std::clamp(static_cast<int>(radius * 4), 8, 48);
  Contour c;
  for (int i = 0; i < n; ++i) {
    double t = 2 * std::numbers::pi * i / n;
    c.push_back({centre.x + radius * static_cast<float>(std::cos(t)),
                 centre.y + radius * static_cast<float>(std::sin(t))});
  }
  return c;
}

}  // namespace

std::vector<Contour> stroke_polylines(const std::vector<Polyline>& lines, float width, LineCap cap) {
  std::vector<Contour> out;
  const float hw = width / 2;
  if (hw <= 0) return out;
  for (const Polyline& line : lines) {
    const auto& pts = line.points;
    const std::size_t n = pts.size();
    // A closed line has one more segment, from its last point to its first. An open line must not
    // be empty, or n - 1 would wrap.
    const std::size_t segments = line.closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      PointF a = pts[i], b = pts[(i + 1) % n];
      float dx = b.x - a.x, dy = b.y - a.y;
      float len = std::hypot(dx, dy);
      // Too short to have a direction, and dividing by the length could blow up. The discs below
      // still cover its points.
      if (len < 1e-6f) continue;
      float ux = dx / len, uy = dy / len;
      // A square cap lengthens the outer ends by half the width; inner joints stay where they are.
      if (!line.closed && cap == LineCap::Square) {
        if (i == 0) a = {a.x - ux * hw, a.y - uy * hw};
        if (i + 1 == segments) b = {b.x + ux * hw, b.y + uy * hw};
      }
      // The direction turned by a right angle and scaled to half the width, so the quad spans the
      // full width.
      float nx = -uy * hw, ny = ux * hw;
      Contour quad{{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
      orient(quad);
      out.push_back(std::move(quad));
    }
    // Round joins at inner vertices (every vertex of a closed line), caps at the ends.
    for (std::size_t i = 0; i < n; ++i) {
      bool end = !line.closed && (i == 0 || i + 1 == n);
      // Butt ends stay flat, and Square ends were already lengthened with their quads.
      if (end && cap != LineCap::Round) continue;
      if (!end || cap == LineCap::Round) {
        Contour d = disc(pts[i], hw);
        orient(d);
        out.push_back(std::move(d));
      }
    }
  }
  return out;
}

// The closed flag plays no part in filling. Points keep their own direction, unlike stroke pieces,
// since turning a contour could change which areas count as holes.
std::vector<Contour> fill_contours(const std::vector<Polyline>& lines) {
  std::vector<Contour> out;
  for (const Polyline& line : lines) out.push_back(line.points);
  return out;
}

void draw_vector_image(Canvas& canvas, const VectorImage& image, const RectF& dest, Color tint) {
  PathTransform t = fit_view_box(image.view_x, image.view_y, image.view_width, image.view_height, dest);
  for (const VectorPath& path : image.paths) {
    auto lines = flatten_path(path.commands, t);
    if (!lines) continue;
    if (path.fill && path.fill->a) {
      // A tint that is not fully transparent replaces the path's colour, with the path's own alpha
      // handed on as a fraction; otherwise the path keeps its colour.
      Color c = tint.a ? tint.with_alpha(path.fill->a / 255.0f) : *path.fill;
      canvas.fill_polygon(fill_contours(*lines), c);
    }
    if (path.stroke && path.stroke->a && path.stroke_width > 0) {
      Color c = tint.a ? tint.with_alpha(path.stroke->a / 255.0f) : *path.stroke;
      // The points are already in target units, so the width is scaled to match. fit_view_box
      // scales both axes alike, which makes one factor enough.
      canvas.fill_polygon(stroke_polylines(*lines, path.stroke_width * t.scale_x, path.line_cap), c);
    }
  }
}

}  // namespace qv::toolkit
