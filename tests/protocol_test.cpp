#include "device_row.h"
#include "device_table.h"
#include "discovery_packet.h"
#include "network_settings.h"
#include "reply_gate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace tessaro;

namespace {

DiscoveryPacket Reply(std::uint8_t command, std::uint8_t macLast, std::uint8_t fill = 0) {
  DiscoveryPacket p{};
  p.fill(fill);
  std::copy(PacketSignature.begin(), PacketSignature.end(), p.begin());
  p[DirectionOffset] = DirReply;
  p[CommandOffset] = command;
  const std::uint8_t mac[] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, macLast};
  std::copy(std::begin(mac), std::end(mac), p.begin() + MacOffset);
  return p;
}

struct TableFixture : ::testing::Test {
  int refreshes = 0;
  DeviceTable table{[this] { ++refreshes; }};
};

} // namespace

TEST(DiscoveryPacket, SearchRequestIsTheTemplateWithSearchCommand) {
  const DiscoveryPacket p = BuildSearchRequest();
  EXPECT_EQ(0, std::memcmp(p.data(), "QORV DISCOVERY  \x00\x03ZQ-DC810      ", 32));
  for (std::size_t i = 32; i < PacketSize; ++i) {
    EXPECT_EQ(p[i], 0) << i;
  }
}

TEST(DiscoveryPacket, SetRequestChangesOnlyDirectionAndCommand) {
  DiscoveryPacket record;
  for (std::size_t i = 0; i < PacketSize; ++i) {
    record[i] = static_cast<std::uint8_t>(0xA0 + i);
  }
  const DiscoveryPacket request = BuildSetRequest(record);
  for (std::size_t i = 0; i < PacketSize; ++i) {
    if (i == DirectionOffset) {
      EXPECT_EQ(request[i], DirRequest);
    } else if (i == CommandOffset) {
      EXPECT_EQ(request[i], CmdSetNetwork);
    } else {
      EXPECT_EQ(request[i], record[i]) << i;
    }
  }
}

TEST(DiscoveryPacket, GateAcceptsExactly64BytesWithTheSignature) {
  std::vector<std::uint8_t> bytes(65, 0);
  std::copy(PacketSignature.begin(), PacketSignature.end(), bytes.begin());
  EXPECT_TRUE(IsDiscoveryPacket(bytes.data(), 64));
  EXPECT_FALSE(IsDiscoveryPacket(bytes.data(), 63));
  EXPECT_FALSE(IsDiscoveryPacket(bytes.data(), 65));
  EXPECT_FALSE(IsDiscoveryPacket(bytes.data(), 0));

  auto lower = bytes;
  std::memcpy(lower.data(), "qorv discovery  ", 16);
  EXPECT_FALSE(IsDiscoveryPacket(lower.data(), 64));
  auto shifted = bytes;
  std::memcpy(shifted.data(), "QORV DISCOVERY X", 16);
  EXPECT_FALSE(IsDiscoveryPacket(shifted.data(), 64));
}

TEST(DiscoveryPacket, OnlyRepliesWithKnownCommandsAreClassified) {
  EXPECT_EQ(ClassifyPacket(Reply(CmdSearch, 1)), PacketKind::SearchReply);
  EXPECT_EQ(ClassifyPacket(Reply(CmdSetNetwork, 1)), PacketKind::SetReply);
  EXPECT_EQ(ClassifyPacket(Reply(5, 1)), PacketKind::Other);
  EXPECT_EQ(ClassifyPacket(BuildSearchRequest()), PacketKind::Other);
  EXPECT_EQ(ClassifyPacket(BuildSetRequest(Reply(CmdSearch, 1))), PacketKind::Other);
  auto direction2 = Reply(CmdSearch, 1);
  direction2[DirectionOffset] = 2;
  EXPECT_EQ(ClassifyPacket(direction2), PacketKind::Other);
}

TEST(DiscoveryPacket, StoreIpv4WritesMostSignificantByteFirst) {
  DiscoveryPacket p{};
  StoreIpv4(p, IpOffset, 0xC0A8000A);
  EXPECT_EQ(p[IpOffset], 192);
  EXPECT_EQ(p[IpOffset + 1], 168);
  EXPECT_EQ(p[IpOffset + 2], 0);
  EXPECT_EQ(p[IpOffset + 3], 10);
  EXPECT_EQ(p[IpOffset + 4], 0);
}

TEST_F(TableFixture, SearchRepliesAppendInOrderUpToThirtyTwo) {
  for (int i = 0; i < 33; ++i) {
    table.HandleReply(Reply(CmdSearch, static_cast<std::uint8_t>(i)));
  }
  EXPECT_EQ(table.DeviceCount(), 32);
  EXPECT_EQ(refreshes, 32);
  EXPECT_EQ(table.Slot(31)[MacOffset + 5], 31);

  table.Clear();
  EXPECT_EQ(table.DeviceCount(), 0);
  EXPECT_EQ(refreshes, 33); // the clearing is a change
  table.Clear();
  EXPECT_EQ(refreshes, 33); // clearing an empty table is none
  table.HandleReply(Reply(CmdSearch, 7));
  table.HandleReply(Reply(CmdSearch, 7));
  EXPECT_EQ(table.DeviceCount(), 2);
}

TEST_F(TableFixture, SetReplyReplacesTheFirstSlotWithItsMac) {
  for (std::uint8_t mac : {1, 2, 9, 3, 4, 9}) {
    table.HandleReply(Reply(CmdSearch, mac));
  }
  const int before = refreshes;
  const DiscoveryPacket update = Reply(CmdSetNetwork, 9, 0x5A);
  table.HandleReply(update);
  EXPECT_EQ(refreshes, before + 1);
  EXPECT_EQ(table.Slot(2), update);
  EXPECT_EQ(table.Slot(5), Reply(CmdSearch, 9));
  EXPECT_EQ(table.DeviceCount(), 6);
}

TEST_F(TableFixture, UnknownMacsRequestsAndOtherCommandsChangeNothing) {
  table.HandleReply(Reply(CmdSetNetwork, 1));
  table.HandleReply(Reply(CmdSearch, 1));
  const DiscoveryPacket kept = table.Slot(0);
  table.HandleReply(Reply(CmdSetNetwork, 2));
  table.HandleReply(BuildSearchRequest());
  table.HandleReply(BuildSetRequest(Reply(CmdSearch, 1, 0x77)));
  table.HandleReply(Reply(9, 1));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(table.DeviceCount(), 1);
  EXPECT_EQ(table.Slot(0), kept);
}

TEST_F(TableFixture, GateLetsOnlyWholePacketsThroughAndOnlyWhileAWindowIsOpen) {
  const DiscoveryPacket reply = Reply(CmdSearch, 1);
  std::vector<std::uint8_t> longer(reply.begin(), reply.end());
  longer.push_back(0);
  EXPECT_FALSE(AdmitReply(reply, false, table)) << "outside a window";
  EXPECT_FALSE(AdmitReply(std::span(reply).first(63), true, table));
  EXPECT_FALSE(AdmitReply(longer, true, table));
  EXPECT_FALSE(AdmitReply({}, true, table));
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(table.DeviceCount(), 0);

  EXPECT_EQ(AdmitReply(reply, true, table), reply);
  EXPECT_EQ(table.DeviceCount(), 1);
  // A request passes the gate (it is a packet) and the table ignores it.
  EXPECT_EQ(AdmitReply(BuildSearchRequest(), true, table), BuildSearchRequest());
  EXPECT_EQ(table.DeviceCount(), 1);
}

TEST(DeviceRow, CellTextsFollowTheListColumns) {
  DiscoveryPacket p = Reply(CmdSearch, 0x5E);
  StoreIpv4(p, IpOffset, 0xC0A8000A);
  StoreIpv4(p, MaskOffset, 0xFFFFFF00);
  StoreIpv4(p, GatewayOffset, 0xC0A80001);
  StoreIpv4(p, PJLinkOffset, 0xC0A80064);
  std::memcpy(p.data() + InfoOffset, "AB\xE9", 3);
  const DeviceRow row = MakeDeviceRow(4, p);
  EXPECT_EQ(row[0], u"5");
  EXPECT_EQ(row[1], u"00-1A-2B-3C-4D-5E");
  EXPECT_EQ(row[2], u"192.168.0.10");
  EXPECT_EQ(row[3], u"255.255.255.0");
  EXPECT_EQ(row[4], u"192.168.0.1");
  EXPECT_EQ(row[5], u" ");
  EXPECT_EQ(row[6], u"192.168.0.100");
  EXPECT_EQ(row[7], u"AB\u00E9");

  p[DhcpOffset] = 7;
  p[InfoOffset] = 0;
  const DeviceRow dhcp = MakeDeviceRow(0, p);
  EXPECT_EQ(dhcp[5], u"Yes");
  EXPECT_EQ(dhcp[7], u"");
}

// The rule against settings that strand a controller or clash with another
// controller of the same search: texts in, the first refused field out.
TEST(NetworkSettings, FirstRefusedFieldFollowsTheFieldOrder) {
  const auto found = [](std::uint8_t macLast, std::uint32_t ip, std::uint32_t gateway, std::uint32_t pjlink) {
    DiscoveryPacket p{};
    p[MacOffset + 5] = macLast;
    StoreIpv4(p, IpOffset, ip);
    StoreIpv4(p, GatewayOffset, gateway);
    StoreIpv4(p, PJLinkOffset, pjlink);
    return p;
  };
  // The edited controller (MAC ...:01) and two others.
  const std::vector<DiscoveryPacket> site = {found(1, 0x0A00000A, 0x0A000001, 0x0A000064),
                                             found(2, 0x0A000014, 0x0A000001, 0x0A000064),
                                             found(3, 0x0A000015, 0x0A0000FE, 0x0A000032)};
  const std::array<std::uint8_t, MacSize> own = {0, 0, 0, 0, 0, 1};
  using F = SettingsField;
  struct Case {
    NetworkSettingsText settings;
    std::optional<F> refused;
  };
  const std::vector<Case> cases = {
      {{false, u"10.0.0.10", u"255.255.255.0", u"10.0.0.1", u"10.0.0.100"}, std::nullopt}, // its own, shared
      {{false, u"10.0.0.20", u"255.255.255.0", u"10.0.0.1", u""}, F::Ip},                  // another's IP
      {{false, u"10.0.0.254", u"255.255.255.0", u"10.0.0.1", u""}, F::Ip},                 // another's gateway
      {{false, u"10.0.0.50", u"255.255.255.0", u"10.0.0.1", u""}, F::Ip},                  // another's projector
      {{false, u"10.0.0.20", u"255.255.255.255", u"", u""}, F::Ip},                        // IP before mask
      {{false, u"10.0.0.11", u"255.255.255.255", u"", u""}, F::Mask},                      // alone in its subnet
      {{false, u"10.0.0.11", u"255.255.255.0", u"10.0.0.1", u"10.0.0.21"}, F::PJLink},     // another's IP
      {{false, u"10.0.0.11", u"255.255.255.0", u"10.0.0.1", u"10.0.0.11"}, F::PJLink},     // its own IP
      {{false, u"10.0.0.11", u"255.255.255.0", u"10.0.0.1", u"0.0.0.7"}, F::PJLink},       // 0.x.x.x
      {{true, u"", u"", u"", u"10.0.0.20"}, F::PJLink},                                    // DHCP: PJLink only
      {{true, u"10.0.0.20", u"", u"", u"10.0.0.100"}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::u16string texts = c.settings.Ip + u" " + c.settings.Mask + u" " + c.settings.PJLink;
    SCOPED_TRACE(std::string(texts.begin(), texts.end())); // ASCII only
    EXPECT_EQ(FirstInvalidField(c.settings, OtherControllers{site, own}), c.refused);
  }
  // Without the other controllers, only the settings themselves count.
  EXPECT_EQ(FirstInvalidField({false, u"10.0.0.20", u"255.255.255.0", u"10.0.0.1", u"10.0.0.21"}), std::nullopt);
}
