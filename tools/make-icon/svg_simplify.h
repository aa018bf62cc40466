// SPDX-License-Identifier: MIT
// Makes an SVG written by Cairo as small as the drawing allows at a given precision: Cairo writes
// every fill and stroke as a path of its own in full, so a shape that the drawing fills several
// times (a wheel's body, then each layer of its shading, then its rim line) is written as often,
// each with every point of its polygon at six decimals. Here each shape is written once (a
// <path> in <defs>, each fill or stroke of it a <use>), a stroke drawn through a similarity
// transform is brought into the drawing's own coordinates so that it shares the shape of the fill
// under it, the straight runs of a path lose every point that lies within `tolerance` of the line
// through its neighbours (Ramer-Douglas-Peucker), and numbers keep the decimals that
// `tolerance` needs. `tolerance` is in the units of the SVG's user space (the viewBox).
#pragma once
#include <string>

namespace MakeIcon {

std::string SimplifySvg(const std::string& svg, double tolerance);

}  // namespace MakeIcon
