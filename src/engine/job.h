#pragma once

#include <cstddef>
#include <string>

#include "engine/observer.h"
#include "engine/rewrite.h"

namespace quillpress {

// How a job ended.
enum class ConversionResult {
  kFinished,  // the document was written
  kDeclined,  // the user kept the existing document
  kFailed,    // an error was shown
  kStopped,   // the observer asked the job to stop; nothing was written
};

// What to convert and where to: everything a job needs that is no option.
struct ConversionRequest {
  std::string source;      // the text file
  std::string target;      // the document to write
  std::string title;       // the document's title, written as it is
  std::string entityList;  // the entity-list file, used when entities are on and it exists
  // The input is read through one buffer of this size; lines longer than it are worked through
  // in pieces.
  std::size_t bufferSize = std::size_t{1} << 19;
};

// Where a job takes its options from. It asks for each at the moment it needs it, so an option
// changed while a job runs counts from the next step that reads it.
class JobOptions {
 public:
  virtual ~JobOptions() = default;
  virtual bool joinParagraphs() = 0;
  virtual int minLineLength() = 0;
  virtual bool includeStylesheet() = 0;
  virtual std::string stylesheetFile() = 0;
  virtual bool links() = 0;
  virtual bool emphasis() = 0;
  virtual bool entities() = 0;
  // Whether UTF-8 text is told from other text (see RunConversion).
  virtual bool detectUtf8() = 0;
  // The entity-list file the program uses.
  virtual std::string entityListFile() = 0;
};

// Options fixed in advance: for tests, benchmarks and library use. They start at the program's
// defaults.
class FixedJobOptions : public JobOptions {
 public:
  bool join = false;
  int minLength = 50;
  bool includeCss = false;
  std::string cssFile;
  bool link = true;
  bool emphasize = true;
  bool entity = false;
  bool detect = true;
  std::string entityListPath;

  bool joinParagraphs() override { return join; }
  int minLineLength() override { return minLength; }
  bool includeStylesheet() override { return includeCss; }
  std::string stylesheetFile() override { return cssFile; }
  bool links() override { return link; }
  bool emphasis() override { return emphasize; }
  bool entities() override { return entity; }
  bool detectUtf8() override { return detect; }
  std::string entityListFile() override { return entityListPath; }
};

// Converts request.source into an HTML 4.01 Strict document at request.target, asking `options`
// for each option when it needs it, carrying the open emphasis elements in `emphasis`, and
// reporting through `observer`.
//
// The input is read on the calling thread, with plain reads into one buffer of request.bufferSize
// bytes that is used again for every read, twice: once to count the lines (after joining), which
// is the progress range, and to tell whether it is UTF-8 text, and once to convert them. Where the
// observer shows no progress, once: as 8-bit text, unless it may be UTF-8 (it begins with the byte
// order mark, or holds a byte above 0x7F that may begin a character), which is then read twice
// after all, from its start (UTF-16 text, Unicode throughout, is read once). Each reading takes a
// fingerprint of the bytes, and a job that reads its text once reads it again at the end for the
// fingerprint alone: a text that changed meanwhile, also where its times did not (a write through
// a shared mapping), is refused. The document streams into a temporary file that replaces the
// target only when it is complete, and so does the stylesheet into its head. Memory stays the
// same whatever the size of the input or the stylesheet.
//
// UTF-8 text (with detectUtf8 on): a file that is well-formed UTF-8 throughout and begins with
// the byte order mark or holds a character above U+007F. Its mark is dropped and its characters
// above U+007F become numeric references, so the document is right although its head declares
// iso-8859-1, as for every other file, whose bytes pass through as they are.
//
// A text that begins with a UTF-16 byte order mark (with detectUtf8 on) is read as the same text
// in UTF-8. A text that holds a NUL character is refused as no text.
//
// No error escapes: failures are shown through observer.showError and leave no file behind, and
// a job that writes no document (failed or stopped) leaves `emphasis` as it found it.
// However it ends, the job ends with setHandCursor and setIdle.
ConversionResult RunConversion(const ConversionRequest& request, JobOptions& options,
                               EmphasisState& emphasis, TConversionObserver& observer);

}  // namespace quillpress
