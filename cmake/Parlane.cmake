# Shared build settings and helpers for every target of the project.

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports std::string concatenation at -O2 and above as overlapping
  # memcpy (a known false positive of that release).
  add_compile_options(-Wno-restrict)
endif()
if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
  add_compile_options(-Werror)
endif()

if(PARLANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

if(PARLANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "the fuzz targets need clang")
  endif()
  # Coverage for the fuzzers in every library they link; the libFuzzer main
  # itself is linked only into the fuzz targets.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# parlane_library(<name> DIR <folder> [DEPS <targets...>] [EXTRA <files...>])
# One static library per subsystem folder, made of every .cpp in it.
# The application object's members (AppDelegate*.cpp) live in the folder of
# the subsystem they belong to but are built into the shell's library, which
# sits above every subsystem, so no library depends on one above it.
function(parlane_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;EXTRA" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "/AppDelegate[^/]*\\.cpp$")
  list(APPEND sources ${ARG_EXTRA})
  if(sources)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${ARG_DIR}/*.h")
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A subsystem whose code has not arrived yet, or that is headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# parlane_test(<name> DIR <folder> [DEPS <targets...>] [RESOURCE_LOCK <name>])
# One GoogleTest executable per test folder; every TEST is its own ctest case
# so that ctest -j spreads them over the cores. RESOURCE_LOCK makes every
# case of the folder hold that ctest lock (tests that need a fixed port).
function(parlane_test name)
  cmake_parse_arguments(ARG "" "DIR;RESOURCE_LOCK" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} parlane_testsupport GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    PARLANE_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    PARLANE_PEERS="${PROJECT_SOURCE_DIR}/tests/peers"
    PARLANE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300
               ${lock})
endfunction()

# parlane_fuzzer(<name> SOURCE <file> DEPS <targets...>)
# A libFuzzer target with its seed corpus in fuzz/corpus/<name>.
set(PARLANE_FUZZERS "" CACHE INTERNAL "")
function(parlane_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(PARLANE_FUZZERS ${PARLANE_FUZZERS} ${name} CACHE INTERNAL "")
endfunction()
