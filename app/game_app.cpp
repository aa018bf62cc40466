// SPDX-License-Identifier: MIT
#include "app/game_app.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <sstream>
#include <tuple>

#include "app/edit_commands.h"
#include "app/game_icon.h"
#include "app/state_dump.h"
#include "platform/data_file.h"
#include "core/tick/tick_manager.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/clipboard.h"
#include "platform/camera.h"
#include "platform/folder_lock.h"
#include "platform/fonts.h"
#include "platform/frame.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/pads.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/text_input.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/time.h"
#include "platform/user_dirs.h"
#include "platform/window.h"
#include "platform/words.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_settings.h"
#include "puzzle/level_watch.h"
#include "puzzle/rules/level_code.h"
#include "puzzle/rules/game_configuration.h"
#include "shell/kept_board.h"
#include "shell/screens_scene.h"
#include "shell/sound_controller.h"

namespace App {

namespace {
constexpr float kMusicVolume = 0.5f;
constexpr int kIconSize = 64;

// A chapter's name shows in the level list: a character no installed font has would show as an
// empty box, so such a name is refused with the database.
void CheckChapterNamesDrawable(const LevelDatabase& db, const std::string& path) {
  std::vector<std::string_view> names;
  for (const LevelChapter& c : db.chapters) names.push_back(c.name);
  if (const std::optional<Engine::Fonts::Undrawable> missing = Engine::Fonts::FirstUndrawable(names))
    throw DataError("Level database " + path + ": field \"chapters[" + std::to_string(missing->text) +
                    "].name\": " + Engine::Fonts::Describe(*missing, names));
}

// The data folder's lock, held from LoadRun to ReleaseRun.
Engine::FolderLock g_dataLock;

int LockDataFolder(const std::string& dataDir, bool headless) {
  switch (g_dataLock.Acquire(dataDir)) {
    case Engine::FolderLock::Result::Held:
      return kExitOk;
    case Engine::FolderLock::Result::Busy: {
      const std::string who = g_dataLock.holder() > 0 ? " (process " + std::to_string(g_dataLock.holder()) + ")" : "";
      Engine::Log::Error("Data folder " + dataDir + " is in use by another Cogsong" + who + "; this one quits without touching it");
      if (!headless) {
        const std::string pid = g_dataLock.holder() > 0 ? std::to_string(g_dataLock.holder()) : "?";
        Engine::Window::ShowStartMessage(Tr("Cogsong is already running"),
                                         Engine::Words::Fill(Tr("Cogsong is already running (process {pid}) with this data folder:\n{folder}\n\n"
                                                                "Two games on one folder would save over each other's progress.\n"
                                                                "Play on in the other window, or close it first."),
                                                             {{"pid", pid}, {"folder", dataDir}}));
      }
      return kExitData;
    }
    case Engine::FolderLock::Result::Unavailable:
      // A folder that cannot be written or is no folder: the store says what it cannot do, in
      // its own line. Anything else (a file system without locks) is worth a word.
      if (const int e = g_dataLock.error(); e != EACCES && e != EROFS && e != ENOTDIR && e != ENOENT && e != EEXIST)
        Engine::Log::Warning("Data folder " + dataDir + " cannot be locked (" + g_dataLock.why() +
                             "); a second game started on it would not be noticed");
      return kExitOk;
  }
  return kExitOk;
}

// A share code that cannot be played: the sentence for the player, and the line with its detail.
struct CodeError : std::runtime_error {
  CodeError(const std::string& line, std::string s) : std::runtime_error(line), sentence(std::move(s)) {}
  std::string sentence;
};

// The level of a share code, judged: one the solver can win and is not won at its start.
std::shared_ptr<LevelData> CodeLevel(const std::string& code) {
  const Rules::CodeReading r = Rules::ReadLevelCode(code);
  if (!r.board) {
    const std::string sentence(Rules::CodeFaultText(r.fault));
    throw CodeError(sentence + (r.detail.empty() ? "" : " (" + r.detail + ")"), sentence);
  }
  Rules::JudgeOptions judge;
  judge.maxStates = LevelWatch::kMaxStates;
  judge.maxChecks = LevelWatch::kMaxChecks;
  judge.maxMemory = Engine::MemoryBudget();
  const Rules::LevelVerdict v = Rules::JudgeLevel(*r.board, GameConfiguration{}, judge);
  if (v.verdict != Rules::Verdict::Solved) throw CodeError(std::string(Rules::JudgeText(v.verdict)), std::string(Rules::JudgeText(v.verdict)));
  auto level = std::make_shared<LevelData>(LevelData::FromBoard(*r.board));
  level->par = v.par;
  return level;
}

ScriptActions GameScriptActions() {
  ScriptActions actions;
  actions.pause = [](bool pause) { Engine::AppEvents::Pause(pause); };
  actions.dump = [](const std::string& file) { return WriteStateDump(file); };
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
  actions.key = [](const Engine::KeyEvent& key) { Engine::Keys::Post(key); };
  actions.clipboard = [](const std::string& text) { Engine::Clipboard::SetText(text); };
  actions.type = [](const std::string& text) { Engine::TextInput::Post(text); };
  actions.edit = [](const ScriptCommand& c) { return RunEditCommand(c); };
  // In a window the press goes through the window's virtual pad, as a real pad's do.
  actions.pad = [](Engine::PadButton button) {
    if (Engine::Window::PressPad(button)) return;
    Engine::Pads::SetConnected(std::max(Engine::Pads::Connected(), 1));
    Engine::Pads::Post({button, false});
  };
  return actions;
}
}  // namespace

ParsedOptions ParseOptions(int argc, char** argv) {
  Options o;
  CLI::App cli{"Cogsong - a gear puzzle. Drag the gears so that every goal gear turns.", "cogsong"};
  cli.set_version_flag("--version", std::string("cogsong ") + std::string(Engine::Application::version()));
  cli.add_flag("--headless", o.headless, "No window and no audio device; fixed time step of 1/60 s");
  cli.add_option("--frames", o.frames,
                 "Run N frames (0 to " + std::to_string(kMaxFrames) + "), then quit the way the application quits")
      ->check(CLI::Range(std::int64_t{0}, kMaxFrames));
  CLI::Option* dataDir = cli.add_option("--data-dir", o.dataDir,
                 "Where the preference store (prefs.json) and the log live (default: prefs.json in $XDG_DATA_HOME/cogsong, else "
                 "~/.local/share/cogsong; cogsong.log in $XDG_STATE_HOME/cogsong, else ~/.local/state/cogsong)");
  cli.add_option("--platform", o.platform, "The running platform the game sees: android, ios or desktop")
      ->check(CLI::IsMember({"android", "ios", "desktop"}));
  CLI::Option* levels = cli.add_option("--levels", o.levels,
                 "The level database to play (default levels/database.json of the game's data); data files are regular files of at most " +
                     std::to_string(Engine::kMaxDataFileBytes / 1024) + " KiB");
  CLI::Option* levelFile = cli.add_option("--level-file", o.levelFile,
                 "Play this one level as a database of one level (at most " + std::to_string(kMaxBoardSide) + " x " +
                     std::to_string(kMaxBoardSide) + " tiles)");
  CLI::Option* script = cli.add_option("--script", o.script, "Scripted input and events, one command a line (a file of at most " +
                                           std::to_string(Engine::kMaxDataFileBytes / 1024) + " KiB)");
  CLI::Option* screenshot = cli.add_option("--screenshot", o.screenshot, "Save the last frame as PNG (works headless)");
  CLI::Option* dumpState = cli.add_option("--dump-state", o.dumpState, "At exit, write the game's state as JSON");
  cli.add_option("--seed", o.seed, "Seed of the shared random generator (0 to 4294967295)")
      ->check(CLI::Range(std::uint32_t{0}, std::uint32_t{4294967295u}));
  cli.add_flag("--verbose", o.verbose, "Also print the info lines on standard error (they always go to cogsong.log)");
  CLI::Option* code = cli.add_option("--code", o.code, "Play the level of a share code (CG1-...), checked and solved first");
  CLI::Option* edit = cli.add_option("--edit", o.editFile, "Open the level editor: on a new level, or on a copy of the level FILE")
                          ->expected(0, 1);
  std::string size;
  cli.add_option("--size", size,
                 "WxH: the window's size, or the picture's when headless (default 540x960; each side " + std::to_string(kMinSide) + " to " +
                     std::to_string(kMaxSide) + ")");
  cli.footer("Exit status: 0 done; 1 a data file that does not fit, or progress, a dump or a screenshot that could not be "
             "written; 2 a wrong command line or script.");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return {std::nullopt, cli.exit(e)};
  } catch (const CLI::CallForVersion& e) {
    return {std::nullopt, cli.exit(e)};
  } catch (const CLI::ParseError& e) {
    Engine::Log::Error("Command line: " + Engine::Excerpt(e.what(), 200) + " (see cogsong --help)");
    return {std::nullopt, kExitUsage};
  }
  // An empty name given on purpose is no name: it would silently mean the default (the real
  // data folder, the shipped levels) or nothing at all (no dump, no picture).
  for (const auto& [opt, value, what] : {std::tuple{dataDir, &o.dataDir, "a folder"}, std::tuple{levels, &o.levels, "a file"},
                                         std::tuple{levelFile, &o.levelFile, "a file"}, std::tuple{script, &o.script, "a file"},
                                         std::tuple{screenshot, &o.screenshot, "a file"}, std::tuple{dumpState, &o.dumpState, "a file"}}) {
    if (opt->count() > 0 && value->empty()) {
      Engine::Log::Error("Command line: " + opt->get_name() + ": expected " + what + ", found an empty name (see cogsong --help)");
      return {std::nullopt, kExitUsage};
    }
  }
  if (!size.empty()) {
    int w = 0, h = 0;
    char x = 0;
    std::istringstream in(size);
    std::string rest;
    const bool read = static_cast<bool>(in >> w >> x >> h) && (x == 'x' || x == 'X') && !(in >> rest);
    if (!read || w < kMinSide || h < kMinSide || w > kMaxSide || h > kMaxSide || size.find_first_not_of("0123456789xX") != std::string::npos) {
      Engine::Log::Error("Command line: --size: expected WIDTHxHEIGHT with each side from " + std::to_string(kMinSide) + " to " +
                         std::to_string(kMaxSide) + ", found '" + Engine::Excerpt(size, 40) + "' (see cogsong --help)");
      return {std::nullopt, kExitUsage};
    }
    o.width = w;
    o.height = h;
  }
  if (!o.levels.empty() && !o.levelFile.empty()) {
    Engine::Log::Error("Command line: --levels and --level-file cannot be used together");
    return {std::nullopt, kExitUsage};
  }
  o.edit = edit->count() > 0;
  if (code->count() > 0 && o.edit) {
    Engine::Log::Error("Command line: --code and --edit cannot be used together (open the code's level, then Edit on its card)");
    return {std::nullopt, kExitUsage};
  }
  if (code->count() > 0 && o.code.empty()) {
    Engine::Log::Error("Command line: --code: expected a level code, found an empty one (see cogsong --help)");
    return {std::nullopt, kExitUsage};
  }
  return {std::move(o), kExitOk};
}

int LoadRun(const Options& o, LoadedRun& run) {
  if (!Engine::Assets::Found()) {
    std::string where;
    for (const std::string& d : Engine::Assets::SearchPath()) where += (where.empty() ? "" : ", ") + d;
    Engine::Log::Error("Game data not found: no levels/database.json in " + (where.empty() ? std::string("any folder") : where));
    return kExitData;
  }
  // The environment's language until the store says which the player chose (a refused code's
  // message window comes before the store is read).
  Engine::Words::Use("");
  try {
    if (!o.script.empty()) run.script = ParseScript(o.script);
    const std::string database = o.levels.empty() ? Engine::Assets::Path("levels/database.json") : o.levels;
    run.data.levels = !o.levelFile.empty() ? LevelFiles::SingleLevelDatabase(o.levelFile) : LevelFiles::LoadDatabase(database);
    CheckChapterNamesDrawable(*run.data.levels, database);
    if (!o.code.empty()) run.data.codeLevel = CodeLevel(o.code);
    if (o.edit && !o.editFile.empty()) run.data.editBoard = LevelFiles::LoadLevel(o.editFile)->ToBoard();
    run.data.edit = o.edit;
    LoadGameData(run.data);
  } catch (const ScriptError& e) {
    Engine::Log::Error(e.what());
    ReleaseRun();
    return kExitUsage;
  } catch (const CodeError& e) {
    Engine::Log::Error(std::string("Command line: --code: ") + e.what());
    if (!o.headless) Engine::Window::ShowStartMessage(Tr("Cogsong cannot open this level"), Tr(e.sentence));
    ReleaseRun();
    return kExitUsage;
  } catch (const DataError& e) {
    Engine::Log::Error(e.what());
    ReleaseRun();
    return kExitData;
  }
  // The progress last: a run refused above leaves it untouched (nothing will save over it).
  const std::string dataDir = o.dataDir.empty() ? Engine::PlayerPrefs::DefaultDataDir() : o.dataDir;
  if (dataDir.empty()) {
    Engine::Log::Error("No folder for the saves: " + Engine::UserDirs::WhyNoHome() +
                       " and XDG_DATA_HOME names no absolute folder (give one with --data-dir)");
    ReleaseRun();
    return kExitData;
  }
  // The folder first: the lock and the store live in it (one that cannot be made is the store's
  // error line).
  std::error_code made;
  std::filesystem::create_directories(dataDir, made);
  // One game per data folder, before anything in it is read or written: a second game would
  // save its stale progress over the first one's.
  if (LockDataFolder(dataDir, o.headless) != kExitOk) {
    ReleaseRun();
    return kExitData;
  }
  if (!Engine::PlayerPrefs::Open(dataDir)) {
    ReleaseRun();
    return kExitData;
  }
  const std::string language = Engine::Words::Use(GameSettings::Language());
  Engine::Log::Info("Words: " + Engine::Words::NativeName(language) +
                    (GameSettings::Language().empty() ? " (from the environment)" : " (chosen in the settings)"));
  KeptBoard::ResetFailedSaves();
  // The window's place: the last run's when it still lies on a display, else the size asked for
  // fitted to the display.
  std::string window;
  const int width = o.width > 0 ? std::max(o.width, kMinWindowWidth) : Engine::WindowOptions{}.width;
  const int height = o.height > 0 ? std::max(o.height, kMinWindowHeight) : Engine::WindowOptions{}.height;
  if (o.headless) {
    window = "headless, pictures of " + std::to_string(o.width > 0 ? o.width : Engine::Screen::width()) + " x " +
             std::to_string(o.height > 0 ? o.height : Engine::Screen::height());
  } else if (const std::vector<Engine::WindowRect> displays = Engine::Window::UsableDisplays(); !displays.empty()) {
    std::optional<Engine::WindowRect> remembered;
    if (o.width == 0 && Engine::PlayerPrefs::HasKey(kWindowWidth) && Engine::PlayerPrefs::HasKey(kWindowHeight) &&
        Engine::PlayerPrefs::HasKey(kWindowX) && Engine::PlayerPrefs::HasKey(kWindowY))
      remembered = Engine::WindowRect{Engine::PlayerPrefs::GetInt(kWindowX, 0), Engine::PlayerPrefs::GetInt(kWindowY, 0),
                                      Engine::PlayerPrefs::GetInt(kWindowWidth, 0), Engine::PlayerPrefs::GetInt(kWindowHeight, 0)};
    run.windowPlace = Engine::PlaceWindow(displays, remembered, width, height, kMinWindowWidth, kMinWindowHeight);
    window = "window " + std::to_string(run.windowPlace->width) + " x " + std::to_string(run.windowPlace->height) + " at " +
             std::to_string(run.windowPlace->x) + ", " + std::to_string(run.windowPlace->y) +
             (remembered ? " (where the last run left it)" : "");
  } else {
    window = "window " + std::to_string(width) + " x " + std::to_string(height) + " (no display found)";
  }
  const std::string levelsFile = !o.levelFile.empty() ? o.levelFile : o.levels.empty() ? Engine::Assets::Path("levels/database.json") : o.levels;
  const int count = run.data.levels->LevelCount();
  const std::string headline = "Cogsong " + std::string(Engine::Application::version()) + " starts: data folder " + dataDir +
                               ", levels " + levelsFile + " (" + std::to_string(count) + (count == 1 ? " level" : " levels") +
                               (run.data.levels->endless ? ", then endless boards" : "") + "), " + window;
  // The log: in the user's state folder, or beside the store of a run given a folder of its
  // own (--data-dir). A folder that cannot be made or written is a warning.
  const std::string stateHome = Engine::UserDirs::StateHome();
  const std::string logDir = !o.dataDir.empty() ? o.dataDir : stateHome.empty() ? std::string() : stateHome + "/cogsong";
  if (logDir.empty()) {
    Engine::Log::Info(headline);
    Engine::Log::Warning("No log file: " + Engine::UserDirs::WhyNoHome() + " and XDG_STATE_HOME names no absolute folder");
    return kExitOk;
  }
  std::filesystem::create_directories(logDir, made);
  Engine::Log::OpenFile(logDir + "/" + kLogFileName, Engine::Log::kMaxFileBytes, headline);
  return kExitOk;
}

int FinishRun(const Options& o, int failedScriptDumps) {
  bool ok = failedScriptDumps == 0;
  if (!o.screenshot.empty()) ok = Engine::Rendering::SaveScreenshotNow(o.screenshot) && ok;
  // The window driver has already run the quit sequence; it runs once.
  Engine::QuitSequence();
  if (!o.dumpState.empty()) ok = WriteStateDump(o.dumpState) && ok;
  ok = ok && Engine::PlayerPrefs::failedSaves() == 0 && KeptBoard::failedSaves() == 0 && Engine::Rendering::failedScreenshots() == 0;
  return ok ? kExitOk : kExitData;
}

int PlayRun(const Options& o, LoadedRun& run) {
  // A run in a process that ran one before (tests) starts afresh.
  Engine::Application::ClearQuitRequest();
  Engine::InstallQuitSignalHandlers();
  // Sound: a device in windowed runs only; headless runs keep the silent backend.
  std::unique_ptr<Engine::Sdl::MixerAudioBackend> audio;
  if (!o.headless) audio = Engine::Sdl::OpenMixerAudio();
  if (audio) Engine::Audio::SetBackend(audio.get());

  int status = kExitOk;
  try {
    // The window's icon, drawn before the game's scene is built (in a scene of its own).
    std::vector<std::uint32_t> icon;
    if (!o.headless) icon = DrawGameIcon(kIconSize);
    // The tick manager's template, for the singleton lookup when a scene has no manager.
    Korvane::Core::Runtime::TickManager::TickManager::RegisterTemplate();
    RegisterGameScene(run.data);
    Engine::Scene::Load("Game");
    // The background melody (music set entry None), fading in.
    if (SoundController* sound = SoundController::Instance()) sound->ChangeBackgroundMusic(SoundType::None, kMusicVolume, true);

    std::unique_ptr<ScriptRunner> runner;
    if (!o.script.empty()) {
      runner = std::make_unique<ScriptRunner>(std::move(run.script), GameScriptActions(), o.script);
      Engine::Frame::AddHook(Engine::FramePhase::Input, [&runner](float) { runner->Step(); }, -100);
    }
    if (o.headless) {
      if (o.width > 0) Engine::Screen::Set(o.width, o.height, Engine::Screen::dpi());
      Engine::Frame::drawEnabled(false);
      Engine::RunHeadless(o.frames, 1.0f / 60.0f, [&runner] { return runner && runner->Finished(); });
    } else {
      Engine::WindowOptions window;
      window.maxFrames = o.frames;
      if (o.width > 0) {
        window.width = std::max(o.width, kMinWindowWidth);
        window.height = std::max(o.height, kMinWindowHeight);
      }
      window.minWidth = kMinWindowWidth;
      window.minHeight = kMinWindowHeight;
      window.className = kDesktopId;
      window.icon = std::move(icon);
      window.iconSize = kIconSize;
      window.place = run.windowPlace;
      // The next run opens where this one was left (saved with the progress).
      window.placeChanged = [](const Engine::WindowRect& r) {
        Engine::PlayerPrefs::SetInt(kWindowX, r.x);
        Engine::PlayerPrefs::SetInt(kWindowY, r.y);
        Engine::PlayerPrefs::SetInt(kWindowWidth, r.width);
        Engine::PlayerPrefs::SetInt(kWindowHeight, r.height);
      };
      if (Engine::RunWindowed(window) < 0) status = kExitUsage;  // no window: nothing ran
    }
    if (status == kExitOk) status = FinishRun(o, runner ? runner->failedDumps() : 0);
  } catch (const DataError& e) {
    Engine::Log::Error(e.what());
    status = kExitData;
  } catch (const std::exception& e) {
    Engine::Log::Error(std::string("Unhandled error: ") + e.what());
    status = kExitData;
  }
  ReleaseRun();
  Engine::Audio::SetBackend(nullptr);
  // Everything is written: a quitting window does not wait for the sound device to close.
  if (audio) audio->LeaveOpenAtExit();
  return status;
}

void ReleaseRun() {
  Engine::Log::CloseFile();
  Engine::Scene::Clear();
  Engine::Frame::ClearHooks();
  Engine::Keys::Reset();
  Engine::Pads::Reset();
  Engine::TextInput::Reset();
  Engine::Clipboard::Reset();
  Engine::Rendering::Uninstall();
  Engine::PlayerPrefs::Reset();
  // Last: nothing of the run writes to the folder after this.
  g_dataLock.Release();
}

int RunGame(int argc, char** argv) {
  ParsedOptions parsed = ParseOptions(argc, argv);
  if (!parsed.options) return parsed.status;
  const Options& o = *parsed.options;

  Engine::RuntimePlatform platform = Engine::RuntimePlatform::Desktop;
  Engine::Application::ParsePlatform(o.platform, platform);
  Engine::Application::platform(platform);
  Engine::Application::isHeadless(o.headless);
  if (o.seed) Engine::Random::InitState(*o.seed);
  // A normal run prints warnings and errors; the info lines go to the log file.
  Engine::Log::SetInfoEcho(o.verbose);
  // The destructor restores the echo on every way out below, an early return after a failed load
  // included; the setting is process-wide and would otherwise outlast this run.
  struct EchoBack {
    ~EchoBack() { Engine::Log::SetInfoEcho(true); }
  } echoBack;

  LoadedRun run;
  if (const int status = LoadRun(o, run); status != kExitOk) return status;
  return PlayRun(o, run);
}

}  // namespace App
