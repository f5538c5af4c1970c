# What both cross toolchains share: the posix threads flavour of mingw-w64 (which std::thread and
# std::mutex need) for KVCL_MINGW_TRIPLE, found only under its own root, everything linked static.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   ${KVCL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KVCL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${KVCL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KVCL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static: the programs then import only system DLLs and msvcrt.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
