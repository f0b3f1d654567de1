#pragma once
// The setup log: "Quolix RamDisk Setup.log" in the temporary folder, one time-stamped line per
// message, appended by every run; the bare message goes to the console when one is attached.

#include <string>
#include <string_view>

namespace qv {

struct LogTime {
  int year, month, day, hour, minute, second;
};

// The message as the log and the console show it: control characters other than its line feeds
// and bytes that are not UTF-8 written escaped ("\u0000", "\xFF").
std::string log_message_text(std::string_view message);

// "2025-03-07 09:05:01  message\n"; a message of several lines keeps them as they are. Other
// control characters and bytes that are not UTF-8 are written escaped ("\u0000", "\xFF").
std::string setup_log_line(const LogTime& time, std::string_view message);

bool console_attached();
void set_console_attached();

#ifdef _WIN32
std::wstring setup_log_path();
// Never fails: a line that cannot be written is dropped.
void write_log(std::string_view message);
#endif

}  // namespace qv
