# Qt 6 Widgets for the layers from the toolkit up, kept apart from the plain
# layers: AUTOMOC only on these targets, the artwork bundle, and test programs
# with the shared Qt test main (tests/qtsupport).
#
# Each folder that builds Qt targets includes this file first, so the Qt
# imported targets exist in that folder:
#   include(${PROJECT_SOURCE_DIR}/cmake/ZarvoQt.cmake)
#   zarvo_qt_layer(general zarvo_toolkit ...)        # src/general/CMakeLists.txt
#   zarvo_qt_tests(general zarvo_general)             # tests/general/CMakeLists.txt
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Svg Test)

# zarvo_qt_layer(NAME DEPS...): a layer library (see zarvo_layer) on Qt Widgets,
# with AUTOMOC over its Q_OBJECT headers.
function(zarvo_qt_layer name)
  zarvo_layer(${name} ${ARGN} Qt6::Widgets Qt6::Svg)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.h)
  target_sources(zarvo_${name} PRIVATE ${hdrs})
  set_target_properties(zarvo_${name} PROPERTIES AUTOMOC ON)
endfunction()

# The shared pieces of every Qt test program: its main() (offscreen platform,
# pinned style and font, virtual clock) and the screen driver.
function(zarvo_qt_test_support)
  if(TARGET zarvo_qt_testsupport)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/qtsupport/*.cpp
                                   ${PROJECT_SOURCE_DIR}/tests/qtsupport/*.h)
  add_library(zarvo_qt_testsupport STATIC ${srcs})
  set_target_properties(zarvo_qt_testsupport PROPERTIES AUTOMOC ON)
  target_include_directories(zarvo_qt_testsupport PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zarvo_qt_testsupport PUBLIC zarvo_toolkit Qt6::Test GTest::gtest GTest::gmock)
  target_compile_definitions(zarvo_qt_testsupport PUBLIC
      ZARVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZARVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# zarvo_qt_tests(NAME LIBS...): the GoogleTest program <NAME>_tests from every
# source under tests/<NAME>, with the Qt test main instead of gtest_main.
function(zarvo_qt_tests name)
  zarvo_qt_test_support()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp
                                           ${PROJECT_SOURCE_DIR}/tests/${name}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  set_target_properties(${name}_tests PROPERTIES AUTOMOC ON)
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name}_tests PRIVATE ${ARGN} zarvo_qt_testsupport)
  foreach(extra zarvo_testsupport zarvo_service)
    if(TARGET ${extra})
      target_link_libraries(${name}_tests PRIVATE ${extra})
    endif()
  endforeach()
  # PRE_TEST: listing the tests at build time would start a QApplication.
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
