# Writes a manual page for a command-line tool from its --help text.
#   cmake -DTOOL=<executable> -DNAME=<name> -DVERSION=<version> -DOUT=<file.1> -P ManPage.cmake
execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE help ERROR_VARIABLE help_err
                RESULT_VARIABLE rc ENCODING UTF-8)
if(help STREQUAL "")
  set(help "${help_err}")
endif()
if(help STREQUAL "")
  message(FATAL_ERROR "${NAME} --help printed nothing")
endif()
# roff: a backslash is \e; a line starting with "." or "'" would be a request.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REGEX REPLACE "\n+$" "" help "${help}")
file(WRITE ${OUT}
".TH \"${NAME}\" 1 \"\" \"Zemlyar ${VERSION}\" \"Zemlyar\"
.SH NAME
${NAME} \\- ${SUMMARY}
.SH ОПИС
.nf
${help}
.fi
.SH ДИВ. ТАКОЖ
.BR zemlyar (1)
")
