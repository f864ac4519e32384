# The header-only libraries of the tools: XXH3 (xxhash.h) and JSON
# (nlohmann/json.hpp), taken from the build machine's include directory.
# They are copied into the build tree so that a cross build sees these two
# headers and none of the machine's other headers.
find_path(VEMTRA_XXHASH_INCLUDE_DIR xxhash.h PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH)
find_path(VEMTRA_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT VEMTRA_XXHASH_INCLUDE_DIR)
  message(FATAL_ERROR "xxhash.h not found (Debian: libxxhash-dev)")
endif()
if(NOT VEMTRA_JSON_INCLUDE_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
endif()
set(VEMTRA_TOOL_HEADERS_DIR ${PROJECT_BINARY_DIR}/tool-headers)
file(COPY ${VEMTRA_XXHASH_INCLUDE_DIR}/xxhash.h DESTINATION ${VEMTRA_TOOL_HEADERS_DIR})
file(COPY ${VEMTRA_JSON_INCLUDE_DIR}/nlohmann DESTINATION ${VEMTRA_TOOL_HEADERS_DIR})

# vemtra_use_tool_headers(TARGET): lets TARGET include the two headers.
function(vemtra_use_tool_headers target)
  target_include_directories(${target} SYSTEM PUBLIC ${VEMTRA_TOOL_HEADERS_DIR})
endfunction()
