#pragma once
// UTF-8 inside, UTF-16 only at the Win32 call.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

bool is_valid_utf8(std::string_view text);

// Strict: none when the text is not valid UTF-8.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);
// Strict: none when the units hold an unpaired surrogate.
std::optional<std::string> utf16_to_utf8(std::u16string_view units);
// Lossy: every unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8_lossy(std::u16string_view units);
// Keeps an unpaired surrogate as its three-byte form, which no strict reader accepts: text
// that was not valid Unicode stays recognisable as such.
std::string utf16_to_wtf8(std::u16string_view units);
// Lossy: every invalid byte sequence becomes U+FFFD.
std::u16string utf8_to_utf16_lossy(std::string_view text);
// Valid UTF-8 for a text made of outside bytes: each byte of an invalid sequence is written as
// "\xFF", every valid sequence stays as it is.
std::string escape_invalid_utf8(std::string_view text);
// Characters that end or turn a line as a reader sees it: C0 and C1 controls, DEL, the line and
// paragraph separators and the bidirectional marks, embeddings, overrides and isolates.
bool is_control_character(char32_t c);
// Outside text for a hole of a log line: each control character written as "\n", "\r", "\t" or
// "\u202e"; everything else, bytes that are not UTF-8 too, stays as it is. With
// `keep_line_feeds` a line feed stays.
std::string escape_control_characters(std::string_view text, bool keep_line_feeds = false);
// At most `limit` bytes of the text's start, cut between code points, then how much was left
// out: "start... (1234 more bytes left out)". A text within the limit stays whole.
std::string shorten_utf8(std::string_view text, std::size_t limit);

// One code point at text[i], i moved past it; U+FFFD for a malformed sequence.
char32_t next_code_point(std::string_view text, std::size_t& i);
void append_utf8(std::string& out, char32_t code_point);

char ascii_lower(char c);
std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

#ifdef _WIN32
// wchar_t is a UTF-16 unit on Windows.
std::wstring to_wide(std::string_view text);
std::string from_wide(std::wstring_view text);
inline std::u16string_view as_u16(std::wstring_view w) {
  return {reinterpret_cast<const char16_t*>(w.data()), w.size()};
}
inline std::wstring_view as_wide(std::u16string_view u) {
  return {reinterpret_cast<const wchar_t*>(u.data()), u.size()};
}
#endif

}  // namespace qv
