# Writes the code-point ranges that the debug text escapes as \u{...}: the general categories
# Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs, and the Grapheme_Extend property, one "{first, last}," line
# each. Run with -DUCD=<folder of the Unicode Character Database> -DOUT=<file>.
set(categories "${UCD}/extracted/DerivedGeneralCategory.txt")
set(properties "${UCD}/DerivedCoreProperties.txt")
foreach(f "${categories}" "${properties}")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "${f} is missing: install Debian's unicode-data package")
  endif()
endforeach()

file(STRINGS "${categories}" lines REGEX "^[0-9A-F]+(\\.\\.[0-9A-F]+)? *; (Cc|Cf|Cs|Co|Cn|Zl|Zp|Zs) ")
file(STRINGS "${properties}" more REGEX "^[0-9A-F]+(\\.\\.[0-9A-F]+)? *; Grapheme_Extend ")
list(APPEND lines ${more})

set(text "// Generated from the Unicode Character Database; do not edit.\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^([0-9A-F]+)\\.\\.([0-9A-F]+)")
    string(APPEND text "{0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}},\n")
  elseif(line MATCHES "^([0-9A-F]+)")
    string(APPEND text "{0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_1}},\n")
  endif()
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
