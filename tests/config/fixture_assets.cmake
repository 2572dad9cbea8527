# The asset table of a tiny built front end, linked into the tests of the asset table.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/assets.cmake)

file(GLOB_RECURSE VELLACOR_FIXTURE_DIST CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fixtures/dist/*)
vellacor_embed_assets(vellacor_config_fixture_assets ${CMAKE_CURRENT_LIST_DIR}/fixtures/dist
  "${VELLACOR_FIXTURE_DIST}" fixture_assets)
target_link_libraries(vellacor-tests PRIVATE vellacor_config_fixture_assets)
