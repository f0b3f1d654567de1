#pragma once
// The debug text of the records: one line, the declared names of types and members, strings
// quoted with invisible and combining characters escaped.

#include <string>
#include <string_view>

#include "protocol/records.h"

namespace qv::protocol {

std::string debug_response(const Response& response);
std::string debug_validation_issue(const ValidationIssue& issue);

// True for the characters a debug string writes as \u{...}: general categories Cc, Cf, Cs, Co,
// Cn, Zl, Zp and Zs, and Grapheme_Extend, the space excepted.
bool needs_unicode_escape(char32_t c);

// "..." and '...' with their escapes, appended to `out`.
void append_debug_string(std::string& out, std::string_view text);
void append_debug_character(std::string& out, char32_t c);

// A name from outside (a reply, a settings file) inside an account of a fault ("unknown variant `...`"):
// escaped as in a debug string, and only its start when it is long.
std::string shown_outside_text(std::string_view text);

}  // namespace qv::protocol
