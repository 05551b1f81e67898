# What keeps the build cheap per line of code, for every target.
# zarvo_layer() and zarvo_layer_tests() apply it to each layer and its tests;
# other targets call zarvo_build_cost(<target> [TEST]) themselves. Measure a
# change here with scripts/build-cost.sh (CPU-seconds of a clean build with
# ccache off) before keeping it.

# --- ccache ---------------------------------------------------------------------
# The scripts export CCACHE_BASEDIR (the source root) and CCACHE_NOHASHDIR=1, so
# paths hash relative to the source root and a new build folder (a fresh clone,
# another worktree) still hits. Precompiled headers need the sloppiness below,
# else every compile that uses one bypasses the cache. A launcher given on the
# command line (scripts/build-cost.sh) replaces ccache.
option(ZARVO_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(ZARVO_CCACHE AND CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(zarvo_ccache env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${zarvo_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${zarvo_ccache})
endif()

# --- Linker: mold ---------------------------------------------------------------
# Links a test executable in a tenth of the wall time and a third of the CPU
# time of the default linker. mold finishes its work in a forked child unless
# told --no-fork: a measured build (a linker launcher is set) keeps it in the
# process so that its CPU time counts.
option(ZARVO_MOLD "Link with mold when it is installed" ON)
find_program(MOLD_PROGRAM mold)
if(ZARVO_MOLD AND MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
  if(CMAKE_CXX_LINKER_LAUNCHER)
    add_link_options(-Wl,--no-fork)
  endif()
endif()

# --- Build type CI --------------------------------------------------------------
# What the tests need and no more: -O1, and line tables only (-g1: a backtrace
# still names functions, files and lines). A clean build takes 40 % of the CPU
# time of -O2 -g; -O0 and -Og were no cheaper than -O1, -O2 -g1 cost half as
# much again. Developers keep RelWithDebInfo (-O2, full debug information).
set(CMAKE_C_FLAGS_CI "-O1 -g1 -DNDEBUG" CACHE STRING "C flags of the CI build type")
set(CMAKE_CXX_FLAGS_CI "-O1 -g1 -DNDEBUG" CACHE STRING "C++ flags of the CI build type")
foreach(kind EXE SHARED MODULE STATIC)
  set(CMAKE_${kind}_LINKER_FLAGS_CI "" CACHE STRING "${kind} linker flags of the CI build type")
endforeach()
set(CMAKE_MAP_IMPORTED_CONFIG_CI RelWithDebInfo Release None "")

# --- Unity batches --------------------------------------------------------------
# Layer libraries and test executables compile their sources in batches of
# ZARVO_UNITY_BATCH: the headers are parsed, and the templates they share (the
# JSON value, GoogleTest, Qt, our own) instantiated and optimised, once per
# batch instead of once per file. Names at file scope, anonymous namespaces
# included, must therefore be unique within a target; a source that needs an
# include must say so itself, not lean on a neighbour in its batch.
# ZARVO_UNITY=OFF compiles file by file (then precompiled headers take over).
option(ZARVO_UNITY "Compile layers and tests in unity batches" ON)
set(ZARVO_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

# zarvo_target_unity(TARGET)
# In a batch every source is an included file, so GCC takes a class of an
# anonymous namespace used by a class outside it for a header fault
# (-Wsubobject-linkage); it is not one here.
function(zarvo_target_unity target)
  if(ZARVO_UNITY)
    set_target_properties(${target} PROPERTIES
        UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${ZARVO_UNITY_BATCH})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# --- Precompiled headers --------------------------------------------------------
# Only for targets compiled file by file: with unity batches a precompiled
# header made every target slower (it is built, then loaded by a handful of
# batches that parse the header once each anyway). File by file, the JSON
# library's and GoogleTest's took a fifth off a clean build; base, where few
# sources use the JSON value, opts out.
option(ZARVO_PCH "Precompile heavy third-party headers for targets built file by file" ON)
set(ZARVO_PCH_LIBRARY <nlohmann/json.hpp>
    CACHE STRING "Headers precompiled for each layer library")
set(ZARVO_PCH_TESTS <gtest/gtest.h> <nlohmann/json.hpp>
    CACHE STRING "Headers precompiled for each test executable")
# Added for targets that link Qt Widgets (a Qt layer, or a layer or test above one).
# Single class headers: on a trial UI library they took 14 % off, the whole
# <QtWidgets> module header 2 %.
set(ZARVO_PCH_QT <QtCore/QObject> <QtCore/QString> <QtWidgets/QWidget>
    CACHE STRING "Qt headers precompiled for targets that link Qt Widgets")

# zarvo_target_pch(TARGET HEADERS...)
# Precompiles HEADERS (<system> or "project" form) for TARGET when it is
# compiled file by file. The hook for a layer's own heavy headers, called
# after zarvo_layer(), e.g. zarvo_target_pch(zarvo_toolkit <QtGui/QPainter>).
# Measure with scripts/build-cost.sh -- -DZARVO_UNITY=OFF.
function(zarvo_target_pch target)
  get_target_property(unity ${target} UNITY_BUILD)
  if(ZARVO_PCH AND NOT unity AND ARGN)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# zarvo_links_qt_widgets(TARGET OUT)
# OUT is true when TARGET links Qt Widgets, itself or through one of our libraries.
function(zarvo_links_qt_widgets target out)
  set(found FALSE)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(usage ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS direct usage)
    if(lib MATCHES "Qt[0-9]*::Widgets")
      set(found TRUE)
    elseif(lib MATCHES "^zarvo_" AND TARGET ${lib})
      zarvo_links_qt_widgets(${lib} through)
      if(through)
        set(found TRUE)
      endif()
    endif()
    if(found)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# zarvo_build_cost(TARGET [TEST])
# What every target gets, once its libraries are linked; TEST for test
# executables.
function(zarvo_build_cost target)
  cmake_parse_arguments(arg "TEST" "" "" ${ARGN})
  zarvo_target_unity(${target})
  if(arg_TEST)
    zarvo_target_pch(${target} ${ZARVO_PCH_TESTS})
  else()
    zarvo_target_pch(${target} ${ZARVO_PCH_LIBRARY})
  endif()
  zarvo_links_qt_widgets(${target} qt)
  if(qt)
    zarvo_target_pch(${target} ${ZARVO_PCH_QT})
  endif()
endfunction()
