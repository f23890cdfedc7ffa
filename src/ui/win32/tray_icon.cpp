/*
 * Keeps an icon with a hint in the notification area, owned by a hidden window that receives its
 * mouse messages and offers a menu with one stop command. The window and the image are made on the
 * first show and kept until destruction, so the icon can be removed and shown again. Messages are
 * handled only while show, setHint or stopAsked runs, so a caller has to keep calling stopAsked,
 * on the thread that called show, for the menu to open and a stop to be noticed.
 */
#include "ui/win32/tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "base/native_path.h"
#include "ui/controls.h"
#include "ui/win32/program_icon.h"

namespace quillpress {

namespace {

// Lets the notification area and any box handle their messages: this mode runs no event loop.
void HandlePendingMessages() {
  // The null window takes in messages for every window of the calling thread; the loop ends once
  // the queue is empty.
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace

ShellNotificationIcon::ShellNotificationIcon() = default;

LRESULT CALLBACK ShellNotificationIcon::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
  // Null until show stores the pointer, so messages sent during the window's creation get default
  // handling.
  auto* icon = reinterpret_cast<ShellNotificationIcon*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (icon != nullptr) {
    if (message == kTrayCallbackMessage &&
        (LOWORD(lParam) == WM_RBUTTONUP || LOWORD(lParam) == WM_CONTEXTMENU)) {
      icon->showMenu();
      return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kTrayStopCommand) {
      icon->stopAsked_ = true;
      return 0;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void ShellNotificationIcon::showMenu() {
  const HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  AppendMenuA(menu, MF_STRING, kTrayStopCommand, kStopCaption);
  POINT at{};
  GetCursorPos(&at);
  // The menu closes when the user clicks elsewhere only if its window is in the foreground.
  SetForegroundWindow(window_);
  // Blocks until the menu closes, holding up whoever called stopAsked or notify. The choice comes
  // afterwards as a posted WM_COMMAND.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
  PostMessageA(window_, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

bool ShellNotificationIcon::stopAsked() {
  HandlePendingMessages();
  return stopAsked_;
}

ShellNotificationIcon::~ShellNotificationIcon() {
  // Goes first, because the shell knows the icon by its window and id.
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
  data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = icon_;
  const std::wstring wide = Widen(hint);
  // At most 127 of szTip's 128 units, leaving one for the final zero. If the 127th is the first
  // half of a pair, 126 are kept.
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
  if (window_ == nullptr) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kTrayWindowClass;
    RegisterClassA(&windowClass);  // fails harmlessly when already registered
    window_ = CreateWindowExA(0, kTrayWindowClass, "quillpress", WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, instance, nullptr);
    if (window_ != nullptr) {
      SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
  }
  if (icon_ == nullptr) icon_ = LoadProgramIcon(GetSystemMetrics(SM_CXSMICON));
  // After a failed add shown_ stays false, so setHint does nothing and the next show tries again
  // with the same window.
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
