# Folder rule: a file includes only from its own folder and the folders
# below it. common < platform < engine < widgets < ui < the subsystems
# (shell, pagetools, favorites, feeds, prefs, system, designer, history) < app.
# A subsystem's source file may include app/app.h, through which windows
# reach each other; no header below app/ includes anything from app/.
#
# Within a subsystem folder (and common/ and widgets/), the core files hold
# what works without a window, so they include no window or dialog header.
# A file is user interface when its name ends in _window, _dialog or _widget,
# or when it is compiled into orv_ui (SOURCES lists the layers' files: the
# main window's per-concern files and the favorites' column records are ui by
# their layer, not their name); a header goes with its .cpp.
# Run as: cmake -DSRC=<src folder> -DSOURCES=<cmake/sources.cmake> -P check_folders.cmake
cmake_minimum_required(VERSION 3.25)
include(${SOURCES})
set(ui_stems "")
foreach(source IN LISTS ORV_UI_SOURCES)
  string(REGEX REPLACE "^src/(.*)\\.cpp$" "\\1" stem "${source}")
  list(APPEND ui_stems "${stem}")
endforeach()
set(core_folders common widgets shell pagetools favorites feeds prefs system designer history)
set(below_common "common")
set(below_platform "common;platform")
set(below_engine "common;platform;engine")
set(below_widgets "common;platform;engine;widgets")
set(below_ui "common;platform;engine;widgets;ui")
set(subsystems shell pagetools favorites feeds prefs system designer history)

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(violations "")
set(core_violations "")
foreach(f IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${f}")
  if(folder STREQUAL "app")
    continue()
  endif()
  file(STRINGS ${SRC}/${f} includes REGEX "^#include \"[^\"]+\"")
  string(REGEX REPLACE "\\.(h|cpp)$" "" stem "${f}")
  set(core FALSE)
  if(folder IN_LIST core_folders AND NOT stem MATCHES "_(window|dialog|widget)$"
     AND NOT stem IN_LIST ui_stems)
    set(core TRUE)
  endif()
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    if(core AND header MATCHES "_(window|dialog)\\.h$")
      list(APPEND core_violations "${f}: ${header}")
    endif()
    if(folder IN_LIST subsystems)
      if(target STREQUAL "app" AND NOT (header STREQUAL "app/app.h" AND f MATCHES "\\.cpp$"))
        list(APPEND violations "${f}: ${header}")
      endif()
    elseif(DEFINED below_${folder})
      if(NOT target IN_LIST below_${folder})
        list(APPEND violations "${f}: ${header}")
      endif()
    endif()
  endforeach()
endforeach()
set(report "")
if(violations)
  list(JOIN violations "\n  " text)
  string(APPEND report "Includes from a folder above:\n  ${text}\n")
endif()
if(core_violations)
  list(JOIN core_violations "\n  " text)
  string(APPEND report "Core files including a window or dialog:\n  ${text}\n")
endif()
if(report)
  message(FATAL_ERROR "${report}")
endif()
