# Cross toolchain for 64-bit Windows: Debian's mingw-w64 GCC with POSIX threads
# (std::thread and std::mutex need them). Programs link statically, so they
# run under wine without the toolchain's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSAL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSAL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSAL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSAL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESSAL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine; CMake puts the emulator before every test command.
find_program(TESSAL_WINE NAMES wine wine64 NO_CMAKE_FIND_ROOT_PATH)
if(TESSAL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSAL_WINE})
endif()
