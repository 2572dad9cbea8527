# The maker's notice in the real window (tests/e2e/notices_e2e.cpp): its page is built from
# the front-end sources into the build folder.
set(NOTICE_HARNESS ${CMAKE_BINARY_DIR}/e2e-notices)
file(GLOB NOTICE_HARNESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*)
add_custom_command(
  OUTPUT ${NOTICE_HARNESS}/index.html
  COMMAND ${NPX_EXECUTABLE} vite build --config tests/e2e/notices/vite.config.ts
          --outDir ${NOTICE_HARNESS}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${WEB_SOURCES} ${NOTICE_HARNESS_SOURCES}
          ${CMAKE_SOURCE_DIR}/tests/e2e/harnessPage.ts
  COMMENT "Building the notice test page"
  VERBATIM)
add_custom_target(notice-harness DEPENDS ${NOTICE_HARNESS}/index.html)

add_executable(vellacor-e2e-notices ${CMAKE_SOURCE_DIR}/tests/e2e/notices_e2e.cpp)
target_include_directories(vellacor-e2e-notices PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(vellacor-e2e-notices PRIVATE vellacor_gtk)
add_dependencies(vellacor-e2e-notices notice-harness)
add_test(NAME DesktopE2E.notices
  COMMAND xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session --
          $<TARGET_FILE:vellacor-e2e-notices> ${NOTICE_HARNESS})
set_tests_properties(DesktopE2E.notices PROPERTIES TIMEOUT 120)
