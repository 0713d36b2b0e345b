// Any sequence of datagrams through the reply gate into the device table and
// the list's cell texts, with the reply window open. No socket is opened.

#include "device_row.h"
#include "device_table.h"
#include "fuzz_check.h"
#include "reply_gate.h"

using namespace tessaro;

using tessaro::fuzz::Check;

namespace {

void CheckRows(const DeviceTable& table) {
  Check(table.DeviceCount() >= 0 && table.DeviceCount() <= MaxDevices, "device count within 0..32");
  for (int i = 0; i < table.DeviceCount(); ++i) {
    const DiscoveryPacket& slot = table.Slot(i).Record;
    Check(IsDiscoveryPacket(slot.data(), slot.size()), "every slot holds a discovery packet");
    Check(ClassifyPacket(slot) != PacketKind::Other, "every slot holds a reply");
    const DeviceRow row = MakeDeviceRow(i, slot);
    Check(row[MacColumn].size() == 17, "MAC text of 17 characters");
    Check(row[IpColumn].size() >= 7 && row[IpColumn].size() <= 15, "IPv4 text of 7 to 15 characters");
    Check(row[InfoColumn].size() <= InfoSize && row[InfoColumn].find(u'\0') == std::u16string::npos,
          "information cut at its zero");
  }
}

} // namespace

// Input: datagrams, each a two-byte length (modulo 9001) and its bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DeviceTable devices([](int) {});
  while (size >= 2) {
    std::size_t length = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % 9001;
    data += 2;
    size -= 2;
    length = std::min(length, size);
    const auto admitted = AdmitReply({data, length}, true);
    Check(admitted.has_value() == (length == PacketSize && IsDiscoveryPacket(data, length)),
          "exactly the datagrams of one discovery packet pass");
    Check(!AdmitReply({data, length}, false), "nothing passes outside a reply window");
    if (admitted) {
      devices.HandleReply(*admitted);
    }
    CheckRows(devices);
    data += length;
    size -= length;
  }
  return 0;
}
