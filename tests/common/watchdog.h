// SPDX-License-Identifier: MIT
// A test that must end: a watchdog that fails the whole test binary (with the reason) when its
// scope is not left within a generous time, instead of letting a hang run to ctest's timeout.
// It asserts that something ends, not how fast: the time is many times what any machine needs.
//
//   { Watchdog dog("the cancelled search ends", std::chrono::seconds(120)); ... }
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::seconds limit) : what_(std::move(what)) {
    thread_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(m_);
      if (!cv_.wait_for(lock, limit, [this] { return left_; })) {
        std::fprintf(stderr, "Watchdog: %s did not end within %lld s\n", what_.c_str(), static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::abort();
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      left_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::string what_;
  std::mutex m_;
  std::condition_variable cv_;
  bool left_ = false;
  std::thread thread_;
};
