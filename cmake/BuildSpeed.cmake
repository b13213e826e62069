# What keeps the test command (scripts/test.sh) within budget: precompiled headers for Qt,
# GoogleTest and cpp-httplib, applied at the end of the configure step to every target that
# gains from them (so a new library or test folder needs nothing of its own), and a few test
# processes per test binary instead of one per case. docs/ARCHITECTURE.md ("The test budget")
# says what a test author must keep in mind.
#
# Precompiled headers pay with clang (the sanitizer build): a test file of the server's tests
# took 25 CPU-seconds with one against 31 without, and making one takes 11. With GCC they do
# not: its precompiled header with debug information is over 200 MB, and loading it costs
# about what it saves (36 against 38 CPU-seconds for that file, 22 against 19 for a widget
# test). So they are on by default for clang only; -DCORVANTA_PRECOMPILE=ON/OFF overrides.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(corvanta_precompile_default ON)
else()
  set(corvanta_precompile_default OFF)
endif()
option(CORVANTA_PRECOMPILE "Precompiled headers for Qt, GoogleTest and cpp-httplib" ${corvanta_precompile_default})
# A target with fewer sources than this gets no precompiled header: making one costs about
# as much as parsing the headers a few times.
set(CORVANTA_PRECOMPILE_MIN_SOURCES 4 CACHE STRING "Sources a target needs to get a precompiled header")

set(corvanta_pch_std <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <vector>)
set(corvanta_pch_core <QObject> <QString> <QStringList> <QByteArray> <QList> <QHash> <QVariant>
    <QVariantMap> <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue> <QPointer> <QUrl> <QDir>
    <QFile> <QFileInfo> <QDateTime> <QTimer> <QCoreApplication>)
set(corvanta_pch_gui <QImage> <QPixmap> <QPainter> <QPainterPath> <QColor> <QFont>)
set(corvanta_pch_widgets <QWidget> <QApplication> <QMouseEvent>)

# Whether target (or what it links, transitively) links lib.
function(corvanta_links_transitively target lib out)
  set(seen "")
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL lib)
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${current} TYPE)
    set(deps "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(dep ${deps})
      # Keep plain target names; drop generator expressions and linker flags.
      if(dep MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        set(dep ${CMAKE_MATCH_1})
      endif()
      if(TARGET ${dep})
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Debug information for what is not shipped. The test binaries, benchmarks and fuzz targets
# carry line tables and function names (-g1 with GCC, -gline-tables-only with clang): enough for
# a failure's backtrace and the sanitizers' reports, and with GCC a test file then compiles in
# about 0.7 times the CPU time of full -g (test_service_requests.cpp: 15-20 against 22-26
# CPU-seconds). The libraries and the programs keep full debug information.
# -DCORVANTA_TEST_DEBUG_INFO=full gives the tests full debug information too.
set(CORVANTA_TEST_DEBUG_INFO lines CACHE STRING "Debug information of tests, benchmarks and fuzz targets: lines or full")
function(corvanta_lighter_debug_info target)
  if(NOT CORVANTA_TEST_DEBUG_INFO STREQUAL "lines")
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source_dir})
  if(NOT relative MATCHES "^(tests|bench|fuzz)(/|$)")
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-gline-tables-only>)
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
  endif()
endfunction()

function(corvanta_speed_up_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  corvanta_lighter_debug_info(${target})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources source_count)
  if(NOT CORVANTA_PRECOMPILE OR source_count LESS CORVANTA_PRECOMPILE_MIN_SOURCES)
    return()
  endif()
  corvanta_links_transitively(${target} Qt6::Core has_core)
  if(NOT has_core)
    return()
  endif()
  set(headers ${corvanta_pch_std} ${corvanta_pch_core})
  corvanta_links_transitively(${target} Qt6::Gui has_gui)
  corvanta_links_transitively(${target} Qt6::Widgets has_widgets)
  corvanta_links_transitively(${target} GTest::gtest has_gtest)
  corvanta_links_transitively(${target} GTest::gtest_main has_gtest_main)
  corvanta_links_transitively(${target} GTest::gmock has_gmock)
  corvanta_links_transitively(${target} PkgConfig::HTTPLIB has_httplib)
  if(has_gui)
    list(APPEND headers ${corvanta_pch_gui})
  endif()
  if(has_widgets)
    list(APPEND headers ${corvanta_pch_widgets})
  endif()
  if(has_gtest OR has_gtest_main)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(has_gmock)
    list(APPEND headers <gmock/gmock.h>)
  endif()
  # cpp-httplib only where a target links it directly: the server library and the tests that
  # run a small HTTP server of their own.
  get_target_property(direct ${target} LINK_LIBRARIES)
  if(direct AND "PkgConfig::HTTPLIB" IN_LIST direct)
    list(APPEND headers <httplib.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Called once at the end of the top-level CMakeLists, when every target exists.
function(corvanta_speed_up_all dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    corvanta_speed_up_target(${target})
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    corvanta_speed_up_all(${subdir})
  endforeach()
endfunction()

# Test processes. Starting a test binary costs more than most of its cases (the application
# object, fonts, under the sanitizers the runtime's start), so by default CTest runs each test
# binary in a few shards (GoogleTest's own sharding) rather than one process per case. A
# failing shard's output names each failed case ("[  FAILED  ] Suite.Case"), and a case can be
# rerun alone with --gtest_filter. -DCORVANTA_TEST_EACH_CASE=ON gives one CTest test per case
# again (gtest_discover_tests as GoogleTest's module defines it).
#
# The test folders call gtest_discover_tests as usual; this version replaces it. Per-case
# TIMEOUT properties are dropped for shards: a shard runs many cases, and the test command's
# --timeout applies to it instead.
option(CORVANTA_TEST_EACH_CASE "One CTest test per test case instead of a few shards per binary" OFF)
set(CORVANTA_TEST_SHARDS 3 CACHE STRING "Shards (processes) per test binary")
function(gtest_discover_tests target)
  if(CORVANTA_TEST_EACH_CASE)
    _gtest_discover_tests(${target} ${ARGN})
    return()
  endif()
  cmake_parse_arguments(arg "NO_PRETTY_TYPES;NO_PRETTY_VALUES"
    "TEST_PREFIX;TEST_SUFFIX;WORKING_DIRECTORY;TEST_LIST;DISCOVERY_TIMEOUT;XML_OUTPUT_DIR;DISCOVERY_MODE"
    "EXTRA_ARGS;PROPERTIES;TEST_FILTER" ${ARGN})
  set(properties "")
  set(skip_next FALSE)
  foreach(item ${arg_PROPERTIES})
    if(skip_next)
      set(skip_next FALSE)
    elseif(item STREQUAL "TIMEOUT")
      set(skip_next TRUE)
    else()
      list(APPEND properties "${item}")
    endif()
  endforeach()
  set(directory ${CMAKE_CURRENT_BINARY_DIR})
  if(arg_WORKING_DIRECTORY)
    set(directory ${arg_WORKING_DIRECTORY})
  endif()
  set(shards ${CORVANTA_TEST_SHARDS})
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name "${arg_TEST_PREFIX}${target}.${number}-of-${shards}${arg_TEST_SUFFIX}")
    add_test(NAME ${name} COMMAND ${target} ${arg_EXTRA_ARGS} WORKING_DIRECTORY ${directory})
    if(properties)
      set_tests_properties(${name} PROPERTIES ${properties})
    endif()
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index} GTEST_COLOR=no)
  endforeach()
endfunction()
