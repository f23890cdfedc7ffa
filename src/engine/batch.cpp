/*
 * Converts a list of files one after another and counts how each ended. ConvertFiles() checks a
 * path, tells the listener, sets the shared SourceFile and emphasis flags, then calls
 * ConvertFileOfRun(). One OverwriteAnswers lasts for the whole run and is lent to each file's
 * BatchFileObserver, which is how an answer "to all" reaches later files.
 */
#include "engine/batch.h"

#include "base/file_io.h"
#include "base/file_names.h"
#include "engine/convert.h"
#include "engine/stages.h"

namespace quillpress {

// A plain yes or no leaves standing_ as it was, so the next file asks again.
bool OverwriteAnswers::take(OverwriteAnswer answer) {
  switch (answer) {
    case OverwriteAnswer::kYesToAll:
      standing_ = true;
      return true;
    case OverwriteAnswer::kNoToAll:
      standing_ = false;
      return false;
    case OverwriteAnswer::kYes:
      return true;
    case OverwriteAnswer::kNo:
      break;
  }
  return false;
}

bool BatchFileObserver::confirmOverwrite(const std::string& question) {
  // Tests whether an answer is held, not its value: "no to all" is a held false and declines
  // without a question.
  if (const std::optional<bool> standing = answers_.standing()) return *standing;
  return answers_.take(run_.confirmOverwriteOfMany(question));
}

ConversionResult ConvertFileOfRun(TConversionObserver& run, OverwriteAnswers& answers,
                                  const std::string& name, bool ofMany) {
  if (!ofMany) return ConvertFile(run);
  BatchFileObserver fileObserver(run, answers, name);
  return ConvertFile(fileObserver);
}

std::optional<std::string> ArgumentProblem(const std::string& path) {
  if (IsRegularFile(path)) return std::nullopt;
  return PathExists(path) ? "not a regular file" : "no such file";
}

BatchOutcome ConvertFiles(const std::vector<std::string>& files, TConversionObserver& observer,
                          BatchListener& listener) {
  BatchOutcome outcome;
  OverwriteAnswers answers;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    if (const std::optional<std::string> problem = ArgumentProblem(path)) {
      listener.rejectFile(path, *problem);
      ++outcome.rejected;
      continue;
    }
    listener.beginFile(i + 1, files.size(), path);
    SourceFile = path;
    // These flags outlive a conversion: one left set by a file would carry over into the next.
    ItalicOpen = false;
    BoldOpen = false;
    BoldFirst = false;
    switch (ConvertFileOfRun(observer, answers, FileNamePart(path), files.size() > 1)) {
      case ConversionResult::kFinished:
        ++outcome.written;
        break;
      case ConversionResult::kDeclined:
        ++outcome.kept;
        break;
      case ConversionResult::kFailed:
        ++outcome.failed;
        break;
      case ConversionResult::kStopped:
        ++outcome.stopped;
        // Leaves the loop as well as the switch; later files are in no count, so the counts may
        // add up to less than files.size().
        return outcome;
    }
  }
  return outcome;
}

}  // namespace quillpress
