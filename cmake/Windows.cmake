# Windows parts of the build: the programs' icon and version resource, and the
# Linux simulator that the end-to-end tests of a cross build run under Wine.

function(tessaro_windows_resource target description)
  set(TESSARO_NAME ${target})
  set(TESSARO_DESCRIPTION "${description}")
  set(TESSARO_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/tessaro2.ico)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/tessaro2.rc.in ${CMAKE_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/${target}.rc)
endfunction()

if(TARGET Tessaro2)
  tessaro_windows_resource(Tessaro2 "Tessaro2 - ZQ-DC810 display controller setup")
  tessaro_windows_resource(tessaro2-cli "Tessaro2 command line - ZQ-DC810 display controller setup")
endif()

set(TESSARO_HOST_SIMULATOR "" CACHE FILEPATH
    "The simulator built for Linux, for the end-to-end tests of a cross build under Wine")
if(TESSARO_HOST_SIMULATOR AND NOT TARGET zq-dc810-sim)
  add_executable(zq-dc810-sim IMPORTED)
  set_target_properties(zq-dc810-sim PROPERTIES IMPORTED_LOCATION ${TESSARO_HOST_SIMULATOR})
endif()
if(BUILD_TESTING AND NOT TESSARO_CORE_ONLY AND NOT TARGET zq-dc810-sim)
  message(FATAL_ERROR "The end-to-end tests need TESSARO_HOST_SIMULATOR (scripts/build-windows.sh sets it)")
endif()
