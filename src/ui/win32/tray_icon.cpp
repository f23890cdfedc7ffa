/*
 * Keeps one icon in the notification area and changes its hint. show() creates the hidden window
 * and loads the picture on first use, and both stay until the destructor, so the icon can be
 * removed and shown again. shown_ records whether the icon was really added, and the other calls
 * do nothing without it.
 */
#include "ui/win32/tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "ui/win32/program_icon.h"

namespace quillpress {

namespace {

HWND CreateHiddenWindow() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kTrayWindowClass;
  RegisterClassA(&windowClass);  // fails harmlessly when already registered
  return CreateWindowExA(0, kTrayWindowClass, "quillpress", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                         instance, nullptr);
}

// Lets the notification area and any box handle their messages: this mode runs no event loop.
void HandlePendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace

ShellNotificationIcon::ShellNotificationIcon() = default;

ShellNotificationIcon::~ShellNotificationIcon() {
  // The icon goes first: the shell knows it by its window and number, so the window must still
  // exist.
  remove();
  if (window_ != nullptr) DestroyWindow(window_);
  if (icon_ != nullptr) DestroyIcon(icon_);
}

bool ShellNotificationIcon::notify(DWORD action, const std::string& hint) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kTrayIconId;
  data.uFlags = NIF_ICON | NIF_TIP;
  data.hIcon = icon_;
  // One byte is kept for the closing zero: with room for 128, a hint of 200 characters is cut to
  // 127 and the zero goes to index 127.
  const std::size_t length = std::min(hint.size(), sizeof data.szTip - 1);
  std::memcpy(data.szTip, hint.data(), length);
  data.szTip[length] = '\0';
  const bool done = Shell_NotifyIconA(action, &data) != FALSE;
  HandlePendingMessages();
  return done;
}

void ShellNotificationIcon::show(const std::string& hint) {
  if (shown_) return;
  if (window_ == nullptr) window_ = CreateHiddenWindow();
  if (icon_ == nullptr) icon_ = LoadProgramIcon(GetSystemMetrics(SM_CXSMICON));
  // When adding fails, shown_ stays false, so a later show() tries again.
  shown_ = notify(NIM_ADD, hint);
}

void ShellNotificationIcon::setHint(const std::string& hint) {
  if (shown_) notify(NIM_MODIFY, hint);
}

void ShellNotificationIcon::remove() {
  if (!shown_) return;
  shown_ = false;
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kTrayIconId;
  Shell_NotifyIconA(NIM_DELETE, &data);
}

}  // namespace quillpress
