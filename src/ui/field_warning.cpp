#include "field_warning.h"

#include <QCoreApplication>

namespace tessaro::ui {

QString FieldWarning(SettingsField field) {
  switch (field) {
  case SettingsField::Ip:
    return QCoreApplication::translate("FieldWarning", "Enter a valid IP address.");
  case SettingsField::Mask:
    return QCoreApplication::translate("FieldWarning", "Enter a valid subnet mask.");
  case SettingsField::Gateway:
    return QCoreApplication::translate("FieldWarning", "Enter a valid gateway address.");
  case SettingsField::PJLink:
    break;
  }
  return QCoreApplication::translate("FieldWarning", "Enter a valid PJLink IP address.");
}

} // namespace tessaro::ui
