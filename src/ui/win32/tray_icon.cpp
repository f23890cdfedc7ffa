#include "ui/win32/tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "base/native_path.h"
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
  remove();
  if (window_ != nullptr) DestroyWindow(window_);
  if (icon_ != nullptr) DestroyIcon(icon_);
}

bool ShellNotificationIcon::notify(DWORD action, const std::string& hint) {
  // Wide, so that a file's name in the hint keeps its characters.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kTrayIconId;
  data.uFlags = NIF_ICON | NIF_TIP;
  data.hIcon = icon_;
  const std::wstring wide = Widen(hint);
  std::size_t length = std::min(wide.size(), std::size(data.szTip) - 1);
  // A character of two units is not cut in two.
  if (length < wide.size() && length > 0 && wide[length - 1] >= 0xD800 &&
      wide[length - 1] < 0xDC00) {
    --length;
  }
  std::wmemcpy(data.szTip, wide.data(), length);
  data.szTip[length] = L'\0';
  const bool done = Shell_NotifyIconW(action, &data) != FALSE;
  HandlePendingMessages();
  return done;
}

void ShellNotificationIcon::show(const std::string& hint) {
  if (shown_) return;
  if (window_ == nullptr) window_ = CreateHiddenWindow();
  if (icon_ == nullptr) icon_ = LoadProgramIcon(GetSystemMetrics(SM_CXSMICON));
  shown_ = notify(NIM_ADD, hint);
}

void ShellNotificationIcon::setHint(const std::string& hint) {
  if (shown_) notify(NIM_MODIFY, hint);
}

void ShellNotificationIcon::remove() {
  if (!shown_) return;
  shown_ = false;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kTrayIconId;
  Shell_NotifyIconW(NIM_DELETE, &data);
}

}  // namespace quillpress
