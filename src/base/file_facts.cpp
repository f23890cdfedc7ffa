/*
 * Decides from facts gathered beforehand whether a target may be replaced, and gives each refusal
 * an error with its own message. A folder or a read-only file is reported by errno value. Other
 * targets, and documents not put in place, use the two error categories here, whose codes are enum
 * values that message() casts back.
 */
#include "base/file_facts.h"

#include <cerrno>

#include "base/platform_io.h"

namespace quillpress {

namespace {

// The errors of a target that is no regular file, each saying what it is instead.
class TargetKindCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "quillpress.target"; }
  std::string message(int kind) const override {
    switch (static_cast<TargetKind>(kind)) {
      case TargetKind::kDevice:
        return "It is a device, not a regular file";
      case TargetKind::kPipe:
        return "It is a pipe (FIFO), not a regular file";
      case TargetKind::kSocket:
        return "It is a socket, not a regular file";
      case TargetKind::kDanglingLink:
        return "It is a symbolic link to a file that does not exist";
      default:
        return "It is not a regular file";
    }
  }
};

class DocumentConflictCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "quillpress.document"; }
  std::string message(int conflict) const override {
    switch (static_cast<DocumentConflict>(conflict)) {
      case DocumentConflict::kAppeared:
        return "A file of that name appeared while the document was being written; it was kept";
      case DocumentConflict::kReplacedSinceAsked:
        return "It is not the file it was when replacing it was agreed to; it was kept";
      case DocumentConflict::kIsTheText:
        return "It is the text being converted, which the document would replace; nothing "
               "was changed";
    }
    return "The document was not put in place";
  }
};

}  // namespace

std::error_code DocumentConflictError(DocumentConflict conflict) {
  // A std::error_code keeps only a pointer to its category and compares by that address, so one
  // static object serves every call.
  static const DocumentConflictCategory category;
  // The conflicts count from 1, as an error code of value 0 would test as no error.
  return {static_cast<int>(conflict), category};
}

void ThrowUnlessReplaceable(const std::string& path, const TargetFacts& facts) {
  switch (facts.kind) {
    case TargetKind::kNothing:
      return;
    case TargetKind::kRegular:
      if (sys::IsReadOnlyMode(path, facts.mode)) sys::ThrowErrno(EACCES, path);
      return;
    case TargetKind::kFolder:
      // No return follows: this call has to throw, or control would run on into the default case.
      sys::ThrowErrno(EISDIR, path);
    default: {
      static const TargetKindCategory category;
      // A pipe, for example, is thrown as value 4, which message() turns back into kPipe.
      throw std::system_error(static_cast<int>(facts.kind), category, path);
    }
  }
}

}  // namespace quillpress
