#include "protocol/service_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "protocol/service_answer.h"
#include "tests/protocol/pipe_server.h"

namespace qv::protocol {
namespace {

using testing::PipeServer;
using ::testing::HasSubstr;
using ::testing::StartsWith;

ServiceCallOptions served_by_this_process(const std::string& pipe) {
  ServiceCallOptions options;
  options.endpoint.pipe = pipe;
  options.endpoint.server_process = [] { return std::optional<DWORD>(::GetCurrentProcessId()); };
  return options;
}

std::string padded(std::string text, std::size_t size) {
  text.append(size - text.size(), ' ');
  return text;
}

TEST(CallService, NoServiceGivesTheNotRunningText) {
  auto r = call_service(Request{Request::Status{}});
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().message, StartsWith("the RamDisk service is not running ("));
  EXPECT_THAT(r.error().message, HasSubstr("(os error 2)); start \"Quolix RamDisk\" in Services"));
}

TEST(CallService, SendsTheRequestAsOneMessageAndReadsTheReply) {
  std::string pipe = PipeServer::unique_name();
  PipeServer server(pipe, R"({"version":2,"response":"ejected","id":"A1","name":"R"})");
  auto r = call_service(Request{Request::Eject{"A1", true}}, served_by_this_process(pipe));
  server.wait();
  EXPECT_EQ(server.request(), R"({"version":2,"request":"eject","disk":"A1","force":true})");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(std::get<Response::Ejected>(r->kind).name, "R");
}

TEST(CallService, ReplySizeLimit) {
  const std::string done = R"({"version":2,"response":"done"})";
  {
    std::string pipe = PipeServer::unique_name();
    PipeServer server(pipe, padded(done, MAX_REPLY_SIZE));
    auto r = call_service(Request{Request::Status{}}, served_by_this_process(pipe));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_TRUE(std::holds_alternative<Response::Done>(r->kind));
  }
  {
    std::string pipe = PipeServer::unique_name();
    PipeServer server(pipe, padded(done, MAX_REPLY_SIZE + 1));
    auto r = call_service(Request{Request::Status{}}, served_by_this_process(pipe));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "talking to the service: message too large");
  }
}

TEST(CallService, UnreadableReplies) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "unexpected answer from the service: unexpected end of input"},
      {R"({"version":2,"response":"Done"})", "unexpected answer from the service: unknown variant `Done`"},
      {R"({"response":"done"})", "unexpected answer from the service: missing field `version`"},
  };
  for (const auto& [reply, start] : cases) {
    std::string pipe = PipeServer::unique_name();
    PipeServer server(pipe, reply);
    auto r = call_service(Request{Request::Status{}}, served_by_this_process(pipe));
    ASSERT_FALSE(r) << reply;
    EXPECT_THAT(r.error().message, StartsWith(start));
  }
}

TEST(CallService, RefusesAPipeNotServedByTheService) {
  // This process serves the service's own pipe name; no service runs, so nothing is sent.
  PipeServer squatter(SERVICE_PIPE, R"({"version":2,"response":"done"})");
  Request request{Request::Export{"A1", 1, *Password::from_bytes(std::vector<std::uint8_t>{1, 2, 3})}};
  auto r = call_service(request);
  squatter.wait();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "talking to the service: the pipe is not served by the RamDisk service");
  EXPECT_FALSE(squatter.got_request());
  EXPECT_EQ(squatter.request(), "");

  // The same for a pipe whose server is some other process than the one expected.
  std::string pipe = PipeServer::unique_name();
  PipeServer other(pipe, R"({"version":2,"response":"done"})");
  ServiceCallOptions options;
  options.endpoint.pipe = pipe;
  options.endpoint.server_process = [] { return std::optional<DWORD>(::GetCurrentProcessId() + 4); };
  r = call_service(Request{Request::Status{}}, options);
  other.wait();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "talking to the service: the pipe is not served by the RamDisk service");
  EXPECT_FALSE(other.got_request());
}

TEST(UnexpectedAnswer, OfAFailedCallIsItsText) {
  auto r = call_service(Request{Request::Status{}});
  ASSERT_FALSE(r);
  EXPECT_EQ(unexpected_answer(r), r.error().message);
}

}  // namespace
}  // namespace qv::protocol
