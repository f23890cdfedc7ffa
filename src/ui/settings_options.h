#pragma once

#include <string>

#include "engine/job.h"
#include "settings/settings_store.h"

namespace quillpress {

// A job's options as the settings store holds them, read afresh at every question.
class SettingsJobOptions : public JobOptions {
 public:
  explicit SettingsJobOptions(const SettingsStore& store) : store_(store) {}

  bool joinParagraphs() override;
  int minLineLength() override;
  bool includeStylesheet() override;
  std::string stylesheetFile() override;
  bool links() override;
  bool emphasis() override;
  bool entities() override;
  bool detectUtf8() override;
  std::string entityListFile() override;

 private:
  const SettingsStore& store_;
};

}  // namespace quillpress
