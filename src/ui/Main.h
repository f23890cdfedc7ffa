#pragma once

#include <QWidget>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/batch.h"
#include "engine/job.h"
#include "platform/shell.h"
#include "platform/shell_entry.h"
#include "ui/dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/window_observer.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QStatusBar;

namespace quillpress {

class BorderedProgressBar;
class FlatImageButton;
class LinkLabel;
class PathLabel;
class SettingsStore;
class SpinField;

// The captions of btRegistry, which also tell the state of the context-menu entry.
inline constexpr char kCreateShortcut[] = "Create shell shortcut";
inline constexpr char kRemoveShortcut[] = "Remove shell shortcut";
// The status line's word for files dropped while a conversion or a queue runs.
inline constexpr char kBusyDropStatus[] = "Still converting: drop the files again when it is done";

// What the main window works with besides its controls, handed in so that tests can replace
// every part that would reach the user or the system.
struct MainFormParts {
  std::unique_ptr<FileDialog> openDialog;
  std::unique_ptr<FileDialog> cssDialog;
  std::unique_ptr<Shell> shell;
  std::unique_ptr<ShellEntry> shellEntry;
  std::unique_ptr<MessageBoxes> messages;
};

// The program's window: the conversion options, the open button, the progress of the running
// conversion and the link to its result. It shows and writes the options of the settings store
// that the start-up created, runs each conversion on a worker thread and commits the store when
// it closes. Several files chosen or dropped at once are converted one after another, as a queue
// that ends before anything else can start.
//
// Every handler runs on the user-interface thread; an error it raises is shown in a message box
// and the window goes on.
class TMainForm : public QWidget, private JobView {
  Q_OBJECT

 public:
  explicit TMainForm(MainFormParts parts, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Idle while the open button is enabled; busy from a conversion's start to the end of the last
  // file of its queue.
  bool idle() const;

  // The controls.
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* chEntities = nullptr;
  LinkLabel* entlabel = nullptr;
  QCheckBox* chFixBold = nullptr;
  QCheckBox* chURL = nullptr;
  QCheckBox* chIncludeCSS = nullptr;
  FlatImageButton* btSelCSS = nullptr;
  PathLabel* lbCSS = nullptr;
  QCheckBox* chJoinPara = nullptr;
  SpinField* spMinLength = nullptr;
  FlatImageButton* btOpen = nullptr;
  BorderedProgressBar* ProgressBar = nullptr;
  LinkLabel* lbFilename = nullptr;
  FlatImageButton* btRegistry = nullptr;
  LinkLabel* homeurl = nullptr;
  QStatusBar* StatusBar = nullptr;
  std::unique_ptr<FileDialog> OpenDialog;
  std::unique_ptr<FileDialog> CSSDialog;

  // The handlers, by control and event.
  void FormCreate();
  void FormClose();
  void chEntitiesClick();
  void chFixBoldClick();
  void chURLClick();
  void chIncludeCSSClick();
  void chJoinParaClick();
  void spMinLengthChange();
  void btSelCSSClick();
  void btOpenClick();
  void lbFilenameMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
  void entlabelClick();
  void homeurlClick();
  void btRegistryClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Built in main_controls.cpp.
  void CreateControls();
  void ConnectHandlers();
  void ChooseFont();
  bool CaptionsFit(const QFont& font) const;
  void PlaceHomeLink();
  void SetAccessibleNames();

  // Puts the window's frame, title bar included, in the middle of its screen.
  void CentreFrame();
  void CentreFrameOnceFramed();

  // Runs a handler: an error it raises is shown, and the window goes on.
  template <typename Handler>
  void RunHandler(Handler&& handler);
  // A slot that runs `method` as a handler.
  template <typename... Args>
  auto HandlerSlot(void (TMainForm::*method)(Args...));

  // Converts `paths` one after another on a worker thread, as files chosen in OpenDialog.
  void StartConversions(const std::vector<std::string>& paths);
  // Starts the job of the queue's next file.
  void StartNextConversion();
  // Asks a running job to stop at its next line and waits for its thread.
  void StopJob();

  // Tells the user in the status line when the shell found no program for `target`; a later
  // request that succeeds brings back the status line as it was.
  void ShellRequestDone(bool opened, const std::string& target);

  bool ReadOption(const char* key, bool defaultValue) const;
  void WriteOption(const char* key, bool value);

  // JobView: the running job's requests, on the user-interface thread.
  void showBusyCursor(bool busy) override;
  void showStatus(const std::string& text) override;
  void showProgressMax(std::size_t max) override;
  void showProgressPosition(std::size_t position) override;
  void showResultName(const std::string& name) override;
  void jobEnded() override;
  bool askOverwrite(const std::string& question) override;
  OverwriteAnswer askOverwriteOfMany(const std::string& question) override;
  void showJobError(const std::string& message) override;

  std::unique_ptr<Shell> shell_;
  std::unique_ptr<ShellEntry> shellEntry_;
  std::unique_ptr<MessageBoxes> messages_;
  // The store the start-up created; null once the window has closed.
  SettingsStore* store_ = nullptr;
  bool closed_ = false;
  WindowObserver observer_;
  std::thread worker_;
  // The files still to convert after the running job, and the answers "to all" of their queue.
  std::deque<std::string> queue_;
  bool queueOfMany_ = false;
  OverwriteAnswers answers_;
  // How the last job ended: written by the worker, read after it has been joined.
  ConversionResult lastResult_ = ConversionResult::kFailed;
  // The status line's text from before a failed shell request replaced it, while it shows one.
  std::optional<QString> statusBeforeShellFailure_;
  // Whether the frame has been centred with the window manager's frame known.
  bool framePlaced_ = false;
  // Lines per step of the progress bar, for inputs with more lines than it can count.
  std::size_t progressScale_ = 1;
};

}  // namespace quillpress
