#include "app/game_scene.h"

#include "platform/camera.h"
#include "platform/scene.h"
#include "shell/game_manager.h"

namespace App {

void RegisterGameScene(const GameData& data) {
  Engine::Scene::Register("Game", [data] {
    Engine::GameObject* cam = Engine::GameObject::Create("Main Camera");
    cam->transform()->position({0, 0, -10});
    auto* camera = cam->AddComponent<Engine::Camera>();
    camera->isMain = true;
    camera->orthographicSize = 8.0f;
    camera->backgroundColor = {0.16f, 0.13f, 0.20f, 1.0f};

    Engine::GameObject* gmObject = Engine::GameObject::Create("GameManager");
    auto* gm = gmObject->AddComponent<GameManager>();
    gm->levelDatabase = data.levels;
  });
}

}  // namespace App
