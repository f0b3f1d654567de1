#pragma once
// A one-connection message-mode pipe server on a thread of the test, for the client's tests.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "common/utf.h"

namespace qv::protocol::testing {

class PipeServer {
 public:
  // Serves `pipe` once: reads the request, answers `reply`, and waits for the client to go.
  // `on_request` runs on the server's thread when the request has arrived, before the reply.
  PipeServer(std::string pipe, std::string reply, std::function<void()> on_request = {})
      : pipe_(std::move(pipe)), reply_(std::move(reply)), on_request_(std::move(on_request)) {
    ready_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] { serve(); });
    ::WaitForSingleObject(ready_, 10000);
  }
  ~PipeServer() {
    wait();
    ::CloseHandle(ready_);
  }
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Joins the server; then request() is what arrived (empty when nothing did).
  void wait() {
    if (thread_.joinable()) thread_.join();
  }
  const std::string& request() const { return request_; }
  // The server's end of the connection, for `on_request`.
  HANDLE handle() const { return handle_; }
  bool got_request() const { return got_request_; }

  static std::string unique_name() {
    static std::atomic<int> n{0};
    return "\\\\.\\pipe\\qv-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++n);
  }

 private:
  void serve() {
    HANDLE pipe = ::CreateNamedPipeW(to_wide(pipe_).c_str(), PIPE_ACCESS_DUPLEX,
                                     PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 65536, 65536,
                                     0, nullptr);
    handle_ = pipe;
    ::SetEvent(ready_);
    if (pipe == INVALID_HANDLE_VALUE) return;
    if (::ConnectNamedPipe(pipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED) {
      char chunk[65536];
      for (;;) {
        DWORD got = 0;
        BOOL ok = ::ReadFile(pipe, chunk, sizeof chunk, &got, nullptr);
        request_.append(chunk, got);
        if (ok) {
          got_request_ = true;
          break;
        }
        if (::GetLastError() != ERROR_MORE_DATA) break;
      }
      if (got_request_) {
        if (on_request_) on_request_();
        DWORD written = 0;
        ::WriteFile(pipe, reply_.data(), static_cast<DWORD>(reply_.size()), &written, nullptr);
        // Keep the pipe until the client has read and gone.
        DWORD got = 0;
        while (::ReadFile(pipe, chunk, sizeof chunk, &got, nullptr) || ::GetLastError() == ERROR_MORE_DATA) {
        }
      }
    }
    ::DisconnectNamedPipe(pipe);
    ::CloseHandle(pipe);
  }

  std::string pipe_;
  std::string reply_;
  std::function<void()> on_request_;
  std::string request_;
  bool got_request_ = false;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  HANDLE ready_ = nullptr;
  std::thread thread_;
};

}  // namespace qv::protocol::testing
