// The window's behaviour without a toolkit: each handler's effect on the view, the settings file
// and the shell, and conversions run on a worker thread whose calls arrive through the
// user-interface thread's queue. The same cases run on Linux and under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "base/build_info.h"
#include "base/file_names.h"
#include "ui/main_form_model.h"
#include "ui/window_fixture.h"

namespace quillpress::testing {
namespace {

namespace fs = std::filesystem;

// The user-interface thread's queue, run by the test's own thread.
class QueuedUiThread : public UiThread {
 public:
  // Called from the worker thread as well as the test's own. The lock is released before the
  // notification, so the woken thread does not run straight into a held mutex.
  void post(std::function<void()> call) override {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
    }
    posted_.notify_all();
  }

  // Runs the queued calls, waiting for more, until `done` holds; false after 30 s without it.
  bool runUntil(const std::function<bool()>& done) {
    // One deadline for the whole run, not a new 30 s for each call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Checked before each call, so the loop stops as soon as `done` holds and leaves later calls
    // queued for the next runUntil().
    while (!done()) {
      std::function<void()> call;
      {
        std::unique_lock lock(mutex_);
        // Gives up only when the queue is empty at the deadline; a call already waiting there is
        // still taken and run.
        if (!posted_.wait_until(lock, deadline, [&] { return !calls_.empty(); })) return false;
        call = std::move(calls_.front());
        calls_.pop_front();
      }
      // Runs without the lock: the call may post further calls itself, and the worker must be able
      // to post meanwhile. With the mutex held, a post() from inside the call would deadlock.
      call();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
};

// Keeps what the model shows, as the controls would, and a log of the calls.
class RecordingView : public MainFormView {
 public:
  // Holds the calls that change boxes, captions, the length, the Open button and the status, in
  // order. Tests clear it after the window's creation to see one action's effect alone.
  std::vector<std::string> log;
  // Indexed by the ControlId's number, as are the captions, so each control has its own slot
  // whether or not it is a box.
  bool checked[kControlCount] = {};
  std::string captions[kControlCount];
  std::string minLength;
  bool openEnabled = true;
  StatusText status;
  int progressMaximum = 100;
  int progressPosition = 0;
  bool busyCursor = false;
  bool hidden = false;

  bool isChecked(ControlId box) const { return checked[static_cast<std::size_t>(box)]; }
  const std::string& caption(ControlId control) const {
    return captions[static_cast<std::size_t>(control)];
  }
  // The three parts joined as the user reads them. Tests that care where the path begins and ends
  // compare `status` itself.
  std::string statusLine() const { return status.before + status.path + status.after; }

  void setChecked(ControlId box, bool value) override {
    checked[static_cast<std::size_t>(box)] = value;
    log.push_back(std::string("check ") + InfoOf(box).name + (value ? " on" : " off"));
  }
  void setCaption(ControlId control, const std::string& text) override {
    captions[static_cast<std::size_t>(control)] = text;
    log.push_back(std::string("caption ") + InfoOf(control).name + " " + text);
  }
  void setMinLengthText(const std::string& text) override {
    minLength = text;
    log.push_back("min length " + text);
  }
  void setOpenEnabled(bool enabled) override {
    openEnabled = enabled;
    log.push_back(enabled ? "idle" : "busy");
  }
  void setStatus(const StatusText& text) override {
    status = text;
    log.push_back("status " + statusLine());
  }
  // Progress, the cursor and hiding keep their last value but are not logged, so the log of a
  // conversion does not depend on how many progress steps it reports.
  void setProgressRange(int maximum) override { progressMaximum = maximum; }
  void setProgressPosition(int position) override { progressPosition = position; }
  int progressSteps() const override { return 345; }
  void setResultCursorBusy(bool busy) override { busyCursor = busy; }
  void hideWindow() override { hidden = true; }
};

// Holds one model with the queue and view it is given. Tests call the handlers as the toolkit
// would, then look at the view, the settings file and the fakes.
class MainFormModelTest : public WindowFixture {
 protected:
  // The model goes before the base class tears down, since it was built on what makeParts()
  // supplied.
  void TearDown() override {
    model_.reset();
    WindowFixture::TearDown();
  }

  // Stands for a start of the program. A test that starts it a second time resets `model_` first,
  // because make_unique builds the new model before the assignment destroys the old one.
  MainFormModel& createModel() {
    model_ = std::make_unique<MainFormModel>(view_, ui_, makeParts());
    model_->RunHandler([&] { model_->FormCreate(); });
    return *model_;
  }

  // The stored text of `key`, or "(none)".
  std::string storedValue(const char* key) const { return storedString(key, "(none)"); }

  // Chooses `paths` in the open dialog, clicks "Open and convert" and runs the window's queue
  // until the conversions have ended.
  void convert(std::vector<std::string> paths) {
    // Needs a model from createModel(). The dialog hands out its choices in order, so one left
    // over from earlier would be converted in place of `paths`.
    openDialog_->choices.push_back(std::move(paths));
    model_->RunHandler([&] { model_->btOpenClick(); });
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(ui_.runUntil([&] { return model_->idle(); }));
  }

  QueuedUiThread ui_;
  RecordingView view_;
  // Declared after the queue and the view, and so destroyed before them: the model is constructed
  // with both.
  std::unique_ptr<MainFormModel> model_;
};

// ---- Start ------------------------------------------------------------------------------------

TEST_F(MainFormModelTest, ShowsTheDefaultsAndWritesNothing) {
  createModel();
  EXPECT_FALSE(view_.isChecked(ControlId::chEntities));
  EXPECT_TRUE(view_.isChecked(ControlId::chFixBold));
  EXPECT_TRUE(view_.isChecked(ControlId::chURL));
  EXPECT_FALSE(view_.isChecked(ControlId::chIncludeCSS));
  EXPECT_FALSE(view_.isChecked(ControlId::chJoinPara));
  EXPECT_EQ(view_.minLength, "50");
  EXPECT_EQ(view_.caption(ControlId::btRegistry), "Create shell shortcut");
  EXPECT_EQ(view_.caption(ControlId::lbCSS), "");  // the control keeps "No CSS specified"
  EXPECT_TRUE(model_->idle());
  // Showing the defaults must not store them: the settings file appears only once something is
  // written.
  EXPECT_FALSE(fs::exists(settingsPath()));
  EXPECT_TRUE(messages_->errors.empty());
}

TEST_F(MainFormModelTest, ShowsTheStoredOptionsAndAStylesheetOnlyWhileItExists) {
  // Really written, so that the first case's stylesheet exists; the second case uses file(), which
  // only forms a path.
  const std::string css = dir_.write("style.css", "p { margin: 0 }\r\n");
  const struct {
    const char* name;
    std::string stylesheet;
    bool offered;
  } cases[] = {{"existing", css, true}, {"deleted", dir_.file("gone.css"), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The view outlives each round's model. Without a fresh one, a tick or caption from the first
    // case could be mistaken for something the second case showed.
    view_ = RecordingView();
    // Each value differs from its default (for example BoldItalic is 0 where the default is on),
    // so a key that was not read shows up as a failure.
    writeSettings("Entities=1\r\nBoldItalic=0\r\nURL=0\r\nIncludeCSS=1\r\nCSSFile=" + c.stylesheet +
                  "\r\nJoinParagraphs=1\r\nMinLineLength=5000\r\n");
    shellEntryPresent_ = true;
    createModel();
    EXPECT_TRUE(view_.isChecked(ControlId::chEntities));
    EXPECT_FALSE(view_.isChecked(ControlId::chFixBold));
    EXPECT_FALSE(view_.isChecked(ControlId::chURL));
    // IncludeCSS=1 is stored in both cases; the box follows it only while the stylesheet exists.
    EXPECT_EQ(view_.isChecked(ControlId::chIncludeCSS), c.offered);
    EXPECT_EQ(view_.caption(ControlId::lbCSS), c.offered ? c.stylesheet : "");
    EXPECT_TRUE(view_.isChecked(ControlId::chJoinPara));
    // The stored 5000 is shown as the upper limit, 3000, while the file goes on holding 5000:
    // limiting what is shown writes nothing back.
    EXPECT_EQ(view_.minLength, "3000");
    EXPECT_EQ(view_.caption(ControlId::btRegistry), "Remove shell shortcut");
    // The file keeps what it held.
    EXPECT_EQ(storedValue(keys::kCSSFile), c.stylesheet);
    EXPECT_EQ(storedValue(keys::kMinLineLength), "5000");
    // Ends this round's model before the next round rewrites the settings file and starts another.
    model_.reset();
  }
}

TEST_F(MainFormModelTest, ASettingsFileTooLargeToReadIsSaidInTheStatusLine) {
  // The filler alone is 1,048,576 characters, so with the line before it the file is just over 1
  // MiB.
  writeSettings("Entities=1\r\n; " + std::string(std::size_t{1} << 20, 'x') + "\r\n");
  createModel();
  // Entities=1 stands at the very start of the file, yet the default shows: a file that is too
  // large is not used even in part.
  EXPECT_FALSE(view_.isChecked(ControlId::chEntities));
  // Runs the queue until a status appears, so the test holds whether the message is shown at once
  // or posted.
  ASSERT_TRUE(ui_.runUntil([&] { return !view_.statusLine().empty(); }));
  EXPECT_NE(view_.statusLine().find("larger than 1 MiB"), std::string::npos) << view_.statusLine();
}

// A copy in a folder that others may change uses nothing beside itself, and says where its
// settings are instead.
TEST_F(MainFormModelTest, AProgramInASharedFolderSaysWhereItsSettingsAre) {
  FileLocations shared;
  shared.portable = false;
  shared.sharedFolder = true;
  shared.settings = dir_.file("config/quillpress/quillpress.ini");
  // Has to be set before createModel(), as the locations matter while the model starts. The lambda
  // keeps its own copy of them.
  locateFiles_ = [shared] { return shared; };
  createModel();
  // Compares the parts, not the joined line, so the settings path must stand alone in the middle
  // part.
  EXPECT_EQ(view_.status, (StatusText{kSharedFolderStatus, shared.settings, ""}));
}

TEST_F(MainFormModelTest, AProgramInItsOwnFolderSaysNothingOfItsSettings) {
  // Default locations, the counterpart of the shared folder above: the status line stays empty.
  locateFiles_ = [] { return FileLocations{}; };
  createModel();
  EXPECT_EQ(view_.statusLine(), "");
}

// ---- Handlers, as a table ---------------------------------------------------------------------

struct HandlerCase {
  // Also becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  // Runs the handler; `css` is the stylesheet dialog, to choose for the user.
  std::function<void(MainFormModel&, FakeFileDialog& css)> act;
  // The keys written, as "Key=value" lines of the settings file, in the order of the file.
  std::vector<std::string> stored;
  // The view's log after the window was created.
  std::vector<std::string> shown;
};

// A failing case reads as its name.
void PrintTo(const HandlerCase& c, std::ostream* out) {
  *out << c.name;
}

// Runs each row of the table below against a new model, with the fixture's view, dialogs and
// settings file.
class HandlerTest : public MainFormModelTest, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerTest, WritesItsKeysAndShowsItsEffect) {
  MainFormModel& model = createModel();
  // Drops what creating the window logged, so that what remains comes from the handler alone.
  view_.log.clear();
  model.RunHandler([&] { GetParam().act(model, *cssDialog_); });
  EXPECT_EQ(view_.log, GetParam().shown);
  std::vector<std::string> stored;
  // Every option key is looked up, not just those a row expects, so a handler that writes one key
  // too many fails. The order here is the order in which a row lists its lines.
  for (const char* key : {keys::kEntities, keys::kBoldItalic, keys::kURL, keys::kIncludeCSS,
                          keys::kCSSFile, keys::kJoinParagraphs, keys::kMinLineLength}) {
    // A key that was never written reads as "(none)" and is left out, which keeps it apart from a
    // key stored with an empty value.
    const std::string value = storedValue(key);
    if (value != "(none)") stored.push_back(std::string(key) + "=" + value);
  }
  EXPECT_EQ(stored, GetParam().stored);
  EXPECT_TRUE(messages_->errors.empty());
}

using M = MainFormModel;
using D = FakeFileDialog;

// An empty last list is a check too: the model must not send a box's new state back to the view
// when the user has just clicked it. An empty list of keys likewise means that nothing was stored.
INSTANTIATE_TEST_SUITE_P(
    MainFormModel, HandlerTest,
    ::testing::Values(
        HandlerCase{"EntitiesOn",
                    [](M& m, D&) { m.OptionClick(ControlId::chEntities, true); },
                    {"Entities=1"},
                    {}},
        HandlerCase{"BoldItalicOff",
                    [](M& m, D&) { m.OptionClick(ControlId::chFixBold, false); },
                    {"BoldItalic=0"},
                    {}},
        HandlerCase{
            "URLOff", [](M& m, D&) { m.OptionClick(ControlId::chURL, false); }, {"URL=0"}, {}},
        HandlerCase{"IncludeCSSOn",
                    [](M& m, D&) { m.OptionClick(ControlId::chIncludeCSS, true); },
                    {"IncludeCSS=1"},
                    {}},
        HandlerCase{"JoinParagraphsOn",
                    [](M& m, D&) { m.OptionClick(ControlId::chJoinPara, true); },
                    {"JoinParagraphs=1"},
                    {}},
        HandlerCase{"TypedLengthWrittenAsItIs",
                    [](M& m, D&) { m.spMinLengthChange("5000"); },
                    {"MinLineLength=5000"},
                    {}},
        HandlerCase{"LengthClampedOnLeaving",
                    [](M& m, D&) {
                      // Typing stores the text unchanged, and leaving the field limits it: 5000 is
                      // first stored, then replaced by 3000 in the file and in the field. The file
                      // shows only the last value.
                      m.spMinLengthChange("5000");
                      m.spMinLengthExit("5000");
                    },
                    {"MinLineLength=3000"},
                    {"min length 3000"}},
        HandlerCase{"NoNumberCountsAsOne",
                    [](M& m, D&) {
                      // Empty text has no number in it and ends as the lower limit, 1, both stored
                      // and shown.
                      m.spMinLengthChange("");
                      m.spMinLengthExit("");
                    },
                    {"MinLineLength=1"},
                    {"min length 1"}},
        HandlerCase{"LengthInRangeKeptOnLeaving",
                    [](M& m, D&) {
                      // 75 needs no correction, so the field is not set again and the log stays
                      // empty.
                      m.spMinLengthChange("75");
                      m.spMinLengthExit("75");
                    },
                    {"MinLineLength=75"},
                    {}},
        HandlerCase{"StylesheetChosen",
                    [](M& m, D& css) {
                      // Choosing a stylesheet also ticks its box, so both keys are written. The
                      // log fixes the order in the view: the caption first, then the tick.
                      css.choices.push_back({"/styles/my style.css"});
                      m.btSelCSSClick();
                    },
                    {"IncludeCSS=1", "CSSFile=/styles/my style.css"},
                    {"caption lbCSS /styles/my style.css", "check chIncludeCSS on"}},
        HandlerCase{"StylesheetDialogCancelled", [](M& m, D&) { m.btSelCSSClick(); }, {}, {}},
        HandlerCase{"ShortcutCreated",
                    [](M& m, D&) { m.btRegistryClick(); },
                    {},
                    {"caption btRegistry Remove shell shortcut"}},
        HandlerCase{"ShortcutCreatedThenRemoved",
                    [](M& m, D&) {
                      // The second click finds the entry that the first one made and removes it.
                      // Neither stores a key, because the shortcut's state is asked of the shell
                      // entry and not kept in the settings.
                      m.btRegistryClick();
                      m.btRegistryClick();
                    },
                    {},
                    {"caption btRegistry Remove shell shortcut",
                     "caption btRegistry Create shell shortcut"}},
        HandlerCase{
            "ResultPressedBeforeAnyJob", [](M& m, D&) { m.lbFilenameMouseDown(false); }, {}, {}},
        HandlerCase{"NothingDropped", [](M& m, D&) { m.FilesDropped({}); }, {}, {}}),
    [](const ::testing::TestParamInfo<HandlerCase>& tested) { return tested.param.name; });

// ---- Shell requests ---------------------------------------------------------------------------

TEST_F(MainFormModelTest, TheLinksAskTheShell) {
  MainFormModel& model = createModel();
  // Set directly in place of running a conversion: a press on the result label acts on this path.
  TargetFile = dir_.file("book.html");
  model.lbFilenameMouseDown(false);
  // The flag chooses the request: false opens the document itself, true shows the folder that
  // holds it.
  model.lbFilenameMouseDown(true);
  model.homeurlClick();
  // Appending an empty part gives the path a trailing separator, the form in which the model
  // passes a folder.
  const std::string folder = (dir_.path() / "").string();
  EXPECT_EQ(shell_->requests,
            (std::vector<std::string>{"open " + TargetFile, "explore " + folder,
                                      "open " + std::string(kHomePageAddress) + "/"}));
}

TEST_F(MainFormModelTest, AFailedShellRequestIsSaidInTheStatusLineUntilOneWorks) {
  MainFormModel& model = createModel();
  // Leaves "Finished" in the status line, so there is something to come back to once the failure
  // message is cleared.
  convert({dir_.write("book.txt", "text\r\n")});
  ASSERT_EQ(view_.statusLine(), "Finished");
  shell_->fails = true;
  model.lbFilenameMouseDown(false);
  EXPECT_EQ(view_.status, (StatusText{"No program found to open \"", TargetFile, "\""}));
  model.homeurlClick();
  // The failure message names the address as it was passed to the shell, with the slash added.
  EXPECT_EQ(view_.status.path, std::string(kHomePageAddress) + "/");
  // No message box, and a request that works brings back the status line as it was.
  EXPECT_TRUE(messages_->errors.empty());
  shell_->fails = false;
  model.homeurlClick();
  EXPECT_EQ(view_.statusLine(), "Finished");
  // Any other action that works clears it too.
  shell_->fails = true;
  model.homeurlClick();
  // This handler asks nothing of the shell, which is still set to fail, so it is the handler's own
  // success that clears the message.
  model.OptionClick(ControlId::chURL, false);
  EXPECT_EQ(view_.statusLine(), "Finished");
}

TEST_F(MainFormModelTest, AFailedCreationOfTheShortcutIsShownAndKeepsTheCaption) {
  MainFormModel& model = createModel();
  // The fake's create() throws before it marks the entry as present, so the model must go on
  // offering to create it.
  shellEntry_->createError = "Failed to set data for ''";
  model.RunHandler([&] { model.btRegistryClick(); });
  EXPECT_EQ(messages_->errors, std::vector<std::string>{"Failed to set data for ''"});
  // Asks the model itself, whose answer must follow the entry that does not exist and not the
  // click that tried to make it.
  EXPECT_EQ(model.shellEntryCaption(), "Create shell shortcut");
}

// ---- Conversions ------------------------------------------------------------------------------

TEST_F(MainFormModelTest, ConvertsAChosenFileOnAWorkerThread) {
  MainFormModel& model = createModel();
  const std::string source = dir_.write("notes.txt", "one\r\ntwo\r\nthree\r\n");
  // Drops the entries from the window's creation; otherwise the first one could not be the click's
  // "busy".
  view_.log.clear();
  convert({source});
  EXPECT_TRUE(fs::exists(dir_.file("notes.html")));
  EXPECT_EQ(view_.statusLine(), "Finished");
  EXPECT_EQ(view_.caption(ControlId::lbFilename), "notes.html");
  // A finished job leaves the bar full, whatever range the model chose for it.
  EXPECT_EQ(view_.progressPosition, view_.progressMaximum);
  EXPECT_FALSE(view_.busyCursor);
  EXPECT_TRUE(view_.openEnabled);
  // Busy from the click to the job's end, then the result opens.
  EXPECT_EQ(view_.log.front(), "busy");
  EXPECT_EQ(view_.log.back(), "idle");
  model.lbFilenameMouseDown(false);
  EXPECT_EQ(shell_->requests.back(), "open " + dir_.file("notes.html"));
}

// The open dialog starts in the folder of the last choice, also in a later run of the program;
// one that is gone is not offered.
TEST_F(MainFormModelTest, TheOpenDialogStartsInTheFolderLastUsed) {
  createModel();
  // An empty choice is a cancelled dialog. The dialog still gets its folder first, which is all
  // this step looks at.
  openDialog_->choices.push_back({});
  model_->btOpenClick();
  EXPECT_EQ(openDialog_->folder, "");
  fs::create_directories(dir_.path() / "sub");
  dir_.write("sub/notes.txt", "text\r\n");
  const std::string source = (dir_.path() / "sub" / "notes.txt").string();
  convert({source});
  const std::string folder = DirectoryPart(source);
  EXPECT_EQ(storedValue(keys::kLastFolder), folder);
  // Ending the model and creating another on the same settings file stands for a later run, so the
  // folder can only come from what was stored.
  model_.reset();
  createModel();
  openDialog_->choices.push_back({});
  model_->btOpenClick();
  EXPECT_EQ(openDialog_->folder, folder);
  // The stored folder is now gone while the model that knows it is still running, so its existence
  // must be checked at each opening.
  fs::remove_all(dir_.path() / "sub");
  // No choice is queued here, which the fake answers as Cancel.
  model_->btOpenClick();
  EXPECT_EQ(openDialog_->folder, "");
}

TEST_F(MainFormModelTest, AQueueAnsweredYesToAllReplacesEveryExistingDocument) {
  MainFormModel& model = createModel();
  std::vector<std::string> sources;
  for (const char* name : {"a", "b", "c"}) {
    sources.push_back(dir_.write(std::string(name) + ".txt", "text\r\n"));
    dir_.write(std::string(name) + ".html", "old");
  }
  // The only queued answer. A second question would be answered with a plain yes and recorded, so
  // the count of one below shows that "yes to all" covered b and c.
  messages_->manyAnswers = {OverwriteAnswer::kYesToAll};
  convert(sources);
  EXPECT_EQ(messages_->questions.size(), 1u);
  for (const char* name : {"a", "b", "c"})
    EXPECT_NE(ReadFile(dir_.file(std::string(name) + ".html")), "old") << name;
  // After a queue the label names the last document written.
  EXPECT_EQ(view_.caption(ControlId::lbFilename), "c.html");
  EXPECT_TRUE(model.idle());
}

// After a failure the status line says what failed, not what the job was doing, and the result
// label names the last document actually written (or nothing), which is what a press opens.
TEST_F(MainFormModelTest, AFailedConversionSaysWhatFailedAndNamesNoUnwrittenDocument) {
  struct Case {
    const char* name;
    const char* statusStart;
  };
  const Case cases[] = {
      {"the text is gone", "Cannot open file \""},
      {"a folder holds the document's name", "Cannot create file \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works in its own folder, so the documents of the first cannot affect the second.
    const fs::path folder = dir_.path() / c.name;
    fs::create_directories(folder);
    MainFormModel& model = createModel();
    dir_.write(std::string(c.name) + "/first.txt", "text\r\n");
    // A conversion that works comes first, so that the label has an earlier document to keep when
    // the next one fails.
    convert({(folder / "first.txt").string()});
    const std::string source = (folder / "notes.txt").string();
    if (std::string(c.name) == "the text is gone") {
      fs::remove(source);
    } else {
      dir_.write(std::string(c.name) + "/notes.txt", "text\r\n");
      // A folder already named notes.html means the document cannot be created, though its source
      // can be read.
      fs::create_directories(folder / "notes.html");
    }
    messages_->errors.clear();
    std::string labelWhileShown;
    // Reads the label while the error box would be open: it must already be back to the earlier
    // document then, not only after the box is closed.
    messages_->onError = [&] { labelWhileShown = view_.caption(ControlId::lbFilename); };
    convert({source});
    ASSERT_EQ(messages_->errors.size(), 1u);
    EXPECT_EQ(labelWhileShown, "first.html");
    // The box and the status line give the same text; the status line merely holds it in three
    // parts.
    EXPECT_EQ(view_.statusLine(), messages_->errors.front());
    EXPECT_EQ(view_.status.before, c.statusStart);
    const bool gone = std::string(c.name) == "the text is gone";
    // The path names the file at fault: the source when it cannot be opened, the document when it
    // cannot be created.
    EXPECT_EQ(view_.status.path, gone ? source : (folder / "notes.html").string());
    EXPECT_EQ(view_.caption(ControlId::lbFilename), "first.html");
    shell_->requests.clear();
    // The press must open the earlier document too, so what it acts on has to stay in step with
    // the label.
    model.lbFilenameMouseDown(false);
    EXPECT_EQ(shell_->requests,
              std::vector<std::string>{"open " + (folder / "first.html").string()});
    model_.reset();
  }
}

// "Include CSS" ticked with no stylesheet to include: the document is written, and the status
// line says what was left out.
TEST_F(MainFormModelTest, AStylesheetThatIsGoneIsSaidBesideFinished) {
  const std::string css = dir_.file("gone.css");
  // The settings ask for a stylesheet that was never written, so the job starts with the option on
  // and nothing to include.
  writeSettings("IncludeCSS=1\r\nCSSFile=" + css + "\r\n");
  createModel();
  convert({dir_.write("notes.txt", "text\r\n")});
  EXPECT_EQ(view_.status,
            (StatusText{"Finished. No stylesheet included: \"", css, "\" is not a file"}));
  // A missing stylesheet is a remark and not a failure, so no box appears.
  EXPECT_TRUE(messages_->errors.empty());
  // The next job without the fault says only "Finished".
  model_->OptionClick(ControlId::chIncludeCSS, false);
  // notes.html exists from the first job; the fake says yes by default if the model asks about
  // replacing it.
  convert({dir_.file("notes.txt")});
  EXPECT_EQ(view_.statusLine(), "Finished");
}

TEST_F(MainFormModelTest, AFailureBeforeAnyDocumentLeavesTheLabelEmpty) {
  MainFormModel& model = createModel();
  // A single missing file is reported with the converter's own "Cannot open file" text, whereas a
  // queue lists it as "no such file".
  convert({dir_.file("gone.txt")});
  EXPECT_EQ(view_.caption(ControlId::lbFilename), "");
  // With no document written there is nothing to open, so the press must not reach the shell, not
  // even with an empty path.
  model.lbFilenameMouseDown(false);
  EXPECT_TRUE(shell_->requests.empty());
  EXPECT_EQ(view_.status.before, "Cannot open file \"");
}

// A queue converts what it can and tells once, at its end, what it could not: files moved away
// since they were chosen, and failures.
TEST_F(MainFormModelTest, AQueueTellsWhatItDidNotConvertOnceAtItsEnd) {
  MainFormModel& model = createModel();
  std::vector<std::string> sources;
  // Indexes 1, 4, and so on up to 28 leave a remainder of 1, which makes 10 missing files and 20
  // written ones.
  for (int i = 0; i < 30; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    // Every third file is gone, the last but one cannot be written.
    sources.push_back(i % 3 == 1 ? dir_.file(name) : dir_.write(name, "text\r\n"));
  }
  // f27.txt is written, since 27 leaves no remainder, but this folder takes the name of its
  // document.
  fs::create_directories(dir_.file("f27.html"));
  // The folder itself becomes the 31st entry, and the last, so the queue also ends on a failure.
  sources.push_back(dir_.path().string());
  convert(sources);
  ASSERT_EQ(messages_->errors.size(), 1u);
  const std::string& report = messages_->errors.front();
  // rfind() from position 0 can match only at the start, so this checks that the report begins
  // with the introduction.
  EXPECT_EQ(report.rfind(kQueueProblemsIntro, 0), 0u) << report;
  EXPECT_NE(report.find("\"" + dir_.file("f1.txt") + "\": no such file"), std::string::npos);
  EXPECT_NE(report.find("Cannot create file \"" + dir_.file("f27.html") + "\""), std::string::npos);
  // 10 gone, 1 failed, the folder: 12, of which 20 at most are listed.
  EXPECT_NE(report.find("\"" + dir_.path().string() + "\": not a regular file"), std::string::npos);
  EXPECT_EQ(view_.statusLine(), "12 of 31 files were not converted");
  EXPECT_TRUE(fs::exists(dir_.file("f29.html")));
  // f29 is the last document written; the failing folder after it must not empty or change the
  // label.
  EXPECT_EQ(view_.caption(ControlId::lbFilename), "f29.html");
  EXPECT_TRUE(model.idle());
}

TEST_F(MainFormModelTest, AQueueReportListsItsFirstFilesAndCountsTheRest) {
  createModel();
  std::vector<std::string> sources;
  for (int i = 0; i < 25; ++i)
    sources.push_back(dir_.file("gone" + std::to_string(i) + ".txt"));
  convert(sources);
  ASSERT_EQ(messages_->errors.size(), 1u);
  const std::string& report = messages_->errors.front();
  // The list holds 20 files, gone0 to gone19, and the other 5 of the 25 are only counted.
  EXPECT_NE(report.find("gone19.txt"), std::string::npos);
  EXPECT_EQ(report.find("gone20.txt"), std::string::npos);
  EXPECT_NE(report.find("(and 5 more)"), std::string::npos);
  // Not one document was written, so the label has nothing to name.
  EXPECT_EQ(view_.caption(ControlId::lbFilename), "");
}

TEST_F(MainFormModelTest, WhileBusyTheStylesheetAndResultAreLeftAloneAndADropIsRefused) {
  MainFormModel& model = createModel();
  const std::string source = dir_.write("notes.txt", "text\r\n");
  // An existing document makes the job stop to ask, which gives the test a moment when the job is
  // certain to be running.
  dir_.write("notes.html", "old");
  // The question holds the job, and the window, busy.
  messages_->onQuestion = [&] {
    EXPECT_FALSE(model.idle());
    // The return value tells the caller that the drop was refused; the status line tells the user.
    EXPECT_FALSE(model.FilesDropped({source}));
    EXPECT_EQ(view_.statusLine(), kBusyDropStatus);
    // Queued so that the dialog would have an answer if it were opened; the count of runs below
    // shows that it never was.
    cssDialog_->choices.push_back({"/styles/a.css"});
    model.btSelCSSClick();
    model.lbFilenameMouseDown(false);
  };
  convert({source});
  // A refused drop is not kept for later either: a second job would have met the existing document
  // and asked again.
  EXPECT_EQ(messages_->questions.size(), 1u);
  EXPECT_EQ(cssDialog_->runs, 0);
  EXPECT_TRUE(shell_->requests.empty());
}

TEST_F(MainFormModelTest, ClosingDuringAJobStopsItWithoutADocumentAndCommitsTheSettings) {
  MainFormModel& model = createModel();
  const std::string source = dir_.write("notes.txt", "text\r\n");
  dir_.write("notes.html", "old");
  // Out of range on purpose, and the field is never left, so only closing the window can bring the
  // value within its limits.
  model.spMinLengthChange("0");
  // Closed while the job waits for the overwrite answer.
  messages_->onQuestion = [&] { model.FormClose(); };
  // Not done through convert(), which waits for the model to be idle; this test waits until it is
  // closed.
  openDialog_->choices.push_back({source});
  model.btOpenClick();
  // FormClose() is called from inside a queued call while the job still waits, so the queue has to
  // go on running until the job has ended and the model reports itself closed.
  ASSERT_TRUE(ui_.runUntil([&] { return model.closed(); }));
  EXPECT_TRUE(view_.hidden);
  // The fake still answers yes after closing, so the old text shows that closing outweighs the
  // permission to replace it.
  EXPECT_EQ(ReadFile(dir_.file("notes.html")), "old");
  // Nothing else is left: no temporary document.
  for (const std::string& name : ListDir(dir_.path())) {
    EXPECT_TRUE(name == "notes.html" || name == "notes.txt" || name.rfind("quillpress.ini", 0) == 0)
        << name;
  }
  // A value typed out of range is stored as its limit.
  EXPECT_EQ(storedValue(keys::kMinLineLength), "1");
}

}  // namespace
}  // namespace quillpress::testing
