# Writes a C++ source that holds a text file's bytes: -DIN=<file> -DOUT=<source>
# -DFUNCTION=<qualified name of a function answering std::string_view>.
file(READ "${IN}" bytes HEX)
string(LENGTH "${bytes}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," chars "${bytes}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n    " chars "${chars}")
string(REGEX MATCH "^(.*)::([^:]*)$" _ "${FUNCTION}")
set(namespace "${CMAKE_MATCH_1}")
set(name "${CMAKE_MATCH_2}")
file(WRITE "${OUT}.tmp" "// Made at build time from ${IN}.
#include <string_view>

namespace ${namespace} {
namespace {
constexpr char bytes[${size} + 1] = {
    ${chars}0};
}  // namespace
std::string_view ${name}() { return {bytes, ${size}}; }
}  // namespace ${namespace}
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
