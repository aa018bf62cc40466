// The draw pass: paints the scene through the main camera on any Canvas.
#pragma once

namespace Engine {

class Canvas;
class Camera;

// Places the main camera from the enabled virtual camera with the highest priority (ties: the
// one created last): its world x, y and its orthographicSize; z stays. Without an enabled
// virtual camera the main camera keeps its pose. Returns the main camera, or nullptr.
Camera* PlaceMainCamera();

// Draws one picture: places the main camera (PlaceMainCamera), sets the canvas's view to it and
// clears to its backgroundColor, then draws every active, enabled Renderer ordered by
// sortingOrder (ascending), world z (descending: farther first) and creation order, each inside
// Save/Restore with the canvas placed at the renderer's world position, z rotation and scale.
// Without a main camera the picture is black. Allocates nothing once its buffers have grown to
// the scene's size.
void DrawScene(Canvas& canvas);

}  // namespace Engine
