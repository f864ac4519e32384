# Cross toolchain for 32-bit Windows (i686-w64-mingw32, e.g. Debian's
# g++-mingw-w64-i686). Use with -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VEMTRA_MINGW_TRIPLE i686-w64-mingw32)

# The win32 thread model variant: its runtime keeps no per-load state, so a
# host can load and unload the DLL any number of times. The posix variant
# links winpthreads in, which leaks handles, memory and finally its start-up
# on every load. Nothing here uses C++ threads.
find_program(VEMTRA_MINGW_CXX NAMES ${VEMTRA_MINGW_TRIPLE}-g++-win32 REQUIRED)
find_program(VEMTRA_MINGW_CC NAMES ${VEMTRA_MINGW_TRIPLE}-gcc-win32)
find_program(VEMTRA_MINGW_WINDRES NAMES ${VEMTRA_MINGW_TRIPLE}-windres)

set(CMAKE_CXX_COMPILER ${VEMTRA_MINGW_CXX})
if(VEMTRA_MINGW_CC)
  set(CMAKE_C_COMPILER ${VEMTRA_MINGW_CC})
endif()
if(VEMTRA_MINGW_WINDRES)
  set(CMAKE_RC_COMPILER ${VEMTRA_MINGW_WINDRES})
endif()

# Look for libraries and headers in the target environment only.
set(CMAKE_FIND_ROOT_PATH /usr/${VEMTRA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
