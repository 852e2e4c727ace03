# zo_library(name DIRS dir... DEPS lib...): one static library of every .cpp
# below the given folders (globbed, so new modules need no list edits). Its
# sources see the engine's public headers and their own folders; what it
# links and includes beyond that is checked against scripts/module_edges.
function(zo_library name)
  cmake_parse_arguments(Z "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  set(dirs)
  foreach(d ${Z_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
    list(APPEND dirs ${CMAKE_CURRENT_SOURCE_DIR}/${d})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/zo2api/include PRIVATE ${dirs})
  if(Z_DEPS)
    target_link_libraries(${name} PUBLIC ${Z_DEPS})
  endif()
endfunction()

# zo_export(target path): those who link the target include its headers by
# their path from the project root ("platform/api.h", "gameapi/ai/aisys/aisys.h")
# and see nothing else of the tree: the include path is a folder of the build
# holding one link to that folder of the sources.
function(zo_export target path)
  set(root ${CMAKE_BINARY_DIR}/exports/${target})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${path})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endif()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# zo_test(name DIR dir DEPS lib...): one test program of every .cpp in the
# folder, sharing the console-model test main. Besides each test on its own,
# the whole program runs in five shuffled orders and with every test repeated
# (label "order"), as separate entries so that ctest -j spreads them.
# The programs run in the folder the build compiles in: a compiler cache
# with a base folder gives __FILE__ (by which tests find their golden
# pictures) relative to it, and Ninja compiles in the top build folder.
function(zo_test name)
  cmake_parse_arguments(Z "" "DIR" "DEPS" ${ARGN})
  if(CMAKE_GENERATOR MATCHES "Ninja")
    set(dir ${CMAKE_BINARY_DIR})
  else()
    set(dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${Z_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # Tests may reach the local headers of the library they test.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${Z_DEPS} zo_test_main)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${dir} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  foreach(seed 1 2 3 4 5)
    add_test(NAME ${name}.shuffle${seed} COMMAND ${name} --gtest_shuffle --gtest_random_seed=${seed}
             WORKING_DIRECTORY ${dir})
    set_tests_properties(${name}.shuffle${seed} PROPERTIES LABELS order TIMEOUT 900)
  endforeach()
  add_test(NAME ${name}.repeat COMMAND ${name} --gtest_repeat=2 WORKING_DIRECTORY ${dir})
  set_tests_properties(${name}.repeat PROPERTIES LABELS order TIMEOUT 900)
endfunction()

# The commands that make an MPEG-2 video stream of generated test pictures
# (w x h, frames at 25 a second) with the distribution's encoder, single
# threaded so that every build writes the same bytes; appended to the list
# named by out_var.
function(zo_movie_commands out_var m2v w h frames)
  find_program(ZO_MPEG2ENC mpeg2enc REQUIRED)
  find_program(ZO_SH sh REQUIRED)
  set(cmds ${${out_var}})
  list(APPEND cmds
    COMMAND $<TARGET_FILE:zomovie> frames ${w} ${h} ${frames} 25 ${m2v}.y4m
    COMMAND ${ZO_SH} -c "exec \"$0\" -f 3 -M 0 -b 1500 -o \"$1\" < \"$2\" > /dev/null 2>&1"
            ${ZO_MPEG2ENC} ${m2v} ${m2v}.y4m
    COMMAND ${CMAKE_COMMAND} -E rm -f ${m2v}.y4m)
  set(${out_var} ${cmds} PARENT_SCOPE)
endfunction()
