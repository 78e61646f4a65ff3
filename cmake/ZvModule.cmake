# Every module is one target whose headers are reached as "<folder>/File.h"
# (core/uGlobals.h, xbase/Cursor.h, db/DataSet.h). The include path of a
# target holds only the folders of the targets it links, so a header of a
# layer that a target does not link (a window header in a data module, an
# engine header in the window framework) does not compile: the layers are
# held by the build, not by review.

# zv_include_root(<target> <INTERFACE|PUBLIC|PRIVATE> <name> [DIR <folder>] [FILES <files...>])
# Gives <target> an include root of its own, in the build tree, that holds
# only <name>: a link to <folder> (the calling folder by default), or, with
# FILES, a folder of links to just those files of <folder>.
function(zv_include_root TARGET SCOPE NAME)
  cmake_parse_arguments(R "" "DIR" "FILES" ${ARGN})
  if(NOT R_DIR)
    set(R_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(_root ${CMAKE_BINARY_DIR}/include/${TARGET})
  if(R_FILES)
    file(MAKE_DIRECTORY ${_root}/${NAME})
    foreach(_f ${R_FILES})
      get_filename_component(_n ${_f} NAME)
      file(CREATE_LINK ${R_DIR}/${_f} ${_root}/${NAME}/${_n} SYMBOLIC)
    endforeach()
  else()
    file(MAKE_DIRECTORY ${_root})
    file(CREATE_LINK ${R_DIR} ${_root}/${NAME} SYMBOLIC)
  endif()
  target_include_directories(${TARGET} ${SCOPE} ${_root})
endfunction()

# zv_autogen_follows_files(<target> <files...>)
# Makes the target's moc step run again when its list of files changes.
# With Ninja, CMake runs moc for a target only when a file of the last moc
# run (the headers moc read, the folder's CMakeLists.txt) has changed. A new
# Q_OBJECT header picked up by a file(GLOB ... CONFIGURE_DEPENDS) changes no
# such file: the build re-globs and reconfigures, but moc never sees the new
# header and the link misses its meta-object code (vtable, staticMetaObject).
# So when the file list differs from the one of the last configure, the
# target's generated-code folder is removed; its outputs missing, the next
# build runs moc for the target again, over the files it has now.
function(zv_autogen_follows_files TARGET)
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_files.txt)
  list(SORT ARGN)
  string(REPLACE ";" "\n" _now "${ARGN}")
  if(EXISTS ${_list})
    file(READ ${_list} _before)
    if(NOT _before STREQUAL _now)
      get_target_property(_autogen ${TARGET} AUTOGEN_BUILD_DIR)
      if(NOT _autogen)
        set(_autogen ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_autogen)
      endif()
      file(REMOVE_RECURSE ${_autogen})
    endif()
  endif()
  file(WRITE ${_list} "${_now}")
endfunction()

# zv_module(NAME <target> [QT | GUI] [LINKS <targets...>] [PRIVATE <targets...>])
# A static library made of every .cpp in the calling folder (not its tests/),
# its headers reached as "<folder name>/File.h". LINKS are part of its
# interface (their headers appear in its headers); PRIVATE ones are only
# linked, and their headers stay hidden from the layers above.
# QT: Qt Core, Gui, Widgets and PrintSupport in the interface. GUI: Core and
# Gui in the interface, Widgets and PrintSupport used inside only, so the
# layers above stay free of widgets unless they link them themselves.
function(zv_module)
  cmake_parse_arguments(M "QT;GUI" "NAME" "LINKS;PRIVATE" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${M_NAME} STATIC ${_src})
  zv_autogen_follows_files(${M_NAME} ${_src})
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  zv_include_root(${M_NAME} PUBLIC ${_folder})
  target_link_libraries(${M_NAME} PUBLIC ${M_LINKS})
  if(M_PRIVATE)
    target_link_libraries(${M_NAME} PRIVATE ${M_PRIVATE})
  endif()
  if(M_QT)
    target_link_libraries(${M_NAME} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
  elseif(M_GUI)
    target_link_libraries(${M_NAME} PUBLIC Qt6::Core Qt6::Gui PRIVATE Qt6::Widgets Qt6::PrintSupport)
  endif()
endfunction()

# zv_tests(NAME <exe> [QT] [LINKS <targets...>])
# One test program made of every .cpp in the calling folder's tests/, run by ctest
# test by test. QT test programs get a QApplication (offscreen unless told otherwise).
# A test program links its own module and, where its fixtures need them, the
# modules below; the shared test helpers (textfold/testing, the reference
# sample of tools/) are on every test program's path.
# The time one test may take, in seconds; the sanitizer build (scripts/sanitize)
# raises it, as its tests run several times slower.
set(ZV_TEST_TIMEOUT 300 CACHE STRING "Seconds one test may take")

#
# SERVER_RUN <gtest patterns...>: those tests run a second time in server mode,
# named "server:<test>": with ZV_TEST_SERVER=1 the fixtures that set the
# program up on a data folder serve it with zvserver on 127.0.0.1 and make
# the station its client (testsupport/ServedStation.h). SERVER_SKIP
# <gtest patterns...>: tests of those left out of the server run, each with
# its reason beside it where zv_tests is called.
function(zv_tests)
  if(NOT ZV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "QT" "NAME" "LINKS;SERVER_RUN;SERVER_SKIP" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${T_NAME} ${_src})
  zv_autogen_follows_files(${T_NAME} ${_src})
  target_link_libraries(${T_NAME} PRIVATE ${T_LINKS} zv_test_support GTest::gtest GTest::gmock)
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE zv_qt_test_main Qt6::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    ZV_FIXTURES_DIR="${ZV_FIXTURES_DIR}"
    ZV_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    ZV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_QT)
    # Qt test programs may copy the demo data folder (testsupport/DemoFolder.h).
    target_compile_definitions(${T_NAME} PRIVATE ZV_DEMO_TEMPLATE_DIR="${CMAKE_BINARY_DIR}/demo-template")
    add_dependencies(${T_NAME} demo_template)
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ZV_TEST_TIMEOUT})
  if(T_SERVER_RUN)
    add_dependencies(${T_NAME} zvserver)
    list(JOIN T_SERVER_RUN ":" _filter)
    if(T_SERVER_SKIP)
      list(JOIN T_SERVER_SKIP ":" _skip)
      string(APPEND _filter "-${_skip}")
    endif()
    gtest_discover_tests(${T_NAME}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_PREFIX "server:"
      TEST_FILTER "${_filter}"
      TEST_LIST ${T_NAME}_SERVER_TESTS
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "ZV_TEST_SERVER=set:1"
                 TIMEOUT ${ZV_TEST_TIMEOUT})
  endif()
endfunction()

# zv_gcc_restrict_false_positive(<files...>)
# GCC 12 at -O3 (the Release build) reports -Wrestrict inside std::string
# when a one-character literal is assigned or prepended to a string (GCC bug
# 105329): "accessing 9223372036854775810 or more bytes ... may overlap". No
# overlap can occur. The warning is switched off for the named files of the
# calling folder only, and only for GCC.
function(zv_gcc_restrict_false_positive)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -Wno-restrict)
  endif()
endfunction()
