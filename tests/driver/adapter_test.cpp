#include "driver/adapter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

namespace {

using qv::Status;

std::uint32_t get_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{bytes[offset + i]} << (8 * i);
  return value;
}
void put_u32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// How one scripted adapter answers one control code.
struct Answer {
  bool fails = false;  // DeviceIoControl fails
  std::uint32_t return_code = 0;
  std::uint32_t length = 0;      // the Length written back
  std::uint32_t first_word = 0;  // the first data bytes (the interface version)
  const char* signature = "QVRAMDSK";
};

struct Sent {
  std::uint32_t code;
  std::size_t size;
};

class ScriptedAdapter final : public qv::ScsiAdapter {
 public:
  ScriptedAdapter(std::map<std::uint32_t, Answer> answers, std::vector<Sent>& log)
      : answers_(std::move(answers)), log_(log) {}
  Status send_miniport_request(std::span<std::uint8_t> request) override {
    const std::uint32_t code = get_u32(request, 16);
    log_.push_back({code, request.size()});
    // The header as the driver receives it.
    EXPECT_EQ(get_u32(request, 0), 28u);
    EXPECT_EQ(std::memcmp(request.data() + 4, "QVRAMDSK", 8), 0);
    EXPECT_EQ(get_u32(request, 12), 30u);
    EXPECT_EQ(get_u32(request, 20), 0u);
    EXPECT_EQ(get_u32(request, 24), request.size() - 28);
    const auto found = answers_.find(code);
    if (found == answers_.end()) return qv::fail("the request is not supported", 50);
    const Answer& answer = found->second;
    if (answer.fails) return qv::fail("the device does not work", 31);
    std::memcpy(request.data() + 4, answer.signature, 8);
    put_u32(request, 20, answer.return_code);
    put_u32(request, 24, answer.length);
    if (request.size() >= 32) put_u32(request, 28, answer.first_word);
    return {};
  }

 private:
  std::map<std::uint32_t, Answer> answers_;
  std::vector<Sent>& log_;
};

class ScriptedPorts final : public qv::ScsiPorts {
 public:
  std::map<unsigned, std::map<std::uint32_t, Answer>> adapters;
  std::vector<unsigned> opened;
  std::vector<Sent> sent;

  std::unique_ptr<qv::ScsiAdapter> open_port(unsigned number) override {
    opened.push_back(number);
    const auto found = adapters.find(number);
    if (found == adapters.end()) return nullptr;
    return std::make_unique<ScriptedAdapter>(found->second, sent);
  }
};

Answer interface(std::uint32_t version) { return Answer{.length = 24, .first_word = version}; }
Answer disk_list(std::uint32_t length, std::uint32_t return_code = 0) {
  return Answer{.return_code = return_code, .length = length};
}

TEST(QueryDriverDisks, StatesFromScriptedAdapters) {
  using Adapters = std::map<unsigned, std::map<std::uint32_t, Answer>>;
  constexpr auto Q = qv::CONTROL_INTERFACE_QUERY;
  constexpr auto L = qv::CONTROL_DISK_LIST;
  using enum qv::DriverState;
  const struct {
    const char* name;
    Adapters adapters;
    qv::DriverState state;
  } cases[] = {
      {"no adapter", {}, NotFound},
      {"port 2, interface 5, empty list", {{2, {{Q, interface(5)}, {L, disk_list(8)}}}}, NoDisks},
      {"port 2, interface 5, one disk", {{2, {{Q, interface(5)}, {L, disk_list(64)}}}}, HasDisks},
      {"port 2, interface 5, length 60", {{2, {{Q, interface(5)}, {L, disk_list(60)}}}}, ListUnreadable},
      {"interfaces 4 and 6 are ours", {{0, {{Q, interface(4)}, {L, disk_list(8)}}}}, NoDisks},
      {"interface 6, 64 disks", {{0, {{Q, interface(6)}, {L, disk_list(8 + 64 * 56)}}}}, HasDisks},
      {"interface 7 on port 0 wins over interface 5 on port 2",
       {{0, {{Q, interface(7)}}}, {2, {{Q, interface(5)}, {L, disk_list(8)}}}},
       OtherInterface},
      {"interface 3", {{1, {{Q, interface(3)}}}}, OtherInterface},
      {"buffer overflow counts as success",
       {{2, {{Q, interface(5)}, {L, disk_list(64, 0x80000005)}}}},
       HasDisks},
      {"a failing return code", {{2, {{Q, interface(5)}, {L, disk_list(64, 0xC0000001)}}}}, ListUnreadable},
      {"the list request fails", {{2, {{Q, interface(5)}, {L, Answer{.fails = true}}}}}, ListUnreadable},
      {"fewer than 8 bytes", {{2, {{Q, interface(5)}, {L, disk_list(4)}}}}, ListUnreadable},
      {"the list comes back unsigned",
       {{2, {{Q, interface(5)}, {L, Answer{.length = 8, .signature = "QVRAMDSX"}}}}},
       ListUnreadable},
      {"the list claims more than its room",
       {{2, {{Q, interface(5)}, {L, disk_list(3600)}}}},
       ListUnreadable},
      // Adapters that are not the product's are passed over.
      {"another driver first",
       {{0, {}}, {1, {{Q, Answer{.fails = true}}}}, {2, {{Q, interface(5)}, {L, disk_list(8)}}}},
       NoDisks},
      {"negative return code, then ours",
       {{0, {{Q, Answer{.return_code = 0xC0000010, .length = 24, .first_word = 7}}}},
        {3, {{Q, interface(5)}, {L, disk_list(64)}}}},
       HasDisks},
      {"short interface reply, then nothing", {{0, {{Q, Answer{.length = 23, .first_word = 7}}}}}, NotFound},
      {"foreign signature",
       {{0, {{Q, Answer{.length = 24, .first_word = 5, .signature = "OTHERDRV"}}}}},
       NotFound},
      {"interface reply longer than its room", {{0, {{Q, Answer{.length = 25, .first_word = 5}}}}}, NotFound},
  };
  for (const auto& c : cases) {
    ScriptedPorts ports;
    ports.adapters = c.adapters;
    EXPECT_EQ(qv::query_driver_disks(ports), c.state) << c.name;
    if (c.state == NotFound) {
      EXPECT_EQ(ports.opened.size(), 64u) << c.name;
    }
  }
}

TEST(QueryDriverDisks, AskedPortsInOrderAndStopsAtTheAnswer) {
  ScriptedPorts ports;
  ports.adapters = {
      {2, {{qv::CONTROL_INTERFACE_QUERY, interface(5)}, {qv::CONTROL_DISK_LIST, disk_list(8)}}}};
  EXPECT_EQ(qv::query_driver_disks(ports), qv::DriverState::NoDisks);
  EXPECT_EQ(ports.opened, (std::vector<unsigned>{0, 1, 2}));
}

TEST(SrbControl, SendsExactlyTheHeaderAndTheRoomNotThePage) {
  ScriptedPorts ports;
  ports.adapters = {
      {2, {{qv::CONTROL_INTERFACE_QUERY, interface(5)}, {qv::CONTROL_DISK_LIST, disk_list(64)}}}};
  ASSERT_EQ(qv::query_driver_disks(ports), qv::DriverState::HasDisks);
  ASSERT_EQ(ports.sent.size(), 2u);
  EXPECT_EQ(ports.sent[0].code, qv::CONTROL_INTERFACE_QUERY);
  EXPECT_EQ(ports.sent[0].size, 28u + 24u);
  EXPECT_EQ(ports.sent[1].code, qv::CONTROL_DISK_LIST);
  EXPECT_EQ(ports.sent[1].size, 28u + 3592u);
}

TEST(SrbControl, GivesTheReplyOrWhyNot) {
  std::vector<Sent> log;
  ScriptedAdapter adapter({{0x1234, Answer{.return_code = 0xFFFFFFFF, .length = 12, .first_word = 0xABCD}},
                           {0x99, Answer{.fails = true}}},
                          log);
  auto reply = qv::srb_control(adapter, 0x1234, 16);
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(reply->return_code(), -1);
  ASSERT_EQ(reply->data().size(), 12u);
  EXPECT_EQ(get_u32(reply->data(), 0), 0xABCDu);
  EXPECT_EQ(log.back().size, 28u + 16u);

  auto failed = qv::srb_control(adapter, 0x99, 16);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().os_code, 31u);

  auto too_long = qv::srb_control(adapter, 0x1234, 8);
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().message, "bad reply from the driver");
}

TEST(QueryDriverDisks, NoProductDriverOnThisMachine) {
  EXPECT_EQ(qv::query_driver_disks(), qv::DriverState::NotFound);
}

}  // namespace
