#pragma once

#include <windows.h>

#include <string>

#include "ui/tray_observer.h"

namespace quillpress {

// Shell_NotifyIcon with the program's icon, on a hidden window of its own. The hint is cut to
// the 127 characters the notification area keeps. A right click on the icon opens a menu with
// Stop, which sends the hidden window kTrayStopCommand.
class ShellNotificationIcon final : public NotificationIcon {
 public:
  ShellNotificationIcon();
  ~ShellNotificationIcon() override;
  ShellNotificationIcon(const ShellNotificationIcon&) = delete;
  ShellNotificationIcon& operator=(const ShellNotificationIcon&) = delete;

  void show(const std::string& hint) override;
  void setHint(const std::string& hint) override;
  void remove() override;
  bool stopAsked() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void showMenu();
  bool notify(DWORD action, const std::string& hint);

  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  bool shown_ = false;
  bool stopAsked_ = false;
};

// The hidden window's class, by which tests find it; the icon is its number 1.
inline constexpr char kTrayWindowClass[] = "quillpress notification icon";
inline constexpr unsigned kTrayIconId = 1;
// The message the icon sends its window, and the command of the menu's Stop.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;
inline constexpr WPARAM kTrayStopCommand = 1;

}  // namespace quillpress
