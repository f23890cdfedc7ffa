#pragma once

#include <array>
#include <cstddef>

namespace quillpress {

// The main window's client area, in pixels at 96 dots per inch.
inline constexpr int kClientWidth = 485;
inline constexpr int kClientHeight = 261;
// The home link ends at this x; an address longer than its place grows to the left.
inline constexpr int kHomeLinkRight = 477;

// The captions of btRegistry, which also tell the state of the context-menu entry.
inline constexpr char kCreateShortcut[] = "Create shell shortcut";
inline constexpr char kRemoveShortcut[] = "Remove shell shortcut";
// lbCSS before a stylesheet is chosen.
inline constexpr char kNoStylesheet[] = "No CSS specified";

// The two file-open dialogs: their titles, and the filter each selects first (its description and
// pattern); both offer all files as well.
inline constexpr char kOpenDialogTitle[] = "Open and convert to HTML";
inline constexpr char kOpenDialogFilter[] = "Text files (*.txt)";
inline constexpr char kOpenDialogPattern[] = "*.txt";
inline constexpr char kCSSDialogTitle[] = "Select CSS file to include";
inline constexpr char kCSSDialogFilter[] = "Cascading Style Sheet (*.css)";
inline constexpr char kCSSDialogPattern[] = "*.css";

// The message boxes' captions: the overwrite question, and errors.
inline constexpr char kOverwriteCaption[] = "quillpress: HTML file exists";
inline constexpr char kErrorCaption[] = "quillpress";
// The one box at the end of a queue of several files that left some unconverted: this line, then
// one line per file (at most kQueueProblemsListed of them, then how many more).
inline constexpr char kQueueProblemsIntro[] = "These files were not converted:";
inline constexpr std::size_t kQueueProblemsListed = 20;
// The progress of a command-line run where the desktop has no notification area: a small window
// of this title with the file's name, a bar and a button of this caption, which the
// notification icon's menu offers too.
inline constexpr char kProgressWindowTitle[] = "quillpress progress";
inline constexpr char kStopCaption[] = "Stop";

// The window's controls, in the order they are created.
enum class ControlId {
  GroupBox1,
  chEntities,
  entlabel,
  chFixBold,
  chURL,
  chIncludeCSS,
  btSelCSS,
  lbCSS,
  chJoinPara,
  spMinLength,
  btOpen,
  ProgressBar,
  lbFilename,
  btRegistry,
  homeurl,
  StatusBar,
};
inline constexpr std::size_t kControlCount = static_cast<std::size_t>(ControlId::StatusBar) + 1;

enum class ControlKind {
  kGroupBox,
  kCheckBox,
  kLinkLabel,
  kImageButton,
  kPathPanel,  // sunken, text left-aligned, a long path shortened in its middle
  kSpinField,
  kProgressBar,
  kStatusBar,
};

// The picture left of an image button's caption.
enum class ButtonImage { kNone, kOpen, kStylesheet, kShellEntry };

struct ControlRect {
  int left;
  int top;
  int width;
  int height;
};

// One control as both front ends lay it out.
struct ControlInfo {
  ControlId id;
  const char* name;
  ControlKind kind;
  // Inside GroupBox1, whose client-relative place `place` is then relative to.
  bool inGroup;
  ControlRect place;
  // The caption; "&" marks the keyboard accelerator.
  const char* caption;
  // The tool-tip hint, lines separated by "\n"; empty for none.
  const char* hint;
  // The place in the tab order, from 1; 0 for a control that never takes the keyboard focus.
  int tabOrder;
  ButtonImage image;
  // The image's side in pixels at 96 dpi.
  int imageSize;
  // What assistive technology calls a control whose caption does not say what it is; empty
  // where the caption does.
  const char* accessibleName;
};

// Every control, indexed by ControlId.
extern const std::array<ControlInfo, kControlCount> kControls;

inline const ControlInfo& InfoOf(ControlId id) {
  return kControls[static_cast<std::size_t>(id)];
}

// The option check boxes and the settings key each one writes.
struct OptionBox {
  ControlId box;
  const char* key;
  bool defaultValue;
};
extern const std::array<OptionBox, 5> kOptionBoxes;

// The letter after the caption's "&" (upper case), or 0 when it has none.
char AcceleratorOf(const char* caption);

}  // namespace quillpress
