// SPDX-License-Identifier: MIT
#include "shell/music_box_scene.h"

#include <map>
#include <string>

#include "platform/shapes.h"
#include "shell/animator_trigger_relay.h"
#include "shell/music_box_assets.h"

namespace {

// Turns the designers' plain data into live scene objects: part trees become nested renderers,
// particle settings become emitters, and the MusicBox component gets references to the finished
// pieces. Control runs from the public builders at the end down through BuildFigure, BuildPart and
// BuildEmitter to Child, which creates each object. One drawing-order counter is passed by
// reference through the box's parts, so the order of the build calls is the order of drawing. The
// maps filled on the way let later steps find a renderer by its path.
Engine::GameObject* Child(Engine::Transform* parent, const std::string& name, const Engine::Vec3& position) {
  Engine::GameObject* go = Engine::GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent, false);
  go->transform()->localPosition(position);
  return go;
}

// Builds a part and its children, later parts drawn over earlier ones; records each part's
// renderer by its path below `prefix`.
void BuildPart(const ShapePart& p, Engine::Transform* parent, int& order, const std::string& prefix,
               std::map<std::string, Engine::Renderer*>& renderers) {
  Engine::GameObject* go = Child(parent, p.name, p.position);
  go->transform()->localEulerAngles({0, 0, p.rotation});
  go->transform()->localScale({p.scale.x, p.scale.y, 1});
  Engine::Renderer* r = nullptr;
  switch (p.kind) {
    case ShapePart::Kind::Sprite: {
      auto* s = go->AddComponent<Engine::SpriteRenderer>();
      s->shape = p.shape;
      s->size = p.size;
      s->color(p.color);
      r = s;
      break;
    }
    case ShapePart::Kind::Glow: {
      auto* g = go->AddComponent<Engine::GlowRenderer>();
      g->radius = p.radius;
      g->innerRadius = p.innerRadius;
      g->color(p.color);
      r = g;
      break;
    }
    case ShapePart::Kind::Wheel: {
      auto* w = go->AddComponent<Engine::WheelRenderer>();
      w->radius = p.radius;
      w->teeth = p.teeth;
      // Tooth depth and hub follow the radius, so a wheel keeps its proportions at any size:
      // radius 0.5 gives teeth 0.14 deep and a hub of 0.15.
      w->toothDepth = p.radius * 0.28f;
      w->hubRadius = p.radius * 0.3f;
      w->baseColor = p.color;
      r = w;
      break;
    }
    case ShapePart::Kind::Empty: break;
  }
  // A top part "Body" is recorded as "Body", its child "Hat" as "Body/Hat". Siblings need
  // different names, as the later one would replace the earlier in the map.
  const std::string path = prefix.empty() ? p.name : prefix + "/" + p.name;
  // An Empty part takes no order number and no map entry, but it still carries its children and
  // stands in their paths.
  if (r) {
    r->sortingOrder = order++;
    renderers[path] = r;
  }
  for (const ShapePart& c : p.children) BuildPart(c, go->transform(), order, path, renderers);
}

Engine::ParticleSystem* BuildEmitter(const ParticleData& p, Engine::Transform* parent) {
  Engine::GameObject* go = Child(parent, p.name.empty() ? std::string("Particles") : p.name, p.position);
  auto* ps = go->AddComponent<Engine::ParticleSystem>();
  p.ApplyTo(*ps);
  // ApplyTo leaves the sub-emitter out, so it is built and linked here. It hangs below its emitter
  // like the other children; a null pointer ends the recursion.
  if (p.subEmitter) ps->subEmitterOnDeath = BuildEmitter(*p.subEmitter, go->transform());
  for (const ParticleData& c : p.children) BuildEmitter(c, go->transform());
  return ps;
}

// Carries what BuildFigure made to the wiring of the box. The raw pointers do not own their scene
// objects; the materials are shared.
struct BuiltFigure {
  Engine::Transform* stand = nullptr;
  Engine::Animator* animator = nullptr;
  Engine::Renderer* body = nullptr;
  Engine::MaterialPtr normal;
  Engine::MaterialPtr kiss;
};

BuiltFigure BuildFigure(const FigureData& fig, const char* standName, const char* figureName, Engine::Transform* root,
                        int& order) {
  BuiltFigure out;
  Engine::GameObject* stand = Child(root, standName, fig.standPosition);
  out.stand = stand->transform();
  // Separate maps, so a stand part and a figure part may have the same name. Only the figure's map
  // is searched.
  std::map<std::string, Engine::Renderer*> standRenderers, figureRenderers;
  for (const ShapePart& p : fig.standParts) BuildPart(p, out.stand, order, "", standRenderers);
  Engine::GameObject* figure = Child(out.stand, figureName, {});
  for (const ShapePart& p : fig.figureParts) BuildPart(p, figure->transform(), order, "", figureRenderers);
  out.animator = figure->AddComponent<Engine::Animator>();
  out.animator->runtimeAnimatorController = fig.controller;
  figure->AddComponent<AnimatorTriggerRelay>();
  // The body must be a full path to a part with a renderer; for any other name at() throws
  // std::out_of_range.
  out.body = figureRenderers.at(fig.body);
  out.normal = std::make_shared<Engine::Material>(std::string(figureName) + "Normal", fig.normalColor);
  out.kiss = std::make_shared<Engine::Material>(std::string(figureName) + "Kiss", fig.kissColor);
  out.body->material(out.normal);
  return out;
}

}  // namespace

// The data loads before the build begins, so a DataError leaves no half-built box behind.
MusicBox* BuildMusicBoxScene(Engine::Transform* parent) { return BuildMusicBoxScene(parent, MusicBoxAssets::LoadDefaultMusicBox()); }

MusicBox* BuildMusicBoxScene(Engine::Transform* parent, const MusicBoxData& data) {
  MusicBox* box = nullptr;
  // One build, so that the box wakes up only once every part it refers to exists.
  Engine::Scene::Build([&] {
    Engine::GameObject* root = Child(parent, MusicBoxScene::kRoot, {});
    Engine::Transform* rt = root->transform();
    int order = MusicBoxScene::kBoxSortingOrder;
    std::map<std::string, Engine::Renderer*> renderers;
    for (const ShapePart& p : data.boxParts) BuildPart(p, rt, order, "", renderers);
    BuiltFigure prince = BuildFigure(data.prince, MusicBoxScene::kPrinceStand, MusicBoxScene::kPrince, rt, order);
    BuiltFigure princess = BuildFigure(data.princess, MusicBoxScene::kPrincessStand, MusicBoxScene::kPrincess, rt, order);

    // A copy, because the data is const. The heart is made a white sprite whatever its part says;
    // its colour reaches the box separately as heartColor.
    ShapePart heartPart = data.heart;
    heartPart.kind = ShapePart::Kind::Sprite;
    heartPart.color = Engine::ColorRGBA::White();
    BuildPart(heartPart, rt, order, "", renderers);
    // Found only if the data names the part exactly "Heart"; otherwise at() throws.
    Engine::Renderer* heart = renderers.at(MusicBoxScene::kHeart);

    ParticleData kissData = data.kissParticle, stuckData = data.stuckParticle;
    // Lifts the emitter above the parts built so far, unless the data asks for more: with the
    // counter at 130, an order of 0 becomes 130 and 200 stays 200. The counter steps on either
    // way. Nested emitters are not lifted here.
    kissData.sortingOrder = std::max(kissData.sortingOrder, order++);
    stuckData.sortingOrder = std::max(stuckData.sortingOrder, order++);
    Engine::ParticleSystem* kiss = BuildEmitter(kissData, rt);
    Engine::ParticleSystem* stuck = BuildEmitter(stuckData, rt);

    auto* director = root->AddComponent<Engine::PlayableDirector>();
    director->playableAsset = data.winTimeline;
    director->playOnAwake = false;
    director->extrapolationMode = Engine::DirectorWrapMode::Hold;

    box = root->AddComponent<MusicBox>();
    box->director = director;
    box->princeStand = prince.stand;
    box->princeAnimator = prince.animator;
    box->princeRenderer = prince.body;
    box->princeNormalMat = prince.normal;
    box->princeKissMat = prince.kiss;
    box->princessStand = princess.stand;
    box->princessAnimator = princess.animator;
    box->princessRenderer = princess.body;
    box->princessNormalMat = princess.normal;
    box->princessKissMat = princess.kiss;
    box->kissParticle = kiss;
    box->stuckParticle = stuck;
    box->heart = heart;
    box->heartColor = data.heartColor;
  });
  return box;
}

std::vector<Engine::Ref<Engine::ParticleSystem>> BuildFireworks(Engine::Transform* parent) {
  return BuildFireworks(parent, MusicBoxAssets::LoadDefaultFireworks());
}

std::vector<Engine::Ref<Engine::ParticleSystem>> BuildFireworks(Engine::Transform* parent, const FireworksData& data) {
  std::vector<Engine::Ref<Engine::ParticleSystem>> out;
  out.reserve(data.fireworks.size());
  Engine::Scene::Build([&] {
    // Only the rockets are returned, in the data's order; their bursts are reached through
    // subEmitterOnDeath.
    for (const ParticleData& p : data.fireworks) out.emplace_back(BuildEmitter(p, parent));
  });
  return out;
}
