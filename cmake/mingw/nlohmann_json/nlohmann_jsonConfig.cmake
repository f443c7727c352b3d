# nlohmann-json for the cross build. The library is header-only, so the build machine's copy
# serves the target too; the compiler sees it through a directory that holds nothing else, since
# the build machine's /usr/include must never reach a target build.
find_path(LUMITAG_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT LUMITAG_NLOHMANN_INCLUDE)
  set(nlohmann_json_FOUND FALSE)
  set(nlohmann_json_NOT_FOUND_MESSAGE "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
  return()
endif()
set(_lumitag_json_dir ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${_lumitag_json_dir})
file(CREATE_LINK ${LUMITAG_NLOHMANN_INCLUDE}/nlohmann ${_lumitag_json_dir}/nlohmann SYMBOLIC)
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${_lumitag_json_dir})
endif()
