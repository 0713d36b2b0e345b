#include "field_warning.h"

namespace tessaro {

const char* FieldWarning(SettingsField field) {
  switch (field) {
  case SettingsField::Ip:
    return "IPアドレスを正しく設定して下さい。";
  case SettingsField::Mask:
    return "サブネットマスクを正しく設定して下さい。";
  case SettingsField::Gateway:
    return "ゲートウェイアドレスを正しく設定して下さい。";
  case SettingsField::PJLink:
    break;
  }
  return "PJLinkのIPアドレスを正しく設定して下さい。";
}

} // namespace tessaro
