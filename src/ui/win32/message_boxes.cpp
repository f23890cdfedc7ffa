#include "ui/win32/message_boxes.h"

#include <commctrl.h>

#include "base/native_path.h"

namespace quillpress {

namespace {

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
  return MessageBoxW(nullptr, Widen(question).c_str(), Widen(kOverwriteCaption).c_str(),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL | MB_SETFOREGROUND) ==
         IDYES;
}

OverwriteAnswer AskOverwriteOfMany(HWND owner, const std::string& question) {
  const std::wstring caption = Widen(kOverwriteCaption);
  const std::wstring text = Widen(question);
  // All four are the dialog's own buttons, in the order of the question's answers: the common
  // Yes and No would come after every button of its own.
  const TASKDIALOG_BUTTON buttons[] = {
      {IDYES, L"&Yes"},
      {kYesToAllButton, L"Yes to &All"},
      {IDNO, L"&No"},
      {kNoToAllButton, L"No to A&ll"},
  };
  TASKDIALOGCONFIG dialog{};
  dialog.cbSize = sizeof dialog;
  dialog.hwndParent = owner;
  // Escape and the close button answer No.
  dialog.dwFlags = TDF_POSITION_RELATIVE_TO_WINDOW | TDF_ALLOW_DIALOG_CANCELLATION;
  dialog.pszWindowTitle = caption.c_str();
  dialog.pszMainIcon = TD_WARNING_ICON;
  dialog.pszContent = text.c_str();
  dialog.cButtons = static_cast<UINT>(std::size(buttons));
  dialog.pButtons = buttons;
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
    default:
      return OverwriteAnswer::kNo;
  }
}

void ShowErrorMessage(HWND owner, const std::string& message) {
  MessageBoxW(owner, Widen(message).c_str(), Widen(kErrorCaption).c_str(),
              MB_OK | MB_ICONERROR | (owner == nullptr ? MB_TASKMODAL | MB_SETFOREGROUND : 0));
}

std::unique_ptr<MessageBoxes> CreateMessageBoxes(HWND owner) {
  return std::make_unique<Win32MessageBoxes>(owner);
}

}  // namespace quillpress
