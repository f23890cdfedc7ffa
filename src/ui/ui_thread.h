#pragma once

#include <functional>

namespace quillpress {

// The user-interface thread's queue, as each front end provides it. `post` may be called from any
// thread; the call runs later on the user-interface thread, after every call posted before it,
// and never before `post` returns. Calls still queued when the front end goes away are dropped.
class UiThread {
 public:
  virtual ~UiThread() = default;
  virtual void post(std::function<void()> call) = 0;
};

}  // namespace quillpress
