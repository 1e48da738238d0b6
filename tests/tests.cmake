# Unit tests per folder, whole-program scenarios and real-terminal tests.
# Building and starting the program needs none of the test libraries; `make
# test` installs them before it configures.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
    message(STATUS "GoogleTest not found: the tests are not built (make test installs it)")
    return()
endif()
include(GoogleTest)

file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
if(SUPPORT_SOURCES)
    add_library(vellumtone_test_support STATIC ${SUPPORT_SOURCES})
    target_include_directories(vellumtone_test_support PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(vellumtone_test_support PUBLIC vellumtone_core GTest::gtest)
    target_compile_definitions(vellumtone_test_support PUBLIC
        VELLUMTONE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

foreach(dir console dumpfile output selection flow scenario batch)
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
    if(test_sources)
        add_executable(test_${dir} ${test_sources})
        target_include_directories(test_${dir} PRIVATE ${CMAKE_SOURCE_DIR})
        if(TARGET vellumtone_test_support)
            target_link_libraries(test_${dir} PRIVATE vellumtone_test_support)
        endif()
        target_link_libraries(test_${dir} PRIVATE vellumtone_core GTest::gtest_main)
        target_compile_definitions(test_${dir} PRIVATE
            VELLUMTONE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
            VELLUMTONE_BINARY_DIR="${CMAKE_BINARY_DIR}")
        gtest_discover_tests(test_${dir} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
    endif()
endforeach()

# Real-terminal tests: the built program on a pseudo-terminal read through
# libvterm, and smoke tests in tmux.
file(GLOB terminal_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/terminal/*.cpp)
if(terminal_test_sources)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)
    endif()
endif()
if(terminal_test_sources AND NOT VTERM_FOUND)
    message(STATUS "libvterm not found: the real-terminal tests are not built (make test installs it)")
elseif(terminal_test_sources)
    add_executable(test_terminal ${terminal_test_sources})
    target_include_directories(test_terminal PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(test_terminal PRIVATE vellumtone_terminal PkgConfig::VTERM GTest::gtest_main util)
    target_compile_definitions(test_terminal PRIVATE
        VELLUMTONE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        VELLUMTONE_BINARY="$<TARGET_FILE:vellumtone>"
        VELLUMTONE_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(test_terminal vellumtone)
    gtest_discover_tests(test_terminal DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()

file(GLOB tmux_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tmux/*.sh)
foreach(tmux_test ${tmux_tests})
    get_filename_component(name ${tmux_test} NAME_WE)
    add_test(NAME tmux.${name} COMMAND bash ${tmux_test} $<TARGET_FILE:vellumtone> ${CMAKE_BINARY_DIR})
    set_tests_properties(tmux.${name} PROPERTIES TIMEOUT 180 RESOURCE_LOCK tmux_${name})
endforeach()
