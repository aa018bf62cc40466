// SPDX-License-Identifier: MIT
// The music box built from the shipped data, its data files, the fireworks, and pooled effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/pool/fast_pool_manager.h"
#include "platform/assets.h"
#include "platform/camera.h"
#include "platform/frame.h"
#include "platform/json.h"
#include "platform/particles.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/template_loader.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "puzzle/level_data.h"
#include "puzzle/object_pooler.h"
#include "shell/animator_parameter.h"
#include "shell/effect.h"
#include "shell/game_manager.h"
#include "shell/music_box.h"
#include "shell/music_box_assets.h"
#include "shell/music_box_scene.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Drives the music box, the fireworks and the pooled effects frame by frame and checks positions,
// colours, animator states and live particle counts. Time moves on through Step, which runs each
// frame with this fixed length, so seconds read as frame counts: 60 frames are one second, and the
// frames of successive Step calls add up. The scene and the clock are shared by the whole process,
// so tests that play something reset both first and clear the scene afterwards. The data tests
// instead copy the shipped JSON files, spoil one thing and expect an error that names the file.
constexpr float kDt = 1.0f / 60;

void Step(int frames = 1) {
  for (int i = 0; i < frames; ++i) Frame::Run(kDt);
}

::testing::AssertionResult SameColor(const ColorRGBA& a, const ColorRGBA& b, float tol = 1e-3f) {
  // Each channel, alpha included, may be off by tol; a NaN channel makes its comparison false and
  // so counts as a different colour.
  if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol && std::fabs(a.a - b.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") is not (" << b.r
                                       << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

// Live particles of an emitter and of every emitter below it.
int AllParticles(ParticleSystem* ps) {
  // The emitter's own count could be 0 while its children still have particles in the air, so the
  // whole tree is summed.
  std::vector<ParticleSystem*> all;
  ps->gameObject()->GetComponentsInChildren(all, true);
  int n = 0;
  for (ParticleSystem* p : all) n += p->particleCount();
  return n;
}

class MusicBoxTest : public ::testing::Test {
 protected:
  MusicBox* box = nullptr;

  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    box = BuildMusicBoxScene(nullptr);
  }
  void TearDown() override {
    Rendering::Uninstall();
    Scene::Clear();
  }
};

TEST_F(MusicBoxTest, TheWinTimelineBringsTheFiguresTogetherAndEndsInTheKiss) {
  const float gap = box->princessStand->localPosition().x - box->princeStand->localPosition().x;
  box->PlayWinAnim();
  // The duration is rounded up to whole frames and one more is added, so the end is really passed:
  // 2.51 s would give 151 + 1 = 152 frames.
  Step(static_cast<int>(std::ceil(box->director->duration() * 60)) + 1);
  EXPECT_EQ(box->director->state(), PlayState::Stopped) << "the timeline ran to its end";
  EXPECT_LT(box->princessStand->localPosition().x - box->princeStand->localPosition().x, gap * 0.6f);
  // Markers of the data set the figures' kiss trigger and call PlayKissParticle.
  EXPECT_EQ(box->princeAnimator->currentStateName(), "Kiss");
  EXPECT_EQ(box->princessAnimator->currentStateName(), "Kiss");
  // The heart needs two seconds from PlayKissParticle to reach this colour, so the marker must
  // also have fired that long before the end.
  EXPECT_TRUE(SameColor(box->heart->color(), box->heartColor));
}

TEST_F(MusicBoxTest, ResetAfterAWinPutsEverythingBackAtOnce) {
  const Vec3 princeHome = box->princeStand->localPosition();
  const Vec3 princessHome = box->princessStand->localPosition();
  box->PlayWinAnim();
  Step(150);  // mid-kiss: particles alive, heart fading, stands moved and turned
  ASSERT_GT(AllParticles(box->kissParticle.get()), 0);
  // Without movement by now, the checks of the home positions after Reset would prove nothing.
  ASSERT_NE(box->princeStand->localPosition(), princeHome);
  // The data may give the figures their kiss materials; Reset takes them back.
  box->princeRenderer->material(box->princeKissMat);
  box->princessRenderer->material(box->princessKissMat);
  // A tilt set by hand gives the rotation checks something to undo, whatever the timeline itself
  // has turned.
  box->princeStand->localEulerAngles({0, 0, 12});

  // No frame runs between this call and the checks that follow, so Reset has to do its work within
  // the call and not through later updates.
  box->Reset();
  EXPECT_EQ(box->director->state(), PlayState::Stopped);
  EXPECT_EQ(box->princeStand->localPosition(), princeHome);
  EXPECT_EQ(box->princessStand->localPosition(), princessHome);
  EXPECT_EQ(box->princeStand->localRotation(), Quat::Identity());
  EXPECT_EQ(box->princessStand->localRotation(), Quat::Identity());
  EXPECT_EQ(AllParticles(box->kissParticle.get()), 0) << "kiss particles removed at once";
  EXPECT_FALSE(box->kissParticle->isEmitting());
  EXPECT_TRUE(SameColor(box->heart->color(), ColorRGBA::White()));
  EXPECT_TRUE(SameColor(box->princeRenderer->color(), box->princeNormalMat->color));
  EXPECT_TRUE(SameColor(box->princessRenderer->color(), box->princessNormalMat->color));
  // The trigger is still pending because no frame has run since Reset; the Idle state is checked
  // after the steps below.
  EXPECT_TRUE(box->princeAnimator->IsTriggerSet(AnimatorParameter::Idle));

  // Nothing of the win comes back later: the stands stay home and the heart stays white.
  Step(150);
  // The 150 frames are 2.5 s, longer than the heart's wait and fade together, so a tween left over
  // from the win would have coloured it by now.
  EXPECT_EQ(box->princeStand->localPosition(), princeHome);
  EXPECT_TRUE(SameColor(box->heart->color(), ColorRGBA::White()));
  EXPECT_EQ(box->princeAnimator->currentStateName(), "Idle");
  EXPECT_EQ(box->princessAnimator->currentStateName(), "Idle");
}

TEST_F(MusicBoxTest, StuckThenIdleStopsTheSparksButLetsTheLiveOnesFinish) {
  box->SetStuck();
  EXPECT_TRUE(box->princeAnimator->IsTriggerSet(AnimatorParameter::Stuck));
  EXPECT_TRUE(box->princessAnimator->IsTriggerSet(AnimatorParameter::Stuck));
  Step(30);
  EXPECT_EQ(box->princeAnimator->currentStateName(), "Stuck");
  EXPECT_EQ(box->princessAnimator->currentStateName(), "Stuck");
  ASSERT_TRUE(box->stuckParticle->isEmitting());
  ASSERT_GT(box->stuckParticle->particleCount(), 0);

  box->SetIdle();
  EXPECT_TRUE(box->princeAnimator->IsTriggerSet(AnimatorParameter::Idle));
  EXPECT_TRUE(box->princessAnimator->IsTriggerSet(AnimatorParameter::Idle));
  // Ending the emission and removing particles are separate things: SetIdle does the first only,
  // while Reset also clears the kiss particles.
  EXPECT_FALSE(box->stuckParticle->isEmitting());
  const int alive = box->stuckParticle->particleCount();
  EXPECT_GT(alive, 0) << "the sparks already flying are not removed";
  Step();
  EXPECT_EQ(box->princeAnimator->currentStateName(), "Idle");
  EXPECT_EQ(box->princessAnimator->currentStateName(), "Idle");
  EXPECT_GT(box->stuckParticle->particleCount(), 0);
  EXPECT_LE(box->stuckParticle->particleCount(), alive) << "no new sparks";
  Step(60);  // longer than a spark lives
  EXPECT_EQ(box->stuckParticle->particleCount(), 0);
}

TEST_F(MusicBoxTest, TheKissHeartWaitsOneSecondThenFadesOverTheNext) {
  box->PlayKissParticle();
  Step();
  EXPECT_GT(AllParticles(box->kissParticle.get()), 0);
  Step(58);  // 59 frames: just under a second
  EXPECT_TRUE(SameColor(box->heart->color(), ColorRGBA::White()));
  // This makes 89 frames, about 1.48 s and so near the middle of the fade; the wider tolerance of
  // 0.02 asks for a clear distance from both end colours.
  Step(30);
  const ColorRGBA mid = box->heart->color();
  EXPECT_FALSE(SameColor(mid, ColorRGBA::White(), 0.02f));
  EXPECT_FALSE(SameColor(mid, box->heartColor, 0.02f));
  Step(21);  // 110 frames: not quite there
  EXPECT_FALSE(SameColor(box->heart->color(), box->heartColor));
  // Now 121 frames, one more than the two seconds need, which leaves room for rounding in the
  // summed frame times.
  Step(11);
  EXPECT_TRUE(SameColor(box->heart->color(), box->heartColor));
}

TEST_F(MusicBoxTest, ABoxDestroyedBeforeItsDirectorLeavesNoHandlerBehind) {
  // The pointer is fetched while the box is alive, because the director is used after the box
  // component has been destroyed.
  PlayableDirector* director = box->director.get();
  ASSERT_EQ(director->stopped.size(), 1u);
  // The timeline has to be running, so that the Stop at the end of the test really ends something
  // and would raise the stopped event.
  director->Play();
  DestroyImmediate(box);
  EXPECT_EQ(director->stopped.size(), 0u);
  director->Stop();  // would call into the destroyed box
}

// The box is really drawn: the heart's pixels are white at rest and take its colour at the kiss.
TEST_F(MusicBoxTest, TheHeartIsDrawnWhiteAtRestAndInItsColourAfterTheKiss) {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->transform()->position({0, 1.0f, -10});
  auto* camera = cam->AddComponent<Camera>();
  camera->isMain = true;
  camera->orthographicSize = 2.5f;
  camera->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
  const Vec3 at = camera->WorldToScreenPoint(box->heart->transform()->position());
  // Each call draws a new frame and reads the pixel at the heart's centre, so the same lambda
  // serves before and after the kiss.
  auto heartPixel = [&] {
    Rendering::PixelBuffer px = Rendering::RenderFrameToPixels();
    return Rendering::PixelColor(px, static_cast<int>(at.x), static_cast<int>(at.y));
  };
  const ColorRGBA rest = heartPixel();
  // The least channel being above 0.85 means all three are; a heart that was not drawn would leave
  // the background's 0.1 here.
  EXPECT_GT(std::min({rest.r, rest.g, rest.b}), 0.85f) << "white";
  box->PlayKissParticle();
  Step(121);
  const ColorRGBA kissed = heartPixel();
  EXPECT_NEAR(kissed.r, box->heartColor.r, 0.1f);
  EXPECT_NEAR(kissed.g, box->heartColor.g, 0.1f);
  EXPECT_NEAR(kissed.b, box->heartColor.b, 0.1f);
}

// ---------------------------------------------------------------- fireworks

TEST(FireworksTest, EachFireworkRisesThenBurstsIntoSparksThatFallAndFade) {
  Scene::Clear();
  Time::Reset();
  auto fireworks = BuildFireworks(nullptr);
  ASSERT_GE(fireworks.size(), 3u);
  for (auto& f : fireworks) EXPECT_FALSE(f->isPlaying());
  ParticleSystem* rocket = fireworks[0].get();
  // The burst is an emitter of its own, set off when the rocket's particle dies, so the two counts
  // are watched separately.
  ParticleSystem* burst = rocket->subEmitterOnDeath.get();
  ASSERT_NE(burst, nullptr);
  const float startY = rocket->transform()->position().y;

  rocket->Play();
  // After a third of a second the rocket is still the single live particle of its emitter, and the
  // burst has to be empty.
  Step(20);
  ASSERT_EQ(rocket->particleCount(), 1);
  EXPECT_GT(rocket->ParticleWorldPosition(0).y, startY + 1.0f) << "the rocket rises";
  EXPECT_EQ(burst->particleCount(), 0);
  // At 50 frames, about 0.83 s, the rocket has died and its sub-emitter holds the sparks.
  Step(30);
  ASSERT_GT(burst->particleCount(), 30) << "and bursts";
  Step(15);
  // The starting values lie far outside the scene, so the first spark replaces them all.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f;
  for (int i = 0; i < burst->particleCount(); ++i) {
    const Vec3 p = burst->ParticleWorldPosition(i);
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
  }
  EXPECT_GT(maxX - minX, 1.0f) << "the sparks spread";
  EXPECT_GT(minY, startY) << "the burst is high above where the rocket left";
  Step(20);
  int falling = 0;
  for (const Particle& p : burst->particles()) falling += p.velocity.y < 0 ? 1 : 0;
  EXPECT_GT(falling, burst->particleCount() / 2) << "they fall";
  EXPECT_LT(burst->colorOverLifetimeEnd.a, 0.01f) << "and fade";
  // That makes 205 frames, about 3.4 s: the sparks have died out, and the rocket has stopped
  // without being told to, so it does not loop.
  Step(120);
  EXPECT_EQ(burst->particleCount(), 0);
  EXPECT_FALSE(rocket->isPlaying());
  Scene::Clear();
}

// ---------------------------------------------------------------- data files

struct BrokenCase {
  const char* name;
  // Names the file to spoil and also picks the loader: fireworks.json is loaded by its own path,
  // while the others go through LoadMusicBox, which takes the whole directory.
  const char* file;
  // Edits the parsed JSON in place, so the file written back is still valid JSON and has to be
  // refused for its content.
  std::function<void(Json&)> spoil;
  const char* field;
};

class MusicBoxDataTest : public ::testing::TestWithParam<BrokenCase> {
 protected:
  fs::path dir = fs::temp_directory_path() / ("cogsong_music_box_" + std::to_string(::getpid()));
  void SetUp() override {
    // Leftovers have to go first, because copy_file throws when its target already exists.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(Assets::Path("music_box"))) fs::copy_file(e.path(), dir / e.path().filename());
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_P(MusicBoxDataTest, ABrokenFileIsRefusedWithOneErrorNamingFileAndField) {
  const BrokenCase& c = GetParam();
  const fs::path file = dir / c.file;
  Json j;
  {
    // The inner blocks close each stream in time: the reader before the same file is opened for
    // writing, the writer before the loader reads it.
    std::ifstream in(file);
    j = Json::parse(in);
  }
  c.spoil(j);
  {
    std::ofstream out(file);
    out << j.dump(2);
  }
  try {
    if (std::string(c.file) == "fireworks.json")
      MusicBoxAssets::LoadFireworks(file.string());
    else
      MusicBoxAssets::LoadMusicBox(dir.string());
    FAIL() << "accepted";
  } catch (const DataError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find(file.string()), std::string::npos) << msg;
    // The quotes around the field make the whole path count: an error about a longer path such as
    // heartColor.r would not satisfy heartColor.
    EXPECT_NE(msg.find(std::string("field \"") + c.field + "\""), std::string::npos) << msg;
  }
}

// Each case spoils one thing in otherwise shipped data, and the expected path points at the exact
// element, indexes included. The last lambda turns the case's name into the test's name, so names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, MusicBoxDataTest,
    ::testing::Values(
        BrokenCase{"UnknownShape", "music_box.json", [](Json& j) { j["prince"]["figureParts"][0]["children"][2]["shape"] = "blob"; },
                   "prince.figureParts[0].children[2].shape"},
        BrokenCase{"BodyNotAPart", "music_box.json", [](Json& j) { j["princess"]["body"] = "Figure/Tail"; }, "princess.body"},
        BrokenCase{"MisspeltField", "music_box.json", [](Json& j) { j["heart"]["colour"] = "#ff0000"; }, "heart.colour"},
        BrokenCase{"SpeedNotANumber", "music_box.json", [](Json& j) { j["kissParticle"]["startSpeed"] = "fast"; },
                   "kissParticle.startSpeed"},
        BrokenCase{"BadColour", "music_box.json", [](Json& j) { j["heartColor"] = "#ff00zz"; }, "heartColor"},
        BrokenCase{"NoStuckTransition", "animations.json",
                   [](Json& j) {
                     auto& t = j["controllers"]["Princess"]["transitions"];
                     // The reference t reaches into j, and remove_if only moves the kept entries
                     // forward, so erase is needed to shorten the list. A missing entry has no
                     // index, hence the error names the whole list.
                     t.erase(std::remove_if(t.begin(), t.end(), [](const Json& x) { return x["trigger"] == "Stuck"; }), t.end());
                   },
                   "controllers.Princess.transitions"},
        BrokenCase{"ClipPathNotInTheFigure", "animations.json",
                   [](Json& j) { j["clips"]["FigureIdle"]["curves"][0]["path"] = "Figure/Tail"; }, "clips.FigureIdle.curves[0].path"},
        BrokenCase{"ClipStepsBetweenNoneAndOne", "animations.json", [](Json& j) { j["clips"]["FigureIdle"]["steps"] = 0.5; },
                   "clips.FigureIdle.steps"},
        BrokenCase{"StateWithoutClip", "animations.json", [](Json& j) { j["controllers"]["Prince"]["states"][1]["clip"] = "Dance"; },
                   "controllers.Prince.states[1].clip"},
        BrokenCase{"KeysGoingBack", "win_timeline.json", [](Json& j) { j["tracks"][0]["curves"][0]["keys"][2][0] = 0.1; },
                   "tracks[0].curves[0].keys[2]"},
        BrokenCase{"MarkerToNobody", "win_timeline.json", [](Json& j) { j["markers"][0]["receiver"] = "Jester"; },
                   "markers[0].receiver"},
        BrokenCase{"MarkerAfterTheEnd", "win_timeline.json", [](Json& j) { j["markers"][2]["time"] = 99; }, "markers[2].time"},
        BrokenCase{"FireworkColours", "fireworks.json", [](Json& j) { j["fireworks"][1]["colors"] = 7; }, "fireworks[1].colors"},
        BrokenCase{"RocketWithoutBurst", "fireworks.json", [](Json& j) { j["rocket"].erase("subEmitter"); }, "rocket.subEmitter"}),
    [](const auto& info) { return std::string(info.param.name); });

// A BrokenCase changes JSON that has been parsed, so it cannot produce text that does not parse;
// that case is written by hand here.
TEST(MusicBoxDataFileTest, AFileThatIsNotJsonIsRefusedByName) {
  const fs::path dir = fs::temp_directory_path() / ("cogsong_music_box_json_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(Assets::Path("music_box"))) fs::copy_file(e.path(), dir / e.path().filename());
  std::ofstream(dir / "animations.json") << "{ \"clips\": ";
  try {
    MusicBoxAssets::LoadMusicBox(dir.string());
    ADD_FAILURE() << "accepted";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find((dir / "animations.json").string() + ": not valid JSON"), std::string::npos) << e.what();
  }
  fs::remove_all(dir);
}

// ---------------------------------------------------------------- effects

// A GameManager whose pooler holds the shipped GearWin template, changed as a test needs.
class EffectTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("cogsong_effect_" + std::to_string(::getpid()));
  GameManager* gm = nullptr;
  Korvane::Core::Runtime::Pool::FastPool* pool = nullptr;

  void SetUp() override {
    Scene::Clear();
    Time::Reset();
    fs::remove_all(dir);
    // The preferences live in the test's own directory, and TearDown resets them before that
    // directory is deleted.
    PlayerPrefs::Open(dir.string());
    // The readers have to be registered before Make loads a template, whose components they read.
    MusicBoxAssets::RegisterComponentReaders();
  }
  void TearDown() override {
    Scene::Clear();
    PlayerPrefs::Reset();
    fs::remove_all(dir);
  }

  static Json ShippedTemplate() {
    std::ifstream in(Assets::Path("templates/effect_gear_win.json"));
    return Json::parse(in);
  }

  // Parses the template anew on each call, so a change stays within its test; with no change
  // given, the template is used as shipped.
  void Make(const std::function<void(Json&)>& change = nullptr) {
    Json j = ShippedTemplate();
    if (change) change(j);
    GameObject* tmpl = TemplateLoader::LoadJson(j, "effect_gear_win.json");
    auto pooler = std::make_shared<ObjectPooler>();
    pooler->effectList = {tmpl};
    auto db = std::make_shared<LevelDatabase>();
    auto level = std::make_shared<LevelData>();
    level->size = {1, 1};
    level->OnSizeChanged();
    db->levels.push_back(level);
    Scene::Build([&] {
      GameObject::Create("Pools")->AddComponent<Korvane::Core::Runtime::Pool::FastPoolManager>();
      gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
      gm->levelDatabase = db;
      gm->Pooler = pooler;
    });
    // The pool is looked up by the same template that stands in effectList, so its Cached count
    // follows the objects that Take hands out.
    pool = Korvane::Core::Runtime::Pool::FastPoolManager::GetPool(tmpl, true);
  }

  Effect* Take() { return gm->Pooler->InstantiateEffect<Effect>(EffectType::GearWin, {1, 2, 0}, nullptr); }
  static ParticleSystem* Sparkles(Effect* e) { return e->gameObject()->GetComponentInChildren<ParticleSystem>(true); }
};

TEST_F(EffectTest, ASelfDestroyingEffectGoesBackToItsPoolTwoSecondsAfterEachTake) {
  Make();
  Effect* e = Take();
  ASSERT_NE(e, nullptr);
  // Counted after the take, so the effect's return has to raise it by exactly one.
  const int cached = pool->Cached();
  Step();
  EXPECT_GT(Sparkles(e)->particleCount(), 0) << "taking the effect plays it";
  Step(117);  // 118 frames: just under two seconds
  EXPECT_TRUE(e->gameObject()->activeSelf());
  // From 118 to 121 frames the two seconds run out, which pins the return to within three frames.
  Step(3);
  EXPECT_FALSE(e->gameObject()->activeSelf());
  EXPECT_EQ(pool->Cached(), cached + 1);

  // Taken again: the same object, and a new two seconds.
  Step(30);
  EXPECT_EQ(Take(), e);
  Step(118);
  EXPECT_TRUE(e->gameObject()->activeSelf());
  Step(3);
  EXPECT_FALSE(e->gameObject()->activeSelf());
}

TEST_F(EffectTest, AReturnBeforeTheTimeIsUpCancelsThePendingSelfReturn) {
  Make();
  Effect* e = Take();
  Step(60);
  // Returned at frame 60 and taken again at 90. At frame 150 the first take's two seconds are over
  // but the second's are not, so a leftover timer would have switched the effect off; at 212, 122
  // frames after the second take, its own time is up.
  gm->Pooler->DestroyEffect(EffectType::GearWin, e->gameObject());
  Step(30);
  ASSERT_EQ(Take(), e);  // at 1.5 s
  Step(60);               // past the first take's two seconds
  EXPECT_TRUE(e->gameObject()->activeSelf());
  Step(62);
  EXPECT_FALSE(e->gameObject()->activeSelf());
}

TEST_F(EffectTest, WithoutSelfDestroyAnEffectStaysUntilReturned) {
  Make([](Json& j) { j["components"][0]["seftDestroy"] = false; });
  Effect* e = Take();
  Step(300);
  EXPECT_TRUE(e->gameObject()->activeSelf());
}

// EffectTest already derives from the gtest Test class, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class EffectClearTest : public EffectTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EffectClearTest, AReturnRemovesTheLiveParticlesOnlyWhenClearParticle) {
  const bool clear = GetParam();
  Make([clear](Json& j) {
    // With the self-return off, the DestroyEffect call below is the only thing that can stop the
    // effect.
    j["components"][0]["seftDestroy"] = false;
    j["components"][0]["clearParticle"] = clear;
  });
  Effect* e = Take();
  Step(10);
  ParticleSystem* ps = Sparkles(e);
  ASSERT_GT(ps->particleCount(), 0);
  gm->Pooler->DestroyEffect(EffectType::GearWin, e->gameObject());
  EXPECT_FALSE(ps->isEmitting());
  if (clear) {
    EXPECT_EQ(ps->particleCount(), 0);
  } else {
    EXPECT_GT(ps->particleCount(), 0) << "they finish their life";
    // The particles go on ageing after the effect has been returned, and 90 frames, 1.5 s, outlast
    // them.
    Step(90);
    EXPECT_EQ(ps->particleCount(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(ClearParticle, EffectClearTest, ::testing::Bool());

TEST_F(EffectTest, SetInfoTurnsTheEffectsUpDirection) {
  Make();
  Effect* e = Take();
  // An unturned transform has its up direction along y, so pointing it along x takes a quarter
  // turn, and up.y has to drop to 0.
  e->SetInfo({1, 0, 0});
  const Vec3 up = e->transform()->up();
  EXPECT_NEAR(up.x, 1.0f, 1e-4f);
  EXPECT_NEAR(up.y, 0.0f, 1e-4f);
}

TEST_F(EffectTest, ATemplateWithAnUnknownEffectTypeIsRefusedNamingTheField) {
  try {
    // The lambda is called on the spot to hand over a spoiled copy of the template. LoadJson
    // itself has to refuse it, before a pool or a GameManager exists, and with a TemplateError,
    // not a DataError.
    TemplateLoader::LoadJson(
        [] {
          Json j = ShippedTemplate();
          j["components"][0]["effectType"] = "Laser";
          return j;
        }(),
        "effect_gear_win.json");
    FAIL() << "accepted";
  } catch (const TemplateError& e) {
    EXPECT_NE(std::string(e.what()).find("field \"effectType\""), std::string::npos) << e.what();
  }
}

}  // namespace
