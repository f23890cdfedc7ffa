#include "engine/job.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <system_error>

#include "base/error.h"
#include "base/file_facts.h"
#include "base/file_io.h"
#include "base/file_names.h"
#include "base/input_file.h"
#include "base/line_reader.h"
#include "base/utf16.h"
#include "base/utf8.h"
#include "engine/body.h"
#include "engine/document.h"
#include "engine/entity_list.h"
#include "engine/stylesheet.h"

namespace quillpress {

namespace {

// The error of memory running out.
std::system_error OutOfMemory() {
  return std::system_error(std::make_error_code(std::errc::not_enough_memory));
}

// Runs `step`, which reads `path`; a system error in it, or memory running out, is the file's
// open error.
template <typename Step>
auto Reading(const std::string& path, Step&& step) {
  try {
    return step();
  } catch (const std::system_error& e) {
    throw CannotOpenFile(path, e);
  } catch (const std::bad_alloc&) {
    throw CannotOpenFile(path, OutOfMemory());
  }
}

// The file a job is working on, which a failure outside any one step is told against: the input
// until the document is opened, then the document.
struct Phase {
  const std::string* file = nullptr;
  bool creating = false;

  Error failure(const std::system_error& e) const {
    return creating ? CannotCreateFile(*file, e) : CannotOpenFile(*file, e);
  }
};

// Output expands a line's bytes: a markup character becomes six, a marker up to 21 (closing the
// outer element of two: "</strong></i><strong>"), an entity its replacement. Lines are taken
// whole only while their output stays within a few megabytes; longer ones are worked through in
// pieces of that size.
std::size_t WholeLineLimit(std::size_t bufferSize, const EntityList* entities) {
  constexpr std::size_t kOutputBudget = std::size_t{8} << 20;
  std::size_t expansion = 21;
  if (entities != nullptr) {
    for (int c = 0; c < 256; ++c) {
      expansion = std::max(expansion, entities->replacement(static_cast<unsigned char>(c)).size());
    }
  }
  return std::max<std::size_t>(1, std::min(bufferSize, kOutputBudget / expansion));
}

// The output document, streamed to a temporary file that replaces the target only when the
// whole document has been written. Paragraphs gather in the sink's buffer and go to the file a
// megabyte at a time.
class OutputDocument : public ParagraphSink {
 public:
  // `may`: what the finished document may take the place of.
  OutputDocument(const std::string& target, const MayReplace& may)
      : ParagraphSink(kDrainAt), writer_(Open(target)), may_(may) {
    // The buffer's room made once: drained at kDrainAt, it holds up to that and one paragraph
    // more, so growing it as it fills would copy it again and again.
    buffer().room(kBufferRoom);
  }

  void write(std::string_view bytes) {
    buffer().append(bytes);
    drainIfFull();
  }

  void drain() override {
    Guarded([&] { writer_.write(buffer().view()); });
    drained_ += buffer().size();
    buffer().clear();
  }

  // The bytes written so far.
  std::uint64_t size() { return drained_ + buffer().size(); }

  void commit() {
    drain();
    Guarded([&] { writer_.commit(may_); });
  }

  // Room lent until the next write, after a drain: the first bytes of the buffer, which every
  // paragraph so far has been through, so that its pages are in memory and a reading through
  // them takes no more.
  char* lentRoom() {
    drain();
    return buffer().room(kLentRoom);
  }
  static constexpr std::size_t kLentRoom = std::size_t{256} << 10;

 private:
  static constexpr std::size_t kDrainAt = std::size_t{1} << 20;
  static constexpr std::size_t kBufferRoom = 2 * kDrainAt;

  static AtomicFileWriter Open(const std::string& target) {
    try {
      return AtomicFileWriter(target);
    } catch (const std::system_error& e) {
      throw CannotCreateFile(target, e);
    }
  }

  // Every failure to write the document is the same error for the user.
  template <typename Step>
  void Guarded(Step&& step) {
    try {
      step();
    } catch (const std::system_error& e) {
      throw CannotCreateFile(writer_.target(), e);
    } catch (const std::bad_alloc&) {
      throw CannotCreateFile(writer_.target(), OutOfMemory());
    }
  }

  AtomicFileWriter writer_;
  MayReplace may_;
  std::uint64_t drained_ = 0;
};

// The progress bar and the tray hint follow the line number. Positions are reported at least
// every thousandth of the range and at its last line, which nobody can tell from one per line;
// the hint is sent when its percentage changes (a thousandth never passes over a percentage), and
// the observer is asked whether to stop before every line that is worked on (unless it said it
// never asks).
//
// A job read once (whose progress nobody sees) has no range: it reports no position at all.
class Progress {
 public:
  // `lines`: the range, when there is one.
  Progress(TConversionObserver& observer, std::optional<std::uint64_t> lines)
      : observer_(observer),
        lines_(lines.value_or(0)),
        step_(std::max<std::uint64_t>(1, lines_ / 1000)),
        trayHints_(observer.trayIconShown()),
        polls_(observer.mayRequestStop()),
        next_(lines ? 0 : kNever) {}

  // How many lines from line `i` on may pass without a report.
  std::uint64_t linesBefore(std::uint64_t i) const { return next_ > i ? next_ - i : 0; }

  // Line `i` is next. False when the observer asks the job to stop.
  [[gnu::always_inline]] bool at(std::uint64_t i) {
    if (i >= next_) report(i);
    return goOn();
  }
  // The next line is one that may pass without a report: false when the observer asks the job
  // to stop.
  [[gnu::always_inline]] bool goOn() { return !polls_ || !observer_.stopRequested(); }

 private:
  void report(std::uint64_t i) {
    // A file that grew between the two readings must not push the bar past its range.
    if (i > lines_) i = lines_;
    observer_.setProgressPosition(static_cast<std::size_t>(i));
    if (trayHints_ && i >= nextHintAt_ && lines_ > 0) {
      const std::uint64_t percent = i * 100 / lines_;
      observer_.setTrayHint(std::to_string(percent) + "%");
      // The first line whose percentage is one more: ceil((percent + 1) * lines / 100).
      nextHintAt_ = ((percent + 1) * lines_ + 99) / 100;
    }
    next_ = i + step_;
    if (i + 1 < lines_ && next_ > lines_ - 1) next_ = lines_ - 1;
  }

  static constexpr std::uint64_t kNever = ~std::uint64_t{0};

  TConversionObserver& observer_;
  std::uint64_t lines_;
  std::uint64_t step_;
  bool trayHints_;  // the tray icon is only ever shown by the job, before the lines
  bool polls_;      // the observer may ask to stop
  std::uint64_t next_;
  std::uint64_t nextHintAt_ = 0;
};

// Writes the style element when a stylesheet is chosen and exists. One asked for that cannot be
// included is told to the observer.
void WriteStylesheet(JobOptions& options, std::size_t bufferSize, OutputDocument& output,
                     TConversionObserver& observer) {
  if (!options.includeStylesheet()) return;
  const std::string path = options.stylesheetFile();
  if (path.empty()) {
    observer.showNotice("No stylesheet included: none is specified");
    return;
  }
  if (!IsRegularFile(path)) {
    observer.showNotice("No stylesheet included: \"" + path + "\" is not a file");
    return;
  }
  Reading(path, [&] {
    InputFile stylesheet(path);
    WriteStyleElement(stylesheet, bufferSize, [&](std::string_view bytes) { output.write(bytes); });
  });
}

// The title as written: a name that is UTF-8 (and is not plain ASCII) has its characters above
// U+007F written as references. File names on Linux and other Unix systems are UTF-8 by convention,
// so that is looked at there as the text is; on Windows the program holds every name in UTF-8,
// taken from the system's UTF-16, so it always is.
std::string Title(const std::string& title, bool detectUtf8) {
#ifdef _WIN32
  detectUtf8 = true;
#endif
  const bool utf8 = detectUtf8 && IsUtf8Text(title);
  // Escaped as text is, without entities.
  std::string written;
  Rewrite(title, RewriteTable::Plain(utf8), nullptr, written);
  return written;
}

// What the first reading learns: the number of lines (after joining), which is the progress range,
// whether the text is UTF-8, where its first line starts, and the fingerprint of the bytes it read.
// A job read once has none: no range, 8-bit text from the first byte on, nothing to compare.
struct FirstReading {
  std::uint64_t lines = 0;
  bool utf8 = false;
  std::uint64_t start = 0;
  std::uint64_t fingerprint = 0;
};

// The byte order mark the input begins with.
TextMark ReadTextMark(InputFile& input) {
  char head[3];
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(input.size(), sizeof head));
  input.readAt(0, head, n);
  return TextMarkOf(std::string_view(head, n));
}

// The options that shape a job's lines, read once per job.
struct LineOptions {
  bool join = false;
  int minLineLength = 0;  // when joining
  bool detectUtf8 = false;
};

// How the input's bytes are read: as they are, or (a UTF-16 text) decoded into UTF-8, which the
// line reader reads. The fingerprint and the look for NUL bytes are of the input's own bytes.
struct TextInput {
  InputFile& file;
  TextMark mark;
  Utf16Source* utf16;  // null unless the text is UTF-16

  ByteSource& bytes() const { return utf16 != nullptr ? *utf16 : static_cast<ByteSource&>(file); }
  // Where the fingerprint of a reading that starts at `start` (in the bytes read) starts.
  std::uint64_t rawStart(std::uint64_t start) const {
    return utf16 != nullptr ? Utf16Source::kTextStart : start;
  }
};

// Counts the lines and tells UTF-8 text from other text (with detection on, a text that begins
// with the UTF-8 byte order mark may be UTF-8, and UTF-16 text is Unicode). The mark is left out of
// UTF-8 text, so the count begins after it; a file that proves to be no UTF-8 keeps its mark and is
// counted again.
FirstReading ReadFirst(const TextInput& text, LineReader& reader, const LineOptions& shape) {
  InputFile& input = text.file;
  FirstReading first;
  LogicalLines counting(reader, shape.join, shape.minLineLength, reader.capacity());
  if (text.utf16 != nullptr) {
    first.utf8 = true;
    counting.rewind(0);
    input.fingerprintFrom(Utf16Source::kTextStart);
    first.lines = counting.count();
    first.fingerprint = input.fingerprint();
    return first;
  }
  const bool detect = shape.detectUtf8;
  if (text.mark == TextMark::kUtf8) first.start = kUtf8Bom.size();
  Utf8Check check;
  if (detect) input.checkUtf8From(first.start, &check);
  counting.rewind(first.start);
  input.fingerprintFrom(first.start);
  input.refuseNulFrom(first.start);
  first.lines = counting.count();
  input.checkUtf8From(0, nullptr);
  first.utf8 = detect && check.wellFormed() && (first.start > 0 || check.multiByte());
  if (first.start > 0 && !first.utf8) {
    first.start = 0;
    counting.rewind(0);
    input.fingerprintFrom(0);
    first.lines = counting.count();
  }
  first.fingerprint = input.fingerprint();
  return first;
}

// Thrown by an EightBitReading when the text read may yet prove to be UTF-8.
struct MayBeUtf8Text {};

// The input of a job that reads it once, as 8-bit text. That is right for as long as no byte
// above 0x7F begins a well-formed UTF-8 character, for UTF-8 text is that throughout, which only
// the whole file tells: a read after which the bytes read so far may be UTF-8 throws
// MayBeUtf8Text, before any of them is converted. (Text with one such byte mostly has many: the
// first read of it, in the first buffer, tells.)
class EightBitReading : public ByteSource {
 public:
  EightBitReading(InputFile& input, bool detect) : input_(input) {
    if (detect) input_.checkUtf8From(0, &check_);
  }
  ~EightBitReading() override { input_.checkUtf8From(0, nullptr); }
  EightBitReading(const EightBitReading&) = delete;
  EightBitReading& operator=(const EightBitReading&) = delete;

  std::size_t read(char* to, std::size_t n) override {
    const std::size_t got = input_.read(to, n);
    if (check_.multiByte() && !check_.broken()) throw MayBeUtf8Text();
    return got;
  }
  void seek(std::uint64_t offset) override { input_.seek(offset); }
  void readAt(std::uint64_t offset, char* to, std::size_t n) override {
    input_.readAt(offset, to, n);
  }

 private:
  InputFile& input_;
  Utf8Check check_;
};

// Thrown when the observer asks the job to stop between two reads of its input.
struct StopAsked {};

// The input as a job reads it, in either reading: before each read (a buffer's worth) the observer
// is asked whether to stop, so that a stop asked for while the lines are still being counted takes
// effect within one read. And where the text has too few lines to move the bar (one long joined
// paragraph, say), the converting reading reports its progress by the bytes read.
class ObservedReading : public ByteSource {
 public:
  ObservedReading(ByteSource& source, TConversionObserver& observer)
      : source_(source), observer_(observer), polls_(observer.mayRequestStop()) {}

  // From now on the position follows the bytes read, over a range of kByteSteps for `bytes`
  // bytes to read.
  void followBytes(std::uint64_t bytes) {
    byBytes_ = true;
    total_ = std::max<std::uint64_t>(1, bytes);
    read_ = 0;
    shown_ = 0;
    percent_ = kNoPercent;
    trayHints_ = observer_.trayIconShown();
    observer_.setProgressMax(kByteSteps);
  }

  std::size_t read(char* to, std::size_t n) override {
    if (polls_ && observer_.stopRequested()) throw StopAsked();
    const std::size_t got = source_.read(to, n);
    if (byBytes_) report(got);
    return got;
  }
  void seek(std::uint64_t offset) override { source_.seek(offset); }
  void readAt(std::uint64_t offset, char* to, std::size_t n) override {
    source_.readAt(offset, to, n);
  }

  static constexpr std::size_t kByteSteps = 1000;

 private:
  static constexpr std::uint64_t kNoPercent = ~std::uint64_t{0};

  void report(std::size_t got) {
    read_ += got;
    const std::uint64_t step = std::min<std::uint64_t>(read_ * kByteSteps / total_, kByteSteps - 1);
    if (step == shown_) return;
    shown_ = step;
    observer_.setProgressPosition(static_cast<std::size_t>(step));
    const std::uint64_t percent = step * 100 / kByteSteps;
    if (trayHints_ && percent != percent_) {
      percent_ = percent;
      observer_.setTrayHint(std::to_string(percent) + "%");
    }
  }

  ByteSource& source_;
  TConversionObserver& observer_;
  bool polls_;
  bool byBytes_ = false;
  bool trayHints_ = false;
  std::uint64_t total_ = 1;
  std::uint64_t read_ = 0;
  std::uint64_t shown_ = 0;
  std::uint64_t percent_ = kNoPercent;
};

// Whether a text of `size` bytes in `lines` lines moves the bar too seldom by its lines: when its
// lines hold more than a mebibyte on average, its bytes tell the progress.
bool ProgressByBytes(std::uint64_t size, std::uint64_t lines) {
  constexpr std::uint64_t kLongLines = std::uint64_t{1} << 20;
  return size / std::max<std::uint64_t>(1, lines) > kLongLines;
}

// Converts the lines that `reader` reads from `input` (itself, or a reading of it) into the
// document, after what `first` learned of them: the rest of the job from the count of lines on.
// Without a first reading (`first` empty) the lines have no range, and are 8-bit text unless the
// input is UTF-16.
ConversionResult WriteDocument(const ConversionRequest& request, JobOptions& options,
                               EmphasisState& emphasis, TConversionObserver& observer, Phase& phase,
                               const TextInput& text, ObservedReading& observed, LineReader& reader,
                               const LineOptions& shape, const std::optional<FirstReading>& first,
                               const MayReplace& may) {
  InputFile& input = text.file;
  FirstReading reading = first.value_or(FirstReading{});
  if (!first) reading.utf8 = text.utf16 != nullptr;
  // A line longer than the limit is read twice (looked at, then written): the bytes to read are
  // up to twice the text's.
  const bool byBytes = first && ProgressByBytes(input.size(), reading.lines);
  if (byBytes) {
    observed.followBytes(2 * (input.size() - text.rawStart(reading.start)));
  } else if (first) {
    observer.setProgressMax(static_cast<std::size_t>(reading.lines));
  }
  observer.setStatus("Converting...");

  OutputDocument output(request.target, may);
  phase = {&request.target, true};
  output.write(DocumentHeadStart(Title(request.title, shape.detectUtf8)));
  WriteStylesheet(options, request.bufferSize, output, observer);
  output.write(kDocumentHeadEnd);
  const std::uint64_t bodyStart = output.size();

  const bool links = options.links();
  const bool emphasize = options.emphasis();
  EntityList entityList;
  bool entities = false;
  // A missing list (or something that is no file) switches entities off for this job, without a
  // message.
  if (options.entities() && !request.entityList.empty() && IsRegularFile(request.entityList)) {
    entityList =
        Reading(request.entityList, [&] { return EntityList::LoadFromFile(request.entityList); });
    entities = true;
  }
  const LineStages stages(links, entities ? &entityList : nullptr, emphasize, emphasis,
                          reading.utf8);

  LogicalLines lines(reader, shape.join, shape.minLineLength,
                     WholeLineLimit(request.bufferSize, stages.entities()));
  // Progress by bytes comes from the reading; the lines then report none.
  Progress progress(observer,
                    first && !byBytes ? std::optional<std::uint64_t>(reading.lines) : std::nullopt);
  // Write errors come out of the sink as the document's error; what is left is the input's.
  const std::string& path = request.source;
  const std::uint64_t rawStart = text.rawStart(reading.start);
  const bool whole = Reading(path, [&] {
    lines.rewind(reading.start);
    input.fingerprintFrom(rawStart);
    return WriteBody(lines, stages, text.bytes(), output, progress);
  });
  if (!whole) return ConversionResult::kStopped;
  // The document is what this reading saw; if the file changed meanwhile, it is no document of
  // any one version of it. Its fingerprint, set beside the first reading's (or, read once, beside
  // that of a second reading for the fingerprint alone), also shows a change that left the
  // file's times alone, such as a write through a shared mapping.
  Reading(path, [&] {
    input.throwIfChanged();
    const std::uint64_t before =
        first ? reading.fingerprint
              : input.fingerprintAgain(rawStart, output.lentRoom(), OutputDocument::kLentRoom);
    if (input.fingerprint() != before) throw std::system_error(FileChangedError());
  });
  if (output.size() == bodyStart) output.write(kEmptyBody);
  output.write(kDocumentTail);
  output.commit();
  observer.setStatus("Finished");
  return ConversionResult::kFinished;
}

ConversionResult Run(const ConversionRequest& request, JobOptions& options, EmphasisState& emphasis,
                     TConversionObserver& observer, Phase& phase) {
  if (!observer.windowVisible()) observer.showTrayIcon();
  observer.setBusyCursor();
  // The document would take the place of its own text: after a yes, the text would be gone.
  if (SameFile(request.source, request.target)) {
    throw CannotCreateFile(request.target,
                           std::system_error(DocumentConflictError(DocumentConflict::kIsTheText)));
  }
  // A document replaces only the file the user was asked about, and nothing when nobody was.
  const std::optional<FileStamp> existing =
      IsRegularFile(request.target) ? StampOf(request.target) : std::nullopt;
  if (existing &&
      !observer.confirmOverwrite("\"" + request.target + "\" already exists.\r\nOwerwrite?")) {
    return ConversionResult::kDeclined;
  }
  const MayReplace may = existing ? MayReplace::Only(*existing) : MayReplace::Nothing();
  observer.setProgressPosition(0);
  observer.setStatus("Loading file...");
  observer.setResultName(FileNamePart(request.target));
  const std::string& source = request.source;
  InputFile input = Reading(source, [&] { return InputFile(source); });

  LineOptions shape;
  shape.join = options.joinParagraphs();
  shape.minLineLength = shape.join ? options.minLineLength() : 0;
  if (shape.join) observer.setStatus("Joining paragraphs...");
  shape.detectUtf8 = options.detectUtf8();

  // With detection on, a text that begins with a UTF-16 byte order mark is read decoded into
  // UTF-8. Every text that holds a NUL character is refused: none of its bytes says "text".
  const TextMark mark =
      shape.detectUtf8 ? Reading(source, [&] { return ReadTextMark(input); }) : TextMark::kNone;
  std::optional<Utf16Source> utf16;
  if (IsUtf16(mark)) {
    utf16.emplace(input, mark == TextMark::kUtf16Be);
  } else {
    input.refuseNulFrom(0);
  }
  const TextInput text{input, mark, utf16 ? &*utf16 : nullptr};

  // The count of lines is the progress range and nothing else, so a job whose progress nobody
  // sees reads its input once, unless the text may be UTF-8: one with a byte order mark, or one
  // whose reading proves to hold a character above U+007F, is read twice after all (the second
  // time from the start, with nothing of the first kept). UTF-16 text is Unicode throughout.
  if (!observer.showsProgress() && mark != TextMark::kUtf8) {
    // What a reading that starts over puts back: the emphasis it toggled, and the file that
    // failures are told against (the document, once it was opened).
    const EmphasisState emphasisBefore = emphasis;
    const Phase phaseBefore = phase;
    try {
      if (utf16) {
        ObservedReading observed(*utf16, observer);
        LineReader reader(observed, request.bufferSize);
        return WriteDocument(request, options, emphasis, observer, phase, text, observed, reader,
                             shape, std::nullopt, may);
      }
      EightBitReading once(input, shape.detectUtf8);
      ObservedReading observed(once, observer);
      LineReader reader(observed, request.bufferSize);
      return WriteDocument(request, options, emphasis, observer, phase, text, observed, reader,
                           shape, std::nullopt, may);
    } catch (const MayBeUtf8Text&) {
      emphasis = emphasisBefore;
      phase = phaseBefore;
    }
  }

  ObservedReading observed(text.bytes(), observer);
  LineReader reader(observed, request.bufferSize);
  const FirstReading first = Reading(source, [&] { return ReadFirst(text, reader, shape); });
  return WriteDocument(request, options, emphasis, observer, phase, text, observed, reader, shape,
                       first, may);
}

}  // namespace

ConversionResult RunConversion(const ConversionRequest& request, JobOptions& options,
                               EmphasisState& emphasis, TConversionObserver& observer) {
  ConversionResult result = ConversionResult::kFailed;
  Phase phase{&request.source, false};
  // A job that writes no document leaves the emphasis as it found it, however far it got (a text
  // read once may fail after its first lines: a NUL, a change).
  const EmphasisState emphasisBefore = emphasis;
  try {
    result = Run(request, options, emphasis, observer, phase);
  } catch (const StopAsked&) {
    // Asked for by the observer: nothing written, nothing to show.
    result = ConversionResult::kStopped;
  } catch (const std::bad_alloc&) {
    observer.showError(phase.failure(OutOfMemory()).what());
  } catch (const std::exception& e) {
    observer.showError(e.what());
  }
  if (result == ConversionResult::kFailed || result == ConversionResult::kStopped) {
    emphasis = emphasisBefore;
  }
  observer.setHandCursor();
  observer.setIdle();
  return result;
}

}  // namespace quillpress
