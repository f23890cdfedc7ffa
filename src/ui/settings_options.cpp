/*
 * Answers a conversion job's questions about its options. The yes-or-no, number and text options
 * are looked up through store_ under keys::kMain, with the key's own default passed along; nothing
 * is kept between calls, so the store must outlive this object, which holds just a reference to
 * it.
 */
#include "ui/settings_options.h"

#include "settings/keys.h"
#include "settings/locations.h"

namespace quillpress {

bool SettingsJobOptions::joinParagraphs() {
  return store_.ReadBool(keys::kMain, keys::kJoinParagraphs, keys::kJoinParagraphsDefault);
}

int SettingsJobOptions::minLineLength() {
  return store_.ReadInteger(keys::kMain, keys::kMinLineLength, keys::kMinLineLengthDefault);
}

bool SettingsJobOptions::includeStylesheet() {
  return store_.ReadBool(keys::kMain, keys::kIncludeCSS, keys::kIncludeCSSDefault);
}

std::string SettingsJobOptions::stylesheetFile() {
  return store_.ReadString(keys::kMain, keys::kCSSFile, keys::kCSSFileDefault);
}

bool SettingsJobOptions::links() {
  return store_.ReadBool(keys::kMain, keys::kURL, keys::kURLDefault);
}

bool SettingsJobOptions::emphasis() {
  return store_.ReadBool(keys::kMain, keys::kBoldItalic, keys::kBoldItalicDefault);
}

bool SettingsJobOptions::entities() {
  return store_.ReadBool(keys::kMain, keys::kEntities, keys::kEntitiesDefault);
}

bool SettingsJobOptions::detectUtf8() {
  return store_.ReadBool(keys::kMain, keys::kDetectUTF8, keys::kDetectUTF8Default);
}

// This answer is not looked up through store_: the path comes from EntityListFilePath().
std::string SettingsJobOptions::entityListFile() {
  return EntityListFilePath();
}

}  // namespace quillpress
