# Installation and the Debian package.
#
# The program folder is installed as it is assembled in build/program, under lib/zemlyar of the prefix:
# the executables through install(TARGETS) (so that packaging strips them and drops build paths), every
# other shipped file as a directory copy. /usr/bin gets relative links of the program and its tools; the
# desktop entry, the icon, the manual pages and the package's documents go where freedesktop and Debian
# expect them. What the program writes at run time (settings, databases, working folders) never ships.

set(ZEMLYAR_INSTALL_DIR lib/zemlyar)
get_property(zemlyar_programs GLOBAL PROPERTY ZEMLYAR_PROGRAMS)

install(TARGETS ${zemlyar_programs} RUNTIME DESTINATION ${ZEMLYAR_INSTALL_DIR})

set(program_excludes)
foreach(p ${zemlyar_programs})
  list(APPEND program_excludes PATTERN "${p}" EXCLUDE)
endforeach()
install(DIRECTORY ${ZEMLYAR_PROGRAM_DIR}/ DESTINATION ${ZEMLYAR_INSTALL_DIR}
  ${program_excludes}
  PATTERN "*.ini" EXCLUDE
  PATTERN "data.db*" EXCLUDE
  PATTERN "ADDR.dat" EXCLUDE
  PATTERN "POPUL.dat" EXCLUDE
  PATTERN "googleprofile.dat" EXCLUDE
  PATTERN "usercolors.dat" EXCLUDE
  PATTERN "columns_*.dat" EXCLUDE
  PATTERN "connection_*.string" EXCLUDE
  PATTERN "*.log" EXCLUDE
  PATTERN ".write-probe-*" EXCLUDE
  PATTERN "Temp" EXCLUDE
  PATTERN "Cashe" EXCLUDE
  PATTERN "Карти" EXCLUDE
  PATTERN "refdb" EXCLUDE)

# The user manual, built from docs/manual with LibreOffice when it is installed (the help command says so
# when the manual is missing).
find_program(SOFFICE_PROGRAM NAMES soffice libreoffice)
if(SOFFICE_PROGRAM AND EXISTS /usr/bin/python3)
  set(manual_pdf "${ZEMLYAR_PROGRAM_DIR}/zemlyar, керівництво.pdf")
  file(GLOB manual_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/manual/* ${CMAKE_SOURCE_DIR}/docs/screenshots/*.png)
  add_custom_command(OUTPUT ${manual_pdf}
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/docs/manual/build_manual.py
            ${CMAKE_SOURCE_DIR}/docs/manual/manual.md ${manual_pdf}
    DEPENDS ${manual_inputs} program_resources
    COMMENT "Building the user manual" VERBATIM)
  add_custom_target(manual ALL DEPENDS ${manual_pdf})
  if(TARGET zemlyar_ui_tests)
    add_dependencies(zemlyar_ui_tests manual) # the help command's test opens it
  endif()
endif()

# Links in bin/ (relative, as Debian wants them).
set(link_dir ${CMAKE_BINARY_DIR}/packaging/bin)
file(MAKE_DIRECTORY ${link_dir})
set(links)
foreach(p ${zemlyar_programs})
  file(CREATE_LINK ../${ZEMLYAR_INSTALL_DIR}/${p} ${link_dir}/${p} SYMBOLIC)
  list(APPEND links ${link_dir}/${p})
endforeach()
install(FILES ${links} DESTINATION bin)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/zemlyar.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zemlyar.svg DESTINATION share/icons/hicolor/scalable/apps)

# Manual pages: the program's own, and one per tool from its --help text.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_dir ${CMAKE_BINARY_DIR}/packaging/man)
set(man_pages)
# The NAME line of each page is Ukrainian, like the --help text that makes its body.
set(summary_testerxml "перевірка структури обмінного файлу кадастру за схемою")
set(summary_zemlyar-ngo "нормативна грошова оцінка земельних ділянок з командного рядка")
set(summary_zemlyar-dbtool "база довідників і файли підключення до баз даних")
set(summary_zemlyar-coord "читання, запис і перетворення координат земельних ділянок")
set(summary_zemlyar-td "технічна документація з оцінки ділянок з бази, без вікон")
foreach(p ${zemlyar_programs})
  if(p STREQUAL "zemlyar")
    set(page_src ${CMAKE_SOURCE_DIR}/packaging/zemlyar.1)
    add_custom_command(OUTPUT ${man_dir}/zemlyar.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      COMMAND ${GZIP_PROGRAM} -9n -c ${page_src} > ${man_dir}/zemlyar.1.gz
      DEPENDS ${page_src} VERBATIM)
  else()
    set(summary "${summary_${p}}")
    if(summary STREQUAL "")
      set(summary "інструмент командного рядка програми Zemlyar")
    endif()
    add_custom_command(OUTPUT ${man_dir}/${p}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
              ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:${p}> -DNAME=${p} -DVERSION=${PROJECT_VERSION}
              "-DSUMMARY=${summary}" -DOUT=${man_dir}/${p}.1 -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
      COMMAND ${GZIP_PROGRAM} -9nf ${man_dir}/${p}.1
      DEPENDS ${p} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake VERBATIM)
  endif()
  list(APPEND man_pages ${man_dir}/${p}.1.gz)
endforeach()
add_custom_target(manpages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION share/man/man1)

# The documents every Debian package carries: the copyright file and the changelog (native version).
set(changelog_src ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9n -c ${changelog_src} > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${changelog_src} VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION share/doc/zemlyar)

# CPack: the Debian package. Its dependencies come from the shared libraries the executables link
# (dpkg-shlibdeps); the plug-ins Qt loads at run time are not linked, so they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zemlyar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Zemlyar developers <zemlyar@zemlyar.org.ua>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zemlyar developers <zemlyar@zemlyar.org.ua>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Ukrainian texts of its standard dialogs and buttons are part of the program's interface.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6, qt6-qpa-plugins, qt6-translations-l10n")
# LibreOffice in Ukrainian for the documentation; the help command hands the manual (PDF) to the desktop
# through xdg-open, which needs a PDF viewer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, libreoffice-writer, \
libreoffice-l10n-uk, xdg-utils, evince | okular | atril | qpdfview | pdf-viewer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "normative monetary valuation of land plots in Ukraine")
# CPack puts the summary on the first line and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zemlyar opens the cadastral XML exchange file of a land plot, chooses every
coefficient of the normative monetary valuation from the methodology's
tables, lets the engineer check and override each choice, computes the
valuation and writes a new exchange file with the valuation block.

Around it: a map of the boundaries, a database of valued plots,
documentation from templates, reference tables, coordinate tools and
command-line tools for batches of files. The interface is Ukrainian.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zemlyar.org.ua/")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
