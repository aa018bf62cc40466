// SPDX-License-Identifier: MIT
// A gear's state must read without colour. Screenshots of a won, a jammed and an undriven board
// (the real game scene, the shipped art) go through a greyscale conversion and through a
// simulation of deuteranopia; in both, pattern measures over each gear's own pixels still tell
// the three states apart: a tick on the rim (turning), a hatched centre (jammed), neither (at
// rest), and the goal's heart filled only while it turns. The same screenshots with the cues
// taken away tell nothing apart: the colours alone do not carry the states through.
#include <gtest/gtest.h>

#include "platform/prefs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "platform/camera.h"
#include "platform/rendering.h"
#include "platform/shapes.h"
#include "puzzle/jam_highlight.h"

namespace {

constexpr int S = 1, E = 2, F = 3;

// ---------------------------------------------------------------- what the eye gets

float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float ToSrgb(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// One grey value per pixel, rows top first.
struct GreyImage {
  int width = 0, height = 0;
  std::vector<float> v;
  float At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return v[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// Greyscale: the luma of the encoded colour (Rec. 709 weights), as an image editor's
// "desaturate" gives it.
float Grey(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

// Deuteranopia (no green cones) as Machado, Oliveira and Fernandes (2009) simulate it at
// severity 1.0: a 3 x 3 matrix on linear RGB. The simulated colour is then seen as its grey.
constexpr float kDeuteranopia[3][3] = {
    {0.367322f, 0.860646f, -0.227968f},
    {0.280085f, 0.672501f, 0.047413f},
    {-0.011820f, 0.042940f, 0.968881f},
};
float Deuteranope(float r, float g, float b) {
  const float lin[3] = {ToLinear(r), ToLinear(g), ToLinear(b)};
  float out[3];
  for (int i = 0; i < 3; ++i) out[i] = ToSrgb(kDeuteranopia[i][0] * lin[0] + kDeuteranopia[i][1] * lin[1] + kDeuteranopia[i][2] * lin[2]);
  return Grey(out[0], out[1], out[2]);
}

enum class Vision { Greyscale, Deuteranopia };
const char* Name(Vision v) { return v == Vision::Greyscale ? "greyscale" : "deuteranopia"; }

GreyImage Seen(const Engine::Rendering::Image& img, Vision vision) {
  GreyImage out{img.width, img.height, {}};
  out.v.reserve(img.argb.size());
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const Engine::ColorRGBA c = Engine::Rendering::PixelColor(img.pixels(), x, y);
      out.v.push_back(vision == Vision::Greyscale ? Grey(c.r, c.g, c.b) : Deuteranope(c.r, c.g, c.b));
    }
  return out;
}

// ---------------------------------------------------------------- the measures

// Measures on the pixels of one wheel of the Big size (Start, End, FourDir: pitch radius 0.5),
// its centre and a world unit in pixels given.
struct WheelPixels {
  const GreyImage& image;
  float cx, cy, unit;
  float At(float wx, float wy) const {  // world offsets from the centre, y up
    return image.At(static_cast<int>(std::lround(cx + wx * unit)), static_cast<int>(std::lround(cy - wy * unit)));
  }
};

// Hatching: the stripes keep to the screen's diagonal, so the grey changes far more from a pixel
// to the next along one diagonal than along the other. Over the ring of the centre disc that
// no badge covers (0.19 to 0.26 of a world unit from the centre): the mean change along
// (1, 1) in pixels over the mean change along (1, -1). About 1 for anything without a direction.
float HatchMeasure(const WheelPixels& w) {
  double across = 0, along = 0;
  const int reach = static_cast<int>(std::ceil(0.27f * w.unit));
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const float r = std::hypot(static_cast<float>(dx), static_cast<float>(dy)) / w.unit;
      if (r < 0.19f || r > 0.26f) continue;
      const int x = static_cast<int>(std::lround(w.cx)) + dx, y = static_cast<int>(std::lround(w.cy)) + dy;
      across += std::fabs(w.image.At(x + 1, y + 1) - w.image.At(x, y));
      along += std::fabs(w.image.At(x + 1, y - 1) - w.image.At(x, y));
    }
  return static_cast<float>(across / std::max(along, 1e-6));
}

// The tick: the rim between the spoke windows and the tooth roots (0.40 to 0.45 from the
// centre) is the same grey all round, but where the tick crosses it. Per 2 degrees of angle the
// mean grey across the band; the measure is the largest rise above the median.
float TickMeasure(const WheelPixels& w) {
  std::vector<float> bins;
  for (int a = 0; a < 180; ++a) {
    const float t = static_cast<float>(a) * 2.0f * 3.14159265f / 180.0f;
    float sum = 0;
    int n = 0;
    for (float r = 0.40f; r <= 0.4501f; r += 0.01f, ++n) sum += w.At(r * std::cos(t), r * std::sin(t));
    bins.push_back(sum / static_cast<float>(n));
  }
  std::vector<float> sorted = bins;
  std::nth_element(sorted.begin(), sorted.begin() + 90, sorted.end());
  return *std::max_element(bins.begin(), bins.end()) - sorted[90];
}

// The goal's heart (0.3 across, its middle on the wheel's centre): filled, its inside is as dark
// as its edge; as an outline, the wheel shows through inside it. The grey inside the heart's
// lobes (clear of the axle at the middle, at any size) minus the grey of its edge (the top of a
// lobe).
float HollowHeartMeasure(const WheelPixels& w) {
  float inside = 0, edge = 0;
  for (float d : {-0.008f, 0.0f, 0.008f}) {
    inside += (w.At(0.0625f + d, 0.05f) + w.At(-0.0625f + d, 0.05f)) / 6;
    edge += (w.At(0.065f + d, 0.107f) + w.At(-0.065f + d, 0.107f)) / 6;
  }
  return inside - edge;
}

// Above these a wheel reads hatched, ticked, its heart hollow. Measured: hatched centres give 30
// to 43 (7 under the jam's lit chains), plain ones 0.9 to 1.1; ticked rims 0.36 to 0.43, plain
// ones at most 0.05; a hollow heart 0.29 to 0.42, a filled one at most 0.
constexpr float kHatched = 3.0f;
constexpr float kTicked = 0.15f;
constexpr float kHollow = 0.1f;

// ---------------------------------------------------------------- the boards

class StateCuesTest : public BoardFixture {
 protected:
  struct Seen {
    GearType type;
    GearState state;
    float hatch = 0, tick = 0, hollow = 0;
    // The state the pixels tell: hatched is jammed, else ticked is turning, else at rest.
    GearState Read() const { return hatch > kHatched ? GearState::Stuck : tick > kTicked ? GearState::Rotate : GearState::Idle; }
    std::string Text() const {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s %s: hatch %.2f, tick %.3f, hollow %.3f", std::string(ToString(type)).c_str(),
                    std::string(ToString(state)).c_str(), hatch, tick, hollow);
      return buf;
    }
  };

  // Plays the level for `frames` frames (the wheels turn or shake), takes a screenshot and
  // measures every gear in it as `vision` sees it.
  std::vector<Seen> Look(const std::string& level, int frames, Vision vision, bool withoutCues = false) {
    Engine::Scene::Clear();
    // Level 1's first-time hint (its glow and arrow over a piece) is none of the gears' looks.
    Engine::PlayerPrefs::SetInt("first_hint", 1);
    GameController* gc = Play(level, frames);
    if (withoutCues) {
      // The game as it was before the cues: colour alone.
      gc->jamHighlight->Stop();  // its chains and ring over the wheels are no state of theirs
      for (const auto& g : gc->gearList) {
        for (const auto& r : g->meshRenderers)
          if (auto* wheel = dynamic_cast<Engine::WheelRenderer*>(r.get())) wheel->mark = Engine::WheelMark::None;
        for (const auto& badge : g->turnBadges) badge->filled = true;
      }
    }
    const std::string path = (dir / "board.png").string();
    EXPECT_TRUE(Engine::Rendering::SaveScreenshotNow(path));
    Engine::Rendering::Image img;
    EXPECT_TRUE(Engine::Rendering::LoadPng(path, img));
    const GreyImage image = ::Seen(img, vision);
    Engine::Camera* cam = Engine::Camera::main();
    const float unit = cam->WorldToScreenPoint({1, 0, 0}).x - cam->WorldToScreenPoint({0, 0, 0}).x;
    std::vector<Seen> out;
    for (const auto& g : gc->gearList) {
      const Engine::Vec3 c = cam->WorldToScreenPoint(g->GearTrans()[0]->position());
      const WheelPixels w{image, c.x, c.y, unit};
      out.push_back({g->gearType, g->gearState(), HatchMeasure(w), TickMeasure(w), HollowHeartMeasure(w)});
    }
    return out;
  }
};

struct Board {
  const char* name;
  std::string level;
  int frames;
  // How many gears of the board are at rest, turning, jammed (GearState order).
  std::array<int, 3> states;
};
const Board kBoards[] = {
    // A row: Start, FourDir, End: won at the start, every wheel turning.
    {"won", LevelJson(3, 1, {{S}, {F}, {E}}), 100, {0, 3, 0}},
    // Two Starts drive the FourDirs between them both ways: every gear shakes (an End under one
    // of them too). Looked at while the wheels shake and once they have settled, the jam's
    // chains and ring lit over them both times.
    {"jammed, shaking", LevelJson(4, 2, {{S, 0}, {F, E}, {F, 0}, {S, 0}}), 40, {0, 0, 5}},
    {"jammed", LevelJson(4, 2, {{S, 0}, {F, E}, {F, 0}, {S, 0}}), 100, {0, 0, 5}},
    // The Start alone turns; the FourDir and the End stand still.
    {"undriven", LevelJson(4, 1, {{S}, {0}, {F}, {E}}), 100, {2, 1, 0}},
};

TEST_F(StateCuesTest, WithoutColourEveryGearsStateStillReadsFromItsPixels) {
  for (Vision v : {Vision::Greyscale, Vision::Deuteranopia})
    for (const Board& b : kBoards) {
      SCOPED_TRACE(std::string(Name(v)) + ", " + b.name);
      std::array<int, 3> states{};
      for (const Seen& s : Look(b.level, b.frames, v)) {
        EXPECT_EQ(s.Read(), s.state) << s.Text();
        ++states[static_cast<int>(s.state)];
        // A goal's heart is filled while it turns, an outline while it stands still.
        if (s.type == GearType::End && s.state != GearState::Stuck) {
          EXPECT_EQ(s.hollow > kHollow, s.state == GearState::Idle) << s.Text();
        }
      }
      // Each board shows what it is named after.
      EXPECT_EQ(states, b.states);
    }
}

TEST_F(StateCuesTest, TheColoursAloneTellNothingApart) {
  // The same boards with the cues taken away: every gear reads as at rest and every heart as
  // filled, whatever its state and its colour. So it is the cues that carry the states above.
  for (Vision v : {Vision::Greyscale, Vision::Deuteranopia})
    for (const Board& b : kBoards) {
      SCOPED_TRACE(std::string(Name(v)) + ", " + b.name);
      for (const Seen& s : Look(b.level, b.frames, v, true)) {
        EXPECT_EQ(s.Read(), GearState::Idle) << s.Text();
        if (s.type == GearType::End) {
          EXPECT_LE(s.hollow, kHollow) << s.Text();
        }
      }
    }
}

}  // namespace
