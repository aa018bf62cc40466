// SPDX-License-Identifier: MIT
#include "core/events/event_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/events/event_delegate.h"
#include "core/events/game_event.h"

using namespace Korvane::Core::Runtime::EventManager;

namespace {

// Tests the event manager and the delegates it stores. Handlers append a line to this shared log,
// so comparing it checks which handlers ran, in what order and with what values. The manager finds
// handlers by the event's exact class and tells them apart by receiver, function and event class,
// which is why a delegate built anew can remove an earlier one. The log is global and must be
// cleared before each test; the fixture does so in SetUp.
std::vector<std::string> g_calls;

class GoldEvent : public GameEvent {
 public:
  int Gold = 0;
};
class OtherEvent : public GameEvent {};
// Has no handlers of its own in these tests; it shows that handlers of its base classes are not
// called for it.
class SpecialGoldEvent : public GoldEvent {};

// Each handler logs the receiver's name and its own tag, so two handlers on one object can be told
// apart in the log.
class Receiver {
 public:
  explicit Receiver(std::string name) : name(std::move(name)) {}
  virtual ~Receiver() = default;
  void OnGold(const GoldEvent& e) { g_calls.push_back(name + ".gold " + std::to_string(e.Gold)); }
  void OnGoldAgain(const GoldEvent& e) { g_calls.push_back(name + ".again " + std::to_string(e.Gold)); }
  void OnAny(const GameEvent&) { g_calls.push_back(name + ".any"); }
  void Peek(const GoldEvent&) const { g_calls.push_back(name + ".peek"); }
  std::string name;
};

// A receiver whose handler lives in its second base: the same object seen through different
// pointers must still be one receiver.
class Named {
 public:
  virtual ~Named() = default;
  int id = 0;
};
// Receiver comes after a base with its own data, so converting a Listener pointer to Receiver*
// normally changes the address. Identity must not rest on the unconverted pointer.
class Listener : public Named, public Receiver {
 public:
  Listener() : Receiver("listener") {}
};

void FreeGold(const GoldEvent& e) { g_calls.push_back("free " + std::to_string(e.Gold)); }
void FreeAny(const GameEvent&) { g_calls.push_back("free any"); }

class EventManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  GoldEvent Gold(int gold) {
    GoldEvent e;
    e.Gold = gold;
    return e;
  }
  // A new manager for each test, so handler counts start at zero. The receivers are registered by
  // plain pointer and must stay alive while events can still reach them.
  EventManager events;
  Receiver a{"a"};
  Receiver b{"b"};
};

}  // namespace

TEST_F(EventManagerTest, RaisingAClassWithoutHandlersDoesNothing) {
  events.Raise(Gold(5));
  // A handler for another event class must not be reached by a GoldEvent either.
  events.AddListener<OtherEvent>({&a, &Receiver::OnAny});
  events.Raise(Gold(5));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(events.DelegateLookupCount(), 1);
}

TEST_F(EventManagerTest, HandlersRunInRegistrationOrderAndRegisterOnce) {
  events.AddListener<GoldEvent>({&a, &Receiver::OnGold});
  events.AddListener<GoldEvent>({&b, &Receiver::OnGold});
  events.AddListener<GoldEvent>(EventDelegate<GoldEvent>(&FreeGold));
  events.AddListener<GoldEvent>({&a, &Receiver::OnGoldAgain});
  EXPECT_EQ(events.DelegateLookupCount(), 4);

  // Made anew from the same receiver and function: the same handlers, so nothing changes.
  events.AddListener<GoldEvent>({&a, &Receiver::OnGold});
  events.AddListener<GoldEvent>(EventDelegate<GoldEvent>(&FreeGold));
  EXPECT_EQ(events.DelegateLookupCount(), 4);

  // The repeated registrations neither add a call nor move a handler: a.gold still runs first.
  events.Raise(Gold(7));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.gold 7", "b.gold 7", "free 7", "a.again 7"}));
}

TEST_F(EventManagerTest, IdentityIsReceiverFunctionAndEventClass) {
  Listener listener;
  Receiver* asReceiver = &listener;
  // The same object and function through a derived and a base pointer: one handler.
  events.AddListener<GoldEvent>({&listener, &Receiver::OnGold});
  events.AddListener<GoldEvent>({asReceiver, &Receiver::OnGold});
  EXPECT_EQ(events.DelegateLookupCount(), 1);
  // A const member function is a function of its own.
  events.AddListener<GoldEvent>({&listener, &Receiver::Peek});
  EXPECT_EQ(events.DelegateLookupCount(), 2);

  // One function taking the base class, registered for two event classes: two handlers.
  events.AddListener<GoldEvent>({&a, &Receiver::OnAny});
  events.AddListener<OtherEvent>({&a, &Receiver::OnAny});
  // Four handlers: OnGold and Peek on the listener, and OnAny on a once for each event class.
  EXPECT_EQ(events.DelegateLookupCount(), 4);

  events.Raise(Gold(1));
  events.Raise(OtherEvent{});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"listener.gold 1", "listener.peek", "a.any", "a.any"}));

  // Removing it for one class leaves the other registration.
  g_calls.clear();
  events.RemoveListener<GoldEvent>({&a, &Receiver::OnAny});
  events.Raise(Gold(2));
  events.Raise(OtherEvent{});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"listener.gold 2", "listener.peek", "a.any"}));
}

TEST_F(EventManagerTest, RemovingHandlers) {
  events.AddListener<GoldEvent>({&a, &Receiver::OnGold});
  events.AddListener<GoldEvent>({&b, &Receiver::OnGold});
  events.AddListener<GoldEvent>({&a, &Receiver::OnGoldAgain});

  // Not registered: nothing changes.
  events.RemoveListener<GoldEvent>({&b, &Receiver::OnGoldAgain});
  // No handler of this event class was ever registered, which must be as harmless as an unknown
  // handler in a known class.
  events.RemoveListener<OtherEvent>({&a, &Receiver::OnAny});
  EXPECT_EQ(events.DelegateLookupCount(), 3);

  // The middle one goes; the others keep their order, and it can come back at the end.
  events.RemoveListener<GoldEvent>({&b, &Receiver::OnGold});
  EXPECT_EQ(events.DelegateLookupCount(), 2);
  events.Raise(Gold(1));
  // Coming back counts as a new registration, so b now runs after both of a's handlers instead of
  // between them.
  events.AddListener<GoldEvent>({&b, &Receiver::OnGold});
  events.Raise(Gold(2));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.gold 1", "a.again 1", "a.gold 2", "a.again 2", "b.gold 2"}));

  // Removing every handler of the class leaves nothing to call.
  g_calls.clear();
  events.RemoveListener<GoldEvent>({&a, &Receiver::OnGold});
  events.RemoveListener<GoldEvent>({&a, &Receiver::OnGoldAgain});
  events.RemoveListener<GoldEvent>({&b, &Receiver::OnGold});
  EXPECT_EQ(events.DelegateLookupCount(), 0);
  events.Raise(Gold(3));
  EXPECT_TRUE(g_calls.empty());
  // Removing from a class whose handlers are all gone is harmless, and the count stays at 0.
  events.RemoveListener<GoldEvent>({&b, &Receiver::OnGold});
  EXPECT_EQ(events.DelegateLookupCount(), 0);
}

TEST_F(EventManagerTest, OnlyHandlersOfTheExactClassAreCalled) {
  events.AddListener<GameEvent>({&a, &Receiver::OnAny});
  events.AddListener<GoldEvent>({&b, &Receiver::OnGold});
  events.Raise(Gold(4));
  SpecialGoldEvent special;
  special.Gold = 9;
  events.Raise(special);
  // The reference has the static type GameEvent but the object is still a SpecialGoldEvent. Lookup
  // goes by the object's real class; going by the static type would call a.any here.
  const GameEvent& seenAsBase = special;
  events.Raise(seenAsBase);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b.gold 4"}));
  events.Raise(GameEvent{});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b.gold 4", "a.any"}));
}

TEST_F(EventManagerTest, ARaiseCallsTheHandlersItStartedWith) {
  class SelfRemover {
   public:
    EventManager* events = nullptr;
    Receiver* late = nullptr;
    void OnGold(const GoldEvent& e) {
      g_calls.push_back("remover " + std::to_string(e.Gold));
      // Changes the list while it is being raised. The running raise keeps to its starting list,
      // remover then a, while the stored list becomes a then b, which the second raise uses.
      events->RemoveListener<GoldEvent>({this, &SelfRemover::OnGold});
      events->AddListener<GoldEvent>({late, &Receiver::OnGold});
    }
  };
  SelfRemover remover{&events, &b};
  events.AddListener<GoldEvent>({&remover, &SelfRemover::OnGold});
  events.AddListener<GoldEvent>({&a, &Receiver::OnGold});
  // The first raise still reaches `a` after the remover left, and not yet `b`.
  events.Raise(Gold(1));
  events.Raise(Gold(2));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"remover 1", "a.gold 1", "a.gold 2", "b.gold 2"}));
}

// The exception passes through Raise to the caller. Handlers before the thrower have already run
// and are not undone; those after it, here b, are skipped for that raise only.
TEST_F(EventManagerTest, AFailingHandlerEndsTheRaise) {
  class Thrower {
   public:
    void OnGold(const GoldEvent&) {
      g_calls.push_back("thrower");
      throw std::runtime_error("handler failed");
    }
  };
  Thrower thrower;
  events.AddListener<GoldEvent>({&a, &Receiver::OnGold});
  events.AddListener<GoldEvent>({&thrower, &Thrower::OnGold});
  events.AddListener<GoldEvent>({&b, &Receiver::OnGold});
  EXPECT_THROW(events.Raise(Gold(1)), std::runtime_error);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.gold 1", "thrower"}));
  // The registrations are untouched.
  EXPECT_EQ(events.DelegateLookupCount(), 3);
  events.RemoveListener<GoldEvent>({&thrower, &Thrower::OnGold});
  events.Raise(Gold(2));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.gold 1", "thrower", "a.gold 2", "b.gold 2"}));
}

// Handlers see the caller's object as it is at each raise, so an event can be changed and reused
// between raises.
TEST_F(EventManagerTest, OneEventObjectRaisedTwiceCarriesItsCurrentValues) {
  events.AddListener<GoldEvent>({&a, &Receiver::OnGold});
  GoldEvent reused;
  reused.Gold = 10;
  events.Raise(reused);
  reused.Gold = 25;
  events.Raise(reused);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.gold 10", "a.gold 25"}));
}

TEST_F(EventManagerTest, ARegistrationKeepsASharedReceiverAlive) {
  auto owned = std::make_shared<Receiver>("owned");
  std::weak_ptr<Receiver> watch = owned;
  // The delegate holds its own shared_ptr copy, so after owned.reset() the registration is the
  // only owner left.
  events.AddListener<GoldEvent>({owned, &Receiver::OnGold});
  // Taken before the reset; it owns nothing and is valid only while the registration keeps the
  // receiver alive.
  Receiver* raw = owned.get();
  owned.reset();
  // An ASSERT, because raising to a destroyed receiver must not be attempted.
  ASSERT_FALSE(watch.expired());
  events.Raise(Gold(3));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"owned.gold 3"}));
  // The raw pointer names the same handler, so it removes the registration and frees the receiver.
  events.RemoveListener<GoldEvent>({raw, &Receiver::OnGold});
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(events.DelegateLookupCount(), 0);
}

TEST_F(EventManagerTest, AddListenerWithoutAHandlerIsNotImplemented) {
  events.AddListener<GoldEvent>({&a, &Receiver::OnGold});
  EXPECT_THROW(events.AddListener<GoldEvent>(), NotImplementedException);
  // The form without arguments does not require an event class: it compiles even for int and
  // throws when called. Neither call changes the count.
  EXPECT_THROW(events.AddListener<int>(), std::logic_error);
  EXPECT_EQ(events.DelegateLookupCount(), 1);
}

TEST_F(EventManagerTest, DelegatesNeedAReceiverAndAFunction) {
  // Typed null variables are used so that the constructor templates can deduce the receiver and
  // function types, which a bare nullptr would not allow.
  Receiver* none = nullptr;
  void (Receiver::*noMethod)(const GoldEvent&) = nullptr;
  void (*noFunction)(const GoldEvent&) = nullptr;
  EXPECT_THROW(EventDelegate<GoldEvent>(none, &Receiver::OnGold), std::invalid_argument);
  EXPECT_THROW(EventDelegate<GoldEvent>(&a, noMethod), std::invalid_argument);
  // Braces are needed: with parentheses the statement would declare a new delegate named
  // noFunction instead of passing the null pointer.
  EXPECT_THROW(EventDelegate<GoldEvent>{noFunction}, std::invalid_argument);
  EXPECT_THROW(EventDelegate<GoldEvent>(std::shared_ptr<Receiver>(), &Receiver::OnGold), std::invalid_argument);
}

TEST_F(EventManagerTest, InstanceIsOneManagerForTheProcess) {
  EventManager& first = EventManager::Instance();
  EXPECT_EQ(&first, &EventManager::Instance());
  // The instance is shared by the whole process and may already hold handlers, so the count is
  // checked relative to this.
  const int before = first.DelegateLookupCount();
  first.AddListener<GoldEvent>({&a, &Receiver::OnGold});
  EventManager::Instance().Raise(Gold(8));
  EXPECT_EQ(EventManager::Instance().DelegateLookupCount(), before + 1);
  // The instance outlives the fixture, so leaving the handler in would keep a pointer to a
  // destroyed receiver.
  first.RemoveListener<GoldEvent>({&a, &Receiver::OnGold});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.gold 8"}));
  // A manager of its own shares nothing with it.
  EXPECT_EQ(events.DelegateLookupCount(), 0);
}

TEST(EventDelegateTest, UntypedDelegatesCombineInOrderAndRemoveTheLastOccurrence) {
  // This test does not use the fixture, so it has to empty the log itself.
  g_calls.clear();
  Receiver a{"a"};
  Receiver b{"b"};
  const EventDelegate<> fa(&a, &Receiver::OnAny);
  const EventDelegate<> fb(&b, &Receiver::OnAny);
  const EventDelegate<> ff(&FreeAny);

  // A combined delegate keeps duplicates, unlike the manager: fa appears twice and is called
  // twice.
  EventDelegate<> multi = fa + fb + ff + fa;
  EXPECT_EQ(multi.size(), 4u);
  multi(GameEvent{});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.any", "b.any", "free any", "a.any"}));

  g_calls.clear();
  const EventDelegate<> before = multi;
  // From a, b, free, a this leaves a, b, free; removing b next leaves a, free.
  multi -= fa;  // the last `a` goes, the first stays
  multi -= EventDelegate<>(&b, &Receiver::OnAny);  // equal by identity
  multi(GameEvent{});
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.any", "free any"}));
  EXPECT_EQ(multi, fa + ff);

  // A run that does not occur leaves it as it was; earlier copies are untouched snapshots.
  EXPECT_EQ(multi - (ff + fa), multi);
  EXPECT_EQ(before.size(), 4u);
  EXPECT_TRUE((fa - fa).empty());
  EventDelegate<> none;
  none(GameEvent{});  // an empty delegate calls nothing
  // An empty delegate adds nothing when combined, so the sum equals the other operand.
  EXPECT_EQ(none + fb, fb);
}
