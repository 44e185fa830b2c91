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

# parlane_library(<name> DIR <folder> [DEPS <targets...>] [NO_WIDGETS])
# One static library per subsystem folder, made of every .cpp in it.
# NO_WIDGETS: the library sits below the windows, so neither it nor anything
# it links may bring in Qt Widgets; the configure step checks it.
function(parlane_library name)
  cmake_parse_arguments(ARG "NO_WIDGETS" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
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
  if(ARG_NO_WIDGETS)
    set_property(GLOBAL APPEND PROPERTY PARLANE_NO_WIDGETS ${name})
  endif()
endfunction()

# Fails the configure step when a library marked NO_WIDGETS links Qt Widgets,
# directly or through any library it links.
function(parlane_check_no_widgets)
  get_property(libs GLOBAL PROPERTY PARLANE_NO_WIDGETS)
  foreach(lib ${libs})
    set(seen "")
    set(todo ${lib})
    while(todo)
      list(POP_FRONT todo t)
      if(t IN_LIST seen OR NOT TARGET ${t})
        continue()
      endif()
      list(APPEND seen ${t})
      if(t STREQUAL "Qt6::Widgets")
        message(FATAL_ERROR "${lib} links Qt Widgets: the libraries below the windows must not")
      endif()
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
      else()
        get_target_property(deps ${t} LINK_LIBRARIES)
        get_target_property(ideps ${t} INTERFACE_LINK_LIBRARIES)
        if(ideps)
          list(APPEND deps ${ideps})
        endif()
      endif()
      if(deps)
        foreach(d ${deps})
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
          list(APPEND todo ${d})
        endforeach()
      endif()
    endwhile()
  endforeach()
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
