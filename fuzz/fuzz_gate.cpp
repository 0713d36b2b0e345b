// Any sequence of datagrams through the reply gate into the store of
// controllers found and the list's cell texts, with the reply window open.
// No socket is opened.

#include "controller_store.h"
#include "device_row.h"
#include "fuzz_check.h"
#include "reply_gate.h"

using namespace tessaro;

using tessaro::fuzz::Check;

namespace {

void CheckRows(const ControllerStore& store) {
  Check(store.Found().size() <= MaxControllersKept, "controllers within the store's bound");
  for (std::size_t i = 0; i < store.Found().size(); ++i) {
    const DiscoveryPacket& slot = store.Found()[i].Record;
    Check(IsDiscoveryPacket(slot.data(), slot.size()), "every controller holds a discovery packet");
    Check(ClassifyPacket(slot) == PacketKind::SearchReply, "every controller holds a search reply");
    Check(store.Find(MacOf(slot)) == &store.Found()[i], "one controller per MAC");
    const DeviceRow row = MakeDeviceRow(static_cast<int>(i), slot);
    Check(row[MacColumn].size() == 17, "MAC text of 17 characters");
    Check(row[IpColumn].size() >= 7 && row[IpColumn].size() <= 15, "IPv4 text of 7 to 15 characters");
    Check(row[InfoColumn].size() <= InfoSize && row[InfoColumn].find(u'\0') == std::u16string::npos,
          "information cut at its zero");
  }
}

} // namespace

// Input: datagrams, each a two-byte length (modulo 9001) and its bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ControllerStore devices;
  while (size >= 2) {
    std::size_t length = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % 9001;
    data += 2;
    size -= 2;
    length = std::min(length, size);
    const auto admitted = AdmitReply({data, length}, true);
    Check(admitted.has_value() == (length == PacketSize && IsDiscoveryPacket(data, length)),
          "exactly the datagrams of one discovery packet pass");
    Check(!AdmitReply({data, length}, false), "nothing passes outside a reply window");
    // As the window takes them: a search reply adds or replaces its MAC's
    // controller, a set reply changes the settings of the one it names.
    if (admitted && ClassifyPacket(*admitted) == PacketKind::SearchReply) {
      devices.Add(*admitted);
    } else if (admitted && ClassifyPacket(*admitted) == PacketKind::SetReply) {
      devices.TakeSetReply(*admitted, 0);
    }
    CheckRows(devices);
    data += length;
    size -= length;
  }
  return 0;
}
