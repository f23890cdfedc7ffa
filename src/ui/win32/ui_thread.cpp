/*
 * Carries calls from any thread to the window's thread. A call is owned by post() until it is
 * queued, then by the message, and at last by run() or detach(), which deletes it.
 */
#include "ui/win32/ui_thread.h"

#include <memory>

namespace quillpress {

using Call = std::function<void()>;

void WindowUiThread::attach(HWND window) {
  std::lock_guard lock(mutex_);
  window_ = window;
}

void WindowUiThread::detach() {
  HWND window = nullptr;
  {
    std::lock_guard lock(mutex_);
    window = window_;
    window_ = nullptr;
  }
  if (window == nullptr) return;
  // No post reaches the window any more: what is queued is all there is.
  MSG message;
  while (PeekMessageA(&message, window, kCallMessage, kCallMessage, PM_REMOVE))
    delete reinterpret_cast<Call*>(message.lParam);
}

void WindowUiThread::post(Call call) {
  auto carried = std::make_unique<Call>(std::move(call));
  // Held across the posting, so detach() can't clear the window in between and miss a call.
  std::lock_guard lock(mutex_);
  if (window_ == nullptr) return;
  if (PostMessageA(window_, kCallMessage, 0, reinterpret_cast<LPARAM>(carried.get()))) {
    carried.release();
  }
}

void WindowUiThread::run(LPARAM carried) {
  // Frees the call even when it throws.
  const std::unique_ptr<Call> call(reinterpret_cast<Call*>(carried));
  (*call)();
}

}  // namespace quillpress
