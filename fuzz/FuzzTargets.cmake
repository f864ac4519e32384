# The fuzz targets and their shared sources, used by the libFuzzer build
# (fuzz/CMakeLists.txt) and by the corpus replay of the test build
# (tests/fuzz/CMakeLists.txt).
set(VEMTRA_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VEMTRA_FUZZ_TARGETS
  fuzz_txt_load
  fuzz_bin_load
  fuzz_match_edit
  fuzz_movie
  fuzz_patch_run
  fuzz_po_read)
set(VEMTRA_FUZZ_SUPPORT_SOURCES
  ${VEMTRA_FUZZ_DIR}/DictChecks.cpp
  ${VEMTRA_FUZZ_DIR}/FuzzFiles.cpp
  ${VEMTRA_FUZZ_DIR}/FuzzInput.cpp
  ${VEMTRA_FUZZ_DIR}/ReferenceModel.cpp)

# vemtra_fuzz_target_options(TARGET NAME): link options a target needs. The
# patch run pauses a second in its closing shell deletion; its target
# replaces Sleep (declared with C++ linkage, hence the mangled name) with a
# function that returns at once.
function(vemtra_fuzz_target_options target name)
  if(name STREQUAL "fuzz_patch_run")
    target_link_options(${target} PRIVATE "-Wl,--wrap=_Z5Sleepj")
  endif()
endfunction()
