/*
 * A whole-number field whose text is its one record of the current number: value() parses it and
 * setValue() writes it. Typing may leave it empty or out of range for a while; stepping and losing
 * the focus bring it back between minimum_ and maximum_.
 */
#include "ui/spin_field.h"

#include <QLineEdit>
#include <algorithm>

namespace quillpress {

namespace {

// An optional minus sign and up to nine digits: enough for the range, and never an overflow.
constexpr int kMaxDigits = 9;

}  // namespace

SpinField::SpinField(int minimum, int maximum, QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum) {
  setValue(minimum);
  connect(lineEdit(), &QLineEdit::textChanged, this, &SpinField::changed);
}

int SpinField::value() const {
  bool ok = false;
  // An empty text or a lone "-" passes validate() but is no number, and counts as the minimum.
  const int number = text().trimmed().toInt(&ok);
  return ok ? number : minimum_;
}

void SpinField::setValue(int value) {
  const QString newText = QString::number(value);
  // Setting an equal text again would still move the cursor and drop the selection.
  if (text() != newText) lineEdit()->setText(newText);
}

void SpinField::clampToRange() {
  setValue(std::clamp(value(), minimum_, maximum_));
}

void SpinField::stepBy(int steps) {
  // The sum is made in long long, where no int step can overflow it. With a maximum of 200, a
  // typed 250 and one step up give 251, then 200.
  const long long next = static_cast<long long>(value()) + steps;
  setValue(static_cast<int>(std::clamp<long long>(next, minimum_, maximum_)));
  selectAll();
}

QValidator::State SpinField::validate(QString& input, int&) const {
  qsizetype i = input.startsWith(u'-') ? 1 : 0;
  if (input.size() - i > kMaxDigits) return QValidator::Invalid;
  for (; i < input.size(); ++i) {
    const QChar c = input.at(i);
    if (c < u'0' || c > u'9') return QValidator::Invalid;
  }
  return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const {
  const int current = value();
  StepEnabled enabled = StepNone;
  if (current < maximum_) enabled |= StepUpEnabled;
  if (current > minimum_) enabled |= StepDownEnabled;
  return enabled;
}

void SpinField::focusOutEvent(QFocusEvent* event) {
  QAbstractSpinBox::focusOutEvent(event);
  clampToRange();
}

}  // namespace quillpress
