#pragma once
// Display forms for people: sizes and file systems as a validation sentence shows them, and
// the sentences themselves.

#include <string>

#include "protocol/records.h"

namespace qv::protocol {

// "0 bytes", "1.5 KB", "1024 KB", "16777216 TB": the unit is chosen before rounding.
std::string format_byte_count(ByteCount count);
// "NTFS", "exFAT", "FAT32".
std::string format_file_system(FileSystem file_system);
// The English sentence for one issue.
std::string validation_issue_message(const ValidationIssue& issue);

}  // namespace qv::protocol
