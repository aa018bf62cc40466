// SPDX-License-Identifier: MIT
// Object templates on any text, with every component reader the game registers: a template is
// built or refused with a TemplateError, and a refused one leaves no object behind.
#include <cstdint>

#include "fuzz_support.h"
#include "platform/data_file.h"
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
  // Parsed in memory: the file reader has its own tests, and the parse is where LoadFile's
  // JSON errors come from (a DataError, which LoadFile passes on as a TemplateError).
  const std::string text(reinterpret_cast<const char*>(data), size);
  Engine::Json json;
  try {
    json = Engine::ParseJsonText(text, "template.json", "Template");
  } catch (const DataError&) {
    return 0;
  }
  const int before = NextId();
  try {
    Engine::GameObject* t = Engine::TemplateLoader::LoadJson(json, "template.json");
    Expect(t != nullptr && t->isTemplate(), "a template is made");
    Engine::DestroyImmediate(t);
  } catch (const Engine::TemplateError&) {
    const int after = NextId();
    for (int id = before + 1; id < after; ++id)
      Expect(Engine::Object::FindByInstanceID(id) == nullptr, "a refused template leaves nothing behind");
  }
  return 0;
}
