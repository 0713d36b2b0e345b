#pragma once

// An address field as every dialog of the window has it: digits and dots; a
// text that comes without a key (pasted, dropped, committed by an input
// method) is taken whole, without the white space around it and with
// full-width digits and dots as ASCII, or refused whole with a balloon.

class QLineEdit;
class QString;
class QWidget;

namespace tessaro::ui {

QLineEdit* NewAddressField(QWidget* parent);

// What a text means in an address field: full-width digits and dots (a
// Japanese input method's) as their ASCII forms, and without the white space
// and line ends around it (a spreadsheet cell carries them).
QString AddressFieldForm(const QString& text);

// Whether a field's text holds digits and dots only.
bool AddressFieldText(const QString& text);

// Says at the field that it takes digits and dots only.
void ShowDigitsAndDotsOnly(QLineEdit& field);

} // namespace tessaro::ui
