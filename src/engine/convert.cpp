#include "engine/convert.h"

#include <cstdint>
#include <system_error>

#include "base/error.h"
#include "base/file_io.h"
#include "base/file_names.h"
#include "base/line_list.h"
#include "engine/document.h"
#include "engine/entity_list.h"
#include "engine/paragraph.h"
#include "engine/stages.h"
#include "settings/keys.h"
#include "settings/settings_store.h"

namespace quillpress {

std::string SourceFile;
std::string TargetFile;

const char* HomePageAddress() {
  return QUILLPRESS_HOME_URL;
}

namespace {

Error CannotOpen(const std::string& path, const std::system_error& e) {
  return Error("Cannot open file \"" + path + "\". " + SystemErrorText(e.code().value()));
}

Error CannotCreate(const std::string& path, const std::system_error& e) {
  return Error("Cannot create file \"" + path + "\". " + SystemErrorText(e.code().value()));
}

// Options are read from the store at the moment they are needed; without a store (a bare
// library use) every option has its default.
bool ReadOption(const char* key, bool defaultValue) {
  return Settings ? Settings->ReadBool(keys::kMain, key, defaultValue) : defaultValue;
}

std::string ReadStylesheetPath() {
  return Settings ? Settings->ReadString(keys::kMain, keys::kCSSFile, keys::kCSSFileDefault)
                  : std::string();
}

LineList LoadOrThrow(const std::string& path) {
  try {
    return LineList::LoadFromFile(path);
  } catch (const std::system_error& e) {
    throw CannotOpen(path, e);
  }
}

// The output document, streamed to a temporary file that replaces TargetFile only when the
// whole document has been written.
class OutputDocument : public ParagraphSink {
 public:
  explicit OutputDocument(const std::string& target) : writer_(Open(target)) {}

  void write(std::string_view bytes) {
    Guarded([&] { writer_.write(bytes); });
  }

  // Paragraphs go straight into the write buffer.
  std::string& buffer() override { return writer_.pending(); }
  void drain() override {
    Guarded([&] { writer_.flushIfFull(); });
  }

  void commit() {
    Guarded([&] { writer_.commit(); });
  }

 private:
  static AtomicFileWriter Open(const std::string& target) {
    try {
      return AtomicFileWriter(target);
    } catch (const std::system_error& e) {
      throw CannotCreate(target, e);
    }
  }

  // Every failure to write the document is the same error for the user.
  template <typename Step>
  void Guarded(Step&& step) {
    try {
      step();
    } catch (const std::system_error& e) {
      throw CannotCreate(writer_.target(), e);
    }
  }

  AtomicFileWriter writer_;
};

ConversionResult RunJob(TConversionObserver& observer) {
  if (!observer.windowVisible()) observer.showTrayIcon();
  observer.setBusyCursor();
  TargetFile = ChangeExtension(SourceFile, ".html");
  if (IsRegularFile(TargetFile) &&
      !observer.confirmOverwrite("\"" + TargetFile + "\" already exists.\r\nOwerwrite?")) {
    return ConversionResult::kDeclined;
  }
  observer.setProgressPosition(0);
  observer.setStatus("Loading file...");
  observer.setResultName(FileNamePart(TargetFile));
  LineList input = LoadOrThrow(SourceFile);

  if (ReadOption(keys::kJoinParagraphs, keys::kJoinParagraphsDefault)) {
    observer.setStatus("Joining paragraphs...");
    input = JoinLines(std::move(input));
  }

  const std::size_t count = input.size();
  observer.setProgressMax(count);
  observer.setStatus("Converting...");

  OutputDocument output(TargetFile);
  {
    std::string stylesheetPath;
    LineList stylesheet;
    const bool withStyle = ReadOption(keys::kIncludeCSS, keys::kIncludeCSSDefault) &&
                           !(stylesheetPath = ReadStylesheetPath()).empty() &&
                           IsRegularFile(stylesheetPath);
    if (withStyle) stylesheet = LoadOrThrow(stylesheetPath);
    output.write(DocumentHead(DocumentTitle(TargetFile), withStyle ? &stylesheet : nullptr));
  }

  LineStages stages;
  stages.links = ReadOption(keys::kURL, keys::kURLDefault);
  stages.emphasis = ReadOption(keys::kBoldItalic, keys::kBoldItalicDefault);
  EntityList entityList;
  if (ReadOption(keys::kEntities, keys::kEntitiesDefault)) {
    // A missing list (or something that is no file) switches entities off for this job,
    // without a message.
    const std::string path = EntityListFilePath();
    if (IsRegularFile(path)) {
      try {
        entityList = EntityList::LoadFromFile(path);
      } catch (const std::system_error& e) {
        throw CannotOpen(path, e);
      }
      stages.entities = &entityList;
    }
  }

  // The tray icon is only ever shown by this job, before the loop, so one look is enough.
  const bool trayHints = observer.trayIconShown();
  std::uint64_t shownPercent = UINT64_MAX;
  std::string scratch;
  for (std::size_t i = 0; i < count; ++i) {
    observer.setProgressPosition(i);
    if (trayHints) {
      const std::uint64_t percent = std::uint64_t{i} * 100 / count;
      if (percent != shownPercent) {
        shownPercent = percent;
        observer.setTrayHint(std::to_string(percent) + "%");
      }
    }
    if (observer.stopRequested()) return ConversionResult::kStopped;

    const std::string_view line = input[i];
    if (line.empty()) continue;
    AppendParagraph(line, stages, scratch, output);
  }
  output.write(kDocumentTail);
  output.commit();
  observer.setStatus("Finished");
  return ConversionResult::kFinished;
}

}  // namespace

ConversionResult ConvertFile(TConversionObserver& observer) {
  ConversionResult result = ConversionResult::kFailed;
  try {
    result = RunJob(observer);
  } catch (const std::exception& e) {
    observer.showError(e.what());
  }
  observer.setHandCursor();
  observer.setIdle();
  return result;
}

}  // namespace quillpress
