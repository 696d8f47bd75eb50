# TLV_UNITY_LIBRARIES: the libraries are compiled as batches of a few source files each (CMake's
# unity build), by default in the sanitizer trees. Most of a window file's compile time is the
# toolkit's headers, parsed once a batch instead of once a file (the libraries in the
# thread-sanitizer tree: 551 s of processor time instead of 986 s). The plain tree compiles every
# file alone, so a missing include still fails there. The filters stay apart: each file's tables
# share their names with the others' (kParams), and their time is their kernels, not headers.
set(unity_libraries_default OFF)
if(TLV_SANITIZE OR TLV_TSAN)
  set(unity_libraries_default ON)
endif()
option(TLV_UNITY_LIBRARIES "Compile the libraries in batches (default: in the sanitizer trees)" ${unity_libraries_default})

# tlv_library(name [OBJECT] DEPS ... [PRIVATE_DEPS ...]): one library per source
# folder, made of every .cpp in that folder. Headers are included as
# "folder/Header.h". PRIVATE_DEPS keep a dependency's include paths away from
# consumers: the filter module must not see wx, so nothing it links carries wx.
function(tlv_library name)
  cmake_parse_arguments(ARG "OBJECT" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources AND ARG_OBJECT)
    add_library(${name} OBJECT ${sources})
  elseif(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(TLV_UNITY_LIBRARIES AND NOT ARG_OBJECT)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# tlv_test(name [GUI [ASAN]] [SOURCES file ...] [EXCLUDE file ...] [SHARDS n] [NO_UNITY]
# [UNITY_APART header] LIBS ...): one GoogleTest executable of every .cpp in the calling folder, or
# of the SOURCES named (file names in the folder), or of every .cpp but those EXCLUDEd: a folder
# whose window tests sit beside tests that need no display builds two programs, the latter without
# a display (and so in the address-sanitizer tree). GUI tests carry the ctest label "gui" and run on a
# virtual display; with ASAN their label is "gui-asan": the address-sanitizer run takes them beside
# the "unit" tests. SHARDS: how many processes the program's tests are split into where they run
# as shards (TLV_TEST_SHARDED). NO_UNITY: its files are always compiled one by one; UNITY_APART:
# files that include `header` are batched apart from those that do not (see tlv_test_unity).
# TLV_TEST_SHARDED: each test program runs as a few shards (SHARDS, default 2) instead of one
# process per test. The tests are the same; a developer's tree keeps one ctest entry per test
# (ctest -R picks one), scripts/test.sh asks for shards, and the address-sanitizer tree has them
# by default.
set(sharded_default OFF)
if(TLV_SANITIZE)
  set(sharded_default ON)
endif()
option(TLV_TEST_SHARDED "Run each test program as a few shards, not one process per test" ${sharded_default})
function(tlv_test name)
  cmake_parse_arguments(ARG "GUI;ASAN;NO_UNITY" "TIMEOUT;SHARDS;UNITY_APART;SCREEN" "LIBS;SOURCES;EXCLUDE" ${ARGN})
  # A misspelt name would leave a file's tests out of both programs unnoticed.
  foreach(file ${ARG_SOURCES} ${ARG_EXCLUDE})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      message(FATAL_ERROR "tlv_test(${name}): no ${file} in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endforeach()
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(file ${ARG_EXCLUDE})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  endif()
  if(TLV_TSAN)
    tlv_test_tsan_sources(sources)
  endif()
  if(TLV_TEST_UNITY AND NOT ARG_NO_UNITY)
    tlv_test_unity(${name} sources "${ARG_UNITY_APART}")
  endif()
  add_executable(${name} ${sources})
  tlv_test_headers(${name})
  # The folder itself too: a batch lives in the build folder, and its test files' own headers
  # are found from there.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src
                             ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tlv_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tlv_test_main)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(TLV_SANITIZE OR TLV_TSAN)
    # Sanitized programs run several times slower.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
  endif()
  if(NOT ARG_GUI OR ARG_ASAN)
    set_property(GLOBAL APPEND PROPERTY TLV_ASAN_TEST_TARGETS ${name})
  endif()
  set(labels unit)
  set(lock "")
  if(ARG_GUI)
    set(labels gui)
    if(ARG_ASAN)
      set(labels gui-asan)
    endif()
    if(TLV_TEST_DISPLAY)
      # Each window test (and the listing of them) gets a virtual display of its own, so they
      # run side by side like the others.
      # A display of the size the tests ask for (SCREEN WIDTHxHEIGHT), set here: the listing
      # of the tests reads it at once.
      set(screen "")
      if(ARG_SCREEN)
        set(screen --screen ${ARG_SCREEN})
      endif()
      set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${TLV_TEST_DISPLAY} ${screen})
    else()
      # All window tests share the caller's display and read their pixels back from it:
      # two at once would overlap each other's windows.
      set(lock RESOURCE_LOCK display)
    endif()
  endif()
  if(TLV_TEST_SHARDED)
    # Starting a test program costs more than most of its tests take (a window program's
    # virtual display and toolkit: about 1.5 s of processor time; a sanitized program's start
    # and leak check at exit: seconds): the program runs as a few shards (gtest's own
    # sharding), one ctest entry each, not one process per test. A failing shard prints only
    # its failing tests (--gtest_brief), so the failure stays readable.
    if(NOT ARG_SHARDS)
      set(ARG_SHARDS 2)
    endif()
    # A shard runs many tests: its limit is that of a few of them.
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 2")
    # Shards of window tests take longest: with no timings from an earlier run, ctest starts
    # them first.
    set(cost 10)
    if(ARG_GUI)
      set(cost 100)
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(test "${name}.shard${number}of${ARG_SHARDS}")
      add_test(NAME ${test} COMMAND ${name} --gtest_brief=1
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}"
        TIMEOUT ${ARG_TIMEOUT} COST ${cost} LABELS "${labels}" ${lock})
    endforeach()
    return()
  endif()
  # Listing the tests starts the program: on 2 loaded cores, in the thread-sanitizer tree, that
  # takes seconds; the limit only stops a hang, which would fail the build.
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 300
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${labels}" ${lock}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# tlv_test_unity(name sources_var [apart]): a test program is compiled as a few files of several
# test files each (by default in the sanitizer trees; scripts/test.sh asks for it in every tree).
# Most of a test file's compile time is the same headers and templates (GoogleTest, containers,
# the case tables' types) that every file parses and instantiates again: batched, they are compiled
# once per batch (tests/filters: a fifth of the CPU time). Each test file keeps its own names: its
# includes come first, at file scope, then the file itself inside a namespace of its own, so two
# files' anonymous namespaces never meet. Files that include the header `apart` (a name two headers
# both define, say) are batched apart from the others. A <Name>Support.cpp defines what a header
# declares for the other files, in that header's namespace: it is compiled on its own.
# The batches are rewritten when a test file changes (its includes may have changed).
# tlv_test_tsan_sources(sources_var): the thread-sanitizer tree runs only the suites named in
# tests/tsan-suites.txt; a test program that holds some is built there of the files that define
# tests of those suites and of the files that define no test (the helpers they use). The rest
# would be compiled with the sanitizer only to be left out of the run. scripts/test-sanitized.sh
# fails where a suite named there has no test in the programs, so a test moved out of view does
# not drop out unseen.
file(STRINGS ${PROJECT_SOURCE_DIR}/tests/tsan-suites.txt tlv_tsan_suites REGEX "^[A-Za-z0-9_]+$")
list(JOIN tlv_tsan_suites "|" tlv_tsan_suites_regex)
function(tlv_test_tsan_sources sources_var)
  set(kept "")
  set(any OFF)
  foreach(source ${${sources_var}})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(STRINGS ${source} tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    file(STRINGS ${source} ours REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\((${tlv_tsan_suites_regex}),")
    if(NOT tests OR ours)
      list(APPEND kept ${source})
    endif()
    if(ours)
      set(any ON)
    endif()
  endforeach()
  # A program with none of those suites keeps its files: the tree's run never builds it.
  if(any)
    set(${sources_var} ${kept} PARENT_SCOPE)
  endif()
endfunction()

set(unity_default OFF)
if(TLV_SANITIZE OR TLV_TSAN)
  set(unity_default ON)
endif()
option(TLV_TEST_UNITY "Compile the test programs in batches (default: in the sanitizer trees)" ${unity_default})
set(TLV_TEST_UNITY_BATCH 16)
function(tlv_test_unity name sources_var apart)
  set(sources ${${sources_var}})
  list(LENGTH sources count)
  if(count LESS 2)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
  set(alone ${sources})
  list(FILTER alone INCLUDE REGEX "Support\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "Support\\.cpp$")
  set(groups sources)
  if(apart)
    set(with "")
    set(without "")
    foreach(source ${sources})
      file(STRINGS ${source} lines REGEX "^#include .*${apart}")
      if(lines)
        list(APPEND with ${source})
      else()
        list(APPEND without ${source})
      endif()
    endforeach()
    set(groups with without)
  endif()
  set(unity_sources ${alone})
  set(batch 0)
  set(number 0)
  foreach(group ${groups})
    set(members ${${group}})
    list(LENGTH members count)
    if(count EQUAL 0)
      continue()
    endif()
    # Batches of about equal size, at most TLV_TEST_UNITY_BATCH files each.
    math(EXPR batches "(${count} + ${TLV_TEST_UNITY_BATCH} - 1) / ${TLV_TEST_UNITY_BATCH}")
    set(index 0)
    foreach(part RANGE 1 ${batches})
      math(EXPR batch "${batch} + 1")
      set(includes "")
      set(bodies "")
      math(EXPR end "(${count} * ${part}) / ${batches}")
      while(index LESS end)
        list(GET members ${index} source)
        file(STRINGS ${source} lines REGEX "^#include")
        list(APPEND includes ${lines})
        string(APPEND bodies "namespace tlv_unity_${number} {\n#include \"${source}\"\n}\n")
        math(EXPR index "${index} + 1")
        math(EXPR number "${number} + 1")
      endwhile()
      list(REMOVE_DUPLICATES includes)
      list(JOIN includes "\n" includes)
      set(unity ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${batch}.cpp)
      set(text "// Generated by tlv_test_unity (cmake/TlvHelpers.cmake).\n${includes}\n${bodies}")
      # Written only when it changes, so an unchanged batch is not compiled again.
      file(CONFIGURE OUTPUT ${unity} CONTENT "${text}" @ONLY)
      # The compiler takes the included test files for headers and would warn that their
      # fixtures' anonymous-namespace bases are unique to one file: that is what they mean.
      set_source_files_properties(${unity} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
      list(APPEND unity_sources ${unity})
    endforeach()
  endforeach()
  set(${sources_var} ${unity_sources} PARENT_SCOPE)
endfunction()

# tlv_test_headers(target): with TLV_PCH, precompiles the headers every test file parses
# (GoogleTest, the toolkit's base types, the standard containers) once per test program. Off by
# default: with the test files compiled in batches the headers are parsed once a batch anyway, and
# building the precompiled header cost more than it saved (measured in the plain and
# address-sanitizer trees).
option(TLV_PCH "Precompile the common headers of the test programs" OFF)
function(tlv_test_headers target)
  if(TLV_PCH)
    target_precompile_headers(${target} PRIVATE
      <gtest/gtest.h> <wx/bitmap.h> <wx/string.h>
      <algorithm> <array> <cstdint> <functional> <map> <memory> <string> <vector>)
  endif()
endfunction()

# tlv_bench(name LIBS ...): one Google Benchmark executable of the given sources.
function(tlv_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark_main)
endfunction()

# tlv_embed(target SYMBOL file): compiles `file` into `target` as
#   extern const char SYMBOL[];            // the bytes, NUL-terminated
#   extern const std::size_t SYMBOL_size;  // without the NUL
# Declare both where they are used; the file is re-embedded whenever it changes.
function(tlv_embed target symbol file)
  get_filename_component(input ${file} ABSOLUTE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${file}" VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# tlv_pixel_code(target [SOURCES file ...] [SANITIZED_O0]): the pixel loops of `target` (every
# source of its folder, or only those named) are compiled at -O3 in every build type but Debug:
# GCC 12 at -O2 vectorises only the simplest loops (a point filter ran 4.6x slower), and the
# program a user starts (the RelWithDebInfo build of scripts/run.sh), the tests and the
# benchmarks (Release) must run the same machine code. The sanitizer trees keep their own
# level. The files are recorded for the check that keeps it so (cmake/CheckPixelCode.cmake,
# test "PixelCodeAtO3").
# SANITIZED_O0: in the sanitizer trees the target is compiled without optimisation. The filters'
# kernels, one file each, took twice the compile time at -O1 with the sanitizers (the address
# sanitizer's tree: 444 s of processor time against about 200 s), and their tests ran only a
# few per cent longer at -O0, where the address sanitizer checks every access as written.
set(TLV_PIXEL_OPTIMISE $<$<NOT:$<CONFIG:Debug>>:-O3>)
function(tlv_pixel_code target)
  cmake_parse_arguments(ARG "SANITIZED_O0" "" "SOURCES" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_property(GLOBAL APPEND PROPERTY TLV_PIXEL_SOURCES ${ARG_SOURCES})
  else()
    set_property(GLOBAL APPEND PROPERTY TLV_PIXEL_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if((TLV_SANITIZE OR TLV_TSAN) AND ARG_SANITIZED_O0)
    target_compile_options(${target} PRIVATE -O0)
    return()
  endif()
  if(TLV_SANITIZE OR TLV_TSAN)
    # The rest of such a target is window code, compiled there without optimisation
    # (tlv_window_code); its pixel loops keep the trees' own level.
    if(ARG_SOURCES)
      set_property(SOURCE ${ARG_SOURCES} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -O1)
    endif()
    return()
  endif()
  if(ARG_SOURCES)
    set_property(SOURCE ${ARG_SOURCES} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                 ${TLV_PIXEL_OPTIMISE})
  else()
    target_compile_options(${target} PRIVATE ${TLV_PIXEL_OPTIMISE})
  endif()
endfunction()

# tlv_window_code(target ...): in the sanitizer trees these libraries are compiled without
# optimisation, their pixel loops (tlv_pixel_code SOURCES) apart: the sanitizers' checks are the
# same, and optimising sanitized window code cost more than half its compile time (the main
# window's file: 20 s at -O1, 14 s at -O0) for tests that spend their time in the pixel loops,
# the toolkit and waiting for windows.
function(tlv_window_code)
  if(TLV_SANITIZE OR TLV_TSAN)
    foreach(target ${ARGN})
      target_compile_options(${target} PRIVATE -O0)
    endforeach()
  endif()
endfunction()
