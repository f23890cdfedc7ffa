// The main window's controls: their places, captions, hints, tab order, and the window's font.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>

#include "base/build_info.h"
#include "engine/convert.h"
#include "ui/Main.h"
#include "ui/flat_image_button.h"
#include "ui/icons.h"
#include "ui/link_label.h"
#include "ui/path_label.h"
#include "ui/progress_bar.h"
#include "ui/spin_field.h"
#include "ui/text.h"
#include "ui/window_font.h"

namespace quillpress {

namespace {

constexpr int kClientWidth = 485;
constexpr int kClientHeight = 261;
// The home link ends here; a longer address grows to the left.
constexpr int kHomeLinkRight = 477;
constexpr int kPanelIndent = 3;

QCheckBox* CheckBox(QWidget* parent, const char* caption, QRect place) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setGeometry(place);
  return box;
}

// A hint of several lines.
QString Hint(std::initializer_list<const char*> lines) {
  QStringList joined;
  for (const char* line : lines)
    joined << QString::fromLatin1(line);
  return joined.join(u'\n');
}

int CheckBoxWidth(const QCheckBox* box, const QFont& font) {
  QStyleOptionButton option;
  option.initFrom(box);
  option.fontMetrics = QFontMetrics(font);
  option.text = box->text();
  const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, box->text());
  return box->style()->sizeFromContents(QStyle::CT_CheckBox, &option, text, box).width();
}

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
  setFixedSize(kClientWidth, kClientHeight);
  setAcceptDrops(true);

  GroupBox1 = new QGroupBox(QStringLiteral("Options"), this);
  GroupBox1->setGeometry(4, 4, 477, 145);

  chEntities = CheckBox(GroupBox1, "Create HTML entities", {12, 20, 129, 17});
  chEntities->setToolTip(Hint({
      "Replaces certain characters with their HTML entities.",
      "Note that critical entities (<,>,\",&) are always replaced!",
      "",
      "Generally it is useless as modern browsers support those characters",
      "in their native mode. Also, using entities increases file size considerably,",
      "up to 30...40%.",
      "Do not enable that if you plan to convert the HTML to Rocket E-Book (REB)",
      "format (.rb), as conversion tools do not support all entities.",
      "",
      "Also, replacing entities is really really slow....",
  }));

  // Its hint, "Edit entity list in Notepad", is switched off.
  entlabel = new LinkLabel(QStringLiteral("Edit entity list"), GroupBox1);
  entlabel->setGeometry(148, 20, 61, 13);

  chFixBold = CheckBox(GroupBox1, "Fix *bold* and _italic_", {12, 44, 137, 17});
  chFixBold->setToolTip(Hint({
      "Some text files have italics marked with underscores and bold text with ",
      "asterisks. If enabled, then quillpress will replace those with appropriate HTML",
      "tags.",
  }));

  chURL = CheckBox(GroupBox1, "Detect URL's", {12, 68, 97, 17});
  chURL->setToolTip(Hint({"Attempts to detect URL's (using HTTP and WWW) and create hyperlinks."}));

  chIncludeCSS = CheckBox(GroupBox1, "Include CSS", {12, 92, 81, 17});
  chIncludeCSS->setToolTip(Hint({"Includes your own stylesheet to the HTML. "}));

  btSelCSS = new FlatImageButton(StylesheetImage(), 16, QStringLiteral("&Specify CSS"), GroupBox1);
  btSelCSS->setGeometry(100, 88, 93, 21);

  // A long path loses its middle, so that the stylesheet's file name stays in sight.
  lbCSS = new PathLabel(QStringLiteral("No CSS specified"), GroupBox1);
  lbCSS->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lbCSS->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lbCSS->setIndent(kPanelIndent);
  lbCSS->setGeometry(196, 88, 277, 21);

  chJoinPara =
      CheckBox(GroupBox1, "Attempt to join paragraphs, minimum line length:", {12, 116, 249, 17});
  chJoinPara->setToolTip(Hint({
      "Attempts to re-join paragraphs.",
      "Surprisingly accurate, if correct minimum line length is used.",
  }));

  spMinLength = new SpinField(1, 3000, GroupBox1);
  spMinLength->setGeometry(260, 112, 65, 22);
  spMinLength->setValue(50);

  btOpen = new FlatImageButton(OpenImage(), 20, QStringLiteral("&Open and convert"), this);
  btOpen->setGeometry(0, 160, 129, 29);

  ProgressBar = new BorderedProgressBar(2, this);
  ProgressBar->setGeometry(132, 167, 345, 17);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);

  // Its hint, "Click to open the resulting HTML file in your default browser." / "Shift-click
  // to open folder in Explorer", is switched off.
  lbFilename = new LinkLabel(QString(), this);
  lbFilename->setAlignment(Qt::AlignCenter);
  lbFilename->setGeometry(0, 196, 477, 13);

  btRegistry =
      new FlatImageButton(ShellEntryImage(), 16, QString::fromLatin1(kCreateShortcut), this);
  btRegistry->setGeometry(4, 216, 145, 21);
  btRegistry->setToolTip(Hint({
      "Create or remove quillpress shortcut to the right-click menu of .txt files in",
      "Windows Explorer. Note that current conversion settings will be used and",
      "this window won't be available.",
  }));

  homeurl = new LinkLabel(ToQString(kHomePageAddress), this);
  homeurl->setGeometry(368, 220, 109, 13);

  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);
  StatusBar->setGeometry(0, 242, kClientWidth, 19);

  // Every control carries its name as its object name.
  const std::pair<QObject*, const char*> names[] = {
      {GroupBox1, "GroupBox1"},     {chEntities, "chEntities"}, {entlabel, "entlabel"},
      {chFixBold, "chFixBold"},     {chURL, "chURL"},           {chIncludeCSS, "chIncludeCSS"},
      {btSelCSS, "btSelCSS"},       {lbCSS, "lbCSS"},           {chJoinPara, "chJoinPara"},
      {spMinLength, "spMinLength"}, {btOpen, "btOpen"},         {ProgressBar, "ProgressBar"},
      {lbFilename, "lbFilename"},   {btRegistry, "btRegistry"}, {homeurl, "homeurl"},
      {StatusBar, "StatusBar"},
  };
  for (const auto& [control, name] : names)
    control->setObjectName(QString::fromLatin1(name));

  // Only the options take the keyboard focus, in this order ("Include CSS" before "Detect
  // URL's", which stands above it).
  for (QWidget* control :
       std::initializer_list<QWidget*>{GroupBox1, entlabel, btSelCSS, lbCSS, btOpen, ProgressBar,
                                       lbFilename, btRegistry, homeurl, StatusBar}) {
    control->setFocusPolicy(Qt::NoFocus);
  }
  QWidget* const focusOrder[] = {chEntities, chFixBold,  chIncludeCSS,
                                 chURL,      chJoinPara, spMinLength};
  for (QWidget* control : focusOrder)
    control->setFocusPolicy(Qt::StrongFocus);
  for (std::size_t i = 1; i < std::size(focusOrder); ++i) {
    setTabOrder(focusOrder[i - 1], focusOrder[i]);
  }
  SetAccessibleNames();
  ChooseFont();
}

void TMainForm::SetAccessibleNames() {
  // Captioned controls are named by their captions (the check boxes, the group box, the shortcut
  // button as its caption changes, the links and the path panel by their text). The image
  // buttons get their captions without the ampersand, the controls without a caption a name of
  // what they are; the result link, named by the file name once a job has set it, by what it is
  // until then.
  const std::pair<QWidget*, const char*> names[] = {
      {btSelCSS, "Specify CSS"}, {spMinLength, "Minimum line length"}, {btOpen, "Open and convert"},
      {ProgressBar, "Progress"}, {lbFilename, "Resulting HTML file"},  {StatusBar, "Status"},
  };
  for (const auto& [control, name] : names)
    control->setAccessibleName(QString::fromLatin1(name));
  lbFilename->setAccessibleDescription(
      QStringLiteral("Click to open the resulting HTML file in your default browser. "
                     "Shift-click to open its folder."));
}

bool TMainForm::CaptionsFit(const QFont& font) const {
  for (const QCheckBox* box : {chEntities, chFixBold, chURL, chIncludeCSS, chJoinPara}) {
    if (CheckBoxWidth(box, font) > box->width()) return false;
  }
  const QFontMetrics metrics(font);
  for (const FlatImageButton* button : {btSelCSS, btOpen, btRegistry}) {
    if (button->widthFor(metrics, button->text()) > button->width()) return false;
  }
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

void TMainForm::ChooseFont() {
  setFont(ChooseWindowFont([this](const QFont& font) { return CaptionsFit(font); }));
  PlaceHomeLink();
}

void TMainForm::PlaceHomeLink() {
  const int width = std::max(109, homeurl->fontMetrics().horizontalAdvance(homeurl->text()));
  homeurl->setGeometry(kHomeLinkRight - width, 220, width, 13);
}

}  // namespace quillpress
