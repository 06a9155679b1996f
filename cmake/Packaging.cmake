# SPDX-License-Identifier: GPL-3.0-or-later
# How the bundle is installed on a desktop system and packaged for Debian.
# Each program calls bundle_install_program() in its own CMakeLists.txt; the
# files an installed system needs besides the programs live in packaging/.

set(BUNDLE_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# The AppStream component IDs are reverse domain names; example.org stands in
# until the maker's own domain is known, as in the About window's address.
# The source files carry the default in their names and IDs.
set(BUNDLE_DEFAULT_APPSTREAM_PREFIX "org.example.coursebundle")
set(BUNDLE_APPSTREAM_PREFIX "${BUNDLE_DEFAULT_APPSTREAM_PREFIX}" CACHE STRING
    "Reverse domain of the AppStream component IDs and file names")
set(BUNDLE_PACKAGE_MAINTAINER "Course bundle developers <maintainer@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

# Everything the package installs, to build it alone: `--target bundle_installed`.
add_custom_target(bundle_installed)

# bundle_install_program(TARGET target [COMMAND command])
# Installs the program as COMMAND (the target's name by default) with its menu
# entry, hicolor icon, AppStream metadata and manual page, all named after the
# command, and builds the same icon into the program as ":/appicon/COMMAND.svg"
# for its windows.
function(bundle_install_program)
  cmake_parse_arguments(P "" "TARGET;COMMAND" "" ${ARGN})
  if(NOT P_COMMAND)
    set(P_COMMAND ${P_TARGET})
  endif()
  set(icon ${BUNDLE_PACKAGING_DIR}/icons/${P_COMMAND}.svg)
  add_dependencies(bundle_installed ${P_TARGET})
  qt_add_resources(${P_TARGET} ${P_TARGET}_app_icon PREFIX /appicon BASE ${BUNDLE_PACKAGING_DIR}/icons FILES ${icon})

  if(P_COMMAND STREQUAL P_TARGET)
    install(TARGETS ${P_TARGET} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  else()
    # install(TARGETS) cannot rename; strip as it would under --strip.
    install(PROGRAMS $<TARGET_FILE:${P_TARGET}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${P_COMMAND})
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\"
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${P_COMMAND}\" COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
  install(FILES ${BUNDLE_PACKAGING_DIR}/applications/${P_COMMAND}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  bundle_metainfo(${P_COMMAND} metainfo)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  bundle_gzip(${BUNDLE_PACKAGING_DIR}/man/${P_COMMAND}.1 ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# bundle_metainfo(command result)
# The AppStream file of command with BUNDLE_APPSTREAM_PREFIX in its name and
# component ID; with the default prefix a byte-for-byte copy of the source.
function(bundle_metainfo command result)
  set(name ${command}.metainfo.xml)
  set(source ${BUNDLE_PACKAGING_DIR}/metainfo/${BUNDLE_DEFAULT_APPSTREAM_PREFIX}.${name})
  set(output ${PROJECT_BINARY_DIR}/packaging/metainfo/${BUNDLE_APPSTREAM_PREFIX}.${name})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REPLACE "<id>${BUNDLE_DEFAULT_APPSTREAM_PREFIX}.${command}</id>" "<id>${BUNDLE_APPSTREAM_PREFIX}.${command}</id>"
         text "${text}")
  set(old "")
  if(EXISTS ${output})
    file(READ ${output} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${output} "${text}")
  endif()
  set(${result} ${output} PARENT_SCOPE)
endfunction()

# bundle_gzip(source destination)
# Installs source compressed as Debian wants it: gzip -9, no name or time stamp.
function(bundle_gzip source destination)
  get_filename_component(name ${source} NAME)
  set(packed ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip ${source} ${packed}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "${destination}/${name}" target)
  add_custom_target(gzip_${target} ALL DEPENDS ${packed})
  add_dependencies(bundle_installed gzip_${target})
  install(FILES ${packed} DESTINATION ${destination})
endfunction()

# The Debian package: every program and file installed above.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME course-bundle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The course bundle developers")
set(CPACK_PACKAGE_CONTACT "${BUNDLE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "six programs for a school informatics course")
set(CPACK_PACKAGE_DESCRIPTION "Six small desktop programs with Russian user interfaces:
Curvenest (command curvenest), a graph plotter for up to ten functions typed as
formulas, with zoom, panning, shaded inequalities and .cvn project files;
balltoss, a ball thrown at a target on a wall; closedloop and openloop,
steering a point to a target with and without feedback; plasticid and fertid,
expert systems of yes/no questions that identify a plastic or a mineral
fertilizer. Each program has a menu entry and an icon.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BUNDLE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names what the programs link, libqt6printsupport6 among them
# for the plotter's printing; that package also brings the CUPS plugin that
# Qt loads at run time to list the printers, and libcups2 with it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the X11 platform
# plugin, the SVG icon engine of every window icon (libqt6svg6 also for the
# five programs that do not link it), the window fonts and Qt's own Russian.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, fonts-wine, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
