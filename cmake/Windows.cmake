# The Windows build of the library: Lumitag.dll with its fixed export table (names and
# ordinals from windows/Lumitag.def) and its version resource, linked with the C and C++
# runtimes statically so that nothing but system DLLs needs to lie beside it.

set(LUMITAG_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
# Every executable made after this point (the host program) ships on its own as well.
add_link_options(${LUMITAG_STATIC_RUNTIME})

set_target_properties(lumitag PROPERTIES OUTPUT_NAME Lumitag PREFIX "" IMPORT_PREFIX "")
target_link_options(lumitag PRIVATE ${LUMITAG_STATIC_RUNTIME})
target_link_libraries(lumitag PRIVATE shlwapi)

enable_language(RC)
target_sources(lumitag PRIVATE ${PROJECT_SOURCE_DIR}/windows/Lumitag.rc)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # Every export is stdcall (name@bytes in the objects); the module-definition file names them
  # plainly and the linker joins the two.
  target_link_options(lumitag PRIVATE -Wl,--enable-stdcall-fixup)
  set(LUMITAG_SYMBOL_PREFIX "_")
else()
  set(LUMITAG_SYMBOL_PREFIX "")
endif()

# The module-definition file the linker gets holds the entries of windows/Lumitag.def whose
# functions the library defines; exports still to come are listed in Lumitag-unbuilt.txt
# (scripts/check-exports.py reports them).
set(LUMITAG_DEF ${CMAKE_CURRENT_BINARY_DIR}/Lumitag.def)
add_custom_command(
  OUTPUT ${LUMITAG_DEF} ${CMAKE_CURRENT_BINARY_DIR}/Lumitag-unbuilt.txt
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DPREFIX=${LUMITAG_SYMBOL_PREFIX}
          "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:lumitag_core>,|>"
          -DDEF_IN=${PROJECT_SOURCE_DIR}/windows/Lumitag.def -DDEF_OUT=${LUMITAG_DEF}
          -DUNBUILT_OUT=${CMAKE_CURRENT_BINARY_DIR}/Lumitag-unbuilt.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/WindowsDefFile.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/windows/Lumitag.def ${PROJECT_SOURCE_DIR}/cmake/WindowsDefFile.cmake
          $<TARGET_OBJECTS:lumitag_core>
  COMMENT "Module-definition file of Lumitag.dll"
  VERBATIM)
target_sources(lumitag PRIVATE ${LUMITAG_DEF})
