#pragma once

#include <windows.h>

#include <string>

#include "ui/tray_observer.h"

namespace quillpress {

// Shell_NotifyIcon with the program's icon, on a hidden window of its own. The hint is cut to
// the 127 characters the notification area keeps.
class ShellNotificationIcon final : public NotificationIcon {
 public:
  ShellNotificationIcon();
  ~ShellNotificationIcon() override;
  ShellNotificationIcon(const ShellNotificationIcon&) = delete;
  ShellNotificationIcon& operator=(const ShellNotificationIcon&) = delete;

  void show(const std::string& hint) override;
  void setHint(const std::string& hint) override;
  void remove() override;

 private:
  bool notify(DWORD action, const std::string& hint);

  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  bool shown_ = false;
};

// The hidden window's class, by which tests find it; the icon is its number 1.
inline constexpr char kTrayWindowClass[] = "quillpress notification icon";
inline constexpr unsigned kTrayIconId = 1;

}  // namespace quillpress
