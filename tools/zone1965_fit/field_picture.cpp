/*
 * Renders a zone's direction-1 refinement field as a binary PPM image. WriteFieldPicture sizes a
 * Canvas from the zone's bounding box, widened by a 20 km margin, at 500 m per pixel. It colours
 * each pixel by the size of the field at the pixel centre, dimmed outside the working area and
 * white on the 100 km circle. It then draws black arrows every 25 km inside the working area and
 * writes the file. The Canvas stores rows from the top down, and its Set drops points outside the
 * image, so arrows may run off the edge. Ramp maps the field size divided by kPictureFullScale
 * onto four colour stops.
 */
#include "tools/zone1965_fit/field_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "tools/zone1965_fit/elementary.h"

namespace zone1965_fit {

namespace {
// Ground size of a pixel, metres.
constexpr long double kPixelSize = 500;
// Margin about the working area's bounding box, metres.
constexpr long double kMargin = 20000;
// Spacing of the arrows, metres.
constexpr long double kArrowSpacing = 25000;
// Arrow length in pixels per metre of field.
constexpr double kArrowPixelsPerMetre = 60;

using Colour = std::array<unsigned char, 3>;

// Pixels are stored row-major with row 0 at the top. They start black, because each
// value-initialised colour array is all zeros.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(width * height) {}
  void Set(int x, int y, Colour c) {
    // Set clips silently, so a line that leaves the image is cut off rather than written out of
    // range. Get has no such check.
    if (x >= 0 && x < width_ && y >= 0 && y < height_) pixels_[y * width_ + x] = c;
  }
  Colour Get(int x, int y) const { return pixels_[y * width_ + x]; }
  void Line(double x0, double y0, double x1, double y1, Colour c) {
    // The step count is at least the longer pixel extent plus one, so successive samples are under
    // a pixel apart and the line has no gaps. For example, (0,0) to (10,3) takes 11 steps and sets
    // 12 points.
    const int steps =
        static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
    for (int s = 0; s <= steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      Set(static_cast<int>(std::lround(x0 + t * (x1 - x0))),
          static_cast<int>(std::lround(y0 + t * (y1 - y0))), c);
    }
  }
  void Write(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + path);
    // The P6 header gives width, height and a maximum of 255. Three bytes per pixel then follow in
    // row order.
    out << "P6\n" << width_ << ' ' << height_ << "\n255\n";
    for (const Colour& c : pixels_) out.write(reinterpret_cast<const char*>(c.data()), 3);
  }

 private:
  int width_, height_;
  std::vector<Colour> pixels_;
};

// A blue-green-yellow ramp over [0, 1].
Colour Ramp(double t) {
  t = std::clamp(t, 0.0, 1.0);
  constexpr std::array<std::array<double, 3>, 4> stops = {
      {{40, 30, 110}, {30, 120, 160}, {60, 180, 90}, {250, 230, 40}}};
  // For example, t = 0.5 gives x = 1.5, i = 1 and f = 0.5, which is halfway between the second and
  // third stops: (45, 150, 125).
  const double x = t * (stops.size() - 1);
  // The min keeps t = 1 (x = 3) on the last segment with f = 1, so the index never reads past the
  // last stop.
  const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(x), stops.size() - 2);
  const double f = x - i;
  Colour c;
  for (int k = 0; k < 3; ++k) {
    c[k] =
        static_cast<unsigned char>(std::lround(stops[i][k] + f * (stops[i + 1][k] - stops[i][k])));
  }
  return c;
}

Colour Dimmed(Colour c) {
  // A third of each channel plus 120 is at most 85 + 120 = 205, so it fits a byte and pulls every
  // colour toward light grey.
  return {static_cast<unsigned char>(c[0] / 3 + 120), static_cast<unsigned char>(c[1] / 3 + 120),
          static_cast<unsigned char>(c[2] / 3 + 120)};
}
}  // namespace

void WriteFieldPicture(const Zone& zone, const RefinementTable& direction1,
                       const std::string& path) {
  const PlanePoint lower = {zone.lower.X - kMargin, zone.lower.Y - kMargin};
  const PlanePoint upper = {zone.upper.X + kMargin, zone.upper.Y + kMargin};
  // The plane's X runs north and Y runs east, so the width comes from the Y extent and the height
  // from the X extent. A partial pixel is truncated away.
  const int width = static_cast<int>((upper.Y - lower.Y) / kPixelSize);
  const int height = static_cast<int>((upper.X - lower.X) / kPixelSize);
  Canvas canvas(width, height);
  // Easting to the right, northing up.
  auto ground = [&](int x, int y) {
    // The half pixel puts each sample at the pixel centre. The row count goes down from upper.X,
    // so northing decreases down the image.
    return PlanePoint{upper.X - (y + 0.5L) * kPixelSize, lower.Y + (x + 0.5L) * kPixelSize};
  };
  auto field = [&](PlanePoint p) {
    const PlanePoint q = EvaluateRefinement(direction1, p);
    return PlanePoint{q.X - p.X, q.Y - p.Y};
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const PlanePoint p = ground(x, y);
      const PlanePoint f = field(p);
      const Colour c = Ramp(static_cast<double>(elementary::Hypot(f.X, f.Y)) / kPictureFullScale);
      const bool inside = zone.InWorkingArea(p);
      const long double r = zone.DistanceFromOrigin(p);
      // A pixel is on the circle when its centre lies within 250 m of 100 km from the origin,
      // which gives a ring about one pixel wide.
      const bool on_circle = std::fabs(r - 100000) < kPixelSize / 2;
      canvas.Set(x, y, on_circle ? Colour{255, 255, 255} : inside ? c : Dimmed(c));
    }
  }
  const Colour black = {0, 0, 0};
  // The arrow grid starts at the box's own lower corner, not at the margin. Grid points outside
  // the working area get no arrow.
  for (long double X = zone.lower.X; X <= zone.upper.X; X += kArrowSpacing) {
    for (long double Y = zone.lower.Y; Y <= zone.upper.Y; Y += kArrowSpacing) {
      const PlanePoint p = {X, Y};
      if (!zone.InWorkingArea(p)) continue;
      const PlanePoint f = field(p);
      const double x0 = static_cast<double>((Y - lower.Y) / kPixelSize);
      const double y0 = static_cast<double>((upper.X - X) / kPixelSize);
      // Screen x follows easting (f.Y), and screen y runs against northing, hence the minus sign.
      // At 60 pixels per metre, a 0.1 m field draws a 6-pixel shaft.
      const double dx = static_cast<double>(f.Y) * kArrowPixelsPerMetre;
      const double dy = -static_cast<double>(f.X) * kArrowPixelsPerMetre;
      const double x1 = x0 + dx, y1 = y0 + dy;
      canvas.Line(x0, y0, x1, y1, black);
      const double length = elementary::Hypot(dx, dy);
      // Shafts of 3 pixels or less get no barbs.
      if (length > 3) {
        // Two barbs of a third of the shaft, at 30 degrees.
        const double ux = dx / length, uy = dy / length, barb = length / 3;
        // 0.5236 rad is about 30 degrees. Each barb is the shaft's direction rotated by plus or
        // minus that angle, drawn back from the tip.
        const double c = elementary::Cos(0.5236), s = elementary::Sin(0.5236);
        canvas.Line(x1, y1, x1 - barb * (c * ux - s * uy), y1 - barb * (s * ux + c * uy), black);
        canvas.Line(x1, y1, x1 - barb * (c * ux + s * uy), y1 - barb * (-s * ux + c * uy), black);
      }
      // The arrow's foot is marked even when the field is too small to draw a shaft.
      canvas.Set(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), black);
    }
  }
  canvas.Write(path);
}

}  // namespace zone1965_fit
