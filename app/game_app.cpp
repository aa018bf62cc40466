#include "app/game_app.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>

#include "app/game_scene.h"
#include "app/script.h"
#include "app/state_dump.h"
#include "core/tick/tick_manager.h"
#include "platform/assets.h"
#include "platform/frame.h"
#include "platform/input.h"
#include "platform/camera.h"
#include "puzzle/game_controller.h"
#include "shell/screens_scene.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/window.h"
#include "platform/audio.h"
#include "platform/sdl/mixer_audio.h"
#include "shell/sound_controller.h"

namespace App {

namespace {
struct Options {
  bool headless = false;
  std::int64_t frames = -1;
  std::string dataDir;
  std::string platform = "desktop";
  std::string levels;
  std::string levelFile;
  std::string script;
  std::string screenshot;
  std::string dumpState;
  std::optional<std::uint32_t> seed;
};

constexpr int kExitUsage = 2;
constexpr int kExitData = 1;
constexpr float kMusicVolume = 0.5f;

// Runs after the last frame, whichever driver ran: the last picture, the quit handlers (once:
// the window driver has already run the quit sequence), then the dump. False when a file asked
// for could not be written (its error line is already logged).
bool FinishRun(const Options& o) {
  bool ok = true;
  if (!o.screenshot.empty()) ok = Engine::Rendering::SaveScreenshotNow(o.screenshot) && ok;
  Engine::QuitSequence();
  if (!o.dumpState.empty()) ok = WriteStateDump(o.dumpState) && ok;
  return ok;
}
}  // namespace

int RunGame(int argc, char** argv) {
  Options o;
  CLI::App cli{"Cogsong - a gear puzzle. Drag the gears so that every goal gear turns.", "cogsong"};
  cli.set_version_flag("--version", std::string("cogsong ") + std::string(Engine::Application::version()));
  cli.add_flag("--headless", o.headless, "No window and no audio device; fixed time step of 1/60 s");
  cli.add_option("--frames", o.frames, "Run N frames, then quit the way the application quits")->check(CLI::NonNegativeNumber);
  cli.add_option("--data-dir", o.dataDir,
                 "Where the preference store (prefs.json) lives (default $XDG_DATA_HOME/cogsong, else ~/.local/share/cogsong)");
  cli.add_option("--platform", o.platform, "The running platform the game sees: android, ios or desktop")
      ->check(CLI::IsMember({"android", "ios", "desktop"}));
  cli.add_option("--levels", o.levels, "The level database to play (default levels/database.json of the game's data)");
  cli.add_option("--level-file", o.levelFile, "Play this one level as a database of one level");
  cli.add_option("--script", o.script, "Scripted input and events, one command a line");
  cli.add_option("--screenshot", o.screenshot, "Save the last frame as PNG (works headless)");
  cli.add_option("--dump-state", o.dumpState, "At exit, write the game's state as JSON");
  cli.add_option("--seed", o.seed, "Seed of the shared random generator");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    Engine::Log::Error(std::string("Command line: ") + e.what() + " (see cogsong --help)");
    return kExitUsage;
  }
  if (!o.levels.empty() && !o.levelFile.empty()) {
    Engine::Log::Error("Command line: --levels and --level-file cannot be used together");
    return kExitUsage;
  }

  Engine::RuntimePlatform platform = Engine::RuntimePlatform::Desktop;
  Engine::Application::ParsePlatform(o.platform, platform);
  Engine::Application::platform(platform);
  Engine::Application::isHeadless(o.headless);
  if (o.seed) Engine::Random::InitState(*o.seed);

  if (!Engine::Assets::Found()) {
    std::string where;
    for (const std::string& d : Engine::Assets::SearchPath()) where += (where.empty() ? "" : ", ") + d;
    Engine::Log::Error("Game data not found: no levels/database.json in " + (where.empty() ? std::string("any folder") : where));
    return kExitData;
  }

  // Everything the run reads is checked before anything starts: a bad file changes nothing.
  std::vector<ScriptCommand> script;
  GameData data;
  try {
    if (!o.script.empty()) script = ParseScript(o.script);
    data.levels = !o.levelFile.empty() ? LevelFiles::SingleLevelDatabase(o.levelFile)
                                       : LevelFiles::LoadDatabase(o.levels.empty() ? Engine::Assets::Path("levels/database.json") : o.levels);
    LoadGameData(data);
  } catch (const ScriptError& e) {
    Engine::Log::Error(e.what());
    return kExitUsage;
  } catch (const DataError& e) {
    Engine::Log::Error(e.what());
    return kExitData;
  }

  Engine::PlayerPrefs::Open(o.dataDir.empty() ? Engine::PlayerPrefs::DefaultDataDir() : o.dataDir);
  Engine::InstallQuitSignalHandlers();

  // Sound: a device in windowed runs only; headless runs keep the silent backend.
  std::unique_ptr<Engine::Sdl::MixerAudioBackend> audio;
  if (!o.headless) audio = Engine::Sdl::OpenMixerAudio();
  if (audio) Engine::Audio::SetBackend(audio.get());

  int status = 0;
  try {
    // The tick manager's template, for the singleton lookup when a scene has no manager.
    Korvane::Core::Runtime::TickManager::TickManager::RegisterTemplate();
    RegisterGameScene(data);
    Engine::Scene::Load("Game");
    // The background melody (music set entry None), fading in.
    if (SoundController* sound = SoundController::Instance()) sound->ChangeBackgroundMusic(SoundType::None, kMusicVolume, true);

    std::unique_ptr<ScriptRunner> runner;
    int hook = 0;
    if (!o.script.empty()) {
      ScriptActions actions;
      actions.pause = [](bool pause) { Engine::AppEvents::Pause(pause); };
      actions.dump = [](const std::string& file) { WriteStateDump(file); };
      actions.quit = [] { Engine::Application::Quit(); };
      actions.screenshot = [](const std::string& file) { Engine::Rendering::RequestScreenshot(file); };
      actions.down = [](float x, float y) { Engine::Touch::InjectDown(x, y); };
      actions.move = [](float x, float y) { Engine::Touch::InjectMove(x, y); };
      actions.up = [](float x, float y) { Engine::Touch::InjectUp(x, y); };
      actions.tileCentre = [](int x, int y, float& px, float& py) {
        GameController* gc = GameController::Instance();
        Engine::Camera* cam = Engine::Camera::main();
        if (!gc || !cam || gc->gridSize().x == 0) return false;
        const Engine::Vec3 s = cam->WorldToScreenPoint(gc->CellPosition(x, y));
        px = s.x;
        py = s.y;
        return true;
      };
      actions.tap = [](const std::string& name) { return TapScreen(name); };
      runner = std::make_unique<ScriptRunner>(std::move(script), std::move(actions), o.script);
      hook = Engine::Frame::AddHook(Engine::FramePhase::Input, [&runner](float) { runner->Step(); }, -100);
    }

    if (o.headless) {
      Engine::Frame::drawEnabled(false);
      std::int64_t n = 0;
      while (!Engine::Application::isQuitRequested()) {
        if (o.frames >= 0 && n >= o.frames) break;
        if (runner && runner->Finished()) break;
        Engine::Frame::Run(1.0f / 60.0f);
        ++n;
      }
    } else {
      Engine::WindowOptions window;
      window.maxFrames = o.frames;
      if (Engine::RunWindowed(window) < 0) status = kExitUsage;  // no window: nothing ran
    }
    if (status == 0 && !FinishRun(o)) status = kExitData;
    if (hook) Engine::Frame::RemoveHook(hook);
  } catch (const DataError& e) {
    Engine::Log::Error(e.what());
    status = kExitData;
  } catch (const std::exception& e) {
    Engine::Log::Error(std::string("Unhandled error: ") + e.what());
    status = kExitData;
  }
  Engine::Scene::Clear();
  Engine::Frame::ClearHooks();
  Engine::Audio::SetBackend(nullptr);
  return status;
}

}  // namespace App
