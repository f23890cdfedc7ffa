/*
 * Runs one conversion on the module's global paths, options and emphasis flags, lending the flags
 * to the run as a local state.
 */
#include "engine/convert.h"

#include "base/file_names.h"
#include "engine/document.h"
#include "engine/stages.h"

namespace quillpress {

std::string SourceFile;
std::string TargetFile;
JobOptions* Options = nullptr;

JobOptions& CurrentOptions() {
  static FixedJobOptions defaults;
  return Options != nullptr ? *Options : defaults;
}

ConversionResult ConvertFile(TConversionObserver& observer) {
  JobOptions& options = CurrentOptions();
  // Set before the run, so it names the new document even when the conversion fails.
  TargetFile = ChangeExtension(SourceFile, ".html");
  ConversionRequest request;
  request.source = SourceFile;
  request.target = TargetFile;
  request.title = DocumentTitle(TargetFile);
  request.entityList = options.entityListFile();
  EmphasisState emphasis{ItalicOpen, BoldOpen, BoldFirst};
  const ConversionResult result = RunConversion(request, options, emphasis, observer);
  // An exception from the run skips these copies, leaving the flags as they were.
  ItalicOpen = emphasis.italicOpen;
  BoldOpen = emphasis.boldOpen;
  BoldFirst = emphasis.boldFirst;
  return result;
}

}  // namespace quillpress
