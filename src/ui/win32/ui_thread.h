#pragma once

#include <windows.h>

#include <functional>
#include <mutex>

#include "ui/ui_thread.h"

namespace quillpress {

// The user-interface thread's queue through a window's message queue: each call is posted
// (never sent) as a private message carrying it on the heap, so it runs in the order posted,
// also inside the modal loops of dialogs and message boxes. Once the window is detached, calls
// still queued and calls posted later are dropped.
class WindowUiThread final : public UiThread {
 public:
  // The message that carries a call.
  static constexpr UINT kCallMessage = WM_APP + 1;

  ~WindowUiThread() override { detach(); }

  // The window whose procedure hands kCallMessage to run().
  void attach(HWND window);
  // The window is going away: drops every call still queued.
  void detach();

  void post(std::function<void()> call) override;
  // Runs the call a kCallMessage carried.
  static void run(LPARAM carried);

 private:
  std::mutex mutex_;
  HWND window_ = nullptr;
};

}  // namespace quillpress
