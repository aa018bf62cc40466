// Object templates on any file, with every component reader the game registers: a template is
// built or refused with a TemplateError, and a refused one leaves no object behind.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/scene.h"
#include "platform/shape_readers.h"
#include "platform/template_loader.h"
#include "puzzle/board_assets.h"

using FuzzSupport::Expect;

namespace {
// The id the next object gets: ids grow and are never reused.
int NextId() {
  Engine::GameObject* probe = Engine::GameObject::CreateTemplate("probe");
  const int id = probe->GetInstanceID();
  Engine::DestroyImmediate(probe);
  return id;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  static const bool registered = [] {
    Engine::RegisterShapeReaders();
    BoardAssets::RegisterComponentReaders();
    return true;
  }();
  (void)registered;
  const std::string path = FuzzSupport::Write("template.json", data, size);
  const int before = NextId();
  try {
    Engine::GameObject* t = Engine::TemplateLoader::LoadFile(path);
    Expect(t != nullptr && t->isTemplate(), "a template is made");
    Engine::DestroyImmediate(t);
  } catch (const Engine::TemplateError&) {
    const int after = NextId();
    for (int id = before + 1; id < after; ++id)
      Expect(Engine::Object::FindByInstanceID(id) == nullptr, "a refused template leaves nothing behind");
  }
  return 0;
}
