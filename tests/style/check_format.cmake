# Every C++ file of ours is laid out as .clang-format says, so a change shows
# only what it changes. Names each file clang-format would rewrite.
# Run as: cmake -DROOT=<source folder> -DCLANG_FORMAT=<clang-format> -P check_format.cmake
cmake_minimum_required(VERSION 3.25)
set(files "")
foreach(folder src tests bench fuzz)
  file(GLOB_RECURSE found ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.cpp
       ${ROOT}/${folder}/*.cc)
  list(APPEND files ${found})
endforeach()
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "No C++ files found under ${ROOT}")
endif()
# One run over all files; clang-format names a file once for each place it
# would change, as "FILE:LINE:COLUMN: error: code should be clang-formatted".
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror --style=file ${files}
  WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE report)
set(differ "")
string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error: [^\n]*" places "${report}")
foreach(place IN LISTS places)
  string(REGEX REPLACE ":[0-9]+:[0-9]+: error: .*" "" f "${place}")
  file(RELATIVE_PATH name ${ROOT} ${f})
  list(APPEND differ "${name}")
endforeach()
list(REMOVE_DUPLICATES differ)
if(NOT status EQUAL 0 AND NOT differ)
  message(FATAL_ERROR "${CLANG_FORMAT} failed (${status}):\n${report}")
endif()
list(LENGTH files checked)
if(differ)
  list(LENGTH differ count)
  list(JOIN differ "\n  " text)
  message(FATAL_ERROR "${count} of ${checked} files differ from .clang-format "
    "(clang-format -i --style=file FILE):\n  ${text}")
endif()
message(STATUS "${checked} files laid out as .clang-format says")
