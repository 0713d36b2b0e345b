#include "clash_warning.h"

#include "address_text.h"

#include <QCoreApplication>

namespace tessaro::ui {
namespace {

// Whole sentences, one for each refused field and what the address is held
// as, so that each language orders its words as it must.
QString Sentence(SettingsField field, SettingsField heldAs) {
  const bool pjlink = field == SettingsField::PJLink;
  switch (heldAs) {
  case SettingsField::Gateway:
    return pjlink ? QCoreApplication::translate("ClashWarning", "PJLink IP address %1 is the gateway of %2.")
                  : QCoreApplication::translate("ClashWarning", "IP address %1 is the gateway of %2.");
  case SettingsField::PJLink:
    return pjlink
               ? QCoreApplication::translate("ClashWarning",
                                             "PJLink IP address %1 is the projector (PJLink) address of %2.")
               : QCoreApplication::translate("ClashWarning", "IP address %1 is the projector (PJLink) address of %2.");
  case SettingsField::Ip:
  case SettingsField::Mask: // nothing clashes with a mask
    break;
  }
  return pjlink ? QCoreApplication::translate("ClashWarning", "PJLink IP address %1 is the IP address of %2.")
                : QCoreApplication::translate("ClashWarning", "IP address %1 is the IP address of %2.");
}

} // namespace

QString ClashWarning(SettingsField field, std::uint32_t address, const Clash& clash) {
  const QString addressText = QString::fromStdU16String(FormatIpv4(address));
  if (clash.ThisPc) {
    return QCoreApplication::translate("ClashWarning", "IP address %1 is an address of this PC.").arg(addressText);
  }
  return Sentence(field, clash.HeldAs).arg(addressText, QString::fromStdU16String(FormatMac(clash.By)));
}

} // namespace tessaro::ui
