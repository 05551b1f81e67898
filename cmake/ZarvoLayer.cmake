# zarvo_layer(NAME DEPS...)
# One static library per layer, built from every source file under src/<NAME>.
function(zarvo_layer name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp
       ${PROJECT_SOURCE_DIR}/src/${name}/*.cc)
  if(NOT srcs)
    # A layer with no sources yet still carries its dependencies.
    add_library(zarvo_${name} INTERFACE)
    target_include_directories(zarvo_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(zarvo_${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(zarvo_${name} STATIC ${srcs})
  target_include_directories(zarvo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(zarvo_${name} PUBLIC ${ARGN})
  target_compile_options(zarvo_${name} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  zarvo_build_cost(zarvo_${name})
endfunction()

# zarvo_layer_tests(NAME LIBS...)
# One GoogleTest executable per layer, built from every test source under tests/<NAME>.
function(zarvo_layer_tests name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # tests/main: GoogleTest's main, then the last test's background work ends.
  add_executable(${name}_tests ${srcs} ${PROJECT_SOURCE_DIR}/tests/main/TestMain.cpp)
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name}_tests PRIVATE ${ARGN} GTest::gtest GTest::gmock)
  foreach(extra zarvo_testsupport zarvo_service)
    if(TARGET ${extra})
      target_link_libraries(${name}_tests PRIVATE ${extra})
    endif()
  endforeach()
  target_compile_definitions(${name}_tests PRIVATE
      ZARVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      ZARVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  zarvo_build_cost(${name}_tests TEST)
  # A parameterized test is named by its name generator alone (without the
  # printed parameter CMake would otherwise append).
  gtest_discover_tests(${name}_tests NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
