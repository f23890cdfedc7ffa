// The main window's controls: their places, captions, hints, tab order, and the window's font.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/build_info.h"
#include "ui/controls.h"
#include "ui/min_length.h"
#include "ui/qt/Main.h"
#include "ui/qt/flat_image_button.h"
#include "ui/qt/icons.h"
#include "ui/qt/link_label.h"
#include "ui/qt/path_label.h"
#include "ui/qt/progress_bar.h"
#include "ui/qt/scaled_style.h"
#include "ui/qt/spin_field.h"
#include "ui/qt/text.h"
#include "ui/qt/window_font.h"

namespace quillpress {

namespace {

constexpr int kPanelIndent = 3;

// Rounds to the nearest pixel, halves away from zero: 10 at a scale of 1.25 becomes 13.
int Scaled(int length, double scale) {
  return static_cast<int>(std::lround(length * scale));
}

// A place of the table grown by `scale`, edge by edge, so that controls that meet still meet.
QRect Scaled(const ControlRect& place, double scale) {
  // The size is the difference of two rounded edges, not a rounded size. At 1.25 a control from 10
  // to 20 gets left 13 and width 25 - 13 = 12, so it ends where a neighbour at 20 begins, at 25.
  // Rounding the width by itself would give 13 and an overlap of one pixel.
  const int left = Scaled(place.left, scale);
  const int top = Scaled(place.top, scale);
  return {left, top, Scaled(place.left + place.width, scale) - left,
          Scaled(place.top + place.height, scale) - top};
}

QString Caption(const ControlInfo& info) {
  return QString::fromLatin1(info.caption);
}

// An entry without an image gets a null icon, which paints nothing.
QIcon Image(ButtonImage image) {
  switch (image) {
    case ButtonImage::kOpen:
      return OpenImage();
    case ButtonImage::kStylesheet:
      return StylesheetImage();
    case ButtonImage::kShellEntry:
      return ShellEntryImage();
    case ButtonImage::kNone:
      break;
  }
  return {};
}

// The width the box would need in `font`, without setting that font on it. initFrom fills in the
// box's present metrics, so they have to be replaced after it; the style then adds the room for
// the indicator and its gap to the size of the text.
int CheckBoxWidth(const QCheckBox* box, const QFont& font) {
  QStyleOptionButton option;
  option.initFrom(box);
  option.fontMetrics = QFontMetrics(font);
  option.text = box->text();
  const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, box->text());
  return box->style()->sizeFromContents(QStyle::CT_CheckBox, &option, text, box).width();
}

// An indent that was not set is negative in Qt and counts as none here.
int LabelWidth(const QLabel* label, const QFont& font) {
  const int indent = label->indent() > 0 ? label->indent() : 0;
  return QFontMetrics(font).horizontalAdvance(label->text()) + 2 * label->frameWidth() + indent;
}

}  // namespace

void TMainForm::CreateControls() {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QString::fromLatin1(kVersionText));
  setWindowIcon(ProgramIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // The layout grows with the desktop's font (see LayoutScale).
  scale_ = LayoutScale(QApplication::font());
  setFixedSize(Scaled(kClientWidth, scale_), Scaled(kClientHeight, scale_));
  setAcceptDrops(true);

  std::vector<std::pair<int, QWidget*>> focusOrder;
  for (const ControlInfo& info : kControls) {
    QWidget* const parent = info.inGroup ? static_cast<QWidget*>(GroupBox1) : this;
    QWidget* control = nullptr;
    switch (info.kind) {
      case ControlKind::kGroupBox:
        control = GroupBox1 = new QGroupBox(Caption(info), parent);
        break;
      case ControlKind::kCheckBox:
        control = new QCheckBox(Caption(info), parent);
        break;
      case ControlKind::kLinkLabel:
        control = new LinkLabel(ToQString(info.caption), parent);
        break;
      case ControlKind::kImageButton:
        control = new FlatImageButton(Image(info.image), Scaled(info.imageSize, scale_),
                                      Caption(info), parent);
        break;
      case ControlKind::kPathPanel: {
        // A long path loses its middle, so that the stylesheet's file name stays in sight.
        auto* panel = new PathLabel(Caption(info), parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setIndent(Scaled(kPanelIndent, scale_));
        control = panel;
        break;
      }
      case ControlKind::kSpinField: {
        auto* field = new SpinField(kMinLengthMinimum, kMinLengthMaximum, parent);
        field->setValue(MinLengthFromText(info.caption));
        control = field;
        break;
      }
      case ControlKind::kProgressBar: {
        auto* bar = new BorderedProgressBar(2, parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        control = bar;
        break;
      }
      case ControlKind::kStatusBar: {
        auto* bar = new QStatusBar(parent);
        bar->setSizeGripEnabled(false);
        control = bar;
        break;
      }
    }
    control->setGeometry(Scaled(info.place, scale_));
    control->setObjectName(QString::fromLatin1(info.name));
    if (*info.hint != '\0') control->setToolTip(QString::fromLatin1(info.hint));
    // Only the options take the keyboard focus, in the table's order ("Include CSS" before
    // "Detect URL's", which stands above it).
    control->setFocusPolicy(info.tabOrder > 0 ? Qt::StrongFocus : Qt::NoFocus);
    if (info.tabOrder > 0) focusOrder.emplace_back(info.tabOrder, control);
  }
  chEntities = static_cast<QCheckBox*>(Control(ControlId::chEntities));
  entlabel = static_cast<LinkLabel*>(Control(ControlId::entlabel));
  chFixBold = static_cast<QCheckBox*>(Control(ControlId::chFixBold));
  chURL = static_cast<QCheckBox*>(Control(ControlId::chURL));
  chIncludeCSS = static_cast<QCheckBox*>(Control(ControlId::chIncludeCSS));
  btSelCSS = static_cast<FlatImageButton*>(Control(ControlId::btSelCSS));
  lbCSS = static_cast<PathLabel*>(Control(ControlId::lbCSS));
  chJoinPara = static_cast<QCheckBox*>(Control(ControlId::chJoinPara));
  spMinLength = static_cast<SpinField*>(Control(ControlId::spMinLength));
  btOpen = static_cast<FlatImageButton*>(Control(ControlId::btOpen));
  ProgressBar = static_cast<BorderedProgressBar*>(Control(ControlId::ProgressBar));
  lbFilename = static_cast<LinkLabel*>(Control(ControlId::lbFilename));
  lbFilename->setAlignment(Qt::AlignCenter);
  lbFilename->setVisible(!lbFilename->text().isEmpty());
  btRegistry = static_cast<FlatImageButton*>(Control(ControlId::btRegistry));
  homeurl = static_cast<LinkLabel*>(Control(ControlId::homeurl));
  StatusBar = static_cast<QStatusBar*>(Control(ControlId::StatusBar));

  // At a larger desktop font the squares of the check boxes and the spin field's arrows grow too.
  // (The style is a child of the window made after the controls, so it goes after them.)
  if (scale_ > 1) {
    auto* style = new ScaledStyle(scale_);
    style->setParent(this);
    for (QWidget* grows : std::initializer_list<QWidget*>{chEntities, chFixBold, chURL,
                                                          chIncludeCSS, chJoinPara, spMinLength}) {
      grows->setStyle(style);
    }
  }

  std::sort(focusOrder.begin(), focusOrder.end());
  for (std::size_t i = 1; i < focusOrder.size(); ++i)
    setTabOrder(focusOrder[i - 1].second, focusOrder[i].second);
  SetAccessibleNames();
  ChooseFont();
}

// The search goes down through the group box too, and gives null when no widget has the name.
QWidget* TMainForm::Control(ControlId id) const {
  return findChild<QWidget*>(QString::fromLatin1(InfoOf(id).name));
}

void TMainForm::SetAccessibleNames() {
  // Captioned controls are named by their captions (the check boxes, the group box, the shortcut
  // button as its caption changes, the links and the path panel by their text). The image
  // buttons get their captions without the ampersand, the controls without a caption a name of
  // what they are; the result link, named by the file name once a job has set it, by what it is
  // until then.
  for (const ControlInfo& info : kControls) {
    if (*info.accessibleName != '\0') {
      Control(info.id)->setAccessibleName(QString::fromLatin1(info.accessibleName));
    }
  }
  lbFilename->setAccessibleDescription(
      QStringLiteral("Click to open the resulting HTML file in your default browser. "
                     "Shift-click to open its folder."));
}

// Tries a font against the widths the controls already have, without applying it, so the geometry
// must be set first. Only widths are compared, and one caption that is too wide rejects the font.
bool TMainForm::CaptionsFit(const QFont& font) const {
  for (const QCheckBox* box : {chEntities, chFixBold, chURL, chIncludeCSS, chJoinPara}) {
    if (CheckBoxWidth(box, font) > box->width()) return false;
  }
  const QFontMetrics metrics(font);
  for (const FlatImageButton* button : {btSelCSS, btOpen, btRegistry}) {
    if (button->widthFor(metrics, button->text()) > button->width()) return false;
  }
  // The font is chosen once while this button's caption can change later, so both captions have to
  // fit, not just the present one.
  for (const char* caption : {kCreateShortcut, kRemoveShortcut}) {
    if (btRegistry->widthFor(metrics, QString::fromLatin1(caption)) > btRegistry->width()) {
      return false;
    }
  }
  for (const QLabel* label : std::initializer_list<const QLabel*>{entlabel, lbCSS}) {
    if (LabelWidth(label, font) > label->width()) return false;
  }
  return true;
}

// The font goes to the window and its children inherit it. The home link is placed afterwards
// because its width is measured in the new font.
void TMainForm::ChooseFont() {
  setFont(ChooseWindowFont(scale_, [this](const QFont& font) { return CaptionsFit(font); }));
  PlaceHomeLink();
}

// Keeps the link's right edge fixed and lets it grow to the left. With the edge at 300 and a place
// 80 wide, a text of 95 starts at 205, while a text of 60 keeps the 80 and starts at 220. Starting
// from the table rather than the present geometry makes repeated calls give the same result.
void TMainForm::PlaceHomeLink() {
  const QRect place = Scaled(InfoOf(ControlId::homeurl).place, scale_);
  const int width =
      std::max(place.width(), homeurl->fontMetrics().horizontalAdvance(homeurl->text()));
  homeurl->setGeometry(Scaled(kHomeLinkRight, scale_) - width, place.top(), width, place.height());
}

}  // namespace quillpress
