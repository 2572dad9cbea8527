# Compiles a built front end into the program as a Brotli-compressed asset table.
#
#   vellacor_embed_assets(<library> <dist-dir> <depends> <function>)
#
# Runs scripts/embed-assets.mjs on <dist-dir> whenever any of <depends> (files, or the
# outputs of custom commands in the same directory, such as the front-end build's stamp)
# changes, and builds the static library <library> from the result. The library defines
# `vellacor::config::<function>()`, which returns the table; include "<function>.hpp" to
# reach it. The library links vellacor_core for the table's type and lookup.
include_guard(GLOBAL)

find_program(NODE_EXECUTABLE node REQUIRED)
set(VELLACOR_EMBED_ASSETS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/embed-assets.mjs)

function(vellacor_embed_assets library dist_dir depends function)
  cmake_path(ABSOLUTE_PATH dist_dir BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${library})
  add_custom_command(
    OUTPUT ${out_dir}/${function}.cpp ${out_dir}/${function}.hpp
    COMMAND ${NODE_EXECUTABLE} ${VELLACOR_EMBED_ASSETS_SCRIPT} ${dist_dir} ${out_dir} ${function}
    DEPENDS ${VELLACOR_EMBED_ASSETS_SCRIPT} ${depends}
    COMMENT "Embedding the front end of ${dist_dir}"
    VERBATIM)
  add_library(${library} STATIC ${out_dir}/${function}.cpp ${out_dir}/${function}.hpp)
  target_include_directories(${library} PUBLIC ${out_dir})
  target_link_libraries(${library} PUBLIC vellacor_core)
endfunction()
