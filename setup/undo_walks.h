#pragma once
// Walking the install's undo journal: back from the last entry when the job failed, forward
// to tidy up what the job set aside when it succeeded.

#include <string>

#include "setup/undo_journal.h"

namespace qv {

// The job's error text, with NOT_ALL_UNDONE after a line feed when an undo (other than starting
// the app again) failed.
std::string undo_journal(const UndoJournal& journal, const std::string& error);
void finish_journal(const UndoJournal& journal);

}  // namespace qv
