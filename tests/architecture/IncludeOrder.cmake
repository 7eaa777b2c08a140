# Fails when an include runs up the order of the modules (docs/ARCHITECTURE.md), when a GUI-free core file
# includes a ui/ header, or when a command-line tool includes one.
# Run: cmake -DSOURCE_DIR=<top of the tree> -P IncludeOrder.cmake
cmake_minimum_required(VERSION 3.25)
#
# The order, from the ground up. A module may include its own headers and those of modules on a lower level;
# modules on one level know nothing of each other. Each module's ui/ folder stands above its core: it may
# include its own core, lower cores and lower ui/ folders. shell and app/ui are widgets throughout.
set(levels
  common=0
  data=1 map=1
  exchange=2
  mapexchange=3
  valuation=4
  plots=5 update=5
  documents=6 batch=6
  shell=7
  app=8)
set(widgets_only shell)
# Pairs kept apart although the order would allow it: the exchange file knows nothing of the map; what ties
# them is the bridge (mapexchange).
set(apart exchange:map)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not set")
endif()
foreach(entry ${levels})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 name)
  list(GET pair 1 level)
  set(level_${name} ${level})
  list(APPEND modules ${name})
endforeach()

set(faults)
file(GLOB dirs LIST_DIRECTORIES true ${SOURCE_DIR}/src/*)
foreach(dir ${dirs})
  if(IS_DIRECTORY ${dir})
    get_filename_component(name ${dir} NAME)
    if(NOT DEFINED level_${name})
      list(APPEND faults "src/${name}: a module missing from the order")
    endif()
  endif()
endforeach()

# Checks the includes of one file; own_level empty: a tool (no ui/ headers at all).
function(check_file path module own_level is_ui)
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${path})
  file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" target "${header}")
    if(NOT DEFINED level_${target})
      continue()
    endif()
    if(header MATCHES "^[^/]+/ui/" OR target IN_LIST widgets_only OR header MATCHES "^app/ui/")
      set(header_ui TRUE)
    else()
      set(header_ui FALSE)
    endif()
    if(own_level STREQUAL "")
      if(header_ui)
        list(APPEND faults "${rel}: a tool includes the widget header ${header}")
      endif()
      continue()
    endif()
    if("${module}:${target}" IN_LIST apart)
      list(APPEND faults "${rel} (${module}) includes ${header} (${target}: kept apart)")
      continue()
    endif()
    if(NOT target STREQUAL module)
      if(NOT level_${target} LESS own_level)
        list(APPEND faults "${rel} (${module}) includes ${header} (${target}, not below it)")
        continue()
      endif()
    endif()
    if(header_ui AND NOT is_ui)
      list(APPEND faults "${rel}: a core file includes the widget header ${header}")
    endif()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

foreach(module ${modules})
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${module}/*.h ${SOURCE_DIR}/src/${module}/*.cpp)
  foreach(f ${files})
    if(module IN_LIST widgets_only OR f MATCHES "/src/${module}/ui/")
      set(is_ui TRUE)
    else()
      set(is_ui FALSE)
    endif()
    check_file(${f} ${module} ${level_${module}} ${is_ui})
  endforeach()
endforeach()

file(GLOB_RECURSE tool_files ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)
foreach(f ${tool_files})
  check_file(${f} "" "" FALSE)
endforeach()

list(LENGTH faults count)
if(count GREATER 0)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the order of the modules (${count}):\n  ${text}")
endif()
message(STATUS "Every include follows the order of the modules.")
