// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/pool/memory_pool.h"

using Korvane::Core::Runtime::Pool::IPoolable;
using Korvane::Core::Runtime::Pool::MemoryPool;

namespace {

// Numbered in order of making; counts its resets.
struct Counted : IPoolable {
  static inline std::atomic<int> made{0};
  // Ids start at 0 and follow the order of making, so an id below the starting count marks a
  // premade object.
  Counted() : id(made++) {}
  void Reset() override {
    // Counted before the throw, so a reset that fails still shows up in the count.
    ++resets;
    if (failReset) throw std::runtime_error("reset failed");
  }
  int id;
  int resets = 0;
  bool failReset = false;
};

class MemoryPoolTest : public ::testing::Test {
 protected:
  // The counter is static and would carry on from the test before; without this, ids would not
  // start at 0.
  void SetUp() override { Counted::made = 0; }
};

}  // namespace

TEST_F(MemoryPoolTest, HandsOutPremadeLastFirstThenFreshOnes) {
  MemoryPool<Counted> pool(3);
  EXPECT_EQ(Counted::made, 3);
  EXPECT_EQ(pool.Count(), 3u);
  std::vector<int> ids;
  std::vector<std::unique_ptr<Counted>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(pool.Get());
    ids.push_back(held.back()->id);
  }
  // The three premade objects have ids 0, 1, 2 and come off the end of the store, newest first.
  // The fourth call finds it empty and makes id 3.
  EXPECT_EQ(ids, (std::vector<int>{2, 1, 0, 3}));
  EXPECT_EQ(Counted::made, 4);
  EXPECT_EQ(pool.Count(), 0u) << "a fresh object is not added to the pool";
  for (const auto& c : held) EXPECT_EQ(c->resets, 0) << "Get does not reset";
}

TEST_F(MemoryPoolTest, FreeResetsAndTheLastGivenBackComesOutFirst) {
  MemoryPool<Counted> pool(0);
  auto a = pool.Get();
  auto b = pool.Get();
  // Raw pointers are kept to recognise the objects later, since ownership moves away in Free.
  Counted* pa = a.get();
  Counted* pb = b.get();
  pool.Free(std::move(a));
  pool.Free(std::move(b));
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(pb->resets, 1) << "reset happens when given back";

  auto first = pool.Get();
  auto second = pool.Get();
  EXPECT_EQ(first.get(), pb);
  EXPECT_EQ(second.get(), pa);
  EXPECT_EQ(first->resets, 1) << "and not again when taken";
}

TEST_F(MemoryPoolTest, GrowsBeyondItsStartingCountWithoutLimit) {
  MemoryPool<Counted> pool(1);
  std::vector<std::unique_ptr<Counted>> held;
  // One object is premade and four are made on demand. The starting count is no upper limit, so
  // all five are kept when given back.
  for (int i = 0; i < 5; ++i) held.push_back(pool.Get());
  for (auto& c : held) pool.Free(std::move(c));
  EXPECT_EQ(pool.Count(), 5u);
}

TEST_F(MemoryPoolTest, NegativeCountIsRefusedBeforeAnythingIsMade) {
  // The count is checked before the first object is made, which the counter below confirms.
  EXPECT_THROW(MemoryPool<Counted>(-1), std::out_of_range);
  EXPECT_EQ(Counted::made, 0);
}

TEST_F(MemoryPoolTest, FreeOfNothingIsRefusedAndPoolStaysUsable) {
  MemoryPool<Counted> pool(2);
  // Both a literal null and an emptied pointer are refused, and neither may leave a null entry
  // that a later Get would hand out.
  EXPECT_THROW(pool.Free(nullptr), std::invalid_argument);
  std::unique_ptr<Counted> empty;
  EXPECT_THROW(pool.Free(std::move(empty)), std::invalid_argument);
  EXPECT_EQ(pool.Count(), 2u);
  auto c = pool.Get();  // would deadlock if the lock had been kept
  pool.Free(std::move(c));
  EXPECT_EQ(pool.Count(), 2u);
}

TEST_F(MemoryPoolTest, ResetFailureReachesCallerAndLeavesItemWithIt) {
  MemoryPool<Counted> pool(1);
  auto c = pool.Get();
  c->failReset = true;
  // Free must take its argument by rvalue reference and move from it only after Reset has
  // succeeded. A by-value parameter would already have emptied c and destroyed the object during
  // unwinding.
  EXPECT_THROW(pool.Free(std::move(c)), std::runtime_error);
  ASSERT_NE(c, nullptr) << "the caller still owns the item that was not taken back";
  EXPECT_EQ(pool.Count(), 0u);

  c->failReset = false;
  pool.Free(std::move(c));  // the lock was released by the failed call
  EXPECT_EQ(pool.Count(), 1u);
}

namespace {

// Claimed through an atomic owner tag while held; payload is plain data that only the holder
// writes, so ThreadSanitizer sees any handing-out that the pool's lock does not order.
struct Token : IPoolable {
  // Atomic because several threads can make and reset tokens at the same time.
  static inline std::atomic<int> made{0};
  static inline std::atomic<int> resets{0};
  Token() { ++made; }
  void Reset() override {
    payload = 0;
    ++resets;
  }
  // -1 means that nobody holds the token. Reset leaves this field alone, so the holder has to
  // clear it before giving the token back.
  std::atomic<int> holder{-1};
  long payload = 0;
};

}  // namespace

TEST(MemoryPoolThreadStress, NoObjectIsHeldByTwoThreadsAndCountsAddUp) {
  // Cleared before the pool is built, because its four premade tokens must be counted.
  Token::made = 0;
  Token::resets = 0;
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  MemoryPool<Token> pool(4);

  std::atomic<int> doubleHandOuts{0};
  std::atomic<int> notReset{0};
  std::atomic<int> corrupted{0};
  std::atomic<int> frees{0};
  std::atomic<bool> go{false};

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index t is copied because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before those variables go away.
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      std::vector<std::unique_ptr<Token>> held;
      for (int round = 0; round < kRounds; ++round) {
        // Takes 1 to 3 tokens, varying with round and thread, so the pool keeps running empty and
        // filling up again.
        const int take = 1 + (round + t) % 3;
        for (int k = 0; k < take; ++k) {
          auto token = pool.Get();
          // The exchange claims the token and returns the former holder in one step, so two
          // threads claiming the same token can't both see -1.
          if (token->holder.exchange(t) != -1) ++doubleHandOuts;
          if (token->payload != 0) ++notReset;
          // Unique to thread and round, as rounds stay below 1,000,000: thread 3 in round 5 writes
          // 3000005. Another value found before giving back means that someone else wrote to it.
          token->payload = static_cast<long>(t) * 1'000'000 + round;
          held.push_back(std::move(token));
        }
        // Yields now and then while tokens are held, to give other threads a chance to run in
        // between.
        if (round % 7 == 0) std::this_thread::yield();
        for (auto& token : held) {
          if (token->payload != static_cast<long>(t) * 1'000'000 + round) ++corrupted;
          // Has to come before Free: once the token is back, another thread may already have
          // claimed it, and a late write would wipe out that claim.
          token->holder = -1;
          pool.Free(std::move(token));
          ++frees;
        }
        held.clear();
      }
    });
  }
  // Lets the waiting threads go together, so they compete from the first round on.
  go = true;
  for (auto& th : threads) th.join();

  EXPECT_EQ(doubleHandOuts, 0);
  EXPECT_EQ(notReset, 0);
  EXPECT_EQ(corrupted, 0);
  EXPECT_EQ(Token::resets, frees.load());
  // Everything made is back in the pool, each object once.
  ASSERT_EQ(pool.Count(), static_cast<std::size_t>(Token::made.load()));
  // Each of the 8 threads holds at most 3 tokens at once, 24 together; with the 4 premade ones
  // that makes at most 28.
  EXPECT_LE(Token::made, 4 + kThreads * 3);
  std::set<Token*> distinct;
  std::vector<std::unique_ptr<Token>> drained;
  // Remembered before draining, so a token made during the loop would show up as a difference at
  // the end.
  const int made = Token::made;
  for (int i = 0; i < made; ++i) {
    drained.push_back(pool.Get());
    // The drained tokens stay alive in the vector, so no address can be reused, and a repeated
    // pointer would mean that the pool had stored one object twice.
    distinct.insert(drained.back().get());
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(made));
  EXPECT_EQ(Token::made, made) << "draining took nothing fresh";
}
