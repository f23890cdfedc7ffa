/*
 * Holds the main window's layout as constant data and finds the keyboard accelerator inside a
 * caption. InfoOf indexes kControls directly by ControlId, so the rows must stay in the enum's
 * order: InfoOf(ControlId::chURL) reads row 4, whatever id that row carries. A new ControlId
 * enlarges the array through kControlCount, and without a row of its own the last element would be
 * zero-filled, with null strings. Rows marked as in the group count from GroupBox1's corner, so
 * chEntities at 12, 20 lands at 16, 24 in the window. Tab order is separate from row order:
 * chIncludeCSS comes third and chURL fourth, though their rows stand the other way round.
 */
#include "ui/controls.h"

#include "base/build_info.h"
#include "platform/shell_entry.h"
#include "settings/keys.h"

namespace quillpress {

// clang-format off
const std::array<ControlInfo, kControlCount> kControls = {{
    {ControlId::GroupBox1, "GroupBox1", ControlKind::kGroupBox, false, {4, 4, 477, 145},
     "Options", "", 0, ButtonImage::kNone, 0, ""},
    {ControlId::chEntities, "chEntities", ControlKind::kCheckBox, true, {12, 20, 129, 17},
     "Create HTML entities",
     "Replaces certain characters with their HTML entities.\n"
     "Note that critical entities (<,>,\",&) are always replaced!\n"
     "\n"
     "Generally it is useless as modern browsers support those characters\n"
     "in their native mode. Also, using entities increases file size considerably,\n"
     "up to 30...40%.\n"
     "Do not enable that if you plan to convert the HTML to Rocket E-Book (REB)\n"
     "format (.rb), as conversion tools do not support all entities.\n"
     "\n"
     "Also, replacing entities is really really slow....",
     1, ButtonImage::kNone, 0, ""},
    // Its hint, "Edit entity list in Notepad", is switched off.
    {ControlId::entlabel, "entlabel", ControlKind::kLinkLabel, true, {148, 20, 61, 13},
     "Edit entity list", "", 0, ButtonImage::kNone, 0, ""},
    {ControlId::chFixBold, "chFixBold", ControlKind::kCheckBox, true, {12, 44, 137, 17},
     "Fix *bold* and _italic_",
     "Some text files have italics marked with underscores and bold text with \n"
     "asterisks. If enabled, then quillpress will replace those with appropriate HTML\n"
     "tags.",
     2, ButtonImage::kNone, 0, ""},
    {ControlId::chURL, "chURL", ControlKind::kCheckBox, true, {12, 68, 97, 17},
     "Detect URL's", "Attempts to detect URL's (using HTTP and WWW) and create hyperlinks.",
     4, ButtonImage::kNone, 0, ""},
    {ControlId::chIncludeCSS, "chIncludeCSS", ControlKind::kCheckBox, true, {12, 92, 81, 17},
     "Include CSS", "Includes your own stylesheet to the HTML. ",
     3, ButtonImage::kNone, 0, ""},
    {ControlId::btSelCSS, "btSelCSS", ControlKind::kImageButton, true, {100, 88, 93, 21},
     "&Specify CSS", "", 0, ButtonImage::kStylesheet, 16, "Specify CSS"},
    {ControlId::lbCSS, "lbCSS", ControlKind::kPathPanel, true, {196, 88, 277, 21},
     kNoStylesheet, "", 0, ButtonImage::kNone, 0, ""},
    {ControlId::chJoinPara, "chJoinPara", ControlKind::kCheckBox, true, {12, 116, 249, 17},
     "Attempt to join paragraphs, minimum line length:",
     "Attempts to re-join paragraphs.\n"
     "Surprisingly accurate, if correct minimum line length is used.",
     5, ButtonImage::kNone, 0, ""},
    {ControlId::spMinLength, "spMinLength", ControlKind::kSpinField, true, {260, 112, 65, 22},
     "50", "", 6, ButtonImage::kNone, 0, "Minimum line length"},
    {ControlId::btOpen, "btOpen", ControlKind::kImageButton, false, {0, 160, 129, 29},
     "&Open and convert", "", 0, ButtonImage::kOpen, 20, "Open and convert"},
    {ControlId::ProgressBar, "ProgressBar", ControlKind::kProgressBar, false, {132, 167, 345, 17},
     "", "", 0, ButtonImage::kNone, 0, "Progress"},
    // Its hint, "Click to open the resulting HTML file in your default browser." / "Shift-click
    // to open folder in Explorer", is switched off.
    {ControlId::lbFilename, "lbFilename", ControlKind::kLinkLabel, false, {0, 196, 477, 13},
     "", "", 0, ButtonImage::kNone, 0, "Resulting HTML file"},
    {ControlId::btRegistry, "btRegistry", ControlKind::kImageButton, false, {4, 216, 145, 21},
     kCreateShortcut, kShellEntryHint,
     0, ButtonImage::kShellEntry, 16, ""},
    {ControlId::homeurl, "homeurl", ControlKind::kLinkLabel, false, {368, 220, 109, 13},
     kHomePageAddress, "", 0, ButtonImage::kNone, 0, ""},
    {ControlId::StatusBar, "StatusBar", ControlKind::kStatusBar, false, {0, 242, 485, 19},
     "", "", 0, ButtonImage::kNone, 0, "Status"},
}};

// A row's position here is not its ControlId: chURL is row 2 here but row 4 in kControls, so go by
// the box field. The keys and defaults are the constants that TMainForm::FormCreate reads with,
// which keeps both in agreement. The size 5 is also written in the header's declaration, and a
// further box has to raise both.
const std::array<OptionBox, 5> kOptionBoxes = {{
    {ControlId::chEntities, keys::kEntities, keys::kEntitiesDefault},
    {ControlId::chFixBold, keys::kBoldItalic, keys::kBoldItalicDefault},
    {ControlId::chURL, keys::kURL, keys::kURLDefault},
    {ControlId::chIncludeCSS, keys::kIncludeCSS, keys::kIncludeCSSDefault},
    {ControlId::chJoinPara, keys::kJoinParagraphs, keys::kJoinParagraphsDefault},
}};
// clang-format on

char AcceleratorOf(const char* caption) {
  // The caption must not be null. The first single ampersand decides: "&Open and convert" gives
  // 'O' at once.
  for (const char* c = caption; *c != '\0'; ++c) {
    if (*c != '&') continue;
    ++c;
    // A lone ampersand at the end marks nothing. Returning here also keeps the loop's own
    // increment from stepping past the terminator.
    if (*c == '\0') return 0;
    // The pointer is on the second ampersand now, and the loop's increment passes it, so "A && &b"
    // still gives 'B'.
    if (*c == '&') continue;  // "&&" is a literal ampersand
    // Only a to z are shifted to upper case; a digit or any other character comes back unchanged.
    return (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 'a' + 'A') : *c;
  }
  return 0;
}

}  // namespace quillpress
