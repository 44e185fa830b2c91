# Shared build settings and helpers for every target of the project.

add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports std::string concatenation at -O2 and above as overlapping
  # memcpy (a known false positive of that release), the same inlined
  # copies as reaching past their bounds, and a designated initializer that
  # leaves members to their defaults as missing them (clang, and g++ from 13,
  # see both as what the language means). It also takes a text assigned into
  # a freshly made std::optional<std::string> for a read of the unset value;
  # clang's checks of uninitialised reads still run in every test build.
  add_compile_options(-Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-missing-field-initializers -Wno-maybe-uninitialized)
endif()
# Warnings fail the build in CI and in the test preset alike, so a warning
# that CI would refuse is seen on the developer's machine first.
option(PARLANE_WERROR "Treat compiler warnings as errors" OFF)
if(PARLANE_WERROR OR (DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true"))
  set(PARLANE_WERROR ON)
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
  # The fuzzers' coverage instrumentation goes only where a fuzz target looks:
  # its own sources and the libraries it links (parlane_fuzzer below), never
  # the tests, which would only be slower to build and to run.
endif()

# parlane_automoc(<target>)
# Qt's meta-object compiler runs only for a target whose own files declare a
# Q_OBJECT, Q_GADGET or Q_NAMESPACE: most targets have none, and scanning
# them and compiling their empty meta-object files was a step and a compile
# for each of them in every build.
function(parlane_automoc target)
  get_target_property(files ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(needs OFF)
  foreach(f ${files})
    get_filename_component(f "${f}" ABSOLUTE BASE_DIR "${dir}")
    if(EXISTS "${f}")
      file(STRINGS "${f}" found REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(found)
        set(needs ON)
        break()
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${needs})
endfunction()

# parlane_library(<name> DIR <folder> [DEPS <targets...>] [NO_WIDGETS])
# One static library per subsystem folder, made of every .cpp in it.
# NO_WIDGETS: the library sits below the windows, so neither it nor anything
# it links may bring in Qt Widgets; the configure step checks it.
option(PARLANE_UNITY_LIBRARIES "Compile each library's files in batches" OFF)
# How many files make one batch, for the libraries and the tests alike. Each
# batch reads the headers its files share once, and the application object's
# headers are most of what any file costs to compile: batches of 32 took a
# third less compiler time than batches of 8, at about 1.5 GB a compile.
set(PARLANE_UNITY_BATCH 32 CACHE STRING "Files compiled together in one batch")

function(parlane_library name)
  cmake_parse_arguments(ARG "NO_WIDGETS" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${ARG_DIR}/*.h")
    add_library(${name} STATIC ${sources} ${headers})
    if(PARLANE_UNITY_LIBRARIES)
      # A library's files compile in batches (one translation unit each),
      # reading the headers they share once a batch.
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PARLANE_UNITY_BATCH})
    endif()
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    parlane_automoc(${name})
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

# parlane_test(<name> DIR <folder> [DEPS <targets...>] [RESOURCE_LOCK <name>] [XVFB])
# One GoogleTest executable per test folder, and one ctest case per test file
# in it: the case runs the executable with a filter naming the suites that
# file defines, so ctest -j spreads the files over the cores while a process
# starts once per file, not once per test. A suite defined in two files runs
# in the case of the first. One more case per executable runs whatever no
# file's filter names, so no test is ever left out. RESOURCE_LOCK makes every
# case of the folder hold that ctest lock (tests that need a fixed port).
# XVFB runs each case on an X display of its own (tests/support/with_xvfb.sh)
# instead of the offscreen platform: what only a real X server does.
# Every case runs its tests in a shuffled order (GoogleTest prints the seed;
# --gtest_random_seed=<seed> repeats the order): a test that leaves something
# behind for the next one fails there. Each test runs once: a second, whole-
# executable run in another order doubled the time of the test command. A
# skipped test fails its case: a test lacking what the test command provides
# must fail, never pass unseen.
set(PARLANE_TEST_QPA "offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen-screen.json")
function(parlane_test name)
  cmake_parse_arguments(ARG "XVFB" "DIR;RESOURCE_LOCK" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # The test files of a folder compile in batches, each batch one
  # translation unit: the headers they share (GoogleTest, Qt, the model) are
  # read once a batch, which halves the time the tests take to build. A test
  # file whose file-local names or using-directives would clash with
  # another's in its batch keeps them in a namespace of its own; a file listed
  # in PARLANE_TESTS_APART compiles on its own.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${PARLANE_UNITY_BATCH})
  foreach(apart ${PARLANE_TESTS_APART})
    set(apartFile "${PROJECT_SOURCE_DIR}/tests/${apart}")
    if(apartFile IN_LIST sources)
      set_source_files_properties("${apartFile}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} parlane_testsupport GTest::gtest GTest::gmock)
  parlane_test_code(${name})
  parlane_automoc(${name})
  # The paths of the checkout and the build reach the tests through one file
  # of the support library, read at run time, so that no test file's compile
  # line names the checkout's folder (a clone elsewhere hits the cache).
  target_compile_options(${name} PRIVATE -include support/TestPaths.h)
  # Offscreen, on one screen the size of a common operator's display,
  # 1920 × 1080 (the plugin's own screen is 800 × 800): every window must
  # open inside it at every text scale.
  set(props ENVIRONMENT "QT_QPA_PLATFORM=${PARLANE_TEST_QPA}")
  set(run ${name})
  if(ARG_XVFB)
    set(props "")
    set(run "${PROJECT_SOURCE_DIR}/tests/support/with_xvfb.sh" $<TARGET_FILE:${name}>)
  endif()
  list(APPEND props FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()

  set(claimed "")
  set(everyFilter "")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  foreach(src ${sources})
    get_filename_component(stem "${src}" NAME_WE)
    parlane_test_filter(filter claimed "${src}" ${claimed})
    if(filter STREQUAL "")
      continue()
    endif()
    add_test(NAME ${name}.${stem} COMMAND ${run} --gtest_shuffle --gtest_filter=${filter})
    set_tests_properties(${name}.${stem} PROPERTIES ${props} TIMEOUT 300)
    if(everyFilter STREQUAL "")
      set(everyFilter "${filter}")
    else()
      string(APPEND everyFilter ":${filter}")
    endif()
  endforeach()
  # Whatever the filters above missed (a test declared through a macro of
  # its own); normally nothing, which passes.
  add_test(NAME ${name}.unclaimed COMMAND ${run} --gtest_shuffle --gtest_filter=-${everyFilter})
  set_tests_properties(${name}.unclaimed PROPERTIES ${props} TIMEOUT 300)
endfunction()

# parlane_test_code(<target>)
# The tests' own code is compiled without optimisation in the debug build:
# under the sanitizers, optimising the test bodies (every EXPECT a branch of
# its own) took half the time of the whole build and bought nothing. The
# program's code under test keeps the build's own level.
#
# Under the sanitizers the tests' own code keeps AddressSanitizer but not
# UndefinedBehaviorSanitizer: its checks on every line of every test body
# were a sixth of the tests' compile time, and the program's code, which the
# tests call, is still compiled with both.
function(parlane_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  if(PARLANE_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# parlane_test_filter(<out> <claimed-var> <source> <claimed suites...>)
# The gtest filter for the suites a test source defines and no earlier
# source claimed: Suite.* for TEST, TEST_F and TYPED_TEST suites, and
# */Suite.* for every instantiation of a value- or type-parameterised suite.
function(parlane_test_filter out claimedVar src)
  set(claimed ${ARGN})
  file(READ "${src}" text)
  string(REGEX MATCHALL "(TEST|TEST_F|TYPED_TEST|TEST_P|TYPED_TEST_P)[ \t\r\n]*\\([ \t\r\n]*[A-Za-z_][A-Za-z0-9_]*"
         found "${text}")
  set(filter "")
  foreach(m ${found})
    string(REGEX REPLACE "^([A-Z_]+)[ \t\r\n]*\\([ \t\r\n]*" "" suite "${m}")
    string(REGEX MATCH "^[A-Z_]+" kind "${m}")
    if(suite IN_LIST claimed)
      continue()
    endif()
    list(APPEND claimed ${suite})
    if(kind STREQUAL "TEST_P" OR kind STREQUAL "TYPED_TEST_P")
      set(f "*/${suite}.*")
    else()
      set(f "${suite}.*:${suite}/*")
    endif()
    if(filter STREQUAL "")
      set(filter "${f}")
    else()
      string(APPEND filter ":${f}")
    endif()
  endforeach()
  set(${out} "${filter}" PARENT_SCOPE)
  set(${claimedVar} ${claimed} PARENT_SCOPE)
endfunction()

# parlane_fuzzer(<name> SOURCE <file> [CODE <files...>] [DEPS <targets...>])
# A libFuzzer target with its seed corpus in fuzz/corpus/<name>. CODE names
# the program's own sources the target exercises (a codec of the engine, say)
# when they live in a library that would otherwise drag most of the program
# in; they are compiled into the target, with coverage. DEPS are the
# libraries it links; parlane_fuzz_coverage() gives them coverage too.
set(PARLANE_FUZZ_DEPS "" CACHE INTERNAL "")
function(parlane_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE" "CODE;DEPS" ${ARGN})
  set(code "")
  foreach(c ${ARG_CODE})
    list(APPEND code "${PROJECT_SOURCE_DIR}/src/${c}")
  endforeach()
  add_executable(${name} ${ARG_SOURCE} ${code})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  # A target's own file and the codec files it names compile as one unit:
  # they share their headers, and each target is built only to be run for
  # a few seconds over its corpus.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  parlane_automoc(${name})
  # Run for a few seconds over its corpus as a case of the test suite, so
  # ctest runs the fuzzers beside the tests rather than before them.
  add_test(NAME fuzz.${name}
           COMMAND "${PROJECT_SOURCE_DIR}/fuzz/run_fuzzer.sh" $<TARGET_FILE:${name}>
                   "${PROJECT_SOURCE_DIR}/fuzz/corpus/${name}" "${PROJECT_BINARY_DIR}/fuzz-work/${name}"
                   "${PROJECT_BINARY_DIR}/fuzz-findings")
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 120)
  set(PARLANE_FUZZ_DEPS ${PARLANE_FUZZ_DEPS} ${ARG_DEPS} CACHE INTERNAL "")
endfunction()

# Coverage for the fuzzers in each of the program's libraries a fuzz target
# links, directly or through another library; called once every target is
# declared. The libFuzzer main itself is linked only into the fuzz targets.
function(parlane_fuzz_coverage)
  set(seen "")
  set(todo ${PARLANE_FUZZ_DEPS})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t} OR NOT t MATCHES "^parlane_")
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
    else()
      target_compile_options(${t} PRIVATE -fsanitize=fuzzer-no-link)
      get_target_property(deps ${t} LINK_LIBRARIES)
    endif()
    if(deps)
      list(APPEND todo ${deps})
    endif()
  endwhile()
  message(STATUS "fuzzer coverage in: ${seen}")
endfunction()
