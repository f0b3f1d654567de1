#pragma once
// The current translation: one language index for the whole user interface. Every translated
// text reads it inside its binding, so changing it evaluates all of them again.

#include "toolkit/property.h"

namespace qv::toolkit {

// The UI thread's index (0 is the first language of the table, whose texts are the originals).
inline Property<int>& current_translation_index() {
  thread_local Property<int> index{0};
  return index;
}

}  // namespace qv::toolkit
