# The .deb (cpack -G DEB): the window program with its menu entry and icon,
# and the command line, depending on Debian's Qt packages; man pages, README,
# changelog and copyright as Debian lays them out.
set(TESSARO_MAINTAINER "Tessaro2 developers <tessaro2@example.org>"
    CACHE STRING "Maintainer of the .deb (name <address>), also in its changelog")
# The man pages run the built tessaro2-cli --help through help2man; off in a
# developer's tree, so that a half-edited command line cannot stop its build.
option(TESSARO_MAN_PAGES "Build and install the man pages (needs help2man)" OFF)

set(TESSARO_SUMMARY "find ZQ-DC810 display controllers on the network and set their addresses")
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tessaro2)
set(package_dir ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${package_dir})

# Reproducible dates: string(TIMESTAMP) follows SOURCE_DATE_EPOCH (package.sh
# sets it to the last commit's time).
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP TESSARO_MAN_DATE "%B %Y" UTC)

# Debian's machine-readable copyright, made from LICENSE so that the two
# cannot drift apart.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(copyright_holder "")
set(license_body "")
foreach(line IN LISTS license_lines)
  if(NOT copyright_holder AND line MATCHES "^Copyright \\(c\\) (.+)$")
    set(copyright_holder ${CMAKE_MATCH_1})
  elseif(copyright_holder)
    if(line STREQUAL "")
      string(APPEND license_body " .\n")
    else()
      string(APPEND license_body " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" license_body "${license_body}")
file(CONFIGURE OUTPUT ${package_dir}/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tessaro2

Files: *
Copyright: ${copyright_holder}
License: Expat
${license_body}")

# A native package's changelog, one entry for the version built.
file(CONFIGURE OUTPUT ${package_dir}/changelog CONTENT
"tessaro2 (${PROJECT_VERSION}) unstable; urgency=medium

  * Tessaro2 ${PROJECT_VERSION}: the window Tessaro2 and the command line
    tessaro2-cli. README.md.gz describes both.

 -- ${TESSARO_MAINTAINER}  ${changelog_date}
")

# Debian compresses man pages and large documents with gzip -9n (no name or
# time in the header, so the package builds the same twice).
set(compressed)
function(tessaro_gzip source name)
  add_custom_command(OUTPUT ${package_dir}/${name}.gz
                     COMMAND gzip -9nc ${source} > ${package_dir}/${name}.gz
                     DEPENDS ${source} VERBATIM)
  set(compressed ${compressed} ${package_dir}/${name}.gz PARENT_SCOPE)
endfunction()
tessaro_gzip(${package_dir}/changelog changelog)
tessaro_gzip(${PROJECT_SOURCE_DIR}/README.md README.md)

if(TESSARO_MAN_PAGES)
  find_program(TESSARO_HELP2MAN help2man REQUIRED)
  # The window has no command line to ask: its page is a configured file.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/Tessaro2.1.in ${package_dir}/Tessaro2.1 @ONLY)
  add_custom_command(
    OUTPUT ${package_dir}/tessaro2-cli.1
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${TESSARO_HELP2MAN} -DPROGRAM=$<TARGET_FILE:tessaro2-cli>
            "-DSUMMARY=${TESSARO_SUMMARY}" -DOUTPUT=${package_dir}/tessaro2-cli.1
            -P ${PROJECT_SOURCE_DIR}/cmake/CliManPage.cmake
    DEPENDS tessaro2-cli ${PROJECT_SOURCE_DIR}/cmake/CliManPage.cmake VERBATIM)
  tessaro_gzip(${package_dir}/tessaro2-cli.1 tessaro2-cli.1)
  tessaro_gzip(${package_dir}/Tessaro2.1 Tessaro2.1)
  install(FILES ${package_dir}/tessaro2-cli.1.gz ${package_dir}/Tessaro2.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# Built by package.sh too, whose tree skips the install's build of everything.
add_custom_target(package-files ALL DEPENDS ${compressed})

install(FILES ${package_dir}/copyright ${package_dir}/changelog.gz ${package_dir}/README.md.gz
        DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaro2)
set(CPACK_PACKAGE_VENDOR Tessaro2)
set(CPACK_PACKAGE_CONTACT "${TESSARO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSARO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TESSARO_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION
    "A window program (Tessaro2) and a command line (tessaro2-cli) that find
ZQ-DC810 display controllers on the local network segment by UDP broadcast
and change their network settings: DHCP or a static address, mask and
gateway, and the address of the projector each one drives over PJLink.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries the programs link (libqt6widgets6 and the rest) come from
# dpkg-shlibdeps; the X11 platform plugin is loaded at run time, so named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own Japanese (its standard menus and buttons) comes from Debian's
# translations package, which the window loads from Qt's folder for them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
# The warnings are Japanese; the window asks for Tahoma, which Wine's
# metric-compatible Tahoma stands in for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-wine")
include(CPack)
