// SPDX-License-Identifier: MIT
#include "platform/scene.h"

#include <algorithm>
#include <deque>
#include <map>

#include "platform/log.h"
#include "platform/tween.h"

namespace Engine {

namespace {

// A list kept in the order entries were added. Removing an entry leaves a hole (nullptr) at its
// place, so that every other entry keeps its place (and its slot, which the entry stores in
// the member `slot` points at); the holes are squeezed out, and the moved entries' slots
// updated, once they outnumber the entries.
template <class T>
class SlotList {
 public:
  using Slot = std::uint32_t T::*;
  // The item must not be in a list through the same slot member already: the slot remembers one
  // place, so the earlier entry could no longer be removed.
  void Add(T* item, Slot slot) {
    item->*slot = static_cast<std::uint32_t>(items_.size());
    items_.push_back(item);
  }
  // Does nothing when the slot is past the end or another item stands there. Unregister relies on
  // this: it calls Remove on lists the component never joined, and a second removal is harmless.
  void Remove(T* item, Slot slot) {
    const std::uint32_t at = item->*slot;
    if (at >= items_.size() || items_[at] != item) return;
    items_[at] = nullptr;
    item->*slot = 0xFFFFFFFFu;
    ++holes_;
    // With 32 places the 17th hole triggers it (34 > 32) and leaves 15 entries; with 100 places it
    // takes the 51st. The minimum of 17 holes keeps short lists from being squeezed again and
    // again.
    if (holes_ > 16 && holes_ * 2 > items_.size()) Compact(slot);
  }
  // The write position never overtakes the read position, so entries move down in place and keep
  // their order.
  void Compact(Slot slot) {
    std::size_t w = 0;
    for (T* item : items_) {
      if (!item) continue;
      item->*slot = static_cast<std::uint32_t>(w);
      items_[w++] = item;
    }
    items_.resize(w);
    holes_ = 0;
  }
  // Leaves the slots of listed items as they are, so it suits a list whose entries have already
  // been removed.
  void Clear() {
    items_.clear();
    holes_ = 0;
  }
  // Holes are included, so whoever walks this must skip nullptr. The view lasts only until the
  // next Add or Remove, which may reallocate or squeeze the list.
  std::span<T* const> items() const { return items_; }
  bool empty() const { return items_.size() == holes_; }
  // The last entry, skipping holes at the end (which it drops); nullptr when empty.
  T* Back() {
    while (!items_.empty() && !items_.back()) {
      items_.pop_back();
      // Keeps holes_ equal to the number of nullptr entries, which empty() and the squeezing test
      // depend on.
      --holes_;
    }
    return items_.empty() ? nullptr : items_.back();
  }

 private:
  std::vector<T*> items_;
  std::size_t holes_ = 0;
};

// Components by execution order, then creation order: one list per order, in ascending order.
// Creation sequences only grow, so appending keeps each list in creation order.
class OrderedList {
 public:
  using Slot = SlotList<Component>::Slot;
  void Add(Component* c, int order, Slot slot) { Bucket(order).Add(c, slot); }
  // The order must be the one given to Add, or the wrong list is searched and the component stays
  // listed. SceneRuntime keeps that value in order_ for this purpose.
  void Remove(Component* c, int order, Slot slot) {
    auto it = Find(order);
    if (it != buckets_.end() && it->first == order) it->second.Remove(c, slot);
  }
  // Every listed component (with its instance id) in frame order, into `out` (appended).
  void Snapshot(std::vector<std::pair<Component*, int>>& out) const {
    for (const auto& [order, list] : buckets_)
      for (Component* c : list.items())
        if (c) out.push_back({c, c->GetInstanceID()});
  }
  void Clear() {
    for (auto& b : buckets_) b.second.Clear();
  }

 private:
  // Gives the first list whose order is not below the one asked for, which may be a different
  // order: with lists for -10, 0 and 50, asking for 5 finds 50. Callers therefore compare before
  // using it.
  std::vector<std::pair<int, SlotList<Component>>>::iterator Find(int order) {
    return std::lower_bound(buckets_.begin(), buckets_.end(), order,
                            [](const auto& b, int o) { return b.first < o; });
  }
  // Inserting before the position found keeps the orders ascending. The lists after it move, but
  // slots index into their own list and stay right.
  SlotList<Component>& Bucket(int order) {
    auto it = Find(order);
    if (it == buckets_.end() || it->first != order) it = buckets_.insert(it, {order, SlotList<Component>{}});
    return it->second;
  }
  std::vector<std::pair<int, SlotList<Component>>> buckets_;
};

}  // namespace

// The state shared by everything in this file, with the steps that change it. Attach registers a
// component in the lists that match its callbacks and kind, then wakes it at once, or queues it
// while a build is open so that FlushAwake can wake the whole batch in order. Destruction goes the
// other way: callbacks first, then the lists, then the memory. Entries that must outlive a
// callback are kept as pointer and instance id, and Object::IsAlive is asked about the pair before
// the pointer is used.
struct SceneRuntime {
  // Root objects and templates, in the order they became roots (holes for those that left).
  SlotList<GameObject> roots;
  SlotList<GameObject> templates;
  // Every live scene component in creation order: the listing order.
  SlotList<Component> created;
  // The frame's callbacks, in frame order: components that still need their Start (those with
  // a Start or an Update), those with an Update, those with an application notice.
  OrderedList pendingStart;
  OrderedList updates;
  OrderedList notices;
  // Lists by kind (Scene::Registered); colliders per layer.
  SlotList<Component> renderers;
  SlotList<Component> cameras;
  SlotList<Component> virtualCameras;
  // The extra list at index kLayerCount takes colliders whose layer is out of range.
  SlotList<Component> colliders[kLayerCount + 1];
  std::vector<std::pair<Component*, int>> scratch;
  // Filled by Destroy and drained by RunDeferredDestroy. The id lets an entry be recognised as
  // dead if its object was destroyed some other way in the meantime.
  std::vector<std::pair<GameObject*, int>> pendingDestroy;
  std::vector<std::pair<Component*, int>> pendingDestroyComponents;
  // Components attached while buildDepth is above zero, waiting for FlushAwake.
  std::vector<std::pair<Component*, int>> pendingAwake;
  // Builds nest (an Instantiate inside a Scene::Build, say); only when the outermost one ends and
  // this is back to zero are components woken.
  int buildDepth = 0;
  // While set, Scene::Load only records the name in pendingLoad.
  bool inFrame = false;
  // Stamped on each component by Attach, to break ties between equal execution orders.
  std::uint64_t nextSeq = 1;
  std::uint64_t shownVersion = 1;  // Scene::ShownVersion
  std::map<std::string, std::function<void()>> scenes;
  std::string activeScene;
  std::string pendingLoad;
  std::map<std::string, GameObject*, std::less<>> resources;

  // Lists borrowed while walking a hierarchy (callbacks may change it). Borrowing nests like the
  // walk itself, so a stack of reused lists serves every depth without allocating once warm.
  struct Scratch {
    std::vector<std::pair<Component*, int>> comps;
    std::vector<Transform*> kids;
  };
  // unique_ptr keeps each Scratch in place when a deeper walk makes the pool grow, so the outer
  // leases stay valid.
  std::vector<std::unique_ptr<Scratch>> scratchPool;
  std::size_t scratchUsed = 0;
  class Lease {
   public:
    // Leases must end in the reverse order of their making, since only a count of those in use is
    // kept. Holding them as locals ensures that.
    explicit Lease(SceneRuntime& r) : r_(r) {
      if (r_.scratchUsed == r_.scratchPool.size()) r_.scratchPool.push_back(std::make_unique<Scratch>());
      s_ = r_.scratchPool[r_.scratchUsed++].get();
      s_->comps.clear();
      s_->kids.clear();
    }
    ~Lease() { --r_.scratchUsed; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    std::vector<std::pair<Component*, int>>& comps() { return s_->comps; }
    std::vector<Transform*>& kids() { return s_->kids; }

   private:
    SceneRuntime& r_;
    Scratch* s_;
  };
  static void Fill(Lease& l, const GameObject* go) {
    for (auto& c : go->components_) l.comps().push_back({c.get(), c->GetInstanceID()});
    l.kids() = go->transform_->children_;
  }

  // See GameObject::loud_.
  static bool Loud(const Component* c) {
    // Loud means that switching the object on or off could have an effect: an Awake is still due,
    // there is an OnEnable or OnDisable, or a routine would have to stop. Whoever changes one of
    // these conditions must update the counts as well, or Activate and Deactivate will pass the
    // component by.
    return !c->awoken_ || (c->lifecycle_ & (detail::kHasOnEnable | detail::kHasOnDisable)) || c->routines_ > 0;
  }
  // Call it after the change, with what Loud gave before it. For an awake component without enable
  // callbacks, its first routine adds 1, a second adds nothing, and the end of the last takes 1
  // off. A component being destroyed is ignored, because DestroyComponentNow has already taken it
  // out of the count.
  static void LoudChanged(Component* c, bool was) {
    GameObject* go = c->gameObject_;
    if (!go || go->isTemplate_ || c->destroying_ || Loud(c) == was) return;
    AddLoud(go, was ? -1 : 1);
  }
  // The object's loud_ changes, and with it loudReach_ of the object and of those above it that
  // reach it.
  static void AddLoud(GameObject* go, int delta) {
    // A delta of -1 converts to 0xFFFFFFFF, and the unsigned sum wraps to a subtraction: 3 becomes
    // 2.
    go->loud_ += static_cast<std::uint32_t>(delta);
    CarryLoud(go, delta);
  }
  // loudReach_ of `from` changes by delta, and so on up while each object counts in its
  // parent's (it is active itself).
  static void CarryLoud(GameObject* from, std::int64_t delta) {
    for (GameObject* g = from; g; g = g->parentObject_) {
      g->loudReach_ += static_cast<std::uint32_t>(delta);
      // Tested after the addition: an inactive object keeps its own total right but hides it from
      // its parent until it is switched on.
      if (!g->activeSelf_) break;
    }
  }
  // The object starts or stops counting in its parent's loudReach_ (it became active or
  // inactive itself, or joined or left the parent).
  static void CarryToParent(GameObject* go, bool joins) {
    GameObject* parent = go->parentObject_;
    // Moves the subtree's whole total at once: switching off a child with a loudReach_ of 3 takes
    // 3 from its parent and from those above that it reaches. It needs activeSelf_ set and the
    // parent link in place, so it has to run before these are cleared and after they are set.
    if (!parent || !go->activeSelf_ || go->loudReach_ == 0) return;
    CarryLoud(parent, joins ? static_cast<std::int64_t>(go->loudReach_) : -static_cast<std::int64_t>(go->loudReach_));
  }

  static void AddRoutines(Component* c, int delta) {
    const bool was = Loud(c);
    c->routines_ += delta;
    LoudChanged(c, was);
  }
  static int RoutinesOf(const Component* c) { return c->routines_; }

  static bool& Pending(GameObject* g) { return g->destroyPending_; }
  static bool& Persistent(GameObject* g) { return g->persistent_; }
  static bool Destroying(const GameObject* g) { return g->destroying_; }
  static bool IsTemplate(const GameObject* g) { return g->isTemplate_; }
  static bool& Started(Component* c) { return c->started_; }
  // Leaves the waiting list before Start is called, so that Start runs only once whatever it does.
  void MarkStarted(Component* c) {
    c->started_ = true;
    pendingStart.Remove(c, c->order_, &Component::startSlot_);
  }
  static bool Awoken(const Component* c) { return c->awoken_; }

  static SceneRuntime& Get() {
    static SceneRuntime r;
    return r;
  }

  static bool OrderLess(const Component* a, const Component* b) {
    int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
    if (oa != ob) return oa < ob;
    return a->seq_ < b->seq_;
  }

  // For example, layer -1 and layer kLayerCount both go to the last list.
  static int LayerList(int layer) { return layer >= 0 && layer < kLayerCount ? layer : kLayerCount; }

  // The list number matters only for colliders; Registry::None gives nullptr, for components kept
  // in no kind list.
  SlotList<Component>* KindList(Registry kind, int list) {
    switch (kind) {
      case Registry::Renderer: return &renderers;
      case Registry::Camera: return &cameras;
      case Registry::VirtualCamera: return &virtualCameras;
      case Registry::Collider: return &colliders[list];
      case Registry::None: break;
    }
    return nullptr;
  }

  // Reads gameObject_ and the object's layer, so Attach sets those first. The callback mask, the
  // order and the collider list are stored on the component because Unregister has to find the
  // same lists again later.
  void Register(Component* c) {
    ++shownVersion;
    created.Add(c, &Component::createdSlot_);
    c->lifecycle_ = c->LifecycleMask();
    AddLoud(c->gameObject_, 1);  // not awoken yet
    c->order_ = c->ExecutionOrder();
    // Components with only an Update wait here too, since RunStartAndUpdate updates nothing that
    // has not been marked started.
    if (c->lifecycle_ & (detail::kHasStart | detail::kHasUpdate)) pendingStart.Add(c, c->order_, &Component::startSlot_);
    if (c->lifecycle_ & detail::kHasUpdate) updates.Add(c, c->order_, &Component::updateSlot_);
    if (c->lifecycle_ & (detail::kHasPause | detail::kHasQuit)) notices.Add(c, c->order_, &Component::noticeSlot_);
    const Registry kind = c->registry();
    c->kindList_ = static_cast<std::uint8_t>(kind == Registry::Collider ? LayerList(c->gameObject_->layer) : 0);
    if (SlotList<Component>* list = KindList(kind, c->kindList_)) list->Add(c, &Component::kindSlot_);
  }

  // Must run before the component's memory goes, as the lists hold bare pointers. It leaves the
  // loud counts alone: DestroyComponentNow adjusts them itself, and Free deletes the whole object.
  void Unregister(Component* c) {
    ++shownVersion;
    created.Remove(c, &Component::createdSlot_);
    pendingStart.Remove(c, c->order_, &Component::startSlot_);
    updates.Remove(c, c->order_, &Component::updateSlot_);
    notices.Remove(c, c->order_, &Component::noticeSlot_);
    if (SlotList<Component>* list = KindList(c->registry(), c->kindList_)) list->Remove(c, &Component::kindSlot_);
  }

  // The object's colliders move to the list of its new layer.
  void LayerChanged(GameObject* go) {
    if (go->isTemplate_) return;
    const int list = LayerList(go->layer);
    for (auto& owned : go->components_) {
      Component* c = owned.get();
      // Passes over colliders not listed yet; Register will read the new layer for those.
      if (c->registry() != Registry::Collider || c->kindSlot_ == Component::kNoSlot || c->kindList_ == list) continue;
      // Taken out through the old kindList_ before that is overwritten. The collider joins the end
      // of its new list, so a layer's list is in order of arrival, not of creation.
      colliders[c->kindList_].Remove(c, &Component::kindSlot_);
      c->kindList_ = static_cast<std::uint8_t>(list);
      colliders[list].Add(c, &Component::kindSlot_);
    }
  }

  static void AwakeAndEnable(Component* c) {
    if (!Object::IsAlive(c->GetInstanceID(), c)) return;
    GameObject* go = c->gameObject_;
    // Left unawoken on an inactive object; Activate comes back to it later.
    if (!go->activeInHierarchy()) return;
    if (!c->awoken_) {
      // Set before the callback, so that an Awake which switches its own object off and on is not
      // entered twice. LoudChanged gets true because a component that has not awoken is always
      // loud.
      c->awoken_ = true;
      LoudChanged(c, true);
      c->Awake();
    }
    if (!Object::IsAlive(c->GetInstanceID(), c)) return;
    if (c->enabled_ && !c->enabledState_ && go->activeInHierarchy() && !c->destroying_) {
      // Also set first: if OnEnable disables the component, DisableOne finds the flag and calls
      // the matching OnDisable.
      c->enabledState_ = true;
      c->OnEnable();
    }
  }

  // OnDisable runs only to match an earlier OnEnable, while routines are stopped whatever the flag
  // says.
  static void DisableOne(Component* c) {
    if (c->enabledState_) {
      c->enabledState_ = false;
      c->OnDisable();
    }
    Routines::StopAll(c);
  }

  void Activate(GameObject* go) {
    if (buildDepth > 0) return;  // the build flush wakes everything in order
    // Nothing it would reach can notice: switching it on visits nothing (a board's pieces and
    // tiles, taken from and given back to their pools, are such).
    if (go->loudReach_ == 0) return;
    // loudReach_ covers the object and its active descendants, loud_ only its own components. With
    // loud_ at 0 and loudReach_ at 2, its components are skipped but the walk goes on to the
    // children.
    if (go->loud_ > 0) {
      // A snapshot: callbacks may add components or children.
      Lease l(*this);
      Fill(l, go);
      for (auto& [c, id] : l.comps()) {
        // Asked again for each component, because the callback before it may have destroyed this
        // one or switched the object off.
        if (!Object::IsAlive(id, c) || !go->activeInHierarchy()) continue;
        AwakeAndEnable(c);
      }
    }
    // (The components of a quiet object are awake and have no OnEnable: nothing to do. Their
    // enabled-state flags go unkept, which only OnEnable and OnDisable calls would show.)
    if (go->transform_->children_.empty()) return;
    // The children are read after the callbacks above have run, so that one added by an Awake or
    // OnEnable is reached too.
    Lease l(*this);
    l.kids() = go->transform_->children_;
    for (Transform* t : l.kids()) {
      if (!Object::IsAlive(t->GetInstanceID(), t)) continue;
      GameObject* child = t->gameObject_;
      if (child->activeSelf_ && go->activeInHierarchy()) Activate(child);
    }
  }

  // The mirror of Activate: components before children, and inactive children passed over, since
  // what lies below them was already off.
  void Deactivate(GameObject* go) {
    if (go->loudReach_ == 0) return;
    if (go->loud_ > 0) {
      Lease l(*this);
      Fill(l, go);
      for (auto& [c, id] : l.comps())
        if (Object::IsAlive(id, c)) DisableOne(c);
    }
    if (go->transform_->children_.empty()) return;
    Lease l(*this);
    l.kids() = go->transform_->children_;
    for (Transform* t : l.kids()) {
      if (!Object::IsAlive(t->GetInstanceID(), t)) continue;
      if (t->gameObject_->activeSelf_) Deactivate(t->gameObject_);
    }
  }

  // Wakes what a build attached, by execution order across all its objects: a component of order
  // -10 wakes before one of order 0 even if it was created later. Components on inactive objects
  // drop out of the queue and wait for Activate.
  void FlushAwake() {
    if (buildDepth > 0 || pendingAwake.empty()) return;
    std::vector<std::pair<Component*, int>> batch;
    // Swapped out first, so that an Awake which instantiates something queues into an empty list
    // and flushes its own batch, without disturbing this one.
    batch.swap(pendingAwake);
    std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
      bool la = Object::IsAlive(a.second, a.first), lb = Object::IsAlive(b.second, b.first);
      // Dead entries sort to the end without being dereferenced, and two dead ones count as equal,
      // which keeps the ordering consistent.
      if (!la || !lb) return la && !lb;
      return OrderLess(a.first, b.first);
    });
    for (auto& [c, id] : batch)
      if (Object::IsAlive(id, c)) AwakeAndEnable(c);
  }

  // Leaves the object with neither a parent nor a root entry; the caller must place it again or
  // free it.
  void DetachFromParent(GameObject* go) {
    Transform* t = go->transform_;
    if (t->parent_) {
      // Has to come before the links are cut, as it reaches the ancestors through parentObject_.
      CarryToParent(go, false);
      auto& sib = t->parent_->children_;
      // The last child goes first when a hierarchy is taken apart: look from the back.
      auto it = std::find(sib.rbegin(), sib.rend(), t);
      // A reverse iterator's base() is one past its element, so stepping on once gives the forward
      // position: for the last of three children, index 2.
      if (it != sib.rend()) sib.erase(std::next(it).base());
      t->parent_ = nullptr;
      go->parentObject_ = nullptr;
    } else {
      (go->isTemplate_ ? templates : roots).Remove(go, &GameObject::rootSlot_);
    }
  }

  // Roots and templates can share rootSlot_ because isTemplate_ puts an object in one list or the
  // other.
  void AttachToRootList(GameObject* go) { (go->isTemplate_ ? templates : roots).Add(go, &GameObject::rootSlot_); }

  // An object's components are told before its children's. destroying_ is set ahead of OnDestroy,
  // so isActiveAndEnabled is false from there on and the component can start no more routines. One
  // that never awoke gets no OnDestroy.
  void CallOnDestroy(GameObject* go) {
    std::vector<std::pair<Component*, int>> comps;
    for (auto& c : go->components_) comps.push_back({c.get(), c->GetInstanceID()});
    for (auto& [c, id] : comps) {
      if (!Object::IsAlive(id, c)) continue;
      c->destroying_ = true;
      ++shownVersion;
      Routines::StopAll(c);
      if (c->awoken_ && !go->isTemplate_) c->OnDestroy();
    }
    std::vector<Transform*> kids = go->transform_->children_;
    for (Transform* t : kids)
      if (Object::IsAlive(t->GetInstanceID(), t)) CallOnDestroy(t->gameObject_);
  }

  // Marks the whole hierarchy before any callback runs. A callback that asks for a part of it to
  // be destroyed returns at once, and ForEachLiveComponent passes it over.
  void MarkDestroying(GameObject* go) {
    go->destroying_ = true;
    for (Transform* t : go->transform_->children_) MarkDestroying(t->gameObject_);
  }

  // Only frees, children before their parent; the callbacks must have run already. A template's
  // components were never registered, so there is nothing to take out of the lists.
  void Free(GameObject* go) {
    std::vector<Transform*> kids = go->transform_->children_;
    for (Transform* t : kids) Free(t->gameObject_);
    for (auto& c : go->components_) {
      Routines::StopAll(c.get());
      if (!go->isTemplate_) Unregister(c.get());
    }
    delete go;
  }

  // The order matters: mark, OnDisable, OnDestroy, detach, free. No memory of the hierarchy goes
  // until its last callback has returned, so the handlers can still reach parents, children and
  // sibling components.
  void DestroyObjectNow(GameObject* go) {
    if (go->destroying_) return;
    MarkDestroying(go);
    if (!go->isTemplate_ && go->activeInHierarchy()) Deactivate(go);
    CallOnDestroy(go);
    DetachFromParent(go);
    Free(go);
  }

  static GameObject* CloneHierarchy(const GameObject* src, CloneContext& ctx, std::vector<Component*>& cloned, bool isRoot);

  void DestroyComponentNow(Component* c) {
    if (c->destroying_) return;
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("Can't destroy Transform component of '" + c->gameObject_->name() + "'. Destroy the game object instead.");
      return;
    }
    GameObject* go = c->gameObject_;
    // Has to precede destroying_, after which LoudChanged ignores the component and the counts
    // would stay one too high.
    if (!go->isTemplate_ && Loud(c)) AddLoud(go, -1);
    c->destroying_ = true;
    ++shownVersion;
    if (!go->isTemplate_) {
      DisableOne(c);
      if (c->awoken_) c->OnDestroy();
      Unregister(c);
    }
    Routines::StopAll(c);
    auto& v = go->components_;
    // Looked up only now, because the callbacks may have added or removed components.
    auto it = std::find_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; });
    if (it != v.end()) {
      v.erase(it);
      // Erasing shifted the components behind it, so the type keys kept by position have to be
      // rebuilt.
      go->KeepComponentTypes();
    }
  }
};

namespace {
SceneRuntime& R() { return SceneRuntime::Get(); }
}  // namespace

// ---------------------------------------------------------------- Component

Component::Component() = default;
// Copies only the enabled flag and the search tags from this class's members. Object, sequence,
// slots and awake state start fresh, so the copy belongs to nothing until Attach takes it.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_), searchTags_(other.searchTags_) {}
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
  // Gives the returned reference something lasting to refer to when the component is on no object.
  static const std::string none;
  return gameObject_ ? gameObject_->name() : none;
}

void Component::enabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  ++R().shownVersion;
  // The renderers below stay shown but may draw otherwise (a panel's alpha no longer counts).
  if ((searchTags_ & kDrawsBelowTag) && gameObject_) gameObject_->transform()->Moved();
  if (!gameObject_ || SceneRuntime::IsTemplate(gameObject_) || destroying_) return;
  if (value) {
    // Before Awake, or on an inactive object, only the flag is stored; AwakeAndEnable reads it
    // later and calls OnEnable then.
    if (awoken_ && gameObject_->activeInHierarchy() && !enabledState_) {
      enabledState_ = true;
      OnEnable();
    }
  } else {
    SceneRuntime::DisableOne(this);
  }
}

// Unlike isActiveAndEnabled, this does not ask whether the object or its parents are switched on.
bool Component::enabledInScene() const {
  return enabled_ && gameObject_ && !SceneRuntime::IsTemplate(gameObject_) && !destroying_;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && !SceneRuntime::IsTemplate(gameObject_) && !destroying_ && gameObject_->activeInHierarchy();
}

Coroutine Component::StartCoroutine(Routine routine) { return Routines::Start(this, std::move(routine)); }
void Component::StopCoroutine(Coroutine c) { Routines::Stop(c); }
void Component::StopAllCoroutines() { Routines::StopAll(this); }

// ---------------------------------------------------------------- Transform

// Each level is the parent's pose applied to the local one, in the order the three accessors
// apply it, so the values are the same to the last bit.
void Transform::WorldPose(Vec3& position, Quat& rotation, Vec3& scale) const {
  if (!parent_) {
    position = localPosition_;
    rotation = localRotation_;
    scale = localScale_;
    return;
  }
  parent_->WorldPose(position, rotation, scale);
  // Uses the parent's rotation and scale, so it must come before the two lines that replace them.
  // With an unrotated parent at (10, 0, 0) of scale 2, a local (1, 0, 0) becomes (2, 0, 0) and
  // then (12, 0, 0).
  position = position + rotation * Vec3::Scale(scale, localPosition_);
  rotation = rotation * localRotation_;
  scale = Vec3::Scale(scale, localScale_);
}

Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

void Transform::position(const Vec3& world) {
  Set(localPosition_, parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::rotation(const Quat& world) {
  Set(localRotation_, parent_ ? parent_->rotation().Inverse() * world : world);
}

// Scales are multiplied axis by axis without regard to the rotations between levels, so under an
// unevenly scaled, rotated parent this is an approximation.
Vec3 Transform::lossyScale() const { return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_; }

void Transform::up(const Vec3& dir) {
  Vec3 from{0, 1, 0};
  Vec3 to = dir.Normalized();
  float d = Vec3::Dot(from, to);
  Quat q;
  // Pointing straight down, the cross product and 1 + d both vanish and there would be nothing to
  // normalise, so a half turn about z is used.
  if (d < -0.99999f) {
    q = Quat::AngleAxis(180.0f, {0, 0, 1});
  } else {
    Vec3 c = Vec3::Cross(from, to);
    // The cross product with 1 + dot, once normalised, is the shortest rotation between two unit
    // vectors. For dir (1, 0, 0) it is (0, 0, -1, 1) divided by the square root of 2: -90 degrees
    // about z.
    q = Quat{c.x, c.y, c.z, 1.0f + d};
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = {q.x / n, q.y / n, q.z / n, q.w / n};
  }
  rotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  Vec3 p, s;
  Quat r;
  WorldPose(p, r, s);
  return p + r * Vec3::Scale(s, local);
}

// Undoes TransformPoint in reverse: translation, rotation, scale. An axis scaled to 0 cannot be
// undone and gives 0 instead of a division by zero.
Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  Vec3 s = lossyScale();
  Vec3 p = rotation().Inverse() * (world - position());
  auto inv = [](float v) { return v == 0.0f ? 0.0f : 1.0f / v; };
  return {p.x * inv(s.x), p.y * inv(s.y), p.z * inv(s.z)};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  GameObject* go = gameObject();
  // Walks up from the new parent, so this also refuses the transform itself and any of its
  // descendants. A cycle would make every walk to the root endless.
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) {
      Log::Error("Cannot make '" + go->name() + "' a child of itself");
      return;
    }
  // The world pose and active state are taken under the old parent, before the links change.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = go->activeInHierarchy();
  R().DetachFromParent(go);
  ++R().shownVersion;
  Moved();  // placed under other parents
  parent_ = parent;
  go->parentObject_ = parent ? parent->gameObject() : nullptr;
  if (parent) {
    parent->children_.push_back(this);
    // Comes after parentObject_ is set, as the totals are carried upwards through it.
    SceneRuntime::CarryToParent(go, true);
  } else {
    R().AttachToRootList(go);
  }
  if (worldPositionStays) {
    position(wp);
    rotation(wr);
    Vec3 ps = parent ? parent->lossyScale() : Vec3{1, 1, 1};
    // A world scale of 2 under a parent of scale 4 becomes 0.5 locally; under a parent axis of 0
    // the world value is taken as it is.
    auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  if (go->isTemplate()) return;
  bool isActive = go->activeInHierarchy();
  // Callbacks run only if the move changed whether the object is active in the hierarchy, and
  // last, when the links and the pose are final.
  if (wasActive && !isActive) R().Deactivate(go);
  if (!wasActive && isActive) R().Activate(go);
}

// Follows the first child of each name without going back: if two children are called "a", "a/b"
// looks only below the first. An empty path gives this transform, and "a/" gives the same as "a".
// Inactive children are found too.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// ---------------------------------------------------------------- GameObject

Layer& Layer::operator=(int value) {
  if (value == value_) return *this;
  value_ = value;
  // LayerChanged reads the layer back from the object, so value_ has to be stored first.
  R().LayerChanged(owner_);
  return *this;
}

GameObject::GameObject(std::string name, bool isTemplate) : isTemplate_(isTemplate) {
  this->name(std::move(name));
}

GameObject::~GameObject() {
  // Components die with the object; mark them dead before memory goes.
  components_.clear();
  KeepComponentTypes();
}

GameObject* GameObject::Create(std::string name) {
  auto* go = new GameObject(std::move(name), false);
  R().roots.Add(go, &GameObject::rootSlot_);
  // The Transform comes first on every object, and the hierarchy code uses transform_ without
  // checking it.
  go->AddComponent<Transform>();
  return go;
}

GameObject* GameObject::CreateTemplate(std::string name) {
  auto* go = new GameObject(std::move(name), true);
  R().templates.Add(go, &GameObject::rootSlot_);
  go->AddComponent<Transform>();
  return go;
}

// Takes ownership. The object link and sequence are set before Register, which depends on them. On
// an inactive object outside a build nothing is called now; the first Activate wakes the
// component.
void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->seq_ = R().nextSeq++;
  if (!transform_) transform_ = dynamic_cast<Transform*>(raw);
  components_.push_back(std::move(c));
  // Only the first kKeyedComponents positions have a type key.
  if (components_.size() <= kKeyedComponents) componentTypes_[components_.size() - 1] = &typeid(*raw);
  componentTags_ |= raw->searchTags_;
  if (isTemplate_) return;
  R().Register(raw);
  if (R().buildDepth > 0) {
    R().pendingAwake.push_back({raw, raw->GetInstanceID()});
  } else if (activeInHierarchy()) {
    SceneRuntime::AwakeAndEnable(raw);
  }
}

void GameObject::KeepComponentTypes() {
  for (std::size_t i = 0; i < kKeyedComponents; ++i)
    componentTypes_[i] = i < components_.size() ? &typeid(*components_[i]) : nullptr;
  // Collected anew because a tag bit may be shared: removing one component must not clear a bit
  // that another still sets.
  componentTags_ = 0;
  for (const auto& c : components_) componentTags_ |= c->searchTags_;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parentObject_)
    if (!g->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  bool before = activeInHierarchy();
  // Carried out of the parent while activeSelf_ is still true, and carried in below once it is
  // true again; CarryToParent ignores an inactive object.
  if (!value) SceneRuntime::CarryToParent(this, false);
  activeSelf_ = value;
  ++R().shownVersion;
  if (value) SceneRuntime::CarryToParent(this, true);
  bool after = activeInHierarchy();
  // Under an inactive parent both are false, so only the flag is stored and the callbacks wait for
  // the parent.
  if (isTemplate_ || before == after || destroying_) return;
  if (after)
    R().Activate(this);
  else
    R().Deactivate(this);
}

// Only the root's flag counts, so a child moved out of a persistent hierarchy is no longer kept
// across scene loads.
bool GameObject::isPersistent() const {
  const Transform* t = transform_;
  while (t->parent_) t = t->parent_;
  return t->gameObject_->persistent_;
}

// Goes to disabled components as well and does not look at whether the object is active. Handlers
// may destroy components, hence the ids.
void GameObject::SendMessage(std::string_view name) {
  std::vector<std::pair<Component*, int>> comps;
  for (auto& c : components_) comps.push_back({c.get(), c->GetInstanceID()});
  for (auto& [c, id] : comps)
    if (Object::IsAlive(id, c)) c->OnMessage(name);
}

void GameObject::BroadcastMessage(std::string_view name) {
  if (!activeInHierarchy()) return;
  SendMessage(name);
  std::vector<Transform*> kids = transform_->children();
  for (Transform* t : kids)
    if (Object::IsAlive(t->GetInstanceID(), t) && t->gameObject()->activeSelf()) t->gameObject()->BroadcastMessage(name);
}

// ---------------------------------------------------------------- cloning and destruction

GameObject* SceneRuntime::CloneHierarchy(const GameObject* src, CloneContext& ctx, std::vector<Component*>& cloned, bool isRoot) {
  // Must run with buildDepth raised, as Instantiate does, or components would wake while the copy
  // is half made. Each original is paired with its copy in ctx, so that RemapRefs can later turn
  // references within the hierarchy towards the copies.
  GameObject* copy = GameObject::Create(isRoot ? src->name() + "(Clone)" : src->name());
  copy->layer = src->layer;
  ctx.Add(src, copy);
  Transform* st = src->transform();
  Transform* ct = copy->transform();
  ct->localPosition(st->localPosition());
  ct->localRotation(st->localRotation());
  ct->localScale(st->localScale());
  ctx.Add(st, ct);
  for (const auto& c : src->components()) {
    // Create has already given the copy a Transform, whose pose was set above.
    if (c.get() == st) continue;
    std::unique_ptr<Component> cc = c->CloneComponent(ctx);
    Component* raw = cc.get();
    ctx.Add(c.get(), raw);
    cloned.push_back(raw);
    copy->Attach(std::move(cc));
  }
  if (!src->activeSelf()) copy->SetActive(false);
  for (Transform* child : st->children()) {
    GameObject* cchild = CloneHierarchy(child->gameObject(), ctx, cloned, false);
    // The child was created as a root; false keeps its local pose, which is what was copied.
    cchild->transform()->SetParent(ct, false);
  }
  return copy;
}


GameObject* Instantiate(const GameObject* original, Transform* parent) {
  if (!original) {
    Log::Error("The Object you want to instantiate is null.");
    return nullptr;
  }
  Transform* t = original->transform();
  return Instantiate(original, t->localPosition(), t->localRotation(), parent);
}

GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation, Transform* parent) {
  if (!original) {
    Log::Error("The Object you want to instantiate is null.");
    return nullptr;
  }
  auto& r = R();
  // Holds back every Awake until references are remapped and the copy has its parent and pose.
  ++r.buildDepth;
  CloneContext ctx;
  std::vector<Component*> cloned;
  GameObject* copy = SceneRuntime::CloneHierarchy(original, ctx, cloned, true);
  // Only after the whole hierarchy is copied, as a component may refer to an object cloned after
  // it.
  for (Component* c : cloned) c->RemapRefs(ctx);
  // Position and rotation are therefore local to the parent when there is one.
  if (parent) copy->transform()->SetParent(parent, false);
  copy->transform()->localPosition(position);
  copy->transform()->localRotation(rotation);
  --r.buildDepth;
  // Inside an outer build this does nothing, and the copy wakes with the rest of that build.
  r.FlushAwake();
  return copy;
}

void Destroy(GameObject* go) {
  if (!go || SceneRuntime::Pending(go)) return;
  SceneRuntime::Pending(go) = true;
  R().pendingDestroy.push_back({go, go->GetInstanceID()});
}

void Destroy(Component* c) {
  if (!c) return;
  // A component may be queued twice; by the second entry it is no longer alive and is skipped.
  R().pendingDestroyComponents.push_back({c, c->GetInstanceID()});
}

void DestroyImmediate(GameObject* go) {
  if (go) R().DestroyObjectNow(go);
}

void DestroyImmediate(Component* c) {
  if (c) R().DestroyComponentNow(c);
}

// Marks whichever object is the root at the time of the call.
void DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  Transform* t = go->transform();
  while (t->parent()) t = t->parent();
  SceneRuntime::Persistent(t->gameObject()) = true;
}

namespace detail {
void AddRoutines(Component* owner, int delta) { SceneRuntime::AddRoutines(owner, delta); }
int RoutinesOf(const Component* owner) { return SceneRuntime::RoutinesOf(owner); }

void ForEachLiveComponent(const std::function<void(Component*)>& fn, bool includeInactive) {
  auto& r = R();
  // One snapshot buffer per nesting level (fn may walk again), kept so that a walk made every
  // frame (the draw pass) allocates nothing once the buffers have grown.
  // A deque: growing it for a nested walk leaves the outer walks' buffers in place.
  static std::deque<std::vector<std::pair<Component*, int>>> snapshots;
  static std::size_t depth = 0;
  if (snapshots.size() <= depth) snapshots.resize(depth + 1);
  auto& list = snapshots[depth];
  list.clear();
  for (Component* c : r.created.items())
    if (c) list.push_back({c, c->GetInstanceID()});
  // Gives the level back even if fn throws.
  struct DepthGuard {
    std::size_t& d;
    ~DepthGuard() { --d; }
  } guard{++depth};
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto [c, id] = list[i];
    if (!Object::IsAlive(id, c) || SceneRuntime::Destroying(c->gameObject())) continue;
    // Only the object's state is tested, so fn also receives disabled components.
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
    fn(c);
  }
}
}  // namespace detail

// ---------------------------------------------------------------- scenes and resources

namespace Scene {
void Register(const std::string& name, std::function<void()> build) { R().scenes[name] = std::move(build); }
bool Exists(const std::string& name) { return R().scenes.count(name) > 0; }

namespace {
void LoadNow(const std::string& name) {
  auto& r = R();
  auto it = r.scenes.find(name);
  if (it == r.scenes.end()) return;
  // Gathered first because destroying changes the root list. Templates are in their own list and
  // survive the load.
  std::vector<GameObject*> doomed;
  for (GameObject* go : r.roots.items())
    if (go && !go->isPersistent()) doomed.push_back(go);
  for (GameObject* go : doomed)
    if (Object::IsAlive(go->GetInstanceID(), go)) r.DestroyObjectNow(go);
  r.activeScene = name;
  // A copy, so that the function stays intact if the build registers a scene under the same name.
  auto build = it->second;
  Build(build);
}
}  // namespace

bool Load(const std::string& name) {
  auto& r = R();
  if (!r.scenes.count(name)) {
    Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  if (r.inFrame) {
    // Carried out by RunDeferredDestroy. A later request in the same frame replaces this one, and
    // true means only that the scene exists.
    r.pendingLoad = name;
  } else {
    LoadNow(name);
  }
  return true;
}

void Build(const std::function<void()>& build) {
  auto& r = R();
  ++r.buildDepth;
  try {
    build();
  } catch (...) {
    // Components attached before the throw stay queued and wake with the next flush.
    --r.buildDepth;
    throw;
  }
  --r.buildDepth;
  r.FlushAwake();
}

std::string activeSceneName() { return R().activeScene; }

std::vector<GameObject*> RootObjects() {
  std::vector<GameObject*> out;
  for (GameObject* go : R().roots.items())
    if (go) out.push_back(go);
  return out;
}

// A live view with holes, good only until a component of that kind is added or removed. The layer
// is ignored except for colliders.
std::span<Component* const> Registered(Registry kind, int layer) {
  auto& r = R();
  const int list = kind == Registry::Collider ? SceneRuntime::LayerList(layer) : 0;
  SlotList<Component>* l = r.KindList(kind, list);
  return l ? l->items() : std::span<Component* const>{};
}

std::uint64_t ShownVersion() { return R().shownVersion; }
void ShownChanged() { ++R().shownVersion; }

void Clear() {
  auto& r = R();
  ++r.shownVersion;
  // Last made first; each destruction takes its object off the back of the list in O(1).
  while (GameObject* go = r.roots.Back()) r.DestroyObjectNow(go);
  while (GameObject* go = r.templates.Back()) r.DestroyObjectNow(go);
  // Every component is gone: the kind lists hold only holes now, and start again empty.
  r.created.Clear();
  r.renderers.Clear();
  r.cameras.Clear();
  r.virtualCameras.Clear();
  for (auto& l : r.colliders) l.Clear();
  Routines::Clear();
  Tweens::Clear();  // a tween may hold a bare pointer into what was just destroyed
  r.pendingDestroy.clear();
  r.pendingDestroyComponents.clear();
  r.pendingAwake.clear();
  // Scene builders stay registered; resources, which point at the destroyed templates, do not.
  r.resources.clear();
  r.pendingLoad.clear();
  r.activeScene.clear();
  r.buildDepth = 0;
  r.inFrame = false;
}
}  // namespace Scene

namespace Resources {
// Keeps a bare pointer without owning the template; the same name registered again replaces it.
void Register(const std::string& name, GameObject* tmpl) { R().resources[name] = tmpl; }
GameObject* Load(std::string_view name) {
  auto& res = R().resources;
  auto it = res.find(name);
  if (it == res.end()) return nullptr;
  GameObject* go = it->second;
  return Object::IsAlive(go->GetInstanceID(), go) ? go : nullptr;
}
void Unregister(const std::string& name) { R().resources.erase(name); }
std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (auto& [k, v] : R().resources) out.push_back(k);
  return out;
}
}  // namespace Resources

// ---------------------------------------------------------------- frame steps

namespace SceneFrame {
void RunStartAndUpdate() {
  auto& r = R();
  // Snapshots: what the callbacks add waits for the next frame; what they destroy is skipped.
  r.scratch.clear();
  r.pendingStart.Snapshot(r.scratch);
  for (std::size_t i = 0; i < r.scratch.size(); ++i) {
    auto [c, id] = r.scratch[i];
    // Those skipped stay in pendingStart, so a disabled component gets its Start in the first
    // frame in which it is enabled.
    if (!Object::IsAlive(id, c) || SceneRuntime::Started(c) || !SceneRuntime::Awoken(c) || !c->isActiveAndEnabled()) continue;
    r.MarkStarted(c);
    c->Start();
  }
  r.scratch.clear();
  // Taken after the Start pass, so a component started above gets its first Update in the same
  // frame.
  r.updates.Snapshot(r.scratch);
  for (std::size_t i = 0; i < r.scratch.size(); ++i) {
    auto [c, id] = r.scratch[i];
    if (!Object::IsAlive(id, c) || !SceneRuntime::Started(c) || !c->isActiveAndEnabled()) continue;
    c->Update();
  }
}

void RunDeferredDestroy() {
  auto& r = R();
  // Destroying can queue more destruction (OnDestroy handlers): drain until empty.
  while (!r.pendingDestroy.empty() || !r.pendingDestroyComponents.empty()) {
    // Moved out, so that requests made by the callbacks go into an empty queue and are handled in
    // the next round.
    auto comps = std::move(r.pendingDestroyComponents);
    r.pendingDestroyComponents.clear();
    for (auto& [c, id] : comps)
      if (Object::IsAlive(id, c)) r.DestroyComponentNow(c);
    auto objs = std::move(r.pendingDestroy);
    r.pendingDestroy.clear();
    for (auto& [go, id] : objs)
      if (Object::IsAlive(id, go)) r.DestroyObjectNow(go);
  }
  if (!r.pendingLoad.empty()) {
    std::string name = std::move(r.pendingLoad);
    r.pendingLoad.clear();
    bool was = r.inFrame;
    // With the flag still set, Scene::Load would only record the name again instead of loading.
    r.inFrame = false;
    Scene::Load(name);
    r.inFrame = was;
  }
}

void SendApplicationPause(bool pause) {
  std::vector<std::pair<Component*, int>> list;
  R().notices.Snapshot(list);
  for (auto& [c, id] : list)
    if (Object::IsAlive(id, c) && SceneRuntime::Awoken(c) && c->isActiveAndEnabled()) c->OnApplicationPause(pause);
}

void SendApplicationQuit() {
  std::vector<std::pair<Component*, int>> list;
  R().notices.Snapshot(list);
  for (auto& [c, id] : list)
    if (Object::IsAlive(id, c) && SceneRuntime::Awoken(c) && c->isActiveAndEnabled()) c->OnApplicationQuit();
}

bool inFrame() { return R().inFrame; }
void inFrame(bool value) { R().inFrame = value; }
}  // namespace SceneFrame

}  // namespace Engine
