// SPDX-License-Identifier: MIT
// A piece of work off the frame: it runs on a worker thread (on copies of what it needs) with a
// cancel flag of its own, and the frame asks, without ever waiting, whether it has finished. The
// hint's search and the level editor's verdict run this way.
//
//   OffFrameJob<int> job;
//   job.Start([](const std::atomic<bool>& cancel) { return Work(cancel); });   // returns at once
//   ... every frame:
//   if (std::optional<int> r = job.Take()) ...        // nothing while it runs
//   job.Cancel();                                     // its answer is of no use any more
//
// Running and Take never wait: Take reads a flag the worker sets last (a thread is joined only
// once that flag is up). Cancel and a new Start only raise the old job's cancel flag and let it
// go; its thread is joined once it has ended (at a later Start, Cancel or Take), or at
// destruction, which raises the flag first, so that wait is as long as the work takes to see it.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

template <class Outcome>
class OffFrameJob {
 public:
  using Work = std::function<Outcome(const std::atomic<bool>& cancel)>;

  OffFrameJob() = default;
  ~OffFrameJob() {
    Cancel();
    for (auto& j : leaving_)
      if (j->thread.joinable()) j->thread.join();
  }
  OffFrameJob(const OffFrameJob&) = delete;
  OffFrameJob& operator=(const OffFrameJob&) = delete;

  // Starts `work` (after cancelling the one running). With `onWorker` false it runs here and
  // now, and Take has its outcome at once: the headless driver's way, so that a script sees the
  // answer on the same frame on any machine.
  void Start(Work work, bool onWorker = true) {
    Cancel();
    Reap();
    auto job = std::make_shared<Job>();
    // The worker holds the job (and what the work captured) for as long as it runs.
    auto run = [job, work = std::move(work)] {
      job->outcome = work(job->cancel);
      job->done.store(true, std::memory_order_release);
    };
    if (onWorker)
      job->thread = std::thread(std::move(run));
    else
      run();
    job_ = std::move(job);
  }
  // Abandons the running job (its outcome will not be read).
  void Cancel() {
    if (!job_) return;
    job_->cancel.store(true, std::memory_order_relaxed);
    leaving_.push_back(std::move(job_));
    job_.reset();
    Reap();
  }
  // Whether a job was started and its outcome has not been taken, nor the job cancelled: a job
  // that has just finished stays running until Take takes its outcome (one at a time means
  // until its answer is in hand).
  bool Running() const { return job_ != nullptr; }
  // The finished job's outcome, once: nothing while it runs, when none was started, and on
  // every call after the one that took it.
  std::optional<Outcome> Take() {
    Reap();
    if (!job_ || !job_->done.load(std::memory_order_acquire)) return std::nullopt;
    if (job_->thread.joinable()) job_->thread.join();
    std::optional<Outcome> out = std::move(job_->outcome);
    job_.reset();
    return out;
  }

 private:
  struct Job {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::optional<Outcome> outcome;
    std::thread thread;
  };
  void Reap() {
    std::erase_if(leaving_, [](const std::shared_ptr<Job>& j) {
      if (!j->done.load(std::memory_order_acquire)) return false;
      if (j->thread.joinable()) j->thread.join();
      return true;
    });
  }

  std::shared_ptr<Job> job_;
  // Cancelled jobs whose threads have not ended yet.
  std::vector<std::shared_ptr<Job>> leaving_;
};
