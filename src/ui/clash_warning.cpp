#include "clash_warning.h"

#include "address_text.h"

namespace tessaro::ui {

QString ClashWarning(SettingsField field, std::uint32_t address, const Clash& clash) {
  if (clash.ThisPc) {
    return QStringLiteral("IPアドレス %1 はこの PC のアドレスです。")
        .arg(QString::fromStdU16String(FormatIpv4(address)));
  }
  const QString refused =
      field == SettingsField::PJLink ? QStringLiteral("PJLink IPアドレス") : QStringLiteral("IPアドレス");
  QString heldAs;
  switch (clash.HeldAs) {
  case SettingsField::Gateway:
    heldAs = QStringLiteral("ゲートウェイ");
    break;
  case SettingsField::PJLink:
    heldAs = QStringLiteral("プロジェクター（PJLink）のアドレス");
    break;
  case SettingsField::Ip:
  case SettingsField::Mask: // nothing clashes with a mask
    heldAs = QStringLiteral(" IPアドレス");
    break;
  }
  return QStringLiteral("%1 %2 は %3 の%4です。")
      .arg(refused, QString::fromStdU16String(FormatIpv4(address)), QString::fromStdU16String(FormatMac(clash.By)),
           heldAs);
}

} // namespace tessaro::ui
