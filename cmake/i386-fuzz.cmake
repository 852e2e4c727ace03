# The fuzz build: the i386 build compiled by clang 16 with the fuzzer's
# coverage and the address and undefined-behaviour checkers on every source;
# fuzz targets link the fuzzer's own main (tests/fuzz).
include(${CMAKE_CURRENT_LIST_DIR}/i386.cmake)
set(CMAKE_C_COMPILER clang-16)
set(CMAKE_CXX_COMPILER clang++-16)
set(ZO_SANITIZE_FLAGS "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
set(CMAKE_C_FLAGS_INIT "${ZO_ARCH_FLAGS} ${ZO_SANITIZE_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ZO_ARCH_FLAGS} ${ZO_SANITIZE_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -no-pie -fsanitize=address,undefined")
set(ZO_FUZZ ON CACHE BOOL "build the fuzz targets" FORCE)
