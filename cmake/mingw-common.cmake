# What both MinGW-w64 toolchains share; LUMITAG_MINGW_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${LUMITAG_MINGW_TRIPLE})

set(CMAKE_C_COMPILER ${LUMITAG_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${LUMITAG_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${LUMITAG_MINGW_TRIPLE}-windres)

# Target libraries come from the MinGW sysroot; the header-only libraries of the build machine
# (/usr/include, e.g. nlohmann-json) serve the target as well, since they hold no compiled code.
set(CMAKE_FIND_ROOT_PATH /usr/${LUMITAG_MINGW_TRIPLE} /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# nlohmann-json is header-only: the build machine's copy, seen through cmake/mingw/.
set(nlohmann_json_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw/nlohmann_json CACHE PATH
    "nlohmann-json for the cross build")
