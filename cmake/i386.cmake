# Builds the whole tree as a 32-bit i386 program: the engine's records hold
# addresses in 32-bit words and DMA tags carry real pointers.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(ZO_ARCH_FLAGS "-m32 -msse2 -mfpmath=sse -fno-pie")
set(CMAKE_C_FLAGS_INIT "${ZO_ARCH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ZO_ARCH_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -no-pie")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
list(APPEND CMAKE_PREFIX_PATH /usr/lib/i386-linux-gnu/cmake)
