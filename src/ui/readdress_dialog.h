#pragma once

// The dialog that readdresses several controllers at once: DHCP for all, or a
// first IP address, a mask and a gateway for all, the projector addresses
// kept or numbered from a first one.

#include "readdress.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessaro::ui {

class ReaddressDialog : public QDialog {
  Q_OBJECT

public:
  explicit ReaddressDialog(QWidget* mainWindow);

  // Shows the dialog for `count` controllers, its fields filled from the
  // first one's settings; what was asked for, or none when cancelled.
  std::optional<ReaddressSettings> Ask(int count, const NetworkSettings& first);

  QRadioButton* DhcpRadio;
  QRadioButton* StaticRadio;
  QLineEdit* FirstIpEdit;
  QLineEdit* MaskEdit;
  QLineEdit* GatewayEdit;
  QCheckBox* NumberProjectorsBox;
  QLineEdit* FirstPJLinkEdit;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;

private:
  void OkBtnClick();
  void ShowChoices();

  QLabel* countLabel_;
  std::optional<ReaddressSettings> asked_;
};

} // namespace tessaro::ui
