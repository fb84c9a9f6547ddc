# Windows (x86_64) from Linux, with Debian's mingw-w64 compilers (the posix
# thread model, for std::thread and std::mutex), the programs run under wine
# (scripts/wine-run) wherever the build or ctest runs one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
get_filename_component(qor_source_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${qor_source_root}/scripts/wine-run)
# Every program static: mingw's runtime DLLs (libstdc++, libgcc, winpthread)
# are nowhere on a Windows machine's path, nor in wine's prefix.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
