#pragma once

#include <string>

#include "engine/job.h"
#include "engine/observer.h"

namespace quillpress {

// Full path of the text file to convert; the starter sets it before the job runs.
extern std::string SourceFile;
// Full path of the last document: set by the job, kept after it ends.
extern std::string TargetFile;
// Where ConvertFile and JoinLines take their options from; the start-up points it at the
// settings. Null: the program's defaults (FixedJobOptions).
extern JobOptions* Options;

// Options, or the defaults when it is null.
JobOptions& CurrentOptions();

// Converts SourceFile into the document of the same name with the extension ".html" beside it
// (which becomes TargetFile), with Options and the emphasis state in ItalicOpen and BoldOpen.
// See RunConversion.
ConversionResult ConvertFile(TConversionObserver& observer);

}  // namespace quillpress
