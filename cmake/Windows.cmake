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
endif()

# Every export under its fixed name and ordinal.
target_sources(lumitag PRIVATE ${PROJECT_SOURCE_DIR}/windows/Lumitag.def)
