// SPDX-License-Identifier: MIT
#include "shell/screens_scene.h"

#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/coin_bar.h"
#include "shell/game_commands.h"
#include "shell/screens_parts.h"
#include "shell/ui_widgets.h"

namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::UIShape;
using Engine::UIText;
using namespace Widgets;

}  // namespace

// Puts together the UI tree in one pass: root canvas, manager, background veil, main panel with
// its bars, result panel, then the pop-ups from their own builders. ScreensAccess fills private
// panel fields with the objects made here, the manager gets the panels, and the buttons are bound
// last, once their targets exist. A press then goes to a panel or manager method, or straight to
// GameCommands. TapScreen reaches buttons by object name, so renaming one here breaks scripts that
// tap it.
UIMainManager* BuildScreens(const ScreensOptions& options) {
  GameObject* root = GameObject::Create("UIRoot");
  auto* canvas = root->AddComponent<Engine::UICanvas>();
  canvas->referenceHalfHeight = options.referenceHalfHeight;
  canvas->referenceHalfWidth = options.referenceHalfWidth;
  Transform* rootT = root->transform();

  GameObject* managerGo = Child(rootT, "UIMainManager", 0, 0);
  auto* manager = managerGo->AddComponent<UIMainManager>();

  // The shared background: a dimming veil behind pop-ups, kept hidden until one asks for it.
  GameObject* bgTemplate = GameObject::CreateTemplate("UIBackground");
  auto* bgPanel = bgTemplate->AddComponent<Engine::UIPanel>();
  bgPanel->visibleAtStart = false;
  Image(bgTemplate, UIShape::Rect, {40, 40}, {0, 0, 0, 0.5f}, 0, -5);

  // Main panel: the top bar.
  GameObject* mainGo = Child(rootT, "mainUIPanel", 0, 0);
  mainGo->AddComponent<Engine::UIPanel>();
  auto* mainPanel = mainGo->AddComponent<MainPanelUI>();
  Transform* mainT = mainGo->transform();
  // The bars keep to the screen's top and bottom edges, whatever its shape.
  const float top = options.referenceHalfHeight;
  // Each bar's origin lies on its screen edge, so children are placed by their distance from that
  // edge. With the default half height of 6.5, a child at -0.6 in the top bar sits at 5.9, and one
  // at 0.85 in the level bar at -5.65.
  auto anchored = [&](const std::string& name, Engine::UIAnchor::Edge edge) {
    GameObject* go = Child(mainT, name, 0, edge == Engine::UIAnchor::Edge::Top ? top : -top);
    go->AddComponent<Engine::UIAnchor>()->edge = edge;
    return go->transform();
  };
  Transform* topBar = anchored("TopBar", Engine::UIAnchor::Edge::Top);
  Transform* levelBar = anchored("LevelBar", Engine::UIAnchor::Edge::Bottom);

  GameObject* coinBar = Child(topBar, "coinBarPanelGo", -2.45f, -0.6f);
  // 0.31 is half the plate's height of 0.62; the level plate (0.48 of 0.96) and the moves plate
  // (0.28 of 0.56) keep the same ratio, so change both numbers together.
  RimmedImage(coinBar, UIShape::Rect, {1.9f, 0.62f}, kPlate, 0.31f);
  GameObject* coin = Child(coinBar->transform(), "Coin", -0.64f, 0);
  RimmedImage(coin, UIShape::Circle, {0.46f, 0.46f}, kBrass, 0, 1);
  GameObject* coinMark = Child(coin->transform(), "Mark", 0, 0);
  Image(coinMark, UIShape::Star, {0.26f, 0.26f}, kBrassDark, 0, 2);
  auto* coinBarComp = coinBar->AddComponent<CoinBar>();
  coinBarComp->coin = coin->transform();
  // The figure between the coin and the plate's right end.
  coinBarComp->goldTxt = Text(Child(coinBar->transform(), "goldTxt", 0.22f, 0), "0", 0.4f, kCream, true, Frame({1.18f, 0.5f}), 1);

  GameObject* levels = IconButton(topBar, "levelSelectButton", 2.05f, -0.6f, UIShape::Grid, 0.66f);

  GameObject* settings = Child(topBar, "settingButGo", 2.95f, -0.6f);
  RimmedImage(settings, UIShape::Circle, {0.66f, 0.66f}, kPlate);
  GameObject* cog = Child(settings->transform(), "Cog", 0, 0);
  // The fill is fully transparent, so only the brass outline set below shows, as a ring on the
  // plate.
  Engine::UIImage* cogImg = Image(cog, UIShape::Circle, {0.34f, 0.34f}, {0, 0, 0, 0}, 0, 1);
  cogImg->outlineWidth = 0.09f;
  cogImg->outlineColor = kBrass;
  // The tap area is wider than the 0.66 disc. It reaches 0.6 + 0.4 = 1.0 below the top edge, which
  // is all of kTopBarReach, so a larger area or a lower button needs that constant raised too.
  MakeButton(settings, {0.8f, 0.8f}, 10);

  // The level bar at the bottom, below the board: "<  Level N  >", the words between the rings.
  const float barY = 0.85f;
  GameObject* label = Child(levelBar, "levelTxt", 0, barY);
  RimmedImage(label, UIShape::Rect, {5.0f, 0.96f}, kPlate, 0.48f);
  // A level's number, or the name of a level from outside the database (cut when it must be).
  UIText* levelTxt = Text(label, "", 0.56f, kCream, true, Frame({MainPanelUI::kLevelTextWidth, 0.8f}, 1, true));
  GameObject* prev = IconButton(levelBar, "previousLevelButton", -2.0f, barY, UIShape::ArrowLeft);
  GameObject* next = IconButton(levelBar, "nextLevelButton", 2.0f, barY, UIShape::ArrowRight);
  // In the previous arrow's place while the editor's level is tested: back to the editor.
  GameObject* backToEditor = IconButton(levelBar, "backToEditorButton", -2.0f, barY, UIShape::Pencil);
  // It shares its position with the previous arrow, so the two must not be active together; the
  // arrow is the one shown at first.
  backToEditor->SetActive(false);
  ScreensAccess::Set(*mainPanel, settings, levelTxt);
  ScreensAccess::SetLevelButtons(*mainPanel, prev, next, backToEditor);

  // The tools above the level bar: undo, redo, the moves made, restart, hint.
  const float toolY = barY + 1.08f;
  GameObject* undo = IconButton(levelBar, "undoButton", -3.0f, toolY, UIShape::Undo, 0.74f);
  GameObject* redo = IconButton(levelBar, "redoButton", -2.15f, toolY, UIShape::Redo, 0.74f);
  GameObject* restart = IconButton(levelBar, "restartButton", 2.15f, toolY, UIShape::Restart, 0.74f);
  GameObject* hint = IconButton(levelBar, "hintButton", 3.0f, toolY, UIShape::Bulb, 0.74f);
  GameObject* movesGo = Child(levelBar, "movesTxt", 0, toolY);
  // The plate ends at 1.6 to each side, and the redo and restart buttons begin at 1.78, so a wider
  // plate soon runs into them.
  RimmedImage(movesGo, UIShape::Rect, {3.2f, 0.56f}, kPlate, 0.28f);
  UIText* movesTxt = Text(movesGo, "", 0.3f, kCream, true, Frame({2.95f, 0.46f}));
  ScreensAccess::SetTools(*mainPanel, movesTxt, undo, redo, restart, hint, levels);

  // Result panel: backdrop, card, title ribbon and texts.
  GameObject* overGo = Child(rootT, "gameoverPanel", 0, 0);
  auto* overElement = overGo->AddComponent<Engine::UIPanel>();
  overElement->visibleAtStart = false;
  auto* overPanel = overGo->AddComponent<GameOverPanel>();
  // Backdrop, card and ribbon take the orders 100, 101 and 102, so each is drawn over the one
  // before.
  Image(overGo, UIShape::Rect, {40, 40}, kBackdrop, 0, 100);
  // The whole screen takes the tap, above every other button.
  MakeButton(overGo, {40, 40}, 100);
  Transform* overT = overGo->transform();

  GameObject* card = Child(overT, "Card", 0, 0.3f);
  RimmedImage(card, UIShape::Rect, {5.6f, 3.9f}, kCream, 0.35f, 101, 0.08f);
  // 1.95 is half the card's height of 3.9, which centres the ribbon on the card's top edge;
  // titleTxt1 uses the same height to stay on the ribbon.
  GameObject* ribbon = Child(card->transform(), "titleBg", 0, 1.95f);
  RimmedImage(ribbon, UIShape::Rect, {4.6f, 1.1f}, kBrass, 0.3f, 102, 0.07f);
  auto* titleBgEff = ribbon->AddComponent<Engine::UIEffect>();
  UIText* t1 = Text(Child(card->transform(), "titleTxt1", 0, 1.95f), "", 0.72f, {1, 1, 1, 1}, true, Frame({4.1f, 0.95f}), 100);
  UIText* t2 = Text(Child(card->transform(), "titleTxt2", 0, 0.45f), "", 0.5f, kInk, true, Frame({5.1f, 0.7f}), 100);
  UIText* cont = Text(Child(card->transform(), "continueTxt", 0, -0.95f), "", 0.42f, kBrassDark, false, Frame({5.1f, 0.6f}), 100);
  cont->shadow = false;
  // Its frame spans -0.425 to 0.025, between titleTxt2 (from 0.1 up) and continueTxt (from -0.65
  // down), so the three lines cannot overlap.
  UIText* reward = Text(Child(card->transform(), "rewardTxt", 0, -0.2f), "", 0.32f, kInkSoft, true, Frame({5.1f, 0.45f}), 100);
  reward->shadow = false;
  ScreensAccess::Set(*overPanel, t1, t2, cont, titleBgEff);
  ScreensAccess::SetReward(*overPanel, reward);

  manager->mainUIPanel = mainPanel;
  manager->gameoverPanel = overPanel;
  manager->coinBarPanelGo = coinBar;
  // The editor's screen first: the pop-ups lie over it.
  manager->editorPanel = BuildEditorPanel(rootT, options);
  manager->levelSelectPanel = BuildLevelSelectPanel(rootT, options);
  manager->levelCardPanel = BuildLevelCardPanel(rootT, options);
  manager->settingsPanel = BuildSettingsPanel(rootT, options);
  manager->howToPlayPanel = BuildHowToPlayPanel(rootT, options);
  manager->renamePanel = BuildRenamePanel(rootT, options);
  manager->messagePanel = BuildMessagePanel(rootT, options);
  manager->chapterCardPanel = BuildChapterCardPanel(rootT, options);
  manager->endingPanel = BuildEndingPanel(rootT, options);
  // The veil goes to the manager along with the two switches from the options.
  ScreensAccess::Set(*manager, bgPanel, options.showGameOver, options.showInGameUI);

  // The button bindings.
  const Engine::Ref<MainPanelUI> mainRef(mainPanel);
  // The lambdas capture nothing: the target arrives as their argument through the Ref given to
  // Bind. The GameCommands bindings ignore it and pass the manager just to have a target.
  const Engine::Ref<GameOverPanel> overRef(overPanel);
  const Engine::Ref<UIMainManager> managerRef(manager);
  Bind(prev, mainRef, [](MainPanelUI& p) { p.PreviousLevel(); });
  Bind(next, mainRef, [](MainPanelUI& p) { p.NextLevel(); });
  Bind(backToEditor, managerRef, [](UIMainManager&) { GameCommands::BackToEditor(); });
  Bind(overGo, overRef, [](GameOverPanel& p) { p.NextLevel(); });
  Bind(settings, managerRef, [](UIMainManager& m) { m.OpenSettings(); });
  Bind(levels, managerRef, [](UIMainManager& m) { m.OpenLevelSelect(); });
  Bind(undo, managerRef, [](UIMainManager&) { GameCommands::Undo(); });
  Bind(redo, managerRef, [](UIMainManager&) { GameCommands::Redo(); });
  Bind(restart, managerRef, [](UIMainManager&) { GameCommands::Restart(); });
  Bind(hint, managerRef, [](UIMainManager&) { GameCommands::Hint(); });
  return manager;
}

bool TapScreen(const std::string& name) {
  // The true takes in deactivated buttons as well, so one that exists but is switched off still
  // counts as found. The first match ends the search, so a name used twice would reach one button
  // only.
  for (Engine::Button* b : Engine::FindObjectsOfType<Engine::Button>(true)) {
    if (b->gameObject()->name() != name) continue;
    // Press decides for itself whether the button can be pressed now; its outcome is not looked
    // at, so true means found, not pressed.
    b->Press();
    return true;
  }
  return false;
}
