// SPDX-License-Identifier: MIT
#include "core/process/count_down_process.h"

#include "core/process/process_ended.h"
#include "core/utils/time_utils.h"
#include "platform/clock.h"

namespace Korvane::Core::Runtime::Process {

using Korvane::Core::Runtime::Utils::TimeUtils;

void CountDownProcess::Pause(bool isPause) {
  if (isPause) {
    startPauseTime = TimeUtils::ConvertToTimeInSecond(Engine::DeviceClock::Now());
    return;
  }
  if (startPauseTime == 0) return;
  const std::uint64_t now = TimeUtils::ConvertToTimeInSecond(Engine::DeviceClock::Now());
  // The device clock does not go back; a negative difference (a test clock, say) counts as 0.
  std::int64_t k = static_cast<std::int64_t>(now - startPauseTime);
  if (k < 0) k = 0;
  pausedDuration = static_cast<float>(k);
  if (static_cast<std::int64_t>(Current()) - k <= endNumber) {
    Current(endNumber);
    Terminate();
  } else {
    Current(static_cast<std::int32_t>(Current() - k));
  }
}

}  // namespace Korvane::Core::Runtime::Process
