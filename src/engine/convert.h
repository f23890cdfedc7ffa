#pragma once

#include <string>

#include "engine/observer.h"

namespace quillpress {

// Full path of the text file to convert; the starter sets it before the job runs.
extern std::string SourceFile;
// Full path of the last document: set by the job, kept after it ends.
extern std::string TargetFile;

// How a job ended.
enum class ConversionResult {
  kFinished,  // the document was written
  kDeclined,  // the user kept the existing document
  kFailed,    // an error was shown
  kStopped,   // the observer asked the job to stop; nothing was written
};

// Converts SourceFile into an HTML 4.01 Strict document beside it, taking every option from
// Settings when it needs it and reporting through `observer`. No error escapes: failures are
// shown through observer.showError. However it ends, the job ends with setHandCursor and setIdle.
ConversionResult ConvertFile(TConversionObserver& observer);

// The maker's home page, a value of the build.
const char* HomePageAddress();

}  // namespace quillpress
