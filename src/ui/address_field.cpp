#include "address_field.h"

#include "address_text.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QToolTip>
#include <QValidator>

#include <algorithm>

namespace tessaro::ui {
namespace {

constexpr int AddressMaxLength = 15;
// Room for a pasted address with white space around it, which is taken off
// before the field's rule (and its length) applies.
constexpr int AddressRoom = 64;

// A text that reaches an address field without a key is taken whole or
// refused whole, so that a mistyped letter never leaves another address behind.
class AddressFieldValidator : public QValidator {
public:
  explicit AddressFieldValidator(QLineEdit& field) : QValidator(&field), field_(field) {}
  State validate(QString& input, int& position) const override {
    const QString taken = AddressFieldForm(input);
    if (!AddressFieldText(taken)) {
      ShowDigitsAndDotsOnly(field_);
      return Invalid;
    }
    if (taken.size() > AddressMaxLength) {
      return Invalid; // as a full field takes no more
    }
    if (taken != input) {
      input = taken;
      position = static_cast<int>(taken.size());
    }
    return Acceptable;
  }

private:
  QLineEdit& field_;
};

} // namespace

bool AddressFieldText(const QString& text) {
  return std::ranges::all_of(text, [](QChar c) { return c.unicode() >= 32 && IsAllowedAddressKey(c.unicode()); });
}

QString AddressFieldForm(const QString& text) { return text.normalized(QString::NormalizationForm_KC).trimmed(); }

QLineEdit* NewAddressField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setMaxLength(AddressRoom);
  // An input method gives digits, not a composition to convert.
  field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  field->setValidator(new AddressFieldValidator(*field));
  return field;
}

void ShowDigitsAndDotsOnly(QLineEdit& field) {
  QToolTip::showText(
      field.mapToGlobal(QPoint(0, field.height())),
      QCoreApplication::translate("tessaro::ui::TEditDlgForm", "Only digits and dots (.) can be entered here."),
      &field);
}

} // namespace tessaro::ui
