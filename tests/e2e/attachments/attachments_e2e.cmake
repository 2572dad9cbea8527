# The editor's attachment section in the real window (tests/e2e/attachments_e2e.cpp): its
# page is built from the front-end sources into the build folder.
set(ATTACHMENT_HARNESS ${CMAKE_BINARY_DIR}/e2e-attachments)
file(GLOB ATTACHMENT_HARNESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*)
add_custom_command(
  OUTPUT ${ATTACHMENT_HARNESS}/index.html
  COMMAND ${NPX_EXECUTABLE} vite build --config tests/e2e/attachments/vite.config.ts
          --outDir ${ATTACHMENT_HARNESS}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${WEB_SOURCES} ${ATTACHMENT_HARNESS_SOURCES}
          ${CMAKE_SOURCE_DIR}/tests/e2e/harnessPage.ts
  COMMENT "Building the attachment test page"
  VERBATIM)
add_custom_target(attachment-harness DEPENDS ${ATTACHMENT_HARNESS}/index.html)

add_executable(vellacor-e2e-attachments ${CMAKE_SOURCE_DIR}/tests/e2e/attachments_e2e.cpp)
target_link_libraries(vellacor-e2e-attachments PRIVATE vellacor_gtk)
add_dependencies(vellacor-e2e-attachments attachment-harness)
add_test(NAME DesktopE2E.attachments
  COMMAND xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session --
          $<TARGET_FILE:vellacor-e2e-attachments> ${ATTACHMENT_HARNESS})
set_tests_properties(DesktopE2E.attachments PROPERTIES TIMEOUT 120)
