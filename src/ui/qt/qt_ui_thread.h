#pragma once

#include <QObject>

#include "ui/ui_thread.h"

namespace quillpress {

// The user-interface thread's queue as Qt's event loop: each call is a queued invocation on this
// object, so calls still queued when it is destroyed are dropped.
class QtUiThread final : public QObject, public UiThread {
 public:
  void post(std::function<void()> call) override;
};

}  // namespace quillpress
