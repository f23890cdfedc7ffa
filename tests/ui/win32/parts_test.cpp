// The Win32 front end's parts that need no window on screen: the file dialog's answer, the
// user-interface thread's queue and the shell.
#include <gtest/gtest.h>

#include <windows.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/convert.h"
#include "test_support.h"
#include "ui/win32/file_dialog.h"
#include "ui/win32/ui_thread.h"
#include "ui/win32/win32_shell.h"

namespace quillpress {
namespace {

using namespace std::string_view_literals;

struct ChosenPathsCase {
  const char* name;
  // A view with its own length, because the buffer holds zero bytes at which a plain C string
  // would end.
  std::string_view buffer;
  std::vector<std::string> paths;
};

// A failing case reads as its name.
void PrintTo(const ChosenPathsCase& c, std::ostream* out) {
  *out << c.name;
}

class ChosenPathsTest : public ::testing::TestWithParam<ChosenPathsCase> {};

TEST_P(ChosenPathsTest, ReadsTheDialogsBuffer) {
  EXPECT_EQ(ChosenPaths(GetParam().buffer), GetParam().paths);
}

// The sv suffix keeps the zeros inside each literal. A first part followed by more names is their
// folder: "C:\texts" and "a.txt" give "C:\texts\a.txt", while "C:\" already ends in a backslash
// and gets no second one. A name starting with a digit from 0 to 7 can't directly follow \0 here,
// as the compiler would read it as part of the octal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenPathsTest,
    ::testing::Values(
        ChosenPathsCase{"OneFile", "C:\\texts\\a.txt\0\0"sv, {"C:\\texts\\a.txt"}},
        ChosenPathsCase{"SeveralFiles",
                        "C:\\texts\0a.txt\0b c.txt\0d.txt\0\0"sv,
                        {"C:\\texts\\a.txt", "C:\\texts\\b c.txt", "C:\\texts\\d.txt"}},
        ChosenPathsCase{
            "SeveralInADrivesRoot", "C:\\\0a.txt\0b.txt\0\0"sv, {"C:\\a.txt", "C:\\b.txt"}},
        ChosenPathsCase{"Nothing", "\0\0"sv, {}}),
    [](const ::testing::TestParamInfo<ChosenPathsCase>& c) { return std::string(c.param.name); });

// A hidden window that runs the calls WindowUiThread posts to it.
class QueueWindow {
 public:
  QueueWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
      // The posted call travels in lParam alone; other messages get the default handling.
      if (message == WindowUiThread::kCallMessage) {
        WindowUiThread::run(lParam);
        return LRESULT{0};
      }
      return DefWindowProcA(window, message, wParam, lParam);
    };
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "quillpress test queue";
    // The result is ignored: a second QueueWindow in the same process finds the class already
    // registered and can still use it.
    RegisterClassA(&windowClass);
    // A message-only window: the queue needs no screen.
    window_ = CreateWindowExA(0, windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                              nullptr, windowClass.hInstance, nullptr);
  }
  ~QueueWindow() { DestroyWindow(window_); }
  HWND handle() const { return window_; }

  // Must run on the thread that created the window, since PeekMessageA sees only its own thread's
  // queue. It returns as soon as the queue is empty and doesn't wait for later calls.
  static void RunPending() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  }

 private:
  HWND window_;
};

TEST(WindowUiThread, RunsCallsFromAnotherThreadLaterAndInOrder) {
  QueueWindow window;
  ASSERT_NE(window.handle(), nullptr) << GetLastError();
  WindowUiThread ui;
  ui.attach(window.handle());
  std::vector<int> ran;
  // Even a call posted from the window's own thread has to wait for the message loop.
  ui.post([&] { ran.push_back(0); });
  EXPECT_TRUE(ran.empty()) << "a posted call ran before post returned";
  // The worker only posts; the vector is changed on the main thread alone, so it needs no lock.
  // Each call copies i, as the loop variable has moved on by the time it runs.
  std::thread worker([&] {
    for (int i = 1; i <= 100; ++i)
      ui.post([&ran, i] { ran.push_back(i); });
  });
  // Joining first makes sure all 100 calls are queued before the single pass below.
  worker.join();
  QueueWindow::RunPending();
  ASSERT_EQ(ran.size(), 101u);
  for (int i = 0; i <= 100; ++i)
    EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
}

TEST(WindowUiThread, DropsQueuedAndLaterCallsOnceDetached) {
  QueueWindow window;
  WindowUiThread ui;
  ui.attach(window.handle());
  int ran = 0;
  ui.post([&] { ++ran; });
  // The first call's message is already queued at this point, the second comes after; neither may
  // run when the queue is emptied.
  ui.detach();
  ui.post([&] { ++ran; });
  QueueWindow::RunPending();
  EXPECT_EQ(ran, 0);
}

TEST(Win32Shell, ARequestWithNothingToOpenFails) {
  testing::TempDir dir;
  Win32Shell shell(nullptr);
  // Neither an empty name nor paths never created in the fresh folder may be reported as opened.
  EXPECT_FALSE(shell.open(""));
  EXPECT_FALSE(shell.open(dir.file("missing.html")));
  EXPECT_FALSE(shell.explore(dir.file("missing folder")));
}

}  // namespace
}  // namespace quillpress
