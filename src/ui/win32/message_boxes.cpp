/*
 * Asks whether an existing file may be overwritten, and reports errors, in system message boxes.
 * The class only passes each request on to the free functions, which can also be called without
 * it, and adds its owner window where one is taken. The question about many files uses a task
 * dialog and falls back on the plain question when that fails, so both paths end in the same
 * answer type.
 */
#include "ui/win32/message_boxes.h"

#include <commctrl.h>

namespace quillpress {

namespace {

// The task dialog takes only UTF-16: the ANSI text as the system shows it.
std::wstring Wide(const std::string& text) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return std::wstring();
  // The first call only counts, the second converts. The byte count is passed without the closing
  // zero, so `length` leaves it out as well, and the wstring supplies its own.
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

class Win32MessageBoxes final : public MessageBoxes {
 public:
  explicit Win32MessageBoxes(HWND owner) : owner_(owner) {}

  bool askOverwrite(const std::string& question) override { return AskOverwrite(question); }
  OverwriteAnswer askOverwriteOfMany(const std::string& question) override {
    return AskOverwriteOfMany(owner_, question);
  }
  void showError(const std::string& message) override { ShowErrorMessage(owner_, message); }

 private:
  HWND owner_;
};

}  // namespace

bool AskOverwrite(const std::string& question) {
  return MessageBoxA(nullptr, question.c_str(), kOverwriteCaption,
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL | MB_SETFOREGROUND) ==
         IDYES;
}

OverwriteAnswer AskOverwriteOfMany(HWND owner, const std::string& question) {
  // The dialog's structure only points at these strings and at the buttons, so they must live
  // until TaskDialogIndirect returns.
  const std::wstring caption = Wide(kOverwriteCaption);
  const std::wstring text = Wide(question);
  const TASKDIALOG_BUTTON toAll[] = {
      {kYesToAllButton, L"Yes to &All"},
      {kNoToAllButton, L"No to A&ll"},
  };
  TASKDIALOGCONFIG dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.hwndParent = owner;
  dialog.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW;
  dialog.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
  dialog.pszWindowTitle = caption.c_str();
  dialog.pszMainIcon = TD_WARNING_ICON;
  dialog.pszContent = text.c_str();
  dialog.cButtons = static_cast<UINT>(std::size(toAll));
  dialog.pButtons = toAll;
  dialog.nDefaultButton = IDNO;
  int pressed = IDNO;
  if (FAILED(TaskDialogIndirect(&dialog, &pressed, nullptr, nullptr))) {
    // Without the task dialog (no common controls 6), the plain question still answers.
    return AskOverwrite(question) ? OverwriteAnswer::kYes : OverwriteAnswer::kNo;
  }
  switch (pressed) {
    case IDYES:
      return OverwriteAnswer::kYes;
    case kYesToAllButton:
      return OverwriteAnswer::kYesToAll;
    case kNoToAllButton:
      return OverwriteAnswer::kNoToAll;
    // Whatever is not a clear yes counts as No, so no unexpected result can overwrite a file.
    default:
      return OverwriteAnswer::kNo;
  }
}

void ShowErrorMessage(HWND owner, const std::string& message) {
  // An owner is disabled while the box is open. Without one, MB_TASKMODAL does that for the
  // thread's top-level windows.
  MessageBoxA(owner, message.c_str(), kErrorCaption,
              MB_OK | MB_ICONERROR | (owner == nullptr ? MB_TASKMODAL | MB_SETFOREGROUND : 0));
}

std::unique_ptr<MessageBoxes> CreateMessageBoxes(HWND owner) {
  return std::make_unique<Win32MessageBoxes>(owner);
}

}  // namespace quillpress
