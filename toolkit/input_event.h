#pragma once
// Pointer and key events as items receive them.

#include <cstdint>
#include <string>

namespace qv::toolkit {

enum class PointerButton : std::uint8_t { None, Left, Right, Middle };

struct PointerEvent {
  enum class Kind : std::uint8_t { Move, Press, Release, Wheel, Leave } kind = Kind::Move;
  float x = 0, y = 0;  // logical pixels, window coordinates
  PointerButton button = PointerButton::None;
  float wheel_dx = 0, wheel_dy = 0;  // logical pixels; positive dy scrolls the content down
};

struct KeyboardModifiers {
  bool shift = false, control = false, alt = false, meta = false;
};

// Keys without a text of their own travel as these texts (private-use characters).
namespace key {
inline constexpr const char* Tab = "\t";
inline constexpr const char* Backtab = "\x19";
inline constexpr const char* Return = "\n";
inline constexpr const char* Escape = "\x1b";
inline constexpr const char* Space = " ";
inline constexpr const char* Backspace = "\x08";
inline constexpr const char* Delete = "\x7f";
inline constexpr const char* UpArrow = "\xEF\x9C\x80";     // U+F700
inline constexpr const char* DownArrow = "\xEF\x9C\x81";   // U+F701
inline constexpr const char* LeftArrow = "\xEF\x9C\x82";   // U+F702
inline constexpr const char* RightArrow = "\xEF\x9C\x83";  // U+F703
inline constexpr const char* Home = "\xEF\x9C\xA9";        // U+F729
inline constexpr const char* End = "\xEF\x9C\xAB";         // U+F72B
inline constexpr const char* PageUp = "\xEF\x9C\xAC";      // U+F72C
inline constexpr const char* PageDown = "\xEF\x9C\xAD";    // U+F72D
}  // namespace key

struct KeyEvent {
  enum class Kind : std::uint8_t { Press, Release } kind = Kind::Press;
  std::string text;
  KeyboardModifiers modifiers;
  bool repeat = false;
};

enum class EventResult : std::uint8_t { Reject, Accept };

enum class FocusReason : std::uint8_t { TabNavigation, PointerClick, Programmatic, WindowActivation };

}  // namespace qv::toolkit
