#include "app/state_dump.h"

#include <fstream>

#include "platform/json.h"
#include "platform/log.h"
#include "shell/game_manager.h"

namespace App {

std::string DumpStateText() {
  Engine::OrderedJson j = Engine::OrderedJson::object();
  if (GameManager* gm = GameManager::Instance()) {
    if (PlayerProfile* p = gm->PlayerProfile()) {
      j["GameLevel"] = p->GameLevel;
      j["Gold"] = p->Gold();
    }
    if (gm->levelDatabase && gm->CurrentLevel) j["CurrentLevel"] = {{"index", gm->levelDatabase->IndexOf(gm->CurrentLevel.get())}};
  }
  return j.dump(2);
}

bool WriteStateDump(const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    Engine::Log::Error("Cannot write the state dump to " + path);
    return false;
  }
  out << DumpStateText() << "\n";
  out.close();
  if (!out) {
    Engine::Log::Error("Cannot write the state dump to " + path);
    return false;
  }
  return true;
}

}  // namespace App
