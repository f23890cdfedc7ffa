// The time of one conversion started from the Qt window (or of a queue of several files chosen at
// once), and the longest time its event loop goes without turning meanwhile (a timer of 10 ms
// measures it). The window runs headless over a settings file of its own, with the tests' fakes
// for its dialogs, shell and message boxes; the documents land beside the files, replacing those
// that are there.
//   quillpress_window_bench FILE...
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/convert.h"
#include "settings/settings_store.h"
#include "ui/fakes.h"
#include "ui/qt/Main.h"
#include "ui/qt/flat_image_button.h"
#include "ui/qt/runtime_dir.h"
#include "ui/settings_options.h"

int main(int argc, char** argv) {
  using namespace quillpress;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ProvideRuntimeDir();
  QApplication app(argc, argv);
  const std::vector<std::string> paths(argv + 1, argv + argc);
  const std::string path =
      paths.size() == 1 ? paths.front() : std::to_string(paths.size()) + " files";

  const auto settingsFolder = std::filesystem::temp_directory_path() / "quillpress-window-bench";
  std::filesystem::create_directories(settingsFolder);
  SettingsStore store((settingsFolder / "quillpress.ini").string());
  Settings = &store;
  SettingsJobOptions options(store);
  Options = &options;

  auto openDialog = std::make_unique<testing::FakeFileDialog>();
  openDialog->choices.push_back(paths);
  auto messages = std::make_unique<testing::FakeMessageBoxes>();
  const testing::FakeMessageBoxes& shown = *messages;
  MainFormParts parts{std::move(openDialog),
                      std::make_unique<testing::FakeFileDialog>(),
                      std::make_unique<testing::FakeShell>(),
                      std::make_unique<testing::FakeShellEntry>(),
                      std::move(messages),
                      {}};
  int status = 0;
  {
    TMainForm form(std::move(parts));
    form.show();
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseClick(form.btOpen, Qt::LeftButton);
    sinceTick.start();
    ticker.start(10);
    // The event loop as the program runs it (QTest::qWait would sleep between its turns, which
    // a queue of small files would pay for once per file).
    QEventLoop loop;
    QTimer idleCheck;
    QObject::connect(&idleCheck, &QTimer::timeout, [&] {
      if (form.idle()) loop.quit();
    });
    idleCheck.start(1);
    loop.exec();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const bool finished = form.StatusBar->currentMessage() == QStringLiteral("Finished");
    std::printf("window conversion of %s: %.3f s; longest event-loop gap %lld ms%s\n", path.c_str(),
                seconds.count(), static_cast<long long>(longestGap),
                finished ? "" : "; the job did not finish");
    for (const std::string& error : shown.errors)
      std::fprintf(stderr, "error: %s\n", error.c_str());
    status = finished ? 0 : 1;
  }
  Options = nullptr;
  Settings = nullptr;
  std::filesystem::remove_all(settingsFolder);
  return status;
}
