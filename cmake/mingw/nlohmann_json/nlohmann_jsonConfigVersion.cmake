# The version is that of the build machine's copy.
include(/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake OPTIONAL
        RESULT_VARIABLE _lumitag_json_version)
if(NOT _lumitag_json_version)
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
