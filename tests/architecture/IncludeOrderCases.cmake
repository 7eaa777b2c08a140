# Runs IncludeOrder.cmake on small trees, each with one include, and checks that it refuses the include with
# the expected fault or lets it pass.
# Run: cmake -DWORK_DIR=<scratch folder> -P IncludeOrderCases.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT WORK_DIR)
  message(FATAL_ERROR "WORK_DIR not set")
endif()

# Libraries of the trees: low (core, with its widgets in low/ui), high over low, side beside high, a tool over
# high. The graph is what ModuleGraph.cmake writes for such a build.
set(graph [=[
set(targets low low_ui high side tool)
set(folders_low src/low)
set(reach_low src/low)
set(widgets_low FALSE)
set(folders_low_ui src/low/ui)
set(reach_low_ui src/low/ui src/low)
set(widgets_low_ui TRUE)
set(folders_high src/high)
set(reach_high src/high src/low)
set(widgets_high FALSE)
set(folders_side src/side)
set(reach_side src/side src/low)
set(widgets_side FALSE)
set(folders_tool tools/t)
set(reach_tool tools/t src/high src/low)
set(widgets_tool FALSE)
]=])

# file | include line | the fault expected ("" when the include is right)
set(cases
  "src/high/H.cpp|#include \"low/L.h\"|"
  "src/low/ui/W.cpp|#include \"low/L.h\"|"
  "src/high/H.cpp|#include <low/L.h>|"
  "src/low/L.cpp|#include \"high/H.h\"|src/low/L.cpp (low) includes high/H.h (high, which low does not link)"
  "src/low/L.cpp|#include <high/H.h>|src/low/L.cpp (low) includes high/H.h (high, which low does not link)"
  "src/side/S.cpp|  #  include \"high/H.h\"|src/side/S.cpp (side) includes high/H.h (high, which side does not link)"
  "src/high/H.cpp|#include \"../low/L.h\"|src/high/H.cpp includes ../low/L.h: spell it from the module's folder"
  "src/low/L.cpp|#include \"./L.h\"|src/low/L.cpp includes ./L.h: spell it from the module's folder"
  "src/high/H.cpp|#include \"low/ui/W.h\"|src/high/H.cpp: a GUI-free file (high) includes the widget header low/ui/W.h"
  "tools/t/main.cpp|#include \"low/ui/W.h\"|tools/t/main.cpp: a GUI-free file (tool) includes the widget header low/ui/W.h"
  "tools/t/main.cpp|#include \"side/S.h\"|tools/t/main.cpp (tool) includes side/S.h (side, which tool does not link)"
  "src/extra/E.cpp|#include \"low/L.h\"|src/extra: built into no library or tool")

set(failed)
set(n 0)
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(LENGTH parts len)
  set(expected "")
  if(len GREATER 2)
    list(GET parts 2 expected)
  endif()
  math(EXPR n "${n} + 1")
  set(tree ${WORK_DIR}/case${n})
  file(REMOVE_RECURSE ${tree})
  foreach(f src/low/L.h src/low/L.cpp src/low/ui/W.h src/high/H.h src/high/H.cpp src/side/S.h src/side/S.cpp
          tools/t/main.cpp)
    file(WRITE ${tree}/${f} "#pragma once\n")
  endforeach()
  file(APPEND ${tree}/${file} "${line}\n")
  file(WRITE ${tree}/graph.cmake "${graph}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DGRAPH=${tree}/graph.cmake
                          -P ${CMAKE_CURRENT_LIST_DIR}/IncludeOrder.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " text "${out}${err}")
  if(expected STREQUAL "")
    if(NOT rc EQUAL 0)
      list(APPEND failed "${file}: ${line}: refused, should pass: ${text}")
    endif()
  else()
    string(FIND "${text}" "${expected}" at)
    if(rc EQUAL 0 OR at EQUAL -1)
      list(APPEND failed "${file}: ${line}: expected \"${expected}\", got: ${text}")
    endif()
  endif()
endforeach()

if(failed)
  list(JOIN failed "\n  " text)
  message(FATAL_ERROR "The include check judged wrongly:\n  ${text}")
endif()
