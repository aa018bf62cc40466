// SPDX-License-Identifier: MIT
// Where the first window opens: the portrait size made smaller in its own shape for a smaller
// display, in its middle, with room for the title bar; a remembered place kept while it lies on
// a display (and pulled onto it), forgotten when it lies on none.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

using Engine::PlaceWindow;
using Engine::WindowRect;

namespace {
std::string Str(const WindowRect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," + std::to_string(r.y);
}
}  // namespace

TEST(PlaceWindowTest, TheWindowOpensOnTheScreenInItsShapeOrWhereItWasLeft) {
  const WindowRect laptop{0, 0, 1366, 768}, tall{0, 0, 1920, 1080}, panel{0, 32, 1366, 736}, second{1920, 0, 1280, 1024};
  const WindowRect tiny{0, 0, 300, 380};
  struct Case {
    const char* what;
    std::vector<WindowRect> displays;
    std::optional<WindowRect> remembered;
    int width, height;
    WindowRect want;
  };
  const Case cases[] = {
      {"fits as it is", {tall}, std::nullopt, 540, 960, {690, 40 + (1040 - 960) / 2, 540, 960}},
      {"smaller in its shape", {laptop}, std::nullopt, 540, 960, {485, 52, 396, 704}},
      {"below a panel", {panel}, std::nullopt, 540, 960, {494, 84, 378, 672}},
      {"a size asked for, too large", {laptop}, std::nullopt, 2000, 1000, {12, 68, 1342, 671}},
      {"remembered, on the screen", {laptop}, WindowRect{100, 60, 420, 700}, 540, 960, {100, 60, 420, 700}},
      {"remembered, half off the side", {laptop}, WindowRect{1200, 60, 420, 700}, 540, 960, {946, 60, 420, 700}},
      {"remembered, taller than the screen", {laptop}, WindowRect{100, 10, 420, 900}, 540, 960, {100, 40, 420, 728}},
      {"remembered on a second display", {laptop, second}, WindowRect{2000, 100, 500, 800}, 540, 960, {2000, 100, 500, 800}},
      {"remembered on a display gone", {laptop}, WindowRect{2000, 100, 500, 800}, 540, 960, {485, 52, 396, 704}},
      {"never under the smallest size", {tiny}, std::nullopt, 540, 960, {0, 40, 320, 400}},
      {"no display", {}, std::nullopt, 540, 960, {0, 0, 540, 960}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowRect got = PlaceWindow(c.displays, c.remembered, c.width, c.height, 320, 400);
    EXPECT_EQ(got, c.want) << Str(got) << " instead of " << Str(c.want);
  }
}
