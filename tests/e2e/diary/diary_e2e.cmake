# A diary photo kept on this computer, in the real window across a restart
# (tests/e2e/diary_photo_e2e.cpp): its page is built from the front-end sources into the
# build folder.
set(DIARY_HARNESS ${CMAKE_BINARY_DIR}/e2e-diary)
file(GLOB DIARY_HARNESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*)
add_custom_command(
  OUTPUT ${DIARY_HARNESS}/index.html
  COMMAND ${NPX_EXECUTABLE} vite build --config tests/e2e/diary/vite.config.ts
          --outDir ${DIARY_HARNESS}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${WEB_SOURCES} ${DIARY_HARNESS_SOURCES}
          ${CMAKE_SOURCE_DIR}/tests/e2e/harnessPage.ts
  COMMENT "Building the diary test page"
  VERBATIM)
add_custom_target(diary-harness DEPENDS ${DIARY_HARNESS}/index.html)

add_executable(vellacor-e2e-diary ${CMAKE_SOURCE_DIR}/tests/e2e/diary_photo_e2e.cpp)
target_link_libraries(vellacor-e2e-diary PRIVATE vellacor_gtk)
add_dependencies(vellacor-e2e-diary diary-harness)
add_test(NAME DesktopE2E.diary-photo-restart
  COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/diary_photo_e2e.sh
          $<TARGET_FILE:vellacor-e2e-diary> ${DIARY_HARNESS})
set_tests_properties(DesktopE2E.diary-photo-restart PROPERTIES TIMEOUT 180)
