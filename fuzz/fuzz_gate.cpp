// Any sequence of datagrams through the reply gate into the device table and
// the list's cell texts, with the reply window open. Runs in a private
// network namespace: opening the window sends one search request there.

#include "device_row.h"
#include "fuzz_check.h"
#include "private_network.h"
#include "request_cycle.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using namespace tessaro;

using tessaro::fuzz::Check;

namespace {

RequestCycle* cycle = nullptr;

void CheckRows() {
  const DeviceTable& table = cycle->Devices();
  Check(table.DeviceCount() >= 0 && table.DeviceCount() <= MaxDevices, "device count within 0..32");
  for (int i = 0; i < table.DeviceCount(); ++i) {
    const DiscoveryPacket& slot = table.Slot(i);
    Check(IsDiscoveryPacket(slot.data(), slot.size()), "every slot holds a discovery packet");
    Check(ClassifyPacket(slot) != PacketKind::Other, "every slot holds a reply");
    const DeviceRow row = MakeDeviceRow(i, slot);
    Check(row[1].size() == 17, "MAC text of 17 characters");
    Check(row[2].size() >= 7 && row[2].size() <= 15, "IPv4 text of 7 to 15 characters");
    Check(row[7].size() <= InfoSize && row[7].find(u'\0') == std::u16string::npos, "information cut at its zero");
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string why = WhyNotPrivateNetwork();
  if (!why.empty()) {
    std::fprintf(stderr, "refusing to run: %s (use scripts/fuzz.sh)\n", why.c_str());
    std::exit(1);
  }
  static QCoreApplication app(*argc, *argv);
  cycle = new RequestCycle;
  QObject::connect(cycle, &RequestCycle::DeviceListChanged, CheckRows);
  cycle->Start();
  // The event loop never runs here, so the window stays open.
  cycle->SendSearchRequest();
  return 0;
}

// Input: datagrams, each a two-byte length (modulo 9001) and its bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cycle->ClearDevices();
  while (size >= 2) {
    std::size_t length = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % 9001;
    data += 2;
    size -= 2;
    length = std::min(length, size);
    cycle->AcceptDatagram({data, length});
    data += length;
    size -= length;
  }
  CheckRows();
  return 0;
}
