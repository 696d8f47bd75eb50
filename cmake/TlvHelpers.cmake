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
endfunction()

# tlv_test(name [GUI [ASAN]] LIBS ...): one GoogleTest executable of every .cpp in the
# calling folder. GUI tests carry the ctest label "gui" and run on a virtual display; with
# ASAN their label is "gui-asan": the address-sanitizer run takes them beside the "unit" tests.
function(tlv_test name)
  cmake_parse_arguments(ARG "GUI;ASAN" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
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
      set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${TLV_TEST_DISPLAY})
    else()
      # All window tests share the caller's display and read their pixels back from it:
      # two at once would overlap each other's windows.
      set(lock RESOURCE_LOCK display)
    endif()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${labels}" ${lock}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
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
