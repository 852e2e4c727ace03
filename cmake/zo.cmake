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
# the whole program runs in five shuffled orders and with every test repeated
# (label "order"), as separate entries so that ctest -j spreads them.
function(zo_test name)
  cmake_parse_arguments(Z "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${Z_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} zo_test_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  foreach(seed 1 2 3 4 5)
    add_test(NAME ${name}.shuffle${seed} COMMAND ${name} --gtest_shuffle --gtest_random_seed=${seed})
    set_tests_properties(${name}.shuffle${seed} PROPERTIES LABELS order TIMEOUT 900)
  endforeach()
  add_test(NAME ${name}.repeat COMMAND ${name} --gtest_repeat=2)
  set_tests_properties(${name}.repeat PROPERTIES LABELS order TIMEOUT 900)
endfunction()
