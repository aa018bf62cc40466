#include "puzzle/hint_search.h"

#include <algorithm>
#include <new>

HintSearch::~HintSearch() {
  Cancel();
  for (auto& j : leaving_)
    if (j->thread.joinable()) j->thread.join();
}

void HintSearch::Start(const Rules::Board& board, std::shared_ptr<const GameConfiguration> config, Rules::SolveOptions options,
                       bool onWorker) {
  Cancel();
  Reap();
  auto job = std::make_shared<Job>();
  job->outcome.board = board;
  if (options.maxStates == Rules::SolveOptions{}.maxStates) options.maxStates = kMaxStates;
  options.cancel = &job->cancel;
  options.countAnswers = false;
  auto run = [job, config = std::move(config), options] {
    try {
      const Rules::SolveResult r = Rules::Solve(job->outcome.board, *config, options);
      job->outcome.status = r.status;
      job->outcome.par = r.par;
      job->outcome.outOfMemory = r.outOfMemory;
      if (r.status == Rules::SolveStatus::Solved && !r.moves.empty()) job->outcome.next = r.moves.front();
    } catch (const std::bad_alloc&) {
      // Anywhere else on the way (the answer's copy): the search gave up all the same.
      job->outcome.status = Rules::SolveStatus::GaveUp;
      job->outcome.outOfMemory = true;
      job->outcome.next.reset();
    }
    job->done.store(true, std::memory_order_release);
  };
  // The worker holds the job (and the tables) for as long as it runs.
  if (onWorker)
    job->thread = std::thread(std::move(run));
  else
    run();
  job_ = std::move(job);
}

void HintSearch::Cancel() {
  if (!job_) return;
  job_->cancel.store(true, std::memory_order_relaxed);
  leaving_.push_back(std::move(job_));
  job_.reset();
  Reap();
}

void HintSearch::Reap() {
  std::erase_if(leaving_, [](const std::shared_ptr<Job>& j) {
    if (!j->done.load(std::memory_order_acquire)) return false;
    if (j->thread.joinable()) j->thread.join();
    return true;
  });
}

bool HintSearch::Running() const { return job_ && !job_->done.load(std::memory_order_acquire); }

std::optional<HintSearch::Outcome> HintSearch::Take() {
  Reap();
  if (!job_ || !job_->done.load(std::memory_order_acquire)) return std::nullopt;
  if (job_->thread.joinable()) job_->thread.join();
  Outcome out = std::move(job_->outcome);
  job_.reset();
  return out;
}
