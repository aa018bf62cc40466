// SPDX-License-Identifier: MIT
// Scene objects, components and transforms: the runtime the game is built on.
//
// Lifecycle of a component (see HACKING.md for the full order):
//   Awake          once, when its object is first active in the hierarchy (also when the
//                  component itself is disabled); during a scene load, after every object of
//                  the scene exists, in execution order.
//   OnEnable       after Awake and whenever it becomes enabled and active again.
//   Start          once, at the start of the first frame in which it is active and enabled.
//   Update         every frame while active and enabled, in execution order.
//   OnDisable      when disabled, deactivated or destroyed (if it was enabled); its routines stop.
//   OnDestroy      when destroyed (if it was awoken).
//   OnApplicationPause(bool), OnApplicationQuit: application notices, to active and enabled
//                  components in execution order.
// Execution order: lower runs earlier; equal orders run in creation order.
//
// Bookkeeping. The scene keeps its live components in lists that are updated as components are
// added and removed, so that no frame step walks the whole scene: the frame's Start and Update
// calls and the application notices visit only the components whose class overrides those
// callbacks (the component macro finds out at compile time), and the draw pass, cameras and
// raycasts read their own lists (Scene::Registered). A removal costs O(1): it leaves a hole in
// the lists, which are compacted once the holes outnumber the entries.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace Engine {

class GameObject;
class Transform;
class Component;

// Maps the objects of a cloned hierarchy to their copies, so that a cloned component's
// references into its own hierarchy point at the copy's parts.
class CloneContext {
 public:
  Object* Map(const Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? nullptr : it->second;
  }
  template <class T>
  void Remap(Ref<T>& r) const {
    if (Object* o = Map(static_cast<const Object*>(r.raw()))) r = Ref<T>(dynamic_cast<T*>(o));
  }
  template <class T>
  void Remap(std::vector<Ref<T>>& v) const {
    for (auto& r : v) Remap(r);
  }
  void Add(const Object* original, Object* copy) { map_[original] = copy; }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

namespace detail {
// Which of the frame's callbacks a class overrides, from the types of its member pointers: a
// callback nobody overrode still has Component's own type.
enum LifecycleBits : std::uint8_t {
  kHasStart = 1,
  kHasUpdate = 2,
  kHasPause = 4,
  kHasQuit = 8,
  kHasOnEnable = 16,
  kHasOnDisable = 32,
};
template <class StartPtr, class UpdatePtr, class PausePtr, class QuitPtr, class EnablePtr, class DisablePtr>
constexpr std::uint8_t LifecycleMaskOf() {
  using Plain = void (Component::*)();
  using Notice = void (Component::*)(bool);
  return static_cast<std::uint8_t>((std::is_same_v<StartPtr, Plain> ? 0 : kHasStart) |
                                   (std::is_same_v<UpdatePtr, Plain> ? 0 : kHasUpdate) |
                                   (std::is_same_v<PausePtr, Notice> ? 0 : kHasPause) |
                                   (std::is_same_v<QuitPtr, Plain> ? 0 : kHasQuit) |
                                   (std::is_same_v<EnablePtr, Plain> ? 0 : kHasOnEnable) |
                                   (std::is_same_v<DisablePtr, Plain> ? 0 : kHasOnDisable));
}
}  // namespace detail

// Every concrete component class names itself with this macro (public section): it gives the
// class its clone operation, its type name and the list of frame callbacks it overrides.
#define ENGINE_COMPONENT_NAMED(T, FULLNAME)                                                      \
 public:                                                                                         \
  std::unique_ptr<::Engine::Component> CloneComponent(::Engine::CloneContext& ctx) const        \
      override {                                                                                 \
    auto copy = std::make_unique<T>(*this);                                                      \
    (void)ctx;                                                                                   \
    return copy;                                                                                 \
  }                                                                                              \
  const char* TypeName() const override { return FULLNAME; }                                    \
  static const char* StaticTypeName() { return FULLNAME; }                                      \
  std::uint8_t LifecycleMask() const override {                                                 \
    return ::Engine::detail::LifecycleMaskOf<decltype(&T::Start), decltype(&T::Update),         \
                                             decltype(&T::OnApplicationPause),                   \
                                             decltype(&T::OnApplicationQuit),                    \
                                             decltype(&T::OnEnable), decltype(&T::OnDisable)>(); \
  }

#define ENGINE_COMPONENT(T) ENGINE_COMPONENT_NAMED(T, #T)

// The lists of live scene components the engine keeps by kind (templates are never listed).
// A component names its kind by overriding Component::registry(); colliders are listed per
// layer.
enum class Registry : std::uint8_t { None, Renderer, Camera, VirtualCamera, Collider };
inline constexpr int kLayerCount = 32;  // layers 0 to 31; a collider on any other layer is never hit

class Component : public Object {
 public:
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  // Its object's name (empty while it has none).
  const std::string& name() const;
  template <class T>
  T* GetComponent() const;

  // Behaviour switch. Disabling runs OnDisable and stops the component's routines.
  bool enabled() const { return enabled_; }
  void enabled(bool value);
  bool isActiveAndEnabled() const;
  // Enabled, on an object of the scene (not a template) and not being destroyed: active and
  // enabled once its object is active in the hierarchy, which the caller knows.
  bool enabledInScene() const;
  // True while the component makes its object and everything below it draw nothing (a panel
  // faded out); the drawing pass then passes them over. A class that overrides it sets
  // kMayHideTag among its searchTags (or it is never asked) and calls Scene::ShownChanged when
  // its answer changes.
  virtual bool hidesObject() const { return false; }

  // Lower runs earlier (creation handlers, frame steps, notices). Per class.
  virtual int ExecutionOrder() const { return 0; }
  virtual const char* TypeName() const = 0;
  virtual std::unique_ptr<Component> CloneComponent(CloneContext& ctx) const = 0;
  // The frame callbacks the class overrides (detail::LifecycleBits); the macro answers it.
  virtual std::uint8_t LifecycleMask() const = 0;
  // The kind list the component belongs to (Scene::Registered), fixed for its class.
  virtual Registry registry() const { return Registry::None; }
  // Called on a fresh clone: point references into the cloned hierarchy at the copy.
  virtual void RemapRefs(const CloneContext&) {}
  // Answers a message sent by name (SendMessage/BroadcastMessage); true when handled.
  virtual bool OnMessage(std::string_view) { return false; }

  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine c);
  void StopAllCoroutines();

  // Lifecycle callbacks; see the top of this file.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}

  bool isAwake() const { return awoken_; }
  std::uint64_t creationSequence() const { return seq_; }

  // Bits a class sets for itself so that a search over many components can tell it apart
  // without a dynamic_cast (a UI renderer looks for the panels and effects above it in every
  // frame it is drawn). 0 for most classes; copies keep them. Set in the constructor: the
  // object sums up its components' tags when they are attached.
  std::uint8_t searchTags() const { return searchTags_; }
  // The tag of a class whose hidesObject may return true: the drawing pass asks only the
  // components of objects that hold one.
  static constexpr std::uint8_t kMayHideTag = 0x80;
  // Renderers carry it (Renderer's constructor sets it; a subclass adds its own tags to it):
  // the drawing pass finds the renderers below a moved transform by it.
  static constexpr std::uint8_t kDrawsTag = 0x40;
  // A class whose state changes how the renderers at and below its object draw (a panel's
  // alpha, an effect): enabling or disabling it tells the drawing pass (DrawMarks::Moved).
  static constexpr std::uint8_t kDrawsBelowTag = 0x20;

 protected:
  Component();
  Component(const Component& other);
  void searchTags(std::uint8_t tags) { searchTags_ = tags; }

 private:
  friend class GameObject;
  friend struct SceneRuntime;
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledState_ = false;  // OnEnable ran more recently than OnDisable
  bool destroying_ = false;
  std::uint8_t lifecycle_ = 0;   // LifecycleMask(), read once when the component is listed
  std::uint8_t kindList_ = 0;    // which list of its registry (a collider's layer list)
  std::uint8_t searchTags_ = 0;
  int order_ = 0;                // ExecutionOrder() when it was listed
  int routines_ = 0;             // routines it owns that have not ended
  std::uint64_t seq_ = 0;
  // Places in the scene's lists (kNoSlot when not listed there).
  std::uint32_t createdSlot_ = kNoSlot;
  std::uint32_t kindSlot_ = kNoSlot;
  std::uint32_t startSlot_ = kNoSlot;
  std::uint32_t updateSlot_ = kNoSlot;
  std::uint32_t noticeSlot_ = kNoSlot;

 protected:
  friend struct DrawMarksAccess;
  // The drawing pass's epoch in which this renderer or transform was last marked
  // (platform/draw_marks.h): a second mark in the same epoch costs one comparison.
  std::uint32_t drawMark_ = 0;
};

namespace DrawMarks {
namespace detail {
// The epoch now; marks of an object already marked in it are not logged again.
inline std::uint32_t epoch = 1;
void Log(Component* c, bool moved);
}  // namespace detail
}  // namespace DrawMarks

class Transform final : public Component {
  ENGINE_COMPONENT(Transform)
 public:
  Transform() = default;
  Transform(const Transform& o)
      : Component(o), localPosition_(o.localPosition_), localRotation_(o.localRotation_), localScale_(o.localScale_) {}

  // Every setter that changes the pose tells the drawing pass that what is drawn at and below
  // this transform moved (Moved); setting the value it already has tells nothing.
  Vec3 localPosition() const { return localPosition_; }
  void localPosition(const Vec3& p) { Set(localPosition_, p); }
  Quat localRotation() const { return localRotation_; }
  void localRotation(const Quat& q) { Set(localRotation_, q); }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void localEulerAngles(const Vec3& e) { Set(localRotation_, Quat::Euler(e)); }
  Vec3 localScale() const { return localScale_; }
  void localScale(const Vec3& s) { Set(localScale_, s); }
  // Tells the drawing pass that this transform moved (the setters call it).
  void Moved() {
    if (drawMark_ != DrawMarks::detail::epoch) DrawMarks::detail::Log(this, true);
  }

  Vec3 position() const;
  void position(const Vec3& world);
  Quat rotation() const;
  void rotation(const Quat& world);
  Vec3 lossyScale() const;
  // The world position, rotation and lossy scale at once, in one walk up the parents (the
  // same values as the three accessors give).
  void WorldPose(Vec3& position, Quat& rotation, Vec3& scale) const;
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  void up(const Vec3& dir);
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;

  Transform* parent() const { return parent_; }
  // Keeps the local values when worldPositionStays is false, the world pose otherwise.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_.at(static_cast<std::size_t>(i)); }
  const std::vector<Transform*>& children() const { return children_; }
  Transform* Find(std::string_view path) const;  // "Child/Grandchild"
  Transform* root();

 private:
  friend class GameObject;
  friend struct SceneRuntime;
  template <class V>
  void Set(V& field, const V& value) {
    // Bit for bit: a pose written again as it was (every frame, by a follower) is no move.
    if (std::memcmp(&field, &value, sizeof(V)) == 0) return;
    field = value;
    Moved();
  }
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

// A game object's layer: reads and assigns like an int. Changing it moves the object's colliders
// to the raycast list of the new layer.
class Layer {
 public:
  Layer(const Layer&) = delete;
  operator int() const { return value_; }
  Layer& operator=(int value);
  Layer& operator=(const Layer& other) { return *this = other.value_; }

 private:
  friend class GameObject;
  explicit Layer(GameObject* owner) : owner_(owner) {}
  GameObject* owner_;
  int value_ = 0;
};

// Aligned to a cache line, with what switching an object on or off and walking up the
// hierarchy read in its first line (a board of thousands of pooled pieces is switched off and
// on again at every restart).
class alignas(64) GameObject final : public Object {
  friend struct SceneRuntime;
  friend class Component;
  friend class Transform;
  Transform* transform_ = nullptr;
  GameObject* parentObject_ = nullptr;  // the object of transform_->parent()
  // Components that switching the object on or off must visit: not yet awoken, overriding
  // OnEnable or OnDisable, or owning routines. With none, (de)activation passes it by.
  std::uint32_t loud_ = 0;
  // loud_ of this object and of those below it that switching it on or off reaches (through
  // children active themselves): 0, and switching it visits nothing at all.
  std::uint32_t loudReach_ = 0;
  bool activeSelf_ = true;
  bool isTemplate_ = false;
  std::uint8_t componentTags_ = 0;  // the searchTags of its components, or-ed
  bool persistent_ = false;
  bool destroyPending_ = false;
  bool destroying_ = false;

 public:
  const std::string& name() const { return name_; }
  void name(std::string n) { name_ = std::move(n); }

  // A new active object at the root of the scene.
  static GameObject* Create(std::string name);
  // A template: lives outside the scene, gets no callbacks, is never listed; clone it with
  // Instantiate.
  static GameObject* CreateTemplate(std::string name);
  ~GameObject() override;

  Transform* transform() const { return transform_; }
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    if constexpr (std::is_final_v<T>) {
      // A final class is found by the exact type kept for the first components, without
      // reading them (a pooled piece looks its component up at every restart).
      const std::size_t n = components_.size(), keyed = n < kKeyedComponents ? n : kKeyedComponents;
      for (std::size_t i = 0; i < keyed; ++i)
        if (componentTypes_[i] == &typeid(T)) return static_cast<T*>(components_[i].get());
      for (std::size_t i = keyed; i < n; ++i)
        if (auto* t = dynamic_cast<T*>(components_[i].get())) return t;
      return nullptr;
    } else {
      for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
      return nullptr;
    }
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy() && !isTemplate_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children()) {
      if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy() && !isTemplate_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_->children()) child->gameObject()->GetComponentsInChildren(out, includeInactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool activeSelf() const { return activeSelf_; }
  // The searchTags of all its components, or-ed (whether any of them may hide it, say).
  std::uint8_t componentTags() const { return componentTags_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);
  bool isTemplate() const { return isTemplate_; }
  bool isPersistent() const;  // kept across scene loads
  Layer layer{this};

  // Calls OnMessage(name) on every component of this object / of this object and every active
  // object below it.
  void SendMessage(std::string_view name);
  void BroadcastMessage(std::string_view name);

 private:
  GameObject(std::string name, bool isTemplate);
  void Attach(std::unique_ptr<Component> c);

  // The exact types of the first components, in their order (GetComponent of a final class),
  // and componentTags_.
  void KeepComponentTypes();
  static constexpr std::size_t kKeyedComponents = 4;
  // The second cache line holds what GetComponent reads (the types and the list), so that a
  // lookup reads that line and the list; the name comes after.
  const std::type_info* componentTypes_[kKeyedComponents] = {};
  std::vector<std::unique_ptr<Component>> components_;
  std::uint32_t rootSlot_ = 0xFFFFFFFFu;  // place in the scene's root list, while a root

  std::string name_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

// Clones an object (its children and components too). The copy is named "<name>(Clone)".
// Position and rotation are local to `parent` (world when there is none).
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
// Destroys at the end of the current frame (at once when no frame is running).
void Destroy(GameObject* go);
void Destroy(Component* c);
void DestroyImmediate(GameObject* go);
void DestroyImmediate(Component* c);
void DontDestroyOnLoad(GameObject* go);

// Live, active components of T (subclasses included) in creation order.
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

namespace Scene {
// Builds named scenes: a scene is made by a function that creates its objects.
void Register(const std::string& name, std::function<void()> build);
bool Exists(const std::string& name);
// Unloads every object not kept across loads, then builds the named scene; the creation
// callbacks of its objects run once all of them exist. During a frame it happens at the end
// of the frame. Returns false for an unknown name.
bool Load(const std::string& name);
// Runs build() as a scene build of the current scene (no unload): objects made inside get
// their creation callbacks only when build() returns, in execution order.
void Build(const std::function<void()>& build);
std::string activeSceneName();
// Every root object of the scene (templates excluded).
std::vector<GameObject*> RootObjects();
// The live scene components of a kind, in creation order (colliders: of one layer, 0 to 31, or
// kLayerCount for every other layer). A component removed since the list was last compacted
// leaves a nullptr. Active or not: callers test isActiveAndEnabled(). The span is valid until
// the next component is added or removed.
std::span<Component* const> Registered(Registry kind, int layer = 0);
// Destroys every object, template, routine and tween (shutdown; tests between cases).
void Clear();
// A number that changes whenever the set of components that may be seen can change: an object
// switched on or off or given another parent, a component added, destroyed, enabled or
// disabled, or the answer of a hidesObject changed (see ShownChanged). The drawing pass keeps
// the renderers it found shown until it changes.
std::uint64_t ShownVersion();
// Called by a component whose hidesObject answer has changed (or may have).
void ShownChanged();
}  // namespace Scene

// Named object templates (the resources folder of the engine).
namespace Resources {
void Register(const std::string& name, GameObject* tmpl);
GameObject* Load(std::string_view name);
void Unregister(const std::string& name);
std::vector<std::string> Names();
}  // namespace Resources

// Frame steps used by the frame driver.
namespace SceneFrame {
void RunStartAndUpdate();
void RunDeferredDestroy();
void SendApplicationPause(bool pause);
void SendApplicationQuit();
bool inFrame();
void inFrame(bool value);
}  // namespace SceneFrame

namespace detail {
void ForEachLiveComponent(const std::function<void(Component*)>& fn, bool includeInactive);
// The routine scheduler's count of the routines a component owns.
void AddRoutines(Component* owner, int delta);
int RoutinesOf(const Component* owner);
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  detail::ForEachLiveComponent(
      [&](Component* c) {
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
      },
      includeInactive);
  return out;
}

}  // namespace Engine
