/*
 * Keeps no number of its own: the line edit's text is the only state, and value() reads it anew
 * each time. Typing is checked by validate for its form, while stepBy and clampToRange bring the
 * number into the range.
 */
#include "ui/qt/spin_field.h"

#include <QLineEdit>
#include <algorithm>

#include "ui/min_length.h"
#include "ui/qt/text.h"

namespace quillpress {

SpinField::SpinField(int minimum, int maximum, QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum) {
  // Set before the signal is connected, so construction does not report a change.
  setValue(minimum);
  connect(lineEdit(), &QLineEdit::textChanged, this, &SpinField::changed);
}

int SpinField::value() const {
  return MinLengthFromText(FromQString(text()));
}

void SpinField::setValue(int value) {
  const QString newText = QString::number(value);
  // Skipping an equal text avoids resetting the line edit and its cursor.
  if (text() != newText) lineEdit()->setText(newText);
}

void SpinField::clampToRange() {
  setValue(std::clamp(value(), minimum_, maximum_));
}

void SpinField::stepBy(int steps) {
  // The sum is made in a wider type so that a large step cannot overflow before it is clamped.
  const long long next = static_cast<long long>(value()) + steps;
  setValue(static_cast<int>(std::clamp<long long>(next, minimum_, maximum_)));
  selectAll();
}

QValidator::State SpinField::validate(QString& input, int&) const {
  return AcceptableMinLengthText(FromQString(input)) ? QValidator::Acceptable : QValidator::Invalid;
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
  emit left();
}

}  // namespace quillpress
