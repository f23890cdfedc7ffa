#pragma once

#include <string>

#include "ui/controls.h"

namespace quillpress {

// The status line's text. A `path` that does not fit loses its middle, so that its file name
// stays in sight; `before` and `after` are shown whole.
struct StatusText {
  std::string before;
  std::string path;
  std::string after;

  bool operator==(const StatusText&) const = default;
};

// What the window's behaviour asks of a front end's controls. Every call comes on the
// user-interface thread.
class MainFormView {
 public:
  virtual ~MainFormView() = default;

  // A check box's state, set without the box reporting a click.
  virtual void setChecked(ControlId box, bool checked) = 0;
  // The text of lbCSS (its hint too), lbFilename or btRegistry.
  virtual void setCaption(ControlId control, const std::string& text) = 0;
  // The spin field's text, set without the field reporting a change.
  virtual void setMinLengthText(const std::string& text) = 0;
  // btOpen enabled: the window is idle.
  virtual void setOpenEnabled(bool enabled) = 0;
  virtual void setStatus(const StatusText& text) = 0;
  // The progress bar's range (from 0) and position.
  virtual void setProgressRange(int maximum) = 0;
  virtual void setProgressPosition(int position) = 0;
  // How many positions the progress bar can tell apart (its width in pixels, say).
  virtual int progressSteps() const = 0;
  // The cursor over lbFilename: the hourglass while busy, else the hand pointer.
  virtual void setResultCursorBusy(bool busy) = 0;
  // Takes the window off the screen at once (it is closing).
  virtual void hideWindow() = 0;
};

}  // namespace quillpress
