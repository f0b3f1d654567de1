# Stages the stand-in product as <OUT>/x64 and <OUT>/arm64 (both hold the x64 builds).
# -DSTATIC=<folder of plain files> -DOUT=<folder> -DPROGRAMS="<name>=<file>|..."
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
set(paths
  Driver/qvramdisk.cat Driver/qvramdisk.inf Driver/qvramdisk.sys QuolixRamDisk.exe qramdisk.exe
  ramdisk-service.exe)
file(REMOVE_RECURSE "${OUT}")
foreach(arch x64 arm64)
  file(COPY "${STATIC}/" DESTINATION "${OUT}/${arch}")
  foreach(path IN LISTS paths)
    file(WRITE "${OUT}/${arch}/${path}" "placeholder for ${path}\n")
  endforeach()
  foreach(program IN LISTS PROGRAMS)
    string(REPLACE "=" ";" pair "${program}")
    list(GET pair 0 name)
    list(GET pair 1 source)
    configure_file("${source}" "${OUT}/${arch}/${name}" COPYONLY)
  endforeach()
endforeach()
