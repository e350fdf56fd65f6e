// Makes chosen steps of every atomic replace fail while the guard lives.
#pragma once

#include <set>
#include <utility>

#include "platform_core/atomic_file.h"

class TFailAtomicSteps {
 public:
  explicit TFailAtomicSteps(std::set<TAtomicStep> steps) {
    SetAtomicFileFaultHook(
        [steps = std::move(steps)](TAtomicStep s) { return steps.count(s) > 0; });
  }
  ~TFailAtomicSteps() { SetAtomicFileFaultHook(nullptr); }
  TFailAtomicSteps(const TFailAtomicSteps&) = delete;
  TFailAtomicSteps& operator=(const TFailAtomicSteps&) = delete;
};
