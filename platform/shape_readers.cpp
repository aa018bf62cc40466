// SPDX-License-Identifier: MIT
#include "platform/shape_readers.h"

#include "platform/data_file.h"
#include "platform/shapes.h"
#include "platform/template_loader.h"

namespace Engine {

namespace {
// Fills renderers from template data: one reader per renderer type is registered with the template
// loader under a name, and each reader copies fields from the ComponentData into the component it
// is handed. Every reader starts with the settings common to all renderers, then reads its own.
// Most reads pass the component's current value as the fallback, so defaults stay with the
// renderer classes. Words standing for enum values are matched exactly, and others are reported
// through Fail with the accepted list.
void ReadRenderer(Renderer& r, const ComponentData& d) {
  r.sortingOrder = d.Int("sortingOrder", r.sortingOrder, -DataLimits::kMaxSortingOrder - 1, DataLimits::kMaxSortingOrder);
  if (d.Has("sharedMaterial")) r.sharedMaterial(d.Material("sharedMaterial"));
  if (d.Has("material")) r.material(d.Material("material"));
  // Falls back to true, not to the renderer's current state, unlike sortingOrder above.
  r.enabled(d.Bool("enabled", true));
}

// A single number means a square, so 2 gives {2, 2}; otherwise the field is read as a vector. The
// number test has to come before the vector read.
Vec2 SizeOf(const ComponentData& d, Vec2 def) {
  if (!d.Has("size")) return def;
  if (d.json()["size"].is_number()) {
    float s = d.Float("size", 1.0f);
    return {s, s};
  }
  return d.Vector2("size", def);
}

// A template without the field gets Center, whatever alignment the renderer had before.
TextAlign AlignOf(const ComponentData& d) {
  std::string a = d.String("alignment", "Center");
  if (a == "Left") return TextAlign::Left;
  if (a == "Right") return TextAlign::Right;
  if (a != "Center") d.Fail("alignment", "expected Left, Center or Right");
  return TextAlign::Center;
}
}  // namespace

void RegisterShapeReaders() {
  TemplateLoader::Register<WheelRenderer>("WheelRenderer", [](WheelRenderer& w, const ComponentData& d) {
    ReadRenderer(w, d);
    w.radius = d.Float("radius", w.radius);
    w.teeth = d.Int("teeth", w.teeth, DataLimits::kMinTeeth, DataLimits::kMaxTeeth);
    w.toothDepth = d.Float("toothDepth", w.toothDepth);
    w.phaseDegrees = d.Float("phaseDegrees", w.phaseDegrees);
    w.hubRadius = d.Float("hubRadius", w.hubRadius);
    // Fewer than 2 spokes leaves the wheel without windows between hub and rim.
    w.spokes = d.Int("spokes", w.spokes, 0, DataLimits::kMaxSpokes);
    w.roundHoles = d.Bool("roundHoles", w.roundHoles);
    w.outline = d.Bool("outline", w.outline);
    w.baseColor = d.Color("baseColor", w.baseColor);
    const std::string mark = d.String("mark", "None");
    if (mark == "None")
      w.mark = WheelMark::None;
    else if (mark == "RimTick")
      w.mark = WheelMark::RimTick;
    else if (mark == "HatchedCentre")
      w.mark = WheelMark::HatchedCentre;
    else
      d.Fail("mark", "expected None, RimTick or HatchedCentre");
  });
  TemplateLoader::Register<TileRenderer>("TileRenderer", [](TileRenderer& t, const ComponentData& d) {
    ReadRenderer(t, d);
    t.size = SizeOf(d, t.size);
    // The gap comes off both sides when drawn: size 1 with gap 0.05 leaves a face 0.9 wide.
    t.gap = d.Float("gap", t.gap);
    t.cornerRadius = d.Float("cornerRadius", t.cornerRadius);
    std::string style = d.String("style", "Normal");
    if (style == "Normal")
      t.style = TileStyle::Normal;
    else if (style == "Locked")
      t.style = TileStyle::Locked;
    else
      d.Fail("style", "expected Normal or Locked");
    std::string marker = d.String("marker", "None");
    if (marker == "None")
      t.marker = TileMarker::None;
    else if (marker == "Start")
      t.marker = TileMarker::Start;
    else if (marker == "End")
      t.marker = TileMarker::End;
    else
      d.Fail("marker", "expected None, Start or End");
    t.baseColor = d.Color("baseColor", t.baseColor);
  });
  TemplateLoader::Register<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& s, const ComponentData& d) {
    ReadRenderer(s, d);
    // The name is not checked here; drawing warns once about an unknown one and uses a square.
    s.shape = d.String("shape", s.shape);
    s.size = SizeOf(d, s.size);
    s.color(d.Color("color", s.color()));
    s.filled = d.Bool("filled", s.filled);
    s.outlineWidth = d.Float("outlineWidth", s.outlineWidth);
    // Written as a negated comparison so that NaN is rejected along with negative widths.
    if (!(s.outlineWidth >= 0)) d.Fail("outlineWidth", "expected a width of 0 or more");
  });
  TemplateLoader::Register<GlowRenderer>("GlowRenderer", [](GlowRenderer& g, const ComponentData& d) {
    ReadRenderer(g, d);
    g.radius = d.Float("radius", g.radius);
    // May exceed the radius here; drawing clamps it to 95% of it, so radius 2 with innerRadius 3
    // uses 1.9.
    g.innerRadius = d.Float("innerRadius", g.innerRadius);
    g.color(d.Color("color", g.color()));
  });
  TemplateLoader::Register<TextRenderer>("TextRenderer", [](TextRenderer& t, const ComponentData& d) {
    ReadRenderer(t, d);
    t.text = d.String("text", t.text);
    t.height = d.Float("height", t.height);
    t.alignment = AlignOf(d);
    t.bold = d.Bool("bold", t.bold);
    t.shadow = d.Bool("shadow", t.shadow);
    t.color(d.Color("color", t.color()));
  });
}

}  // namespace Engine
