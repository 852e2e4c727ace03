# zo_library(name DIRS dir... DEPS lib...): one static library of every .cpp
# below the given folders (globbed, so new modules need no list edits).
function(zo_library name)
  cmake_parse_arguments(Z "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${Z_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/zo2api/include ${PROJECT_SOURCE_DIR})
  if(Z_DEPS)
    target_link_libraries(${name} PUBLIC ${Z_DEPS})
  endif()
endfunction()

# zo_test(name DIR dir DEPS lib...): one test program of every .cpp in the
# folder, sharing the console-model test main. Besides each test on its own,
# <name>.order runs the whole program shuffled and repeated.
function(zo_test name)
  cmake_parse_arguments(Z "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${Z_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} zo_test_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  add_test(NAME ${name}.order COMMAND sh ${PROJECT_SOURCE_DIR}/scripts/check-order $<TARGET_FILE:${name}>)
  set_tests_properties(${name}.order PROPERTIES TIMEOUT 900)
endfunction()
