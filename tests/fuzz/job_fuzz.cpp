// The whole job in process: fuzzed text (8-bit, UTF-8 or, after its byte order mark, UTF-16),
// options, entity list and stylesheet. Every input gives a finished document with the head and the
// tail in place, or (a text that holds a NUL character) the open error that says it is no text and
// no document; nothing else is left.
// A job whose progress nobody sees (read once, or twice where the text may be UTF-8) gives the
// same document and leaves the same emphasis open as one whose progress is shown.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "engine/job.h"
#include "fuzz_input.h"

namespace {

class QuietObserver : public quillpress::TConversionObserver {
 public:
  bool windowVisible() override { return true; }
  void showTrayIcon() override {}
  bool trayIconShown() override { return false; }
  void setTrayHint(const std::string&) override {}
  void setBusyCursor() override {}
  void setHandCursor() override {}
  bool confirmOverwrite(const std::string&) override { return true; }
  void setStatus(const std::string&) override {}
  void setProgressMax(std::size_t max) override { max_ = max; }
  void setProgressPosition(std::size_t position) override {
    if (position > max_ && max_ != 0) std::abort();  // the bar never passes its range
  }
  void setResultName(const std::string&) override {}
  void setIdle() override {}
  void showError(const std::string& message) override {
    failed = true;
    error = message;
  }
  bool showsProgress() override { return watched; }
  bool failed = false;
  bool watched = true;
  std::string error;

 private:
  std::size_t max_ = 0;
};

// The stream is a temporary, so it is flushed and closed before the path is returned and the job
// can read every byte. Truncating keeps the tail of a longer earlier input out of a shorter one.
std::string Write(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
  return path.string();
}

// A folder of this process's own for the files of every input, removed when the process ends.
const std::filesystem::path& Folder() {
  // Built on the first call and destroyed at normal exit. abort() runs no destructors, so the
  // files of a failing input stay on disk.
  static const struct Scratch {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("quillpress-job-fuzz-" + std::to_string(::getpid()));
    Scratch() { std::filesystem::create_directories(path); }
    ~Scratch() {
      // With an error code, remove_all reports failure without throwing, which would end the
      // process from inside a destructor.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } scratch;
  return scratch.path;
}

// Whether the job reads `text` as holding a NUL character: a zero byte, or in UTF-16 (with
// detection on, after its byte order mark) a zero unit.
bool HoldsNul(std::string_view text, bool detect) {
  const bool utf16 = detect && (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"));
  if (!utf16) return text.find('\0') != std::string_view::npos;
  for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
    if (text[i] == '\0' && text[i + 1] == '\0') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillpress;
  fuzz::FuzzInput input(data, size);
  const std::uint8_t choices = input.byte();
  FixedJobOptions options;
  options.join = (choices & 1) != 0;
  options.link = (choices & 2) != 0;
  options.emphasize = (choices & 4) != 0;
  options.entity = (choices & 8) != 0;
  options.includeCss = (choices & 16) != 0;
  options.detect = (choices & 32) != 0;
  options.minLength = static_cast<int>(input.byte() % 24) - 2;
  ConversionRequest request;
  request.bufferSize = (choices & 64) != 0 ? std::size_t{1} << 20 : 1 + input.byte() % 40;
  options.entityListPath = Write(Folder() / "list.ent", input.part());
  options.cssFile = Write(Folder() / "style.css", input.part());
  request.source = Write(Folder() / "in.txt", input.rest());
  request.target = (Folder() / "in.html").string();
  request.title = "in";
  request.entityList = options.entityListPath;

  const bool noText = HoldsNul(input.rest(), options.detect);
  const auto convert = [&](bool watched, EmphasisState& emphasis) {
    QuietObserver observer;
    observer.watched = watched;
    std::filesystem::remove(request.target);
    const ConversionResult result = RunConversion(request, options, emphasis, observer);
    if (noText) {
      if (result != ConversionResult::kFailed ||
          !observer.error.ends_with("The file is not a text file: it holds a NUL character") ||
          std::filesystem::exists(request.target)) {
        std::abort();
      }
      return std::string();
    }
    if (result != ConversionResult::kFinished || observer.failed) std::abort();
    std::ifstream in(request.target, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // Both start with the emphasis that the choices leave open.
  const EmphasisState open{(choices & 128) != 0, (choices & 1) != 0};
  EmphasisState shown = open;
  const std::string document = convert(true, shown);
  if (!noText && (!document.starts_with("<!DOCTYPE HTML PUBLIC") ||
                  !document.ends_with("</body>\r\n</html>\r\n"))) {
    std::abort();
  }
  EmphasisState unseen = open;
  if (convert(false, unseen) != document || !(unseen == shown)) std::abort();
  return 0;
}
