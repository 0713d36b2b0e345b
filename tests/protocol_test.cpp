/*
 * Checks the packet format, the store of found controllers, the reply gate, the list's cell texts
 * and the rules for network settings, on bytes and values held in memory. Packets come from
 * Reply(), which fills the whole packet with one byte, or from ReportedRecord(), which takes a MAC
 * and settings. The larger tests are tables of cases run through one loop, where SCOPED_TRACE
 * names the case that failed. Some tests hold two parts against each other instead of against
 * fixed values: the store against the confirmation rule, and the clash index against a plain scan.
 */
#include "clash_index.h"
#include "controller_store.h"
#include "device_row.h"
#include "discovery_packet.h"
#include "network_settings.h"
#include "reply_gate.h"
#include "site_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace tessaro;

namespace {

// The fill goes in first and the signature, direction, command and MAC are laid over it, so the
// bytes in between keep the fill. Two replies with one macLast and different fills are therefore
// one controller with different settings: fill 0x5A gives the IP bytes 5A 5A 5A 5A, fill 0 gives
// 0.0.0.0.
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

} // namespace

TEST(DiscoveryPacket, SearchRequestIsTheTemplateWithSearchCommand) {
  const DiscoveryPacket p = BuildSearchRequest();
  // Compared with memcmp and a length because the literal holds a zero byte at offset 16, where a
  // string comparison would stop. The 32 bytes are the 16 of the signature, two single bytes and
  // 14 of padded text.
  EXPECT_EQ(0, std::memcmp(p.data(), "QORV DISCOVERY  \x00\x03ZQ-DC810      ", 32));
  for (std::size_t i = 32; i < PacketSize; ++i) {
    EXPECT_EQ(p[i], 0) << i;
  }
}

TEST(DiscoveryPacket, SetRequestChangesOnlyDirectionAndCommand) {
  DiscoveryPacket record;
  for (std::size_t i = 0; i < PacketSize; ++i) {
    // Each byte gets a value of its own, 0xA0 at offset 0 up to 0xDF at offset 63, so a byte that
    // was moved, swapped or cleared by the builder shows up at its offset.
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
  // One byte more than a packet, so the call with length 65 still names memory that exists. The
  // contents stay the same in these four calls, which leaves the length as the sole reason for a
  // refusal.
  std::vector<std::uint8_t> bytes(65, 0);
  std::copy(PacketSignature.begin(), PacketSignature.end(), bytes.begin());
  EXPECT_TRUE(IsDiscoveryPacket(bytes.data(), 64));
  EXPECT_FALSE(IsDiscoveryPacket(bytes.data(), 63));
  EXPECT_FALSE(IsDiscoveryPacket(bytes.data(), 65));
  EXPECT_FALSE(IsDiscoveryPacket(bytes.data(), 0));

  auto lower = bytes;
  std::memcpy(lower.data(), "qorv discovery  ", 16);
  EXPECT_FALSE(IsDiscoveryPacket(lower.data(), 64));
  // Differs from the signature in its sixteenth byte alone, an X for a space, so the comparison
  // has to take in the trailing spaces too.
  auto shifted = bytes;
  std::memcpy(shifted.data(), "QORV DISCOVERY X", 16);
  EXPECT_FALSE(IsDiscoveryPacket(shifted.data(), 64));
}

TEST(DiscoveryPacket, OnlyRepliesWithKnownCommandsAreClassified) {
  EXPECT_EQ(ClassifyPacket(Reply(CmdSearch, 1)), PacketKind::SearchReply);
  EXPECT_EQ(ClassifyPacket(Reply(CmdSetNetwork, 1)), PacketKind::SetReply);
  EXPECT_EQ(ClassifyPacket(Reply(5, 1)), PacketKind::Other);
  // Both requests carry a command that is known in a reply; their direction byte is what makes
  // them Other. A search request that comes back to its sender is thus not mistaken for a
  // controller.
  EXPECT_EQ(ClassifyPacket(BuildSearchRequest()), PacketKind::Other);
  EXPECT_EQ(ClassifyPacket(BuildSetRequest(Reply(CmdSearch, 1))), PacketKind::Other);
  // A direction that is neither of the two in use is Other as well, so the test for a reply has to
  // be equality with DirReply, not "anything but a request".
  auto direction2 = Reply(CmdSearch, 1);
  direction2[DirectionOffset] = 2;
  EXPECT_EQ(ClassifyPacket(direction2), PacketKind::Other);
}

TEST(DiscoveryPacket, StoreIpv4WritesMostSignificantByteFirst) {
  DiscoveryPacket p{};
  // 0xC0A8000A splits into C0, A8, 00 and 0A, that is 192.168.0.10. The check one byte further on
  // shows that the write ends after four bytes.
  StoreIpv4(p, IpOffset, 0xC0A8000A);
  EXPECT_EQ(p[IpOffset], 192);
  EXPECT_EQ(p[IpOffset + 1], 168);
  EXPECT_EQ(p[IpOffset + 2], 0);
  EXPECT_EQ(p[IpOffset + 3], 10);
  EXPECT_EQ(p[IpOffset + 4], 0);
}

// The store says which controller each reply added or changed, so that the
// window's list writes that row alone: one row per MAC in the order first
// heard, a repeat or a set reply its row, a copy its row once.
TEST(ControllerStore, SaysWhichControllerEachReplyAddedOrChanged) {
  ControllerStore store;
  const auto change = [](std::size_t place, bool added) { return std::optional<StoreChange>({place, added}); };
  // Two empty values count as the same. Once both are known to be filled or both empty, testing
  // `a` alone is enough before either is dereferenced.
  const auto same = [](const std::optional<StoreChange>& a, const std::optional<StoreChange>& b) {
    return a.has_value() == b.has_value() && (!a || (a->Place == b->Place && a->Added == b->Added));
  };
  // MAC ...:01 takes place 0 and MAC ...:09 place 1. Places are handed out on first hearing and
  // stay put, so the third call reports place 0 again with Added false.
  EXPECT_TRUE(same(store.Add(Reply(CmdSearch, 1), 3), change(0, true)));
  EXPECT_TRUE(same(store.Add(Reply(CmdSearch, 9), 3), change(1, true)));
  EXPECT_TRUE(same(store.Add(Reply(CmdSearch, 1), 3), change(0, false))) << "heard again";
  // Unlike Add, AddHeardThrough makes no row. Adapter 4 is new for MAC ...:09 and changes it; the
  // same call again changes nothing, and MAC ...:07, which was not added, is left out.
  EXPECT_TRUE(same(store.AddHeardThrough(Reply(CmdSearch, 9), 4), change(1, false)));
  EXPECT_TRUE(same(store.AddHeardThrough(Reply(CmdSearch, 9), 4), std::nullopt)) << "known already";
  EXPECT_TRUE(same(store.AddHeardThrough(Reply(CmdSearch, 7), 4), std::nullopt)) << "never heard";
  EXPECT_EQ(store.Found()[1].HeardThrough, (std::vector<unsigned>{3, 4}));

  // Taken because the lines above made adapter 4 one of those MAC ...:09 was heard through. The
  // row gets the new settings but keeps the search command, so its record still classifies as a
  // search reply. MAC ...:01 was heard through adapter 3 alone, which is why its set reply through
  // 5 is ignored further down.
  const DiscoveryPacket update = Reply(CmdSetNetwork, 9, 0x5A);
  EXPECT_TRUE(same(store.TakeSetReply(update, 4), change(1, false)));
  EXPECT_EQ(ReadNetworkSettings(store.Found()[1].Record), ReadNetworkSettings(update));
  EXPECT_EQ(ClassifyPacket(store.Found()[1].Record), PacketKind::SearchReply) << "still a search reply";
  EXPECT_TRUE(same(store.TakeSetReply(Reply(CmdSetNetwork, 2), 3), std::nullopt)) << "a MAC not found";
  EXPECT_TRUE(same(store.TakeSetReply(Reply(CmdSetNetwork, 1, 0x33), 5), std::nullopt)) << "from elsewhere";
  EXPECT_EQ(store.Found().size(), 2U);
}

TEST(ReplyGate, LetsOnlyWholePacketsThroughAndOnlyWhileAWindowIsOpen) {
  const DiscoveryPacket reply = Reply(CmdSearch, 1);
  // Begins with a complete valid packet, so it is refused for its length and not trimmed to the
  // part that would fit.
  std::vector<std::uint8_t> longer(reply.begin(), reply.end());
  longer.push_back(0);
  EXPECT_FALSE(AdmitReply(reply, false)) << "outside a window";
  EXPECT_FALSE(AdmitReply(std::span(reply).first(63), true));
  EXPECT_FALSE(AdmitReply(longer, true));
  EXPECT_FALSE(AdmitReply({}, true));
  EXPECT_EQ(AdmitReply(reply, true), reply);
  // A request passes the gate (it is a packet); the table ignores it.
  EXPECT_EQ(AdmitReply(BuildSearchRequest(), true), BuildSearchRequest());
}

TEST(DeviceRow, CellTextsFollowTheListColumns) {
  DiscoveryPacket p = Reply(CmdSearch, 0x5E);
  StoreIpv4(p, IpOffset, 0xC0A8000A);
  StoreIpv4(p, MaskOffset, 0xFFFFFF00);
  StoreIpv4(p, GatewayOffset, 0xC0A80001);
  StoreIpv4(p, PJLinkOffset, 0xC0A80064);
  // Three bytes into a zeroed field: the zero after them ends the text. 0xE9 comes out as U+00E9,
  // so each byte is taken as the character of the same number.
  std::memcpy(p.data() + InfoOffset, "AB\xE9", 3);
  const DeviceRow row = MakeDeviceRow(4, p);
  // The first column counts from 1, so index 4 is shown as 5.
  EXPECT_EQ(row[0], u"5");
  EXPECT_EQ(row[1], u"00-1A-2B-3C-4D-5E");
  EXPECT_EQ(row[2], u"192.168.0.10");
  EXPECT_EQ(row[3], u"255.255.255.0");
  EXPECT_EQ(row[4], u"192.168.0.1");
  // With static addressing the DHCP cell holds one space, not an empty text; a comparison with ""
  // would fail.
  EXPECT_EQ(row[5], u" ");
  EXPECT_EQ(row[6], u"192.168.0.100");
  EXPECT_EQ(row[7], u"AB\u00E9");

  // Any non-zero mode byte reads as DHCP, not just 1.
  p[DhcpOffset] = 7;
  // The old bytes after the first one are still in the record; a zero at the start is enough to
  // make the text empty.
  p[InfoOffset] = 0;
  const DeviceRow dhcp = MakeDeviceRow(0, p);
  EXPECT_EQ(dhcp[5], u"Yes");
  EXPECT_EQ(dhcp[7], u"");
}

// The rule against settings that strand a controller or clash with another
// controller of the same search: values in, the first refused field out.
TEST(NetworkSettings, TheRuleRefusesTheFirstFieldInOrder) {
  // The edited controller (MAC ...:01) and two others of 10.0.0.0/24.
  const std::vector<FoundController> site =
      test::HeardAnywhere({ReportedRecord(std::array<std::uint8_t, MacSize>{0, 0, 0, 0, 0, 1},
                                          {false, 0x0A00000A, 0xFFFFFF00, 0x0A000001, 0x0A000064}),
                           ReportedRecord(std::array<std::uint8_t, MacSize>{0, 0, 0, 0, 0, 2},
                                          {false, 0x0A000014, 0xFFFFFF00, 0x0A000001, 0x0A000064}),
                           ReportedRecord(std::array<std::uint8_t, MacSize>{0, 0, 0, 0, 0, 3},
                                          {true, 0x0A000015, 0xFFFFFF00, 0x0A0000FE, 0x0A000032})});
  // The MAC of the first record. The check leaves that record out, so a controller may keep its
  // own 10.0.0.10.
  const std::array<std::uint8_t, MacSize> own = {0, 0, 0, 0, 0, 1};
  using F = SettingsField;
  constexpr std::uint32_t Mask24 = 0xFFFFFF00;
  // The settings are listed as DHCP, IP, mask, gateway, projector, with addresses as numbers whose
  // highest byte comes first: 0xC0A80014 is 192.168.0.20.
  struct Case {
    const char* what;
    NetworkSettings settings;
    std::optional<F> refused;
    // False by default, so the rows without it are judged on their values alone. The last row
    // relies on this: it repeats another controller's IP and is accepted because no site is
    // passed.
    bool againstSite = false;
  };
  const std::vector<Case> cases = {
      {"kept", {false, 0xC0A80014, Mask24, 0xC0A80001, 0xC0A80064}, std::nullopt},
      {"no gateway, no projector", {false, 0x0A010203, 0x80000000, 0, 0}, std::nullopt},
      {"/31: both addresses are hosts", {false, 0x0A000000, 0xFFFFFFFE, 0x0A000001, 0x01020304}, std::nullopt},
      {"/30 host and gateway", {false, 0x0A000006, 0xFFFFFFFC, 0x0A000005, 0}, std::nullopt},
      {"IP 0.0.0.0", {false, 0, Mask24, 0, 0}, F::Ip},
      {"IP 0.x", {false, 0x00010203, Mask24, 0, 0}, F::Ip},
      {"IP loopback", {false, 0x7F000001, Mask24, 0, 0}, F::Ip},
      {"IP multicast", {false, 0xE0000001, Mask24, 0, 0}, F::Ip},
      {"IP limited broadcast", {false, 0xFFFFFFFF, Mask24, 0, 0}, F::Ip},
      {"IP the network", {false, 0xC0A80000, Mask24, 0, 0}, F::Ip},
      {"IP the broadcast", {false, 0xC0A800FF, Mask24, 0, 0}, F::Ip},
      {"IP the /30's broadcast", {false, 0x0A000007, 0xFFFFFFFC, 0, 0}, F::Ip},
      {"IP before the mask", {false, 0x7F000001, 0xFF00FF00, 0x01010101, 0}, F::Ip},
      {"mask none", {false, 0xC0A80014, 0, 0, 0}, F::Mask},
      {"mask not contiguous", {false, 0xC0A80014, 0xFF00FF00, 0, 0}, F::Mask},
      {"mask /32", {false, 0xDFFFFFFE, 0xFFFFFFFF, 0, 0}, F::Mask},
      {"mask with a stray bit", {false, 0xC0A80014, 0xFFFFFF01, 0x0A000001, 0}, F::Mask},
      {"gateway outside", {false, 0xC0A80014, Mask24, 0x0A000001, 0}, F::Gateway},
      {"gateway the IP", {false, 0xC0A80014, Mask24, 0xC0A80014, 0}, F::Gateway},
      {"gateway the network", {false, 0xC0A80014, Mask24, 0xC0A80000, 0}, F::Gateway},
      {"gateway the broadcast", {false, 0xC0A80014, Mask24, 0xC0A800FF, 0}, F::Gateway},
      {"projector loopback", {false, 0xC0A80014, Mask24, 0, 0x7F000001}, F::PJLink},
      {"projector multicast", {false, 0xC0A80014, Mask24, 0, 0xE0000001}, F::PJLink},
      {"projector 0.x", {false, 0xC0A80014, Mask24, 0, 0x00010203}, F::PJLink},
      {"projector the own IP", {false, 0xC0A80014, Mask24, 0, 0xC0A80014}, F::PJLink},
      {"DHCP: only the projector", {true, 0, 0, 0, 0x00000001}, F::PJLink},
      {"DHCP: the static fields are not written", {true, 0x7F000001, 0, 0x01010101, 0xC0A80064}, std::nullopt},
      {"DHCP: limited broadcast projector", {true, 0, 0, 0, 0xFFFFFFFF}, F::PJLink},
      // Against the other controllers found.
      {"its own IP, a shared gateway and projector",
       {false, 0x0A00000A, Mask24, 0x0A000001, 0x0A000064},
       std::nullopt,
       true},
      {"another's IP", {false, 0x0A000014, Mask24, 0x0A000001, 0}, F::Ip, true},
      {"another's gateway", {false, 0x0A0000FE, Mask24, 0x0A000001, 0}, F::Ip, true},
      {"another's projector", {false, 0x0A000032, Mask24, 0x0A000001, 0}, F::Ip, true},
      {"IP before the mask, against the site", {false, 0x0A000014, 0xFFFFFFFF, 0, 0}, F::Ip, true},
      {"projector at another's IP", {false, 0x0A00000B, Mask24, 0x0A000001, 0x0A000015}, F::PJLink, true},
      {"DHCP projector at another's IP", {true, 0, 0, 0, 0x0A000014}, F::PJLink, true},
      {"another's IP, no site given", {false, 0x0A000014, Mask24, 0x0A000001, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FirstInvalidField(c.settings, c.againstSite ? std::optional(OtherControllers{site, own}) : std::nullopt),
              c.refused);
  }
  const auto clash = FindClash(F::Ip, 0x0A0000FE, OtherControllers{site, own});
  ASSERT_TRUE(clash);
  EXPECT_EQ(clash->HeldAs, F::Gateway);
  EXPECT_EQ(clash->By, MacOf(site[2].Record));
}

// Two rooms with one address plan behind two adapters (2 and 3): a controller
// is held only against those heard through an adapter it was heard through,
// where that is known; and its IP may not be the address of the adapter of
// this PC that reaches it.
TEST(NetworkSettings, ClashesAreHeldWithinTheSegmentAndAgainstThisPc) {
  using F = SettingsField;
  const NetworkSettings room{false, 0xC0A8000A, 0xFFFFFF00, 0xC0A80001, 0};
  const std::vector<DiscoveryPacket> site = {ReportedRecord(std::array<std::uint8_t, MacSize>{2, 0, 0, 0, 0, 2}, room),
                                             ReportedRecord(std::array<std::uint8_t, MacSize>{2, 0, 0, 0, 0, 3}, room)};
  const std::array<std::uint8_t, MacSize> own = {2, 0, 0, 0, 0, 1};
  const std::vector<unsigned> roomA = {2};
  const std::vector<unsigned> roomB = {3};
  const std::vector<unsigned> both = {2, 3};
  const std::vector<unsigned> unknown;
  const std::vector<std::uint32_t> laptopInA = {0xC0A80005};
  struct Case {
    const char* what;
    std::uint32_t ip;
    std::vector<std::vector<unsigned>> siteHeard; // per site record
    // A reference, so it has to name a vector that outlives the table; the cases use the locals
    // above and no temporary.
    const std::vector<unsigned>& ownHeard;
    std::optional<Clash> clash;
  };
  const MacAddress inA = MacOf(site[0]);
  const MacAddress inB = MacOf(site[1]);
  // Adapter lists are compared by overlap. With the first record heard through 3, the second
  // through 2 and the own controller through 2, the second is the one that clashes. A record with
  // an empty list counts as reachable from everywhere, which is why the unknown one clashes while
  // the one in the other room does not. Where both clash, the first in site order is named. This
  // PC's address gives a clash with an empty MAC and ThisPc set.
  const std::vector<Case> cases = {
      {"one segment: a clash", 0xC0A8000A, {roomA, roomA}, roomA, Clash{F::Ip, inA}},
      {"the other room's address: kept", 0xC0A8000A, {roomB, roomB}, roomA, std::nullopt},
      {"the other room only: the one in this room", 0xC0A8000A, {roomB, roomA}, roomA, Clash{F::Ip, inB}},
      {"heard through both: held against both", 0xC0A8000A, {roomB, roomB}, both, Clash{F::Ip, inA}},
      {"adapters unknown: held against all", 0xC0A8000A, {roomB, unknown}, roomA, Clash{F::Ip, inB}},
      {"the laptop's own address", 0xC0A80005, {roomA, roomA}, roomA, Clash{F::Ip, MacAddress{}, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<FoundController> found = {{site[0], c.siteHeard[0]}, {site[1], c.siteHeard[1]}};
    const auto clash = FindClash(F::Ip, c.ip, OtherControllers{found, own, c.ownHeard, laptopInA});
    // Fatal on a mismatch, so that c.clash is sure to hold a value when it is dereferenced below.
    ASSERT_EQ(clash.has_value(), c.clash.has_value());
    if (clash) {
      EXPECT_EQ(clash->By, c.clash->By);
      EXPECT_EQ(clash->ThisPc, c.clash->ThisPc);
    }
  }
}

// Texts are parsed once, at the edge: the values come out with the first field,
// in order, whose text is no address or whose value is refused.
TEST(NetworkSettings, TextsAreParsedOnceAndTheFirstFailingFieldIsNamed) {
  using F = SettingsField;
  struct Case {
    NetworkSettingsText texts;
    std::optional<F> invalid;
    NetworkSettings values;
  };
  // The first row fixes what the parser accepts: $C0 as hexadecimal for 192, a dot at the end, a
  // space in front and a plus sign. Padding with zeros as in 000.010 is refused. An empty gateway
  // is no error, since the row that has one fails at the projector. With DHCP the three static
  // texts are not judged, so "bad" passes and the values come out as 0.
  const std::vector<Case> cases = {
      {{false, u"$C0.168.0.20", u"255.255.255.0.", u" 192.168.0.1", u"+10.0.0.9"},
       std::nullopt,
       {false, 0xC0A80014, 0xFFFFFF00, 0xC0A80001, 0x0A000009}},
      {{false, u"192.168.000.010", u"255.255.255.0", u"192.168.0.1", u""}, F::Ip, {}},
      {{false, u"127.0.0.1", u"255.0.255.0", u"1.1.1.1", u""}, F::Ip, {}}, // a refused value before a bad text
      {{false, u"192.168.0.20", u"10.65535", u"1.2.3.a", u""}, F::Mask, {}},
      {{false, u"192.168.0.20", u"255.255.255.0", u"1.2.3.a", u""}, F::Gateway, {}},
      {{false, u"192.168.0.20", u"255.255.255.0", u"", u"1::2::3"}, F::PJLink, {}},
      {{true, u"bad", u"bad", u"bad", u"10.0.0.1"}, std::nullopt, {true, 0, 0, 0, 0x0A000001}},
      {{true, u"bad", u"bad", u"bad", u"-1"}, F::PJLink, {}},
  };
  for (const Case& c : cases) {
    const std::u16string trace =
        c.texts.Ip + u" | " + c.texts.Mask + u" | " + c.texts.Gateway + u" | " + c.texts.PJLink;
    SCOPED_TRACE(std::string(trace.begin(), trace.end())); // ASCII only
    const SettingsCheck check = CheckSettingsText(c.texts);
    EXPECT_EQ(check.Invalid, c.invalid);
    // The rows with a refused field leave their values empty, so there is nothing to compare them
    // with.
    if (!c.invalid) {
      EXPECT_EQ(check.Values, c.values);
    }
  }
}

// The settings go into a record and come back out whole; with DHCP only the
// mode and the projector are written.
TEST(NetworkSettings, ReadAndWrittenAtTheirPlacesInTheRecord) {
  const NetworkSettings settings{false, 0xC0A80014, 0xFFFFFF00, 0xC0A80001, 0x0A000009};
  const DiscoveryPacket record = ReportedRecord(std::array<std::uint8_t, MacSize>{2, 0x5A, 0x51, 0, 0, 7}, settings);
  EXPECT_TRUE(IsDiscoveryPacket(record.data(), record.size()));
  EXPECT_EQ(ClassifyPacket(record), PacketKind::SearchReply);
  EXPECT_EQ(ReadNetworkSettings(record), settings);
  // Two single bytes besides the round trip, because a reader and a writer that shared a wrong
  // byte order would still agree with each other: 192 comes first in the IP and 9 last in the
  // projector.
  EXPECT_EQ(record[IpOffset], 0xC0);
  EXPECT_EQ(record[PJLinkOffset + 3], 0x09);
  DiscoveryPacket changed = record;
  WriteNetworkSettings(changed, {true, 0x01010101, 0, 0, 0x0A00000A});
  EXPECT_EQ(ReadNetworkSettings(changed), (NetworkSettings{true, 0xC0A80014, 0xFFFFFF00, 0xC0A80001, 0x0A00000A}));
}

// A reply confirms a change when it holds what was sent: the mode and the
// projector, and for static addressing the three addresses too.
TEST(NetworkSettings, AReplyConfirmsOnlyTheSettingsThatWereSent) {
  const std::array<std::uint8_t, MacSize> mac = {2, 0, 0, 0, 0, 1};
  const NetworkSettings sent{false, 0xC0A80014, 0xFFFFFF00, 0xC0A80001, 0x0A000009};
  // Equal to `sent` except for the mode, so the case that answers DHCP to a static request fails
  // for the mode alone.
  const NetworkSettings dhcp{true, 0xC0A80014, 0xFFFFFF00, 0xC0A80001, 0x0A000009};
  struct Case {
    const char* what;
    NetworkSettings sent;
    NetworkSettings answered;
    bool confirms;
  };
  const std::vector<Case> cases = {
      {"the same", sent, sent, true},
      {"another IP", sent, {false, 0xC0A80015, 0xFFFFFF00, 0xC0A80001, 0x0A000009}, false},
      {"another mask", sent, {false, 0xC0A80014, 0xFFFF0000, 0xC0A80001, 0x0A000009}, false},
      {"another gateway", sent, {false, 0xC0A80014, 0xFFFFFF00, 0xC0A800FE, 0x0A000009}, false},
      {"another projector", sent, {false, 0xC0A80014, 0xFFFFFF00, 0xC0A80001, 0x0A00000A}, false},
      {"DHCP answered for static", sent, dhcp, false},
      {"DHCP with the address it chose", dhcp, {true, 0x0A4D0064, 0xFFFF0000, 0x0A4D0001, 0x0A000009}, true},
      {"DHCP with another projector", dhcp, {true, 0x0A4D0064, 0xFFFF0000, 0x0A4D0001, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer is the first argument and the request the second. The order matters, because the
    // mode that was sent decides how many fields are compared.
    EXPECT_EQ(HoldsSentSettings(ReportedRecord(mac, c.answered), ReportedRecord(mac, c.sent)), c.confirms);
  }
}

// One rule decides, in the window and the command line alike, whether a
// datagram answers a set request: the controller's set reply, from where the
// request went, holding what was sent.
TEST(NetworkSettings, AnAnswerToASetComesFromThatControllerWhereTheRequestWent) {
  const std::array<std::uint8_t, MacSize> mac = {2, 0, 0, 0, 0, 1};
  const NetworkSettings settings{false, 0xC0A80014, 0xFFFFFF00, 0xC0A80001, 0x0A000009};
  const DiscoveryPacket sent = ReportedRecord(mac, settings);
  // ReportedRecord makes a search reply, so the command byte is what turns it into a set reply.
  // The record is passed by value and `sent` stays as it was.
  const auto setReply = [](DiscoveryPacket record) {
    record[CommandOffset] = CmdSetNetwork;
    return record;
  };
  NetworkSettings other = settings;
  other.Ip = 0xC0A80015;
  const std::vector<unsigned> twoAdapters = {2, 3};
  struct Case {
    const char* what;
    DiscoveryPacket reply;
    unsigned adapter;
    std::span<const unsigned> through;
    SetAnswer answer;
  };
  const std::vector<Case> cases = {
      {"holding what was sent", setReply(sent), 3, twoAdapters, SetAnswer::Confirms},
      {"sent everywhere: any adapter", setReply(sent), 7, {}, SetAnswer::Confirms},
      {"other settings", setReply(ReportedRecord(mac, other)), 2, twoAdapters, SetAnswer::OtherSettings},
      {"through an adapter it did not go", setReply(sent), 4, twoAdapters, SetAnswer::None},
      {"through an adapter the system does not name", setReply(sent), 0, twoAdapters, SetAnswer::None},
      {"a search reply", sent, 2, twoAdapters, SetAnswer::None},
      {"another controller", setReply(ReportedRecord(std::array<std::uint8_t, MacSize>{2, 0, 0, 0, 0, 2}, settings)), 2,
       twoAdapters, SetAnswer::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AnswerToSet(c.reply, c.adapter, sent, c.through), c.answer);
  }
}

// "Where" has one meaning for the window's table, the command line's store and
// the confirmation rule: a set reply counts through an adapter its controller
// was heard through, or through any when that is unknown, and never through an
// adapter the system does not name when it is known.
TEST(NetworkSettings, ASetReplyCountsWhereItsControllerWasHeardInTheTableTheStoreAndTheRule) {
  struct Case {
    const char* what;
    unsigned heardThrough; // 0: unknown
    unsigned replyThrough;
    bool counts;
  };
  const std::vector<Case> cases = {
      {"the adapter it was heard through", 3, 3, true},
      {"another adapter", 3, 4, false},
      {"an adapter the system does not name", 3, 0, false},
      {"any adapter where it is unknown", 0, 5, true},
      {"unknown on both sides", 0, 0, true},
  };
  const DiscoveryPacket search = Reply(CmdSearch, 1);
  const DiscoveryPacket set = Reply(CmdSetNetwork, 1, 0x5A);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControllerStore store;
    store.Add(search, c.heardThrough);
    store.TakeSetReply(set, c.replyThrough);
    // The search reply is filled with 0 and the set reply with 0x5A, so the settings are equal
    // just when the store took the set reply over.
    EXPECT_EQ(ReadNetworkSettings(store.Found().front().Record) == ReadNetworkSettings(set), c.counts);

    // The same packet serves as the reply and as what was sent, which leaves the adapter as the
    // one thing that can make the rule refuse.
    EXPECT_EQ(AnswerToSet(set, c.replyThrough, set, store.Found().front().HeardThrough) == SetAnswer::Confirms,
              c.counts);
  }
}

// Two devices with one MAC may be alike in everything a list shows and still
// differ in a byte no column shows: they are two devices, each with where it
// was heard. One controller heard again, or its copy through a second
// adapter, is one.
TEST(ControllerStoreTwins, RecordsThatDifferInAnyByteAreTwoDevices) {
  const DiscoveryPacket reply = Reply(CmdSearch, 1);
  DiscoveryPacket unshown = reply;
  // Flips one bit in the last byte. The two assertions below make sure that neither the settings
  // nor the info text changed, as otherwise the test would prove less than it says.
  unshown[PacketSize - 1] ^= 0x01; // after the projector address: no column shows it
  ASSERT_EQ(ReadNetworkSettings(unshown), ReadNetworkSettings(reply));
  ASSERT_EQ(ShownInfoText(unshown), ShownInfoText(reply));

  ControllerStore twins;
  twins.Add(reply, 3);
  twins.Add(reply, 4); // the same bytes through another adapter: one controller
  EXPECT_TRUE(twins.Conflicts().empty());
  // A different record for a known MAC becomes a conflict, not a change to the row. Adapter 5 goes
  // to the second record's own list and is not mixed into the 3 and 4 of the first.
  twins.Add(unshown, 5);
  ASSERT_EQ(twins.Conflicts().size(), 1U);
  EXPECT_EQ(twins.Conflicts()[0].First.Record, reply);
  EXPECT_EQ(twins.Conflicts()[0].First.HeardThrough, (std::vector<unsigned>{3, 4}));
  EXPECT_EQ(twins.Conflicts()[0].Second.Record, unshown);
  EXPECT_EQ(twins.Conflicts()[0].Second.HeardThrough, std::vector<unsigned>{5});
  EXPECT_EQ(twins.Found().size(), 1U) << "still one row per MAC";
}

// The index a plan check uses finds, on random sites whose addresses often
// meet, the clash that going through every controller finds: the same
// controller, field and this-PC answer.
TEST(Clashes, TheIndexFindsWhatAScanOfEveryControllerFinds) {
  // The seed is fixed and std::mt19937 gives the same sequence on every platform, so a failing
  // site number can be run again. Plain remainders keep it so; the standard distributions may
  // differ between libraries.
  std::mt19937 random(20261217);
  for (int site = 0; site < 100; ++site) {
    SCOPED_TRACE("site " + std::to_string(site));
    std::vector<FoundController> found;
    const int size = 1 + static_cast<int>(random() % 30);
    const auto address = [&]() -> std::uint32_t { return random() % 5 == 0 ? 0U : 0xC0A80001U + random() % 4; };
    // Heard through adapter 1 or 2, or where unknown.
    const auto adapters = [&] {
      return random() % 3 == 0 ? std::vector<unsigned>{}
                               : std::vector<unsigned>{1U + static_cast<unsigned>(random() % 2)};
    };
    for (int i = 0; i < size; ++i) {
      // Twenty possible MACs for up to 30 records, so one MAC can appear more than once and the
      // own MAC of a query may or may not be on the site.
      const std::array<std::uint8_t, MacSize> mac{2, 0, 0, 0, 0, static_cast<std::uint8_t>(random() % 20)};
      // The random draws sit inside braces, whose elements are evaluated from left to right. As
      // plain function arguments their order would be open, and the sites would depend on the
      // compiler.
      found.push_back(
          {ReportedRecord(mac, {random() % 4 == 0, address(), 0xFFFFFF00, address(), address()}), adapters()});
    }
    // Built once the site is complete; `found` is not changed while the index is in use.
    const ClashIndex index(found);
    // One of the four addresses drawn, so queries also meet this PC's own address.
    const std::vector<std::uint32_t> thisPc = {0xC0A80002};
    for (int query = 0; query < 50; ++query) {
      const std::array<std::uint8_t, MacSize> own{2, 0, 0, 0, 0, static_cast<std::uint8_t>(random() % 20)};
      const std::vector<unsigned> ownHeard = adapters();
      const SettingsField field = random() % 2 == 0 ? SettingsField::Ip : SettingsField::PJLink;
      const std::uint32_t at = address();
      OtherControllers others{found, own, ownHeard, thisPc};
      const auto scanned = FindClash(field, at, others);
      // The same query is asked twice, first without an index and then with it, so a difference
      // can come from nothing but the way of searching.
      others.Index = &index;
      const auto indexed = FindClash(field, at, others);
      ASSERT_EQ(scanned.has_value(), indexed.has_value());
      if (scanned) {
        // Several controllers may hold the address. The index has to settle on the same one as the
        // scan, in the same role, and not merely find that there is a clash.
        EXPECT_EQ(scanned->HeldAs, indexed->HeldAs);
        EXPECT_EQ(scanned->By, indexed->By);
        EXPECT_EQ(scanned->ThisPc, indexed->ThisPc);
      }
    }
  }
}
