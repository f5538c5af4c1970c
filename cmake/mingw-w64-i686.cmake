# Cross toolchain: 32-bit Windows programs (i686) built on Linux with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KVCL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
