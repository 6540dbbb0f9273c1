# Run by cpack after it has written a .deb: the three members of the ar
# archive get mode 644, as dpkg-deb writes them, where cpack gave them the
# builder's umask. An ar header is text; only its mode field changes.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${package}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${package} is not an ar archive")
  endif()
  file(SIZE "${package}" end)
  set(offset 8)
  while(offset LESS end)
    file(READ "${package}" header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 header_end)
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT header_end STREQUAL "`\n" OR NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
    endif()
    if(NOT mode STREQUAL "100644  ")
      math(EXPR mode_at "${offset} + 40")
      execute_process(
        COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=$2 count=8 conv=notrunc status=none" sh "${package}" ${mode_at}
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    # Members start on even bytes.
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
