// SPDX-License-Identifier: MIT
// Text as the Cairo canvas sets it through Pango: measured before it is drawn (and the ink stays
// in the measure), broken into lines at a width, cut with an ellipsis, shaped, with fontconfig's
// fallback fonts for the characters DejaVu Sans lacks; the fit of a label into its frame; and a
// kept label costs a blit, not a layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/cairo_canvas.h"
#include "platform/shapes.h"
#include "platform/text_fit.h"

using namespace Engine;

namespace {

constexpr int kW = 480, kH = 240;
constexpr float kPixelsPerUnit = 40;  // the view is kH / kPixelsPerUnit units high

struct Ink {
  int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
  bool empty() const { return x1 < x0; }
};

// The pixels the text lit on a black canvas.
Ink InkOf(CairoCanvas& c) {
  const Rendering::PixelBuffer px = c.pixels();
  Ink ink;
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x)
      if (Rendering::PixelColor(px, x, y).g > 0.25f) {
        ink.x0 = std::min(ink.x0, x);
        ink.x1 = std::max(ink.x1, x);
        ink.y0 = std::min(ink.y0, y);
        ink.y1 = std::max(ink.y1, y);
      }
  return ink;
}

void Prepare(CairoCanvas& c) {
  ASSERT_TRUE(c.Resize(kW, kH));
  c.SetView(0, 0, kH / (2 * kPixelsPerUnit));
  c.Clear({0, 0, 0, 1});
}

// Whether fontconfig knows a font with this character (fc-list, as a user would ask).
bool MachineHasFontFor(unsigned codepoint) {
  char cmd[96];
  std::snprintf(cmd, sizeof cmd, "fc-list ':charset=%x' family 2>/dev/null", codepoint);
  FILE* p = ::popen(cmd, "r");
  if (!p) return false;
  char buf[256];
  const bool any = std::fgets(buf, sizeof buf, p) != nullptr;
  ::pclose(p);
  return any;
}

TextStyle Style(float height, bool bold = false, TextAlign align = TextAlign::Center, float width = 0, int lines = 1,
                bool ellipsize = false) {
  TextStyle s;
  s.height = height;
  s.bold = bold;
  s.align = align;
  s.width = width;
  s.maxLines = lines;
  s.ellipsize = ellipsize;
  return s;
}

}  // namespace

TEST(PangoText, TheExtentMeasuredBeforeDrawingHoldsTheInkAndTheInkFillsIt) {
  struct Case {
    const char* what;
    std::string text;
    TextStyle style;
  };
  const Case cases[] = {
      {"one line, bold", "Level 9999", Style(0.8f, true)},
      {"left aligned", "Moves 12 \u00b7 par 9", Style(0.6f, false, TextAlign::Left)},
      {"right aligned", "Tap to Continue!", Style(0.6f, false, TextAlign::Right)},
      {"wrapped", "Drag a piece on a dark plate onto an empty tile, and see it turn", Style(0.5f, false, TextAlign::Center, 6.0f, 4)},
      {"cut", "Wheels within wheels, and the long way round", Style(0.6f, true, TextAlign::Center, 5.0f, 1, true)},
      {"shaped", "\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645", Style(0.7f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CairoCanvas canvas;
    Prepare(canvas);
    const TextExtent e = canvas.MeasureText(c.text, c.style);
    ASSERT_GT(e.lines, 0);
    EXPECT_FALSE(e.estimate);
    EXPECT_NEAR(e.height, e.lineHeight * static_cast<float>(e.lines), 1e-3f);
    const float x = c.style.align == TextAlign::Left ? -5.5f : c.style.align == TextAlign::Right ? 5.5f : 0;
    const float baseline = 1.0f;
    canvas.DrawText(c.text, x, baseline, c.style, {1, 1, 1, 1});
    const Ink ink = InkOf(canvas);
    ASSERT_FALSE(ink.empty());
    // The block in pixels (y down): its left edge from the alignment, its top an ascent above
    // the first baseline.
    const float left = c.style.align == TextAlign::Left ? x : c.style.align == TextAlign::Right ? x - e.width : x - e.width / 2;
    const float px0 = kW / 2.0f + left * kPixelsPerUnit, px1 = px0 + e.width * kPixelsPerUnit;
    const float top = kH / 2.0f - (baseline + e.ascent) * kPixelsPerUnit, bottom = top + e.height * kPixelsPerUnit;
    const float slack = 0.15f * c.style.height * kPixelsPerUnit + 1;
    EXPECT_GE(ink.x0, px0 - slack);
    EXPECT_LE(ink.x1, px1 + slack);
    EXPECT_GE(ink.y0, top - slack);
    EXPECT_LE(ink.y1, bottom + slack);
    EXPECT_GE(ink.x1 - ink.x0, 0.85f * (px1 - px0)) << "the measure is the ink's, not a guess";
    if (e.lines > 1) {
      EXPECT_GE(ink.y1 - ink.y0, 0.6f * (bottom - top));
    }
  }
}

TEST(PangoText, LinesBreakAtTheWidthAndAnEllipsisCutsWhatIsLeft) {
  CairoCanvas canvas;
  const std::string words = "one two three four five six seven eight nine ten eleven twelve";
  const float single = canvas.MeasureText(words, Style(0.5f)).width;
  int lastLines = 100;
  for (float width : {3.0f, 5.0f, 8.0f, 12.0f}) {
    SCOPED_TRACE(width);
    const TextExtent e = canvas.MeasureText(words, Style(0.5f, false, TextAlign::Left, width, 20));
    EXPECT_LE(e.width, width + 1e-3f);
    EXPECT_GT(e.lines, 1);
    EXPECT_LE(e.lines, lastLines) << "a wider block takes no more lines";
    EXPECT_FALSE(e.ellipsized);
    lastLines = e.lines;
  }
  // A word longer than the width breaks inside itself.
  const TextExtent longWord = canvas.MeasureText(std::string(30, 'W'), Style(0.5f, false, TextAlign::Center, 4.0f, 20));
  EXPECT_GT(longWord.lines, 1);
  EXPECT_LE(longWord.width, 4.0f + 1e-3f);
  EXPECT_TRUE(longWord.brokeWord) << "and says so";
  EXPECT_FALSE(canvas.MeasureText(words, Style(0.5f, false, TextAlign::Left, 4.0f, 20)).brokeWord);

  // Two lines at most: the second ends in an ellipsis.
  const TextExtent cut = canvas.MeasureText(words, Style(0.5f, false, TextAlign::Center, 5.0f, 2, true));
  EXPECT_EQ(cut.lines, 2);
  EXPECT_TRUE(cut.ellipsized);
  EXPECT_LE(cut.width, 5.0f + 1e-3f);
  // One line cut to a width; a width with room cuts nothing and changes nothing.
  const TextExtent one = canvas.MeasureText(words, Style(0.5f, false, TextAlign::Center, 4.0f, 1, true));
  EXPECT_EQ(one.lines, 1);
  EXPECT_TRUE(one.ellipsized);
  EXPECT_LE(one.width, 4.0f + 1e-3f);
  const TextExtent room = canvas.MeasureText(words, Style(0.5f, false, TextAlign::Center, single + 1, 1, true));
  EXPECT_FALSE(room.ellipsized);
  EXPECT_NEAR(room.width, single, 1e-3f);
  // Measures scale with the size, and do not depend on the canvas having a surface or a view.
  EXPECT_NEAR(canvas.MeasureText(words, Style(1.0f)).width, 2 * single, 1e-3f * single);
  Prepare(canvas);
  canvas.SetView(3, 1, 0.7f);
  EXPECT_NEAR(canvas.MeasureText(words, Style(0.5f)).width, single, 1e-4f * single);
}

TEST(PangoText, EveryScriptTheMachineHasAFontForIsShownWithThatFont) {
  struct Case {
    const char* script;
    const char* text;
    unsigned codepoint;  // a character of the text, to ask fontconfig about
  };
  const Case cases[] = {
      {"Latin with accents", "\u00c7a d\u00e9j\u00e0 vu, \u0141\u00f3d\u017a", 0x141},
      {"Greek", "\u0393\u03c1\u03b1\u03bd\u03ac\u03b6\u03b9", 0x393},
      {"Cyrillic", "\u0428\u0435\u0441\u0442\u0435\u0440\u043d\u044f", 0x428},
      {"Hebrew", "\u05d2\u05dc\u05d2\u05dc", 0x5d2},
      {"Arabic", "\u062a\u0631\u0633", 0x62a},
      // Not in DejaVu Sans: drawn from another font of the machine (DejaVu Serif here).
      {"mathematical bold", "\U0001D400\U0001D401", 0x1D400},
      {"Japanese", "\u6b6f\u8eca\u3068\u30ae\u30a2", 0x6b6f},
      {"Devanagari", "\u0917\u093f\u092f\u0930", 0x917},
  };
  CairoCanvas canvas;
  int shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    if (!MachineHasFontFor(c.codepoint)) continue;
    const TextExtent e = canvas.MeasureText(c.text, Style(0.5f));
    EXPECT_EQ(e.unknownGlyphs, 0) << "drawn as boxes although the machine has a font for it";
    EXPECT_GT(e.width, 0);
    ++shown;
  }
  EXPECT_GE(shown, 6) << "DejaVu covers the first five scripts and DejaVu Serif the mathematical letters";
  // A character no font has is counted as such (the count above can fail).
  EXPECT_EQ(canvas.MeasureText("a\uE000b", Style(0.5f)).unknownGlyphs, 1);
}

TEST(PangoText, ArabicLettersAreJoinedByShaping) {
  CairoCanvas canvas;
  const TextStyle s = Style(0.5f);
  const std::string word = "\u0633\u0644\u0627\u0645";
  float apart = 0;
  for (const char* letter : {"\u0633", "\u0644", "\u0627", "\u0645"}) apart += canvas.MeasureText(letter, s).width;
  EXPECT_LT(canvas.MeasureText(word, s).width, 0.95f * apart) << "joined forms are narrower than the letters alone";
}

// The fit of a label: whole while it fits, smaller down to the floor, onto more lines where it
// may take them, cut past the floor where it may be cut, and smaller still where it may not.
TEST(TextFitting, AFrameSetsTheWordsSmallerWrapsThemOrCutsThemAsItAllows) {
  CairoCanvas canvas;
  const std::string name = "Wheels within wheels, and the long way ok";
  TextStyle style = Style(0.5f, true);
  const float full = canvas.MeasureText(name, style).width;
  struct Case {
    const char* what;
    float width;
    int lines;
    bool ellipsize;
    float wantShareAtMost, wantShareAtLeast;
    bool wantCut, wantSqueezed;
    int wantLines;
  };
  const Case cases[] = {
      {"room to spare", full * 1.2f, 1, false, 1.0f, 1.0f, false, false, 1},
      {"a little short", full * 0.8f, 1, false, 0.8f, 0.79f, false, false, 1},
      {"two lines allowed", full * 0.6f, 2, false, 1.0f, 0.9f, false, false, 2},
      {"past the floor, cut", full * 0.3f, 1, true, 0.6f, 0.6f, true, false, 1},
      {"past the floor, may not be cut", full * 0.3f, 1, false, 0.31f, 0.25f, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextFrame frame;
    frame.size = {c.width, 1.3f};
    frame.maxLines = c.lines;
    frame.ellipsize = c.ellipsize;
    const TextFit fit = FitText(canvas, name, style, frame);
    const float share = fit.style.height / style.height;
    EXPECT_LE(share, c.wantShareAtMost + 1e-3f);
    EXPECT_GE(share, c.wantShareAtLeast - 1e-3f);
    EXPECT_EQ(fit.extent.ellipsized, c.wantCut);
    EXPECT_EQ(fit.squeezed, c.wantSqueezed);
    EXPECT_EQ(fit.extent.lines, c.wantLines);
    EXPECT_TRUE(fit.fits);
    EXPECT_LE(fit.extent.width, c.width * 1.001f);
    EXPECT_LE(fit.extent.height, 1.3f * 1.001f);
  }
}

// A word is never broken to fit a frame of several lines while a smaller size down to the floor
// keeps it whole (a German button: "Umbenennen" on two lines would read "Umbenen" / "nen").
TEST(TextFitting, WrappedWordsStayWholeWhileASmallerSizeKeepsThem) {
  CairoCanvas canvas;
  const TextStyle style = Style(0.5f, true);
  const std::string word = "Umbenennen";
  const float whole = canvas.MeasureText(word, style).width;
  TextFrame frame;
  frame.size = {whole * 0.7f, 1.2f};  // two lines of the full size fit in the height
  frame.maxLines = 2;
  const TextFit fit = FitText(canvas, word, style, frame);
  EXPECT_FALSE(fit.extent.brokeWord);
  EXPECT_EQ(fit.extent.lines, 1);
  EXPECT_LE(fit.style.height, 0.7f * style.height + 1e-3f);
  EXPECT_FALSE(fit.squeezed);
  // Two words wrap between them at the full size.
  const TextFit two = FitText(canvas, "Code kopieren", style, [&] {
    TextFrame f = frame;
    f.size.x = canvas.MeasureText("kopieren", style).width * 1.05f;
    return f;
  }());
  EXPECT_EQ(two.extent.lines, 2);
  EXPECT_FALSE(two.extent.brokeWord);
  EXPECT_NEAR(two.style.height, style.height, 1e-4f);
  // A word wider than the frame even at the floor is broken rather than squeezed below it.
  frame.size.x = whole * 0.4f;
  const TextFit narrow = FitText(canvas, word, style, frame);
  EXPECT_TRUE(narrow.extent.brokeWord);
  EXPECT_FALSE(narrow.squeezed);
}

// A button's frame keeps its label on one line down to the floor before it wraps it: Japanese may
// break after any character, which on a button reads as a broken word.
TEST(TextFitting, AFrameMayKeepOneLineBeforeItWraps) {
  CairoCanvas canvas;
  const TextStyle style = Style(0.5f, true);
  const std::string label = "\u30de\u30a4\u30b9\u30c6\u30fc\u30b8";  // マイステージ
  const float whole = canvas.MeasureText(label, style).width;
  TextFrame frame;
  frame.size = {whole * 0.8f, 1.3f};
  frame.maxLines = 2;
  const TextFit wrapped = FitText(canvas, label, style, frame);
  EXPECT_EQ(wrapped.extent.lines, 2) << "by default the full size, wrapped";
  frame.oneLineFirst = true;
  const TextFit one = FitText(canvas, label, style, frame);
  EXPECT_EQ(one.extent.lines, 1);
  EXPECT_NEAR(one.style.height / style.height, 0.8f, 0.01f);
  EXPECT_FALSE(one.squeezed);
  frame.size.x = whole * 0.4f;  // one line would be below the floor: wrapped after all
  EXPECT_EQ(FitText(canvas, label, style, frame).extent.lines, 2);
}

// A label that stays put is recorded once and put down as a picture every frame after.
TEST(PangoText, AKeptLabelIsLaidOutOnceAndThenOnlyPutDown) {
  CairoCanvas canvas;
  Prepare(canvas);
  const TextStyle s = Style(0.6f, true);
  for (int frame = 0; frame < 10; ++frame) {
    canvas.SetView(0, 0, kH / (2 * kPixelsPerUnit));
    KeptText(canvas, "Level 12", 0.3f, -0.2f, s, {1, 0.9f, 0.6f, 1});
  }
  EXPECT_EQ(canvas.pictureCount(), 1u);
  EXPECT_GE(canvas.directComposites(), 9u);
  EXPECT_FALSE(InkOf(canvas).empty());
}
