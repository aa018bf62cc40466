// SPDX-License-Identifier: MIT
// Fitting words into a frame: a label is measured before it is drawn and, when it does not fit
// the frame it was given, set smaller (down to a floor), wrapped onto more lines where it may
// take them, and past the floor cut with an ellipsis, so that no label ever spills out of its
// plate, pill or card, whatever the words and the language.
#pragma once
#include <string>
#include <string_view>

#include "platform/canvas.h"

namespace Engine {

// The room a label has, in its own units, centred on its origin vertically and standing on it
// as the label's alignment says (its left edge, its middle or its right edge on the origin).
struct TextFrame {
  Vec2 size;              // width and height; 0: no bound that way (the label is not fitted)
  int maxLines = 1;       // lines the words may be wrapped onto
  float minScale = 0.6f;  // the smallest share of its size a label is set at before it is cut
  // Past the floor: cut the words with an ellipsis (a name may be), or, where every character
  // counts (a number), set them smaller still.
  bool ellipsize = false;
  // With lines to spare: one line, smaller down to the floor, before the words are wrapped (a
  // button's label: "マイステージ" whole rather than broken after any character).
  bool oneLineFirst = false;
  friend bool operator==(const TextFrame&, const TextFrame&) = default;
};

// How the words of a label are set to fit.
struct TextFit {
  TextStyle style;    // as drawn: the height chosen, the width and lines it is set to
  TextExtent extent;  // measured with that style
  // Set below the frame's floor because the words may not be cut and did not fit at it: the
  // label fits, but smaller than its design allows (the label-fit test fails on it).
  bool squeezed = false;
  bool fits = true;   // within the frame (false only for a frame too small for any text)
};

// The fit of `text`, set as `style` says (its height the largest wanted), into `frame`. A frame
// with no size leaves the style as it is.
TextFit FitText(Canvas& canvas, std::string_view text, const TextStyle& style, const TextFrame& frame);

// Whether an extent lies within a frame's size and lines.
bool FitsFrame(const TextExtent& e, const TextFrame& frame);

// A fit worked out once and kept while the words, the style and the frame stay the same (a label
// is measured by the drawing pass every frame; its words seldom change).
class KeptFit {
 public:
  const TextFit& Get(Canvas& canvas, std::string_view text, const TextStyle& style, const TextFrame& frame);

 private:
  std::string text_;
  TextStyle style_;
  TextFrame frame_;
  TextFit fit_;
  bool valid_ = false;
};

}  // namespace Engine
