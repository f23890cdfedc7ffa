/*
 * Queues calls for this object's thread; post never runs one itself, even when already there.
 */
#include "ui/qt/qt_ui_thread.h"

namespace quillpress {

void QtUiThread::post(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

}  // namespace quillpress
