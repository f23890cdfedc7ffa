#pragma once

#include <QAbstractSpinBox>

namespace quillpress {

// A number field with up/down arrows over a range. Unlike QSpinBox, the text may leave the range
// while the user types (every change is reported with `changed`); leaving the field is reported
// with `left`, for its owner to bring the value into the range. The text is read by the minimum
// line length field's rule (ui/min_length.h): one that is not a number counts as the minimum.
//
// The value and the range are properties, by the names Qt's accessibility reads a spin box's value
// interface from, so that a screen reader reads the number shown and its limits.
class SpinField : public QAbstractSpinBox {
  Q_OBJECT
  Q_PROPERTY(int value READ value WRITE setValue)
  Q_PROPERTY(int minimum READ minimum CONSTANT)
  Q_PROPERTY(int maximum READ maximum CONSTANT)

 public:
  SpinField(int minimum, int maximum, QWidget* parent = nullptr);

  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }

  // The number the text holds, or kMinLengthMinimum when it holds none.
  int value() const;
  void setValue(int value);
  // Sets a value outside the range, or a text that is not a number, to the nearer limit.
  void clampToRange();

  void stepBy(int steps) override;

 signals:
  // The text changed, by typing, by the arrows or by setValue.
  void changed();
  // The field lost the keyboard focus.
  void left();

 protected:
  QValidator::State validate(QString& input, int& position) const override;
  StepEnabled stepEnabled() const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int minimum_;
  int maximum_;
};

}  // namespace quillpress
