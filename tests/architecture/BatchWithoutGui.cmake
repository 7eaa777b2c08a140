# zemlyar-ngo runs where there is no desktop (a server, a container) and starts once per batch: it must not
# need Qt Gui and the display, font and OpenGL libraries that come with it. A core file that reaches for Qt
# Gui is kept in a file of its own (common/ShellOpen.cpp, map/MapColor.cpp, map/MapTransform.cpp), so that the
# tool is linked without it.
#   cmake -DTOOL=<path of zemlyar-ngo> -P BatchWithoutGui.cmake
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${TOOL} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${TOOL}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "${TOOL}: no shared libraries listed")
endif()
foreach(lib IN LISTS needed)
  if(lib MATCHES "Qt6(Gui|Widgets|Svg|PrintSupport)|libEGL|libGL|libX11|libxcb|fontconfig|freetype")
    message(FATAL_ERROR "${TOOL} needs a desktop library: ${lib}")
  endif()
endforeach()
