// SPDX-License-Identifier: MIT
#include "tools/make-icon/svg_simplify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace MakeIcon {
namespace {

struct Point {
  double x = 0, y = 0;
};

// One command of a path as Cairo writes them: M, L and C with absolute points, Z.
struct Segment {
  char cmd = 'M';
  Point p[3];
  int points() const { return cmd == 'C' ? 3 : cmd == 'Z' ? 0 : 1; }
  Point end() const { return p[points() - 1]; }
};

struct Element {
  std::size_t begin = 0, end = 0;  // the element's span in the text
  std::string attrs;               // every attribute but d and transform, as written
  bool transformed = false;        // a transform is left on the element
  std::string transform;
  double scale = 1;                // of that transform
  std::vector<Segment> segs;
  bool paintServer = false;  // a gradient or a clip that is placed in the element's own space
  int shape = -1;            // the shared shape it draws, or -1: written alone
  Point offset;              // where it draws that shape, from where the shape is defined
};

struct Shape {
  int owner = 0;  // the element whose points define it
  int uses = 0;
};

// The value of attribute `name` in `text` (which holds attributes only), and its span.
bool Attribute(const std::string& text, const std::string& name, std::string& value, std::size_t& from, std::size_t& to) {
  std::size_t at = 0;
  while ((at = text.find(name + "=\"", at)) != std::string::npos) {
    if (at == 0 || text[at - 1] == ' ') {
      const std::size_t open = at + name.size() + 2;
      const std::size_t close = text.find('"', open);
      if (close == std::string::npos) return false;
      value = text.substr(open, close - open);
      from = at;
      to = close + 1;
      return true;
    }
    at += name.size();
  }
  return false;
}

bool ParsePath(const std::string& d, std::vector<Segment>& out) {
  std::istringstream in(d);
  std::string token;
  while (in >> token) {
    if (token.size() != 1) return false;
    Segment s;
    s.cmd = token[0];
    if (s.cmd != 'M' && s.cmd != 'L' && s.cmd != 'C' && s.cmd != 'Z') return false;
    for (int i = 0; i < s.points(); ++i)
      if (!(in >> s.p[i].x >> s.p[i].y)) return false;
    out.push_back(s);
  }
  return !out.empty() && out.front().cmd == 'M';
}

bool ParseMatrix(const std::string& text, double m[6]) {
  if (std::sscanf(text.c_str(), "matrix(%lf,%lf,%lf,%lf,%lf,%lf)", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]) != 6) return false;
  return std::all_of(m, m + 6, [](double v) { return std::isfinite(v); });
}

// A rotation, a uniform scale and maybe a mirror: lengths scale alike in every direction, so
// a stroke drawn through it is the same stroke, its width scaled, drawn without it.
bool IsSimilarity(const double m[6]) {
  const double a = m[0] * m[0] + m[1] * m[1], c = m[2] * m[2] + m[3] * m[3];
  return a > 0 && std::abs(a - c) <= 1e-6 * a && std::abs(m[0] * m[2] + m[1] * m[3]) <= 1e-6 * a;
}

Point Apply(const double m[6], Point p) { return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]}; }

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// Scales the stroke width an element's attributes give (in a style or as an attribute).
void ScaleStrokeWidth(std::string& attrs, double s) {
  for (const std::string key : {"stroke-width:", "stroke-width=\""}) {
    std::size_t at = attrs.find(key);
    if (at == std::string::npos) continue;
    at += key.size();
    char* end = nullptr;
    const double w = std::strtod(attrs.c_str() + at, &end);
    attrs.replace(at, static_cast<std::size_t>(end - (attrs.c_str() + at)), Number(w * s));
  }
}

// The same commands at the same points, `offset` apart (within `eps`).
bool SameShape(const std::vector<Segment>& a, const std::vector<Segment>& b, double eps, Point& offset) {
  if (a.size() != b.size()) return false;
  offset = {b[0].p[0].x - a[0].p[0].x, b[0].p[0].y - a[0].p[0].y};
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].cmd != b[i].cmd) return false;
    for (int k = 0; k < a[i].points(); ++k)
      if (std::abs(b[i].p[k].x - a[i].p[k].x - offset.x) > eps || std::abs(b[i].p[k].y - a[i].p[k].y - offset.y) > eps)
        return false;
  }
  return true;
}

// Ramer-Douglas-Peucker: which of pts[first..last] to keep (the two ends always).
void Keep(const std::vector<Point>& pts, std::size_t first, std::size_t last, double tol, std::vector<bool>& keep) {
  if (last <= first + 1) return;
  const Point a = pts[first], b = pts[last];
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  double worst = -1;
  std::size_t at = first;
  for (std::size_t i = first + 1; i < last; ++i) {
    const double dist = len > 0 ? std::abs(dx * (pts[i].y - a.y) - dy * (pts[i].x - a.x)) / len : std::hypot(pts[i].x - a.x, pts[i].y - a.y);
    if (dist > worst) {
      worst = dist;
      at = i;
    }
  }
  if (worst <= tol) return;
  keep[at] = true;
  Keep(pts, first, at, tol, keep);
  Keep(pts, at, last, tol, keep);
}

// Drops the points of each run of straight lines that lie within `tol` of the line between
// the points kept around them.
std::vector<Segment> Simplify(const std::vector<Segment>& segs, double tol) {
  std::vector<Segment> out;
  std::size_t i = 0;
  while (i < segs.size()) {
    if (segs[i].cmd != 'L') {
      out.push_back(segs[i++]);
      continue;
    }
    // A run of lines from the point before it.
    std::size_t j = i;
    while (j < segs.size() && segs[j].cmd == 'L') ++j;
    std::vector<Point> pts{out.back().end()};
    for (std::size_t k = i; k < j; ++k) pts.push_back(segs[k].p[0]);
    std::vector<bool> keep(pts.size(), false);
    keep.back() = true;
    Keep(pts, 0, pts.size() - 1, tol, keep);
    for (std::size_t k = 1; k < pts.size(); ++k)
      if (keep[k]) out.push_back(segs[i + k - 1]);
    i = j;
  }
  return out;
}

// Numbers as whole multiples of 10^-decimals, written short: "1.5", "-.25", "3".
class PathWriter {
 public:
  explicit PathWriter(int decimals) : decimals_(decimals), unit_(std::pow(10.0, decimals)) {}
  long long Grid(double v) const { return std::llround(v * unit_); }
  void Command(char c) {
    out_ += c;
    needSpace_ = false;
  }
  void Value(long long q) {
    std::string digits = std::to_string(q < 0 ? -q : q);
    if (decimals_ > 0) {
      if (static_cast<int>(digits.size()) <= decimals_) digits.insert(0, static_cast<std::size_t>(decimals_ + 1) - digits.size(), '0');
      digits.insert(digits.size() - static_cast<std::size_t>(decimals_), ".");
      while (digits.back() == '0') digits.pop_back();
      if (digits.back() == '.') digits.pop_back();
      if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
    }
    if (q < 0) {
      out_ += '-';
    } else if (needSpace_ && !(digits[0] == '.' && lastHasDot_)) {
      out_ += ' ';
    }
    out_ += digits;
    lastHasDot_ = digits.find('.') != std::string::npos;
    needSpace_ = true;
  }
  const std::string& Text() const { return out_; }

 private:
  int decimals_;
  double unit_;
  std::string out_;
  bool needSpace_ = false;
  bool lastHasDot_ = false;
};

std::string WritePath(const std::vector<Segment>& segs, double tol) {
  // Decimals for a rounding error of at most half the tolerance.
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(tol / 2))), 0, 6);
  PathWriter w(decimals);
  long long cx = 0, cy = 0, sx = 0, sy = 0;
  char last = 0;
  for (const Segment& s : segs) {
    if (s.cmd == 'M') {
      cx = sx = w.Grid(s.p[0].x);
      cy = sy = w.Grid(s.p[0].y);
      w.Command('M');
      w.Value(cx);
      w.Value(cy);
      last = 'M';
    } else if (s.cmd == 'Z') {
      w.Command('z');
      cx = sx;
      cy = sy;
      last = 'z';
    } else {
      const char c = s.cmd == 'L' ? 'l' : 'c';
      if (c != last) w.Command(c);
      long long ex = cx, ey = cy;
      for (int k = 0; k < s.points(); ++k) {
        const long long x = w.Grid(s.p[k].x), y = w.Grid(s.p[k].y);
        w.Value(x - cx);
        w.Value(y - cy);
        ex = x;
        ey = y;
      }
      cx = ex;
      cy = ey;
      last = c;
    }
  }
  return w.Text();
}
}  // namespace

std::string SimplifySvg(const std::string& svg, double tolerance) {
  std::vector<Element> elems;
  for (std::size_t at = svg.find("<path "); at != std::string::npos; at = svg.find("<path ", at + 1)) {
    const std::size_t close = svg.find('>', at);
    if (close == std::string::npos || svg[close - 1] != '/') continue;
    Element e;
    e.begin = at;
    e.end = close + 1;
    e.attrs = svg.substr(at + 6, close - 1 - (at + 6));
    std::string d;
    std::size_t from = 0, to = 0;
    if (!Attribute(e.attrs, "d", d, from, to) || !ParsePath(d, e.segs)) continue;
    e.attrs.erase(from, to - from);
    e.paintServer = e.attrs.find("url(") != std::string::npos;
    if (Attribute(e.attrs, "transform", e.transform, from, to)) {
      double m[6];
      if (!ParseMatrix(e.transform, m)) continue;
      e.attrs.erase(from, to - from);
      e.scale = std::sqrt(std::abs(m[0] * m[3] - m[1] * m[2]));
      if (!e.paintServer && IsSimilarity(m)) {
        for (Segment& s : e.segs)
          for (int k = 0; k < s.points(); ++k) s.p[k] = Apply(m, s.p[k]);
        ScaleStrokeWidth(e.attrs, e.scale);
        e.scale = 1;
      } else {
        e.transformed = true;
      }
    }
    while (!e.attrs.empty() && e.attrs.back() == ' ') e.attrs.pop_back();
    while (!e.attrs.empty() && e.attrs.front() == ' ') e.attrs.erase(0, 1);
    elems.push_back(std::move(e));
  }

  // Shapes drawn more than once. An element whose paint is placed in its own space (a gradient)
  // must draw its shape where the shape is defined, so those are matched first and define the
  // shapes; the others may draw one anywhere.
  const double eps = tolerance / 10;
  std::vector<Shape> shapes;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < elems.size(); ++i) {
      Element& e = elems[i];
      if (e.transformed || e.paintServer != (pass == 0)) continue;
      for (std::size_t s = 0; s < shapes.size() && e.shape < 0; ++s) {
        Point offset;
        if (!SameShape(elems[static_cast<std::size_t>(shapes[s].owner)].segs, e.segs, eps, offset)) continue;
        if (e.paintServer && (std::abs(offset.x) > eps || std::abs(offset.y) > eps)) continue;
        e.shape = static_cast<int>(s);
        e.offset = offset;
        ++shapes[s].uses;
      }
      if (e.shape < 0) {
        e.shape = static_cast<int>(shapes.size());
        shapes.push_back({static_cast<int>(i), 1});
      }
    }
  }

  const std::string href = svg.find("xmlns:xlink=") != std::string::npos ? "xlink:href" : "href";
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(tolerance / 2))), 0, 6);
  const double unit = std::pow(10.0, decimals);
  std::string defs;
  std::vector<int> shapeIds(shapes.size(), -1);
  int next = 0;
  for (std::size_t s = 0; s < shapes.size(); ++s) {
    if (shapes[s].uses < 2) continue;
    shapeIds[s] = next++;
    const Element& owner = elems[static_cast<std::size_t>(shapes[s].owner)];
    defs += "<path id=\"shape" + std::to_string(shapeIds[s]) + "\" d=\"" + WritePath(Simplify(owner.segs, tolerance), tolerance) + "\"/>\n";
  }

  std::string out;
  std::size_t copied = 0;
  for (const Element& e : elems) {
    out.append(svg, copied, e.begin - copied);
    copied = e.end;
    const int id = e.shape >= 0 ? shapeIds[static_cast<std::size_t>(e.shape)] : -1;
    if (id >= 0) {
      out += "<use " + href + "=\"#shape" + std::to_string(id) + "\"";
      const long long x = std::llround(e.offset.x * unit), y = std::llround(e.offset.y * unit);
      if (x != 0) out += " x=\"" + Number(static_cast<double>(x) / unit) + "\"";
      if (y != 0) out += " y=\"" + Number(static_cast<double>(y) / unit) + "\"";
      out += " " + e.attrs + "/>";
    } else {
      const double tol = tolerance / e.scale;
      out += "<path " + e.attrs + " d=\"" + WritePath(Simplify(e.segs, tol), tol) + "\"";
      if (e.transformed) out += " transform=\"" + e.transform + "\"";
      out += "/>";
    }
  }
  out.append(svg, copied, std::string::npos);

  if (!defs.empty()) {
    std::size_t at = out.find("<defs>");
    if (at != std::string::npos) {
      out.insert(at + 6, "\n" + defs);
    } else {
      at = out.find('>', out.find("<svg"));
      out.insert(at + 1, "\n<defs>\n" + defs + "</defs>");
    }
  }
  return out;
}

}  // namespace MakeIcon
