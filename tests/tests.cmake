# Unit tests per folder, whole-program scenarios and real-terminal tests.
# Building and starting the program needs none of the test libraries; `make
# test` installs them before it configures.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
    message(STATUS "GoogleTest not found: the tests are not built (make test installs it)")
    return()
endif()
include(GoogleTest)

# What the tests share: dump builders, the scripted keyboard and screen of the
# scenarios, the peer end of a pseudo-terminal.
add_library(vellumtone_test_support STATIC
    tests/support/demo_patches.cpp
    tests/support/dumps.cpp
    tests/support/midi_files.cpp
    tests/support/pty_peer.cpp
    tests/support/real_dumps.cpp
    tests/support/scripted_keyboard.cpp
    tests/support/scenario.cpp
    tests/support/wild_files.cpp)
target_include_directories(vellumtone_test_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vellumtone_test_support PUBLIC vellumtone_flow vellumtone_core GTest::gtest)
target_compile_definitions(vellumtone_test_support PUBLIC
    VELLUMTONE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELLUMTONE_BINARY_DIR="${CMAKE_BINARY_DIR}")

# One test program of a folder of tests/, its sources given.
function(vellumtone_test_program name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE vellumtone_test_support vellumtone_core GTest::gtest_main)
    # Each case runs in well under a second; a scripted run gives up on its
    # own after 5 seconds.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 15)
endfunction()

# The table of layers (tests/architecture/layers.txt) against every include
# of the tree's sources.
vellumtone_test_program(test_architecture
    tests/architecture/layers_test.cpp)

vellumtone_test_program(test_console
    tests/console/console_test.cpp
    tests/console/cp437_test.cpp
    tests/console/glyphs_test.cpp
    tests/console/input_split_test.cpp
    tests/console/key_strings_test.cpp
    tests/console/keyboard_test.cpp
    tests/console/line_edit_test.cpp
    tests/console/renditions_test.cpp
    tests/console/safe_text_test.cpp
    tests/console/screen_test.cpp
    tests/console/start_answers_test.cpp
    tests/console/terminal_keys_test.cpp
    tests/console/utf8_test.cpp
    tests/console/waiting_bar_test.cpp
    tests/console/window_test.cpp)

vellumtone_test_program(test_dumpfile
    tests/dumpfile/checksum_test.cpp
    tests/dumpfile/example_files_test.cpp
    tests/dumpfile/file_offsets_test.cpp
    tests/dumpfile/layout_test.cpp
    tests/dumpfile/midi_file_test.cpp
    tests/dumpfile/multi_test.cpp
    tests/dumpfile/reader_test.cpp
    tests/dumpfile/single_test.cpp
    tests/dumpfile/sysex_stream_test.cpp
    tests/dumpfile/wild_files_test.cpp)

vellumtone_test_program(test_flow
    tests/flow/command_line_test.cpp)

vellumtone_test_program(test_ui
    tests/ui/file_completion_test.cpp
    tests/ui/status_rows_test.cpp)

vellumtone_test_program(test_output
    tests/output/dialog_test.cpp
    tests/output/lossless_output_test.cpp
    tests/output/print_job_test.cpp
    tests/output/run_fixture.cpp
    tests/output/run_test.cpp
    tests/output/sheet_format_test.cpp)
# A stand-in for libcups that the output tests load in its place: a run to a
# queue that is accepted or refused, without a scheduler.
add_library(vellumtone_fake_cups SHARED tests/support/fake_cups.cpp)
add_dependencies(test_output vellumtone_fake_cups)
target_compile_definitions(test_output PRIVATE
    VELLUMTONE_FAKE_CUPS="$<TARGET_FILE:vellumtone_fake_cups>")

vellumtone_test_program(test_scenario
    tests/scenario/driver_test.cpp
    tests/scenario/frame_rows_test.cpp
    tests/scenario/grid_test.cpp
    tests/scenario/helpers.cpp
    tests/scenario/hostile_files_test.cpp
    tests/scenario/multi_bank_test.cpp
    tests/scenario/print_file_test.cpp
    tests/scenario/read_report_test.cpp
    tests/scenario/single_sheet_test.cpp
    tests/scenario/wild_files_test.cpp)

vellumtone_test_program(test_platform
    tests/platform/devices_test.cpp
    tests/platform/folders_test.cpp
    tests/platform/stream_test.cpp
    tests/platform/test_delay_test.cpp)

# vellumtone-sheets: its option parser called in the test, and the built
# command run.
vellumtone_test_program(test_batch
    tests/batch/build_test.cpp
    tests/batch/check_test.cpp
    tests/batch/fields_test.cpp
    tests/batch/html_test.cpp
    tests/batch/options_test.cpp
    tests/batch/run_sheets.cpp
    tests/batch/sheets_test.cpp
    tests/batch/streaming_test.cpp
    tests/batch/tool_options_test.cpp
    tests/batch/tools_test.cpp)
target_link_libraries(test_batch PRIVATE vellumtone_batch)
# The bench's probe of a run's peak memory, for the runs over large inputs.
add_executable(test_peak_memory bench/rss_probe.c)
add_dependencies(test_batch vellumtone-sheets test_peak_memory)
target_compile_definitions(test_batch PRIVATE PEAK_MEMORY_PROBE="$<TARGET_FILE:test_peak_memory>")

# Talking to the instrument: the K1 layer's pure parts, the ports, and
# vellumtone-sheets against a stand-in K1 on a pseudo-terminal. The stand-in
# is a program of its own that shares no code with the program's K1 layer.
add_executable(k1_standin tests/support/k1_standin.cpp)
add_executable(test_midi
    tests/batch/run_sheets.cpp
    tests/midi/k1_exchange_test.cpp
    tests/midi/k1_messages_test.cpp
    tests/midi/midi_options_test.cpp
    tests/midi/midi_port_test.cpp
    tests/midi/sheets_midi_test.cpp
    tests/midi/standin.cpp)
target_link_libraries(test_midi PRIVATE vellumtone_test_support vellumtone_batch vellumtone_core
    GTest::gtest_main)
add_dependencies(test_midi vellumtone-sheets k1_standin)
target_compile_definitions(test_midi PRIVATE K1_STANDIN="$<TARGET_FILE:k1_standin>")
# The tests make the programs' waits and pace short (tests/midi/standin.h);
# the limit is for a case that hangs. No devices file of the developer's.
gtest_discover_tests(test_midi DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 40
    ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/no-config;XDG_CONFIG_DIRS=${CMAKE_BINARY_DIR}/no-config")

# Each case runs as a process of its own, and the cases of vellumtone-sheets
# and the K1 start the stand-in as another: like the programs, these link
# the C++ runtime in, and so start without resolving its symbols. (Not the
# output tests, which load a stand-in for libcups that has the shared one.)
if(NOT VELLUMTONE_SANITIZE)
    foreach(program test_architecture test_console test_dumpfile test_flow test_ui test_scenario
            test_platform test_batch test_midi k1_standin)
        target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
    endforeach()
endif()

# Real-terminal tests: the built program on a pseudo-terminal read through
# libvterm, and smoke tests in tmux.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)
endif()
if(NOT VTERM_FOUND)
    message(STATUS "libvterm not found: the real-terminal tests are not built (make test installs it)")
else()
    add_executable(test_terminal
        tests/terminal/console_memory_test.cpp
        tests/terminal/forced_end_test.cpp
        tests/terminal/hostile_test.cpp
        tests/terminal/paint_test.cpp
        tests/terminal/prompt_test.cpp
        tests/terminal/pty_harness.cpp
        tests/terminal/receive_test.cpp
        tests/batch/run_sheets.cpp
        tests/midi/standin.cpp
        tests/terminal/terminal_habits_test.cpp
        tests/terminal/terminal_modes_test.cpp
        tests/terminal/terminal_test.cpp
        tests/terminal/start_test.cpp
        tests/terminal/terminfo_test.cpp
        tests/terminal/typed_ahead_test.cpp)
    target_include_directories(test_terminal PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(test_terminal PRIVATE vellumtone_terminal vellumtone_test_support
        PkgConfig::VTERM GTest::gtest_main util)
    if(NOT VELLUMTONE_SANITIZE)
        target_link_options(test_terminal PRIVATE -static-libstdc++ -static-libgcc)
    endif()
    target_compile_definitions(test_terminal PRIVATE
        VELLUMTONE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        VELLUMTONE_BINARY="$<TARGET_FILE:vellumtone>"
        K1_STANDIN="$<TARGET_FILE:k1_standin>"
        VELLUMTONE_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(test_terminal vellumtone vellumtone-sheets k1_standin)
    # The longest case measures two seconds of idling; every wait on the
    # terminal gives up after 10 seconds.
    # The program reads the devices files at start: the developer's own must
    # not show up in the tests.
    gtest_discover_tests(test_terminal DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 25
        ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/no-config;XDG_CONFIG_DIRS=${CMAKE_BINARY_DIR}/no-config")
endif()

# tmux runs each script with the built program; lib.bash holds their shared
# steps. A script takes a few seconds at most and each of its waits gives up
# after 10; one that takes longer by design has a limit of its own.
foreach(name
        bank_grid
        inside_screen
        killed_at_its_limit
        mismatched_term
        multi_sheet
        prompt_and_files
        redraw
        single_sheet
        smoke
        stress_blocked_io
        stress_escape_names
        stress_resize
        stress_signals
        stress_stopped_from_outside
        stress_suspend
        suspend_under_wrapper)
    set(limit 20)
    if(DEFINED tmux_limit_${name})
        set(limit ${tmux_limit_${name}})
    endif()
    add_test(NAME tmux.${name}
        COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tmux/${name}.sh $<TARGET_FILE:vellumtone> ${CMAKE_BINARY_DIR})
    set_tests_properties(tmux.${name} PROPERTIES TIMEOUT ${limit} RESOURCE_LOCK tmux_${name})
endforeach()

# Out of memory under a small address-space limit: AddressSanitizer cannot
# start within it.
if(NOT VELLUMTONE_SANITIZE)
    add_test(NAME tmux.out_of_memory
        COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tmux/out_of_memory.sh $<TARGET_FILE:vellumtone> ${CMAKE_BINARY_DIR})
    set_tests_properties(tmux.out_of_memory PROPERTIES TIMEOUT 20 RESOURCE_LOCK tmux_out_of_memory)
endif()

# Printing through a real print scheduler (CUPS) that each test starts for
# itself, with a PDF printer: the interactive program in tmux and
# vellumtone-sheets --lp. The scheduler needs root; run by another user the
# tests are skipped. A PDF takes a second or two to come out.
add_test(NAME print.dialog_lp
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/print/dialog_lp.sh $<TARGET_FILE:vellumtone> ${CMAKE_BINARY_DIR})
add_test(NAME print.sheets_lp
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/print/sheets_lp.sh $<TARGET_FILE:vellumtone-sheets> ${CMAKE_BINARY_DIR})
set_tests_properties(print.dialog_lp print.sheets_lp PROPERTIES TIMEOUT 30 SKIP_RETURN_CODE 77)

# The installer of the build and test packages, against stand-ins for apt-get and sudo.
add_test(NAME scripts.install_deps COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/install_deps.sh)
set_tests_properties(scripts.install_deps PROPERTIES TIMEOUT 10)

# Installing: make install and uninstall into a staging folder, the bash
# completion, the manual pages, and the one version of the programs and the
# package.
add_test(NAME install.make_install
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
add_test(NAME install.completion
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/completion.sh ${CMAKE_SOURCE_DIR}
            $<TARGET_FILE:vellumtone> $<TARGET_FILE:vellumtone-sheets>)
add_test(NAME install.man_pages
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/man_pages.sh ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:vellumtone> $<TARGET_FILE:vellumtone-sheets>)
add_test(NAME install.version
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/version.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(install.make_install install.completion install.man_pages install.version
    PROPERTIES TIMEOUT 20)

# Browser tests of vellumtone-sheets' HTML pages, with their own label
# (ctest -L browser runs them alone, -LE browser leaves them out): pages.sh
# writes the pages, then the Nu Html Checker (vnu-jar, on Debian's Java),
# axe-core in Debian's headless Chromium and the browser's accessibility
# tree check every one. make test installs the pinned npm packages in
# tests/browser (npm ci).
set(browser_pages ${CMAKE_BINARY_DIR}/browser-pages)
add_test(NAME browser.pages
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/browser/pages.sh $<TARGET_FILE:vellumtone-sheets>
            ${CMAKE_SOURCE_DIR} ${browser_pages})
set_tests_properties(browser.pages PROPERTIES FIXTURES_SETUP browser_pages LABELS browser TIMEOUT 20)
foreach(check vnu axe tree)
    add_test(NAME browser.${check}
        COMMAND node ${CMAKE_SOURCE_DIR}/tests/browser/check.mjs ${check} ${browser_pages})
    set_tests_properties(browser.${check} PROPERTIES
        FIXTURES_REQUIRED browser_pages LABELS browser TIMEOUT 90)
endforeach()
