// Marks the steps of start-up, so that the checks can prove a termination
// signal is safe at every one of them.
#pragma once

#include <functional>

namespace orv {

// Start-up runs its steps in order from 1 to this one, the last (the main
// window's start-up ends with it). `orvindel --startup-step-count` prints it,
// so the stress check signals every step without keeping a copy.
inline constexpr int kStartupStepCount = 18;

// Called as each numbered step of start-up begins. When the environment
// variable ORV_TEST_SIGNAL_AT_STEP names this step, raises SIGTERM and lets
// pending events run, so that its handler runs right here.
void StartupStepReached(int step);

// In-process tests watch the steps instead (an empty function: no one).
void SetStartupStepObserver(std::function<void(int step)> observer);

}  // namespace orv
