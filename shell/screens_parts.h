// SPDX-License-Identifier: MIT
// The builders of the screens' panels, one per panel, called by BuildScreens
// (shell/screens_scene.cpp) under the UI root in the order they stack: later panels lie above.
#pragma once
#include "shell/screens_scene.h"

namespace Engine {
class Transform;
}

// Sorting orders and button priorities of the pop-up panels, bottom to top. A panel's buttons
// take priorities above its own (see Widgets::MakePopup).
namespace PopupLayer {
inline constexpr int kLevelSelect = 150;
inline constexpr int kLevelCard = 175;
inline constexpr int kSettings = 200;
inline constexpr int kHowToPlay = 300;
inline constexpr int kRename = 350;
inline constexpr int kMessage = 400;
inline constexpr int kChapterCard = 450;
inline constexpr int kEnding = 500;
}  // namespace PopupLayer

LevelSelectPanel* BuildLevelSelectPanel(Engine::Transform* root, const ScreensOptions& options);
LevelCardPanel* BuildLevelCardPanel(Engine::Transform* root, const ScreensOptions& options);
SettingsPanel* BuildSettingsPanel(Engine::Transform* root, const ScreensOptions& options);
HowToPlayPanel* BuildHowToPlayPanel(Engine::Transform* root, const ScreensOptions& options);
MessagePanel* BuildMessagePanel(Engine::Transform* root, const ScreensOptions& options);
EndingPanel* BuildEndingPanel(Engine::Transform* root, const ScreensOptions& options);
// The level editor's screen, under the pop-ups, and the name card (shell/editor_scene.cpp).
EditorPanel* BuildEditorPanel(Engine::Transform* root, const ScreensOptions& options);
RenamePanel* BuildRenamePanel(Engine::Transform* root, const ScreensOptions& options);
ChapterCardPanel* BuildChapterCardPanel(Engine::Transform* root, const ScreensOptions& options);
