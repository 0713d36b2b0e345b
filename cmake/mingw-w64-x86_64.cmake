# Cross build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads).
# The programs load the MinGW runtime DLLs, as the Qt DLLs do (one runtime per
# process); scripts/deploy-windows.sh puts them beside the programs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Searched by hand: program search is not set up yet when a toolchain runs.
foreach(wine /usr/bin/wine64 /usr/bin/wine /usr/lib/wine/wine64 /usr/local/bin/wine64 /usr/local/bin/wine)
  if(EXISTS ${wine})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${wine})
    break()
  endif()
endforeach()
