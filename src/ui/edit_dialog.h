#pragma once

// The parameter dialog: one controller's network settings, edited on a copy
// of its record (ParamData) and written back only when the user confirms.

#include "controller_store.h"
#include "discovery_packet.h"
#include "network_settings.h"
#include "new_address_check.h"

#include <QDialog>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tessaro::ui {

constexpr int ModalOk = 1;
constexpr int ModalCancel = 2;

class TEditDlgForm : public QDialog {
  Q_OBJECT

public:
  explicit TEditDlgForm(QWidget* mainWindow);

  DiscoveryPacket ParamData{};
  // Every controller of the current search, shown or not, which the settings
  // must not clash with; read when the update is asked for, since replies
  // come in meanwhile.
  const ControllerStore* FoundControllers = nullptr;
  // The adapters of this PC the edited controller was heard through
  // (interface indexes; empty when not known), and every address of this PC.
  std::vector<unsigned> HeardThrough;
  std::vector<std::uint32_t> AdapterAddresses;
  // Asks the segment whether a host holds a new static IP; unset: not asked.
  std::function<NewAddressVerdict(std::uint32_t address)> ProbeAddress;

  // Fills the controls from ParamData, shows the dialog modally and returns
  // ModalOk when the user confirmed an update, ModalCancel otherwise.
  int DoExecute();
  void SetupForm();

  QLabel* Label1;
  QLineEdit* MacAddrEdit;
  QRadioButton* AutoIpRadio;
  QGroupBox* GroupBox1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* IpAddrEdit;
  QLineEdit* SubnetEdit;
  QLineEdit* GatewayEdit;
  QRadioButton* StaticIpRadio;
  QPushButton* UpdateBtn;
  QPushButton* CancelBtn;
  QGroupBox* GroupBox2;
  QLabel* Label5;
  QLineEdit* PJLinkEdit;

  void done(int result) override;
  void reject() override;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void AutoIpRadioClick();
  void UpdateBtnClick();
  // The address fields' key filter; true when the event is used up.
  bool IpAddrEditKeyPress(QEvent* event);
  // The controller and each setting that changes, old → new, one a line.
  QString ChangesText(const NetworkSettings& before, const NetworkSettings& after) const;
  // Whether the update goes on after asking the segment about a new IP; the
  // text that the confirmation adds when the address could not be asked.
  bool NewIpMayBeTaken(const NetworkSettings& settings, QString& unchecked);
  void UpdateRadioTabStops();
  void PlaceAndFocus();

  bool shownBefore_ = false;
  QPoint lastPosition_;
  QPointer<QWidget> lastFocus_;
};

} // namespace tessaro::ui
