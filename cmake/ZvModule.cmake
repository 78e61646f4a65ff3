# zv_module(NAME <target> [QT] [LINKS <targets...>])
# A static library made of every .cpp in the calling folder (not its tests/).
function(zv_module)
  cmake_parse_arguments(M "QT" "NAME" "LINKS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT _src)
    set(_src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${M_NAME} STATIC ${_src})
  target_link_libraries(${M_NAME} PUBLIC ${M_LINKS})
  if(M_QT)
    target_link_libraries(${M_NAME} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
  endif()
endfunction()

# zv_tests(NAME <exe> [QT] [LINKS <targets...>])
# One test program made of every .cpp in the calling folder's tests/, run by ctest
# test by test. QT test programs get a QApplication (offscreen unless told otherwise).
function(zv_tests)
  if(NOT ZV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "QT" "NAME" "LINKS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${T_NAME} ${_src})
  target_link_libraries(${T_NAME} PRIVATE ${T_LINKS} GTest::gtest GTest::gmock)
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE zv_qt_test_main Qt6::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    ZV_FIXTURES_DIR="${ZV_FIXTURES_DIR}"
    ZV_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    ZV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
