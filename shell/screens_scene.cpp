#include "shell/screens_scene.h"

#include "platform/scene.h"
#include "platform/ui.h"

namespace {

using Engine::ColorRGBA;
using Engine::GameObject;
using Engine::Transform;
using Engine::UIImage;
using Engine::UIShape;
using Engine::UIText;
using Engine::Vec2;

constexpr ColorRGBA kInk{0.27f, 0.18f, 0.12f, 1};       // dark brown text on the cream card
constexpr ColorRGBA kCream{0.99f, 0.94f, 0.83f, 1};
constexpr ColorRGBA kBrass{0.93f, 0.66f, 0.24f, 1};
constexpr ColorRGBA kBrassDark{0.55f, 0.34f, 0.12f, 1};
constexpr ColorRGBA kPlate{0.29f, 0.23f, 0.35f, 0.94f};  // the plates behind the in-game buttons and label

GameObject* Child(Transform* parent, const std::string& name, float x, float y) {
  GameObject* go = GameObject::Create(name);
  go->transform()->SetParent(parent, false);
  go->transform()->localPosition({x, y, 0});
  return go;
}

UIImage* Image(GameObject* go, UIShape shape, Vec2 size, ColorRGBA color, float corner = 0, int order = 0) {
  auto* img = go->AddComponent<UIImage>();
  img->shape = shape;
  img->size = size;
  img->color = color;
  img->cornerRadius = corner;
  img->sortingOrder += order;
  return img;
}

UIText* Text(GameObject* go, const std::string& text, float height, ColorRGBA color, bool bold, int order = 0) {
  auto* t = go->AddComponent<UIText>();
  t->text(text);
  t->height = height;
  t->color = color;
  t->bold = bold;
  t->sortingOrder += order;
  return t;
}

Engine::Button* MakeButton(GameObject* go, Vec2 size, int priority) {
  auto* b = go->AddComponent<Engine::Button>();
  b->size = size;
  b->priority = priority;
  return b;
}

// A round brass button with an arrow, in a plate.
GameObject* ArrowButton(Transform* parent, const std::string& name, float x, float y, bool right) {
  GameObject* go = Child(parent, name, x, y);
  UIImage* plate = Image(go, UIShape::Circle, {0.8f, 0.8f}, kPlate, 0, 1);
  plate->outlineWidth = 0.05f;
  plate->outlineColor = kBrassDark;
  GameObject* arrow = Child(go->transform(), "Arrow", right ? 0.04f : -0.04f, 0);
  UIImage* a = Image(arrow, right ? UIShape::ArrowRight : UIShape::ArrowLeft, {0.34f, 0.42f}, kBrass, 0, 2);
  a->outlineWidth = 0.03f;
  a->outlineColor = kBrassDark;
  MakeButton(go, {1.0f, 1.0f}, 10);
  return go;
}

}  // namespace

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
  auto anchored = [&](const std::string& name, Engine::UIAnchor::Edge edge) {
    GameObject* go = Child(mainT, name, 0, edge == Engine::UIAnchor::Edge::Top ? top : -top);
    go->AddComponent<Engine::UIAnchor>()->edge = edge;
    return go->transform();
  };
  Transform* topBar = anchored("TopBar", Engine::UIAnchor::Edge::Top);
  Transform* levelBar = anchored("LevelBar", Engine::UIAnchor::Edge::Bottom);

  GameObject* coinBar = Child(topBar, "coinBarPanelGo", -2.45f, -0.6f);
  UIImage* coinPlate = Image(coinBar, UIShape::Rect, {1.9f, 0.62f}, kPlate, 0.31f);
  coinPlate->outlineWidth = 0.05f;
  coinPlate->outlineColor = kBrassDark;
  GameObject* coin = Child(coinBar->transform(), "Coin", -0.64f, 0);
  UIImage* coinImg = Image(coin, UIShape::Circle, {0.46f, 0.46f}, kBrass, 0, 1);
  coinImg->outlineWidth = 0.05f;
  coinImg->outlineColor = kBrassDark;

  GameObject* settings = Child(topBar, "settingButGo", 2.95f, -0.6f);
  UIImage* settingsPlate = Image(settings, UIShape::Circle, {0.66f, 0.66f}, kPlate);
  settingsPlate->outlineWidth = 0.05f;
  settingsPlate->outlineColor = kBrassDark;
  GameObject* cog = Child(settings->transform(), "Cog", 0, 0);
  UIImage* cogImg = Image(cog, UIShape::Circle, {0.34f, 0.34f}, {0, 0, 0, 0}, 0, 1);
  cogImg->outlineWidth = 0.09f;
  cogImg->outlineColor = kBrass;
  MakeButton(settings, {0.8f, 0.8f}, 10);

  // The level bar at the bottom, below the board: "<  Level N  >".
  const float barY = 0.85f;
  GameObject* label = Child(levelBar, "levelTxt", 0, barY);
  UIImage* bar = Image(label, UIShape::Rect, {4.7f, 0.96f}, kPlate, 0.48f);
  bar->outlineWidth = 0.05f;
  bar->outlineColor = kBrassDark;
  UIText* levelTxt = Text(label, "Level 1", 0.56f, kCream, true);
  GameObject* prev = ArrowButton(levelBar, "previousLevelButton", -1.85f, barY, false);
  GameObject* next = ArrowButton(levelBar, "nextLevelButton", 1.85f, barY, true);
  ScreensAccess::Set(*mainPanel, settings, levelTxt);

  // Result panel: backdrop, card, title ribbon and texts.
  GameObject* overGo = Child(rootT, "gameoverPanel", 0, 0);
  auto* overElement = overGo->AddComponent<Engine::UIPanel>();
  overElement->visibleAtStart = false;
  auto* overPanel = overGo->AddComponent<GameOverPanel>();
  Image(overGo, UIShape::Rect, {40, 40}, {0.02f, 0.01f, 0.05f, 0.62f}, 0, 100);
  // The whole screen takes the tap, above every other button.
  MakeButton(overGo, {40, 40}, 100);
  Transform* overT = overGo->transform();

  GameObject* card = Child(overT, "Card", 0, 0.3f);
  UIImage* cardImg = Image(card, UIShape::Rect, {5.6f, 3.9f}, kCream, 0.35f, 101);
  cardImg->outlineWidth = 0.08f;
  cardImg->outlineColor = kBrassDark;
  GameObject* ribbon = Child(card->transform(), "titleBg", 0, 1.95f);
  UIImage* ribbonImg = Image(ribbon, UIShape::Rect, {4.6f, 1.1f}, kBrass, 0.3f, 102);
  ribbonImg->outlineWidth = 0.07f;
  ribbonImg->outlineColor = kBrassDark;
  auto* titleBgEff = ribbon->AddComponent<Engine::UIEffect>();
  UIText* t1 = Text(Child(card->transform(), "titleTxt1", 0, 1.95f), "", 0.72f, {1, 1, 1, 1}, true, 100);
  UIText* t2 = Text(Child(card->transform(), "titleTxt2", 0, 0.45f), "", 0.5f, kInk, true, 100);
  UIText* cont = Text(Child(card->transform(), "continueTxt", 0, -0.95f), "", 0.42f, kBrassDark, false, 100);
  cont->shadow = false;
  ScreensAccess::Set(*overPanel, t1, t2, cont, titleBgEff);

  manager->mainUIPanel = mainPanel;
  manager->gameoverPanel = overPanel;
  manager->coinBarPanelGo = coinBar;
  ScreensAccess::Set(*manager, bgPanel, options.showGameOver, options.showInGameUI);

  // The button bindings.
  const Engine::Ref<MainPanelUI> mainRef(mainPanel);
  const Engine::Ref<GameOverPanel> overRef(overPanel);
  prev->GetComponent<Engine::Button>()->onClick = [mainRef] {
    if (MainPanelUI* p = mainRef.get()) p->PreviousLevel();
  };
  next->GetComponent<Engine::Button>()->onClick = [mainRef] {
    if (MainPanelUI* p = mainRef.get()) p->NextLevel();
  };
  overGo->GetComponent<Engine::Button>()->onClick = [overRef] {
    if (GameOverPanel* p = overRef.get()) p->NextLevel();
  };
  return manager;
}

bool TapScreen(const std::string& name) {
  for (Engine::Button* b : Engine::FindObjectsOfType<Engine::Button>(true)) {
    if (b->gameObject()->name() != name) continue;
    b->Press();
    return true;
  }
  return false;
}
