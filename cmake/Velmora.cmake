# Helpers shared by every folder: one static library per folder, one test
# executable per library, and the database fixture for tests that need it.

# A throw that can only end the program (from a destructor or another
# function that may not raise) fails the build.
set(VELMORA_WARNINGS -Wall -Wextra -Werror=terminate)

# Unity builds: the sources of a library or of a test executable compiled a
# few at a time, so the headers they share are parsed and their inline code
# generated once per batch: a cold build takes a fifth of the time. Every
# source still compiles alone (configure with -DVELMORA_UNITY=OFF to check
# that, or to recompile one file instead of its batch after an edit).
option(VELMORA_UNITY "Compile the sources of a target a few at a time" ON)
set(VELMORA_UNITY_BATCH 6 CACHE STRING "Sources per unity batch")
# GCC's precompiled headers of Qt weigh 200-400 MB with -g: loading one costs
# a unity batch more than it saves, and ccache cannot reuse their users.
option(VELMORA_PCH "Precompile the headers of the libraries and tests" OFF)
option(VELMORA_TESTS_OG "Compile the tests' own code with -Og" ON)

# Unity batches for <target>, as the options above say.
function(velmora_unity target)
  if(VELMORA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${VELMORA_UNITY_BATCH})
    # In a batch each source is an included file, where GCC takes a class
    # built on one from an anonymous namespace for a header's mistake.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# The whole tree and its tests under AddressSanitizer and UBSan; a report
# ends the test that caused it, so it cannot pass unnoticed.
if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(VELMORA_SANITIZER_ENV
    "ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
endif()

# Every test program under valgrind's memcheck: a read or write of memory
# not its own, or a decision on a value never set, ends the program with
# status 99 and fails its test. Leaks are the sanitizer tree's to find.
set(VELMORA_TEST_LAUNCHER "")
if(VELMORA_VALGRIND)
  find_program(VELMORA_VALGRIND_PROGRAM valgrind REQUIRED)
  set(VELMORA_TEST_LAUNCHER "${VELMORA_VALGRIND_PROGRAM}" --error-exitcode=99 --leak-check=no
      --suppressions=${PROJECT_SOURCE_DIR}/cmake/valgrind.supp)
  # Regular expressions run interpreted: the code PCRE2 compiles at run time
  # reads whole vectors past a text's end, which valgrind cannot tell from a
  # fault, and it has no symbols to name.
  set(VELMORA_SANITIZER_ENV "QT_ENABLE_REGEXP_JIT=0")
endif()

# A sanitized program runs several times slower (one under valgrind some
# thirty times), and one that starts itself again pays the sanitizer's start
# each time: every test's time limit is scaled, so that a limit still tells a
# hang from a slow run.
set(VELMORA_TIMEOUT_SCALE 1)
if(VELMORA_SANITIZE OR VELMORA_SANITIZE_THREAD)
  set(VELMORA_TIMEOUT_SCALE 8)
endif()
if(VELMORA_VALGRIND)
  set(VELMORA_TIMEOUT_SCALE 40)
endif()

# velmora_scale_time_limits(): at the end of the current folder, the time
# limit of each of its tests is scaled (a folder's tests are seen only from
# the folder itself). velmora_test calls it; a folder that adds tests of its
# own, run by the sanitized programs, calls it once (the source checks run
# no program of ours).
function(velmora_scale_time_limits)
  get_property(scheduled DIRECTORY PROPERTY VELMORA_TIME_LIMITS_SCALED)
  if(VELMORA_TIMEOUT_SCALE EQUAL 1 OR scheduled)
    return()
  endif()
  set_property(DIRECTORY PROPERTY VELMORA_TIME_LIMITS_SCALED ON)
  cmake_language(DEFER CALL _velmora_scale_folder_time_limits)
endfunction()

function(_velmora_scale_folder_time_limits)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} TIMEOUT limit)
    if(limit)
      math(EXPR limit "${limit} * ${VELMORA_TIMEOUT_SCALE}")
      set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
    endif()
  endforeach()
endfunction()

# The tree under ThreadSanitizer (not together with the option above): a data
# race ends the test that ran into it.
if(VELMORA_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(VELMORA_SANITIZER_ENV "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
endif()

# Adds each folder that has a CMakeLists.txt. A folder that appears later
# must reconfigure the build, so the nearest existing folder on its path is
# watched.
function(velmora_add_folders)
  foreach(dir IN LISTS ARGN)
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    if(EXISTS "${path}/CMakeLists.txt")
      add_subdirectory(${dir})
      continue()
    endif()
    while(NOT EXISTS "${path}")
      get_filename_component(path "${path}" DIRECTORY)
    endwhile()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
  endforeach()
endfunction()

# Layers, bottom up. A library sees its own layer and the layers below it,
# never one above: each layer has a staged include folder that holds only a
# link to the layer's source folder ("<build>/layers/gridlib/gridlib"), and
# the libraries of a layer export that folder alone. A library gets the
# folders below through the libraries it links, so "platform/data/DB.h"
# resolves in gridlib/ and "app/Unit1.h" does not. cmake/CheckLayers.cmake
# checks the Qt headers, which no include path can keep apart.
set(VELMORA_LAYERS platform gridlib report app)

# The staged include folder of a top-level source folder.
function(velmora_layer_include_dir folder out)
  set(dir "${PROJECT_BINARY_DIR}/layers/${folder}")
  if(NOT IS_SYMLINK "${dir}/${folder}")
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${dir}/${folder}" SYMBOLIC)
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

# velmora_library(<target> SOURCES ... [LIBS ...] [PCH])
# PCH precompiles the headers its layer may see, when VELMORA_PCH is on: all
# of Qt for the platform, the standard library and QtCore value types above it.
function(velmora_library target)
  cmake_parse_arguments(ARG "PCH" "" "SOURCES;LIBS" ${ARGN})
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REGEX MATCH "^[^/]+" layer "${rel}")
  if(NOT layer IN_LIST VELMORA_LAYERS)
    message(FATAL_ERROR "velmora_library(${target}): ${rel} is in no layer of ${VELMORA_LAYERS}")
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  velmora_layer_include_dir(${layer} include_dir)
  target_include_directories(${target} PUBLIC "${include_dir}")
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  velmora_unity(${target})
  if(VELMORA_PCH AND ARG_PCH AND layer STREQUAL "platform")
    target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/QtPch.h")
  elseif(VELMORA_PCH AND ARG_PCH)
    target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/CorePch.h")
  endif()
endfunction()

# velmora_project_libraries(<out> <lib>...): the project's own libraries among
# those given and those they link, directly or through others.
function(velmora_project_libraries out)
  set(pending ${ARGN})
  set(found "")
  while(pending)
    list(POP_FRONT pending lib)
    if(NOT TARGET ${lib} OR lib IN_LIST found)
      continue()
    endif()
    get_target_property(imported ${lib} IMPORTED)
    if(imported)
      continue()
    endif()
    list(APPEND found ${lib})
    get_target_property(more ${lib} LINK_LIBRARIES)
    if(more)
      list(APPEND pending ${more})
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The data layer's write guard is on in every test: a write that reaches
# the driver outside a transaction fails the test that made it (see
# odbc::WriteGuardOn). velmora_test sets it; a folder that adds tests of
# its own calls velmora_write_guard_on_folder_tests() after the last one.
set(VELMORA_WRITE_GUARD_ENV "VELMORA_WRITE_GUARD=1")
function(velmora_write_guard_on_folder_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT ${VELMORA_WRITE_GUARD_ENV})
  endif()
endfunction()

# The CTest check that every include keeps to its layer.
function(velmora_layer_check)
  get_target_property(dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  set(qt_headers "")
  foreach(dir IN LISTS dirs)
    if(dir MATCHES "^(.*)/QtCore$")
      set(qt_headers "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT qt_headers)
    message(FATAL_ERROR "velmora_layer_check: no QtCore folder among ${dirs}")
  endif()
  add_test(NAME layer_check
           COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DQT_HEADERS=${qt_headers}"
                   -P "${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake")
endfunction()

# velmora_test_suites(<out> <source>...): the gtest filter that runs the
# tests the sources define and no others: each suite as it is, with its
# instantiation prefix ("Prefix/Suite.Test/0") and with its type index
# ("Suite/0.Test"). Read when the build is configured: a suite added later
# fails the program's partition test until the build is configured again.
function(velmora_test_suites out)
  set(suites "")
  foreach(src IN LISTS ARGN)
    get_filename_component(path "${src}" ABSOLUTE)
    file(STRINGS "${path}" lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*([A-Za-z0-9_]+)")
        list(APPEND suites ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "velmora_test_suites: no test suite in ${ARGN}")
  endif()
  set(patterns "")
  foreach(suite IN LISTS suites)
    list(APPEND patterns "${suite}.*" "*/${suite}.*" "${suite}/*" "*/${suite}/*")
  endforeach()
  list(JOIN patterns ":" filter)
  set(${out} "${filter}" ${suites} PARENT_SCOPE)
endfunction()

# The options every test executable is compiled and linked with.
function(velmora_test_executable target)
  add_executable(${target} ${ARGN})
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS})
  velmora_unity(${target})
  # A test's own code runs little and is read in a debugger: optimised only
  # as far as debugging allows, which compiles it a third faster than -O2.
  if(VELMORA_TESTS_OG)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  endif()
  # One precompiled header for every test: each copy is some 400 MB.
  if(VELMORA_PCH)
    target_precompile_headers(${target} REUSE_FROM tests_support)
  endif()
endfunction()

# velmora_test(<target> SOURCES ... [LIBS ...] [DATABASE] [PROGRAM <program>])
# DATABASE tests share the private PostgreSQL server: they get its ODBC
# environment and run one at a time.
# PROGRAM compiles the sources into <program>, shared with the other tests of
# the folder that name it, so they join its unity batches: most of a test
# source's compile time is the headers every test parses. The test <target>
# runs the program with a filter of the suites its sources define; the test
# <program>_partition checks that each test of the program is run by exactly
# one of them. A folder sets VELMORA_TEST_PROGRAM to give its tests one
# program.
function(velmora_test target)
  cmake_parse_arguments(ARG "DATABASE" "PROGRAM" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_PROGRAM)
    set(ARG_PROGRAM ${VELMORA_TEST_PROGRAM})
  endif()
  set(env "QT_QPA_PLATFORM=offscreen" "VELMORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "VELMORA_TEST_OUTPUT=${PROJECT_BINARY_DIR}/test-output" ${VELMORA_WRITE_GUARD_ENV}
          ${VELMORA_SANITIZER_ENV})
  if(ARG_PROGRAM)
    set(program ${ARG_PROGRAM})
    velmora_test_suites(suites ${ARG_SOURCES})
    list(POP_FRONT suites filter)
    if(NOT TARGET ${program})
      velmora_test_executable(${program} ${ARG_SOURCES})
      target_link_libraries(${program} PRIVATE ${ARG_LIBS} tests_support GTest::gtest)
      set(filters "${CMAKE_CURRENT_BINARY_DIR}/${program}.filters")
      file(GENERATE OUTPUT "${filters}"
           CONTENT "$<JOIN:$<TARGET_PROPERTY:${program},VELMORA_TEST_FILTERS>,\n>\n")
      add_test(NAME ${program}_partition
               COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${program}>" "-DFILTERS=${filters}"
                       -P "${PROJECT_SOURCE_DIR}/cmake/CheckTestPartition.cmake")
      set_tests_properties(${program}_partition PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
    else()
      target_sources(${program} PRIVATE ${ARG_SOURCES})
    endif()
    # Two sources with one suite would each run the other's tests too.
    get_target_property(taken ${program} VELMORA_TEST_SUITES)
    foreach(suite IN LISTS suites)
      if(taken AND suite IN_LIST taken)
        message(FATAL_ERROR "velmora_test(${target}): suite ${suite} is already in ${program}")
      endif()
    endforeach()
    set_property(TARGET ${program} APPEND PROPERTY VELMORA_TEST_SUITES ${suites})
    set_property(TARGET ${program} APPEND PROPERTY VELMORA_TEST_FILTERS "${target} ${filter}")
    target_link_libraries(${program} PRIVATE ${ARG_LIBS})
    add_test(NAME ${target} COMMAND ${VELMORA_TEST_LAUNCHER} $<TARGET_FILE:${program}> --gtest_color=no
                                    "--gtest_filter=${filter}")
  else()
    velmora_test_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} tests_support GTest::gtest)
    add_test(NAME ${target} COMMAND ${VELMORA_TEST_LAUNCHER} $<TARGET_FILE:${target}> --gtest_color=no)
  endif()
  if(ARG_DATABASE)
    list(APPEND env "ODBCINI=${VELMORA_TESTDB_DIR}/odbc.ini"
                    "VELMORA_TESTDB_DIR=${VELMORA_TESTDB_DIR}")
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED pgserver
                                              RESOURCE_LOCK pgdatabase)
  endif()
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
  velmora_scale_time_limits()
endfunction()
