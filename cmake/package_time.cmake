# Read by cpack before it packages: every package built from one commit is
# the same bytes, wherever and whenever it is built. Its files are
# dated from SOURCE_DATE_EPOCH when the builder sets it; otherwise from the
# last commit's committer time, or, outside a git checkout, from the newest
# entry of the Debian changelog, as Debian's own tools date a package.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  # Only the project's own checkout: sources unpacked inside another
  # repository are not dated by its commits.
  set(git_status 1)
  if(EXISTS "${CPACK_KROMATIK_SOURCE_DIR}/.git")
    execute_process(
      COMMAND git -C "${CPACK_KROMATIK_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_status ERROR_QUIET)
  endif()
  if(NOT git_status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    file(STRINGS "${CPACK_KROMATIK_SOURCE_DIR}/doc/debian/changelog" trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- [^>]*>  " "" stamp "${trailer}")
    execute_process(COMMAND date -u -d "${stamp}" +%s
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE date_status)
    if(NOT date_status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
      message(FATAL_ERROR "no date for the package's files: set SOURCE_DATE_EPOCH")
    endif()
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
