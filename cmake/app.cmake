# The desktop program, its front end and the developer tool.
include(${CMAKE_CURRENT_LIST_DIR}/assets.cmake)

find_program(NPX_EXECUTABLE npx REQUIRED)
file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/*.ts ${CMAKE_SOURCE_DIR}/web/*.tsx ${CMAKE_SOURCE_DIR}/web/*.css
  ${CMAKE_SOURCE_DIR}/web/*.html ${CMAKE_SOURCE_DIR}/web/*.json ${CMAKE_SOURCE_DIR}/web/*.png
  ${CMAKE_SOURCE_DIR}/locales/*.json)
list(FILTER WEB_SOURCES EXCLUDE REGEX "\\.test\\.tsx?$")
set(WEB_STAMP ${CMAKE_BINARY_DIR}/web-build.stamp)
add_custom_command(
  OUTPUT ${WEB_STAMP}
  COMMAND ${NPX_EXECUTABLE} vite build --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_STAMP}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${WEB_SOURCES} ${CMAKE_SOURCE_DIR}/vite.config.ts ${CMAKE_SOURCE_DIR}/package.json
  COMMENT "Building the front end"
  VERBATIM)
vellacor_embed_assets(vellacor_assets ${CMAKE_SOURCE_DIR}/dist ${WEB_STAMP} embedded_assets)

file(GLOB GTK_SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/gtk/*.cpp)
add_library(vellacor_gtk STATIC ${GTK_SHELL_SOURCES})
target_link_libraries(vellacor_gtk PUBLIC vellacor_core PkgConfig::GTKWEB)

# The web process extension that moves large answers and request bodies between the program
# and its page. WebKit loads every module of its folder, so the folder holds this one alone:
# web-extensions/ beside the programs in the build tree, lib/vellacor/web-extensions/ when
# installed.
pkg_check_modules(WEB_EXTENSION REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1 gio-unix-2.0)
file(GLOB WEB_EXTENSION_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/shell/gtk/web_extension/*.cpp)
add_library(vellacor-web-extension MODULE ${WEB_EXTENSION_SOURCES})
target_include_directories(vellacor-web-extension PRIVATE src)
target_link_libraries(vellacor-web-extension PRIVATE PkgConfig::WEB_EXTENSION)
set_target_properties(vellacor-web-extension PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web-extensions)
add_dependencies(vellacor_gtk vellacor-web-extension)

add_executable(vellacor src/main.cpp)
target_link_libraries(vellacor PRIVATE vellacor_gtk vellacor_assets)
install(TARGETS vellacor RUNTIME DESTINATION bin)
install(TARGETS vellacor-web-extension LIBRARY DESTINATION lib/vellacor/web-extensions)

add_executable(vellacor-cmd src/tools/vellacor_cmd.cpp)
target_link_libraries(vellacor-cmd PRIVATE vellacor_core)

# A test of the real program through a script under tests/e2e/, given the program's path.
# The tests that read the page over the accessibility bus run one at a time: two probes that
# start together can fail to register with their buses under load.
function(add_desktop_test name script timeout)
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/${script} $<TARGET_FILE:vellacor>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} RESOURCE_LOCK accessibility-bus)
endfunction()

add_desktop_test(DesktopSmoke.PageWritesWorkspace desktop_smoke.sh 120)
add_desktop_test(DesktopTaskPages.LargeTodayPage desktop_task_pages.sh 180)
add_desktop_test(DesktopLinuxFit.ThemesTrayLanguageAndIcon desktop_linux_fit.sh 300)
add_desktop_test(DesktopReminders.NotificationsLabelsAndCompanion desktop_reminders_companion.sh 300)
# The Indic scripts and Thai in the window: the today page in each of those languages and the
# language list, with screenshots.
add_desktop_test(DesktopLanguages.ScriptsBeyondLatinAndCjk desktop_languages.sh 420)
# Password sign-in through the page against the local backend; the session survives a restart
# in a real keyring and nowhere else.
add_desktop_test(DesktopCloud.SignInKeptInTheKeyring desktop_cloud_sign_in.sh 300)
# A task made in the page reaches the local backend within a few seconds.
add_desktop_test(DesktopCloud.SyncWithTheBackend desktop_cloud_sync.sh 300)
# With the page in Chinese the editor's microphone records in the page; the backend's
# transcription forwards the clip to a scripted provider and the transcript fills the editor.
add_desktop_test(DesktopCloud.DictationThroughTheBackend desktop_cloud_dictation.sh 300)
# A message on the assistant page shows the typing stages, then the scripted model's reply.
add_desktop_test(DesktopCloud.AssistantReply desktop_cloud_assistant.sh 300)
# A diary photo added while the backend is stopped is kept on this computer and reaches the
# user's folder of the backend's storage with the first sync run once the backend is back.
add_desktop_test(DesktopCloud.DiaryPhotoBackedUpAfterOutage desktop_cloud_photo_backup.sh 420)

# The tests check the stored front end that the program really carries.
target_link_libraries(vellacor-tests PRIVATE vellacor_assets)

# Benchmarks: programs that print figures; `make bench` runs them (scripts/bench.sh).
add_executable(vellacor-bench-storage tests/bench/storage_bench.cpp)
target_include_directories(vellacor-bench-storage PRIVATE tests)
target_link_libraries(vellacor-bench-storage PRIVATE vellacor_core)
add_executable(vellacor-bench-window tests/bench/window_bench.cpp)
target_include_directories(vellacor-bench-window PRIVATE tests)
target_link_libraries(vellacor-bench-window PRIVATE vellacor_gtk vellacor_assets)
add_executable(bare-webview tests/bench/bare_webview.cpp)
target_include_directories(bare-webview PRIVATE tests)
target_link_libraries(bare-webview PRIVATE PkgConfig::GTKWEB)

# Desktop tests of the real GTK program, each in a private session with a virtual display,
# a window manager and a session bus (tests/e2e/desktop_scenarios.sh). They drive the
# program with test pages through vellacor-e2e and read its dialogs with atspi-probe.
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2)
add_executable(vellacor-e2e tests/e2e/vellacor_e2e.cpp)
target_link_libraries(vellacor-e2e PRIVATE vellacor_gtk)
add_executable(atspi-probe tests/e2e/atspi_probe.cpp)
target_link_libraries(atspi-probe PRIVATE PkgConfig::ATSPI PkgConfig::GIO)
foreach(scenario quit-shortcut close-hides panels downloads tray-autostart
    navigation-and-permissions large-answers appearance)
  add_test(NAME DesktopE2E.${scenario}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/desktop_scenarios.sh ${scenario}
            $<TARGET_FILE_DIR:vellacor>)
  set_tests_properties(DesktopE2E.${scenario} PROPERTIES TIMEOUT 180)
endforeach()
set_tests_properties(DesktopE2E.panels PROPERTIES RESOURCE_LOCK accessibility-bus)
add_test(NAME DesktopE2E.settings-login-and-export
  COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/desktop_settings.sh $<TARGET_FILE_DIR:vellacor>)
set_tests_properties(DesktopE2E.settings-login-and-export PROPERTIES TIMEOUT 180
  RESOURCE_LOCK accessibility-bus)

include(${CMAKE_SOURCE_DIR}/tests/e2e/attachments/attachments_e2e.cmake)
include(${CMAKE_SOURCE_DIR}/tests/e2e/diary/diary_e2e.cmake)
include(${CMAKE_SOURCE_DIR}/tests/e2e/notices/notices_e2e.cmake)

add_executable(vellacor-bench-attachments tests/bench/attachment_bench.cpp)
target_include_directories(vellacor-bench-attachments PRIVATE tests)
target_link_libraries(vellacor-bench-attachments PRIVATE vellacor_gtk vellacor_assets)

# A due reminder reaches a real notification server (dunst on a private session bus).
add_test(NAME ReminderDesktopNotification.RealServer
  COMMAND ${CMAKE_SOURCE_DIR}/tests/reminders/notification_server_e2e.sh $<TARGET_FILE:vellacor-tests>)
set_tests_properties(ReminderDesktopNotification.RealServer PROPERTIES TIMEOUT 120)

# The session vault against a real gnome-keyring daemon on a private session bus.
add_test(NAME SessionVault.RealKeyring
  COMMAND ${CMAKE_SOURCE_DIR}/tests/storage/session_keyring_e2e.sh $<TARGET_FILE:vellacor-cmd>)
set_tests_properties(SessionVault.RealKeyring PROPERTIES TIMEOUT 120)
# scripts/run.sh without a display or a session bus starts a keyring the session vault can use.
add_test(NAME RunScript.KeyringWithoutADesktop
  COMMAND ${CMAKE_SOURCE_DIR}/tests/e2e/run_headless_keyring.sh $<TARGET_FILE:vellacor-cmd>)
set_tests_properties(RunScript.KeyringWithoutADesktop PROPERTIES TIMEOUT 120)

# The recognizer's real-time factor on the spoken test sentence.
add_executable(vellacor-bench-speech tests/bench/speech_bench.cpp)
target_link_libraries(vellacor-bench-speech PRIVATE vellacor_core)
target_compile_definitions(vellacor-bench-speech PRIVATE
  SPEECH_BENCH_WAV="${CMAKE_SOURCE_DIR}/tests/speech/fixtures/remind-buy-milk.wav")
