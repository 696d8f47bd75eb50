# Imported targets for every third-party library, found once here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# wxWidgets has no imported target in CMake 3.25: wrap the variables of each
# component set in an INTERFACE target. The base set serves code that uses only
# wx's data types and configuration; the full set serves windows.
function(tlv_wrap_wx target)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(${target} INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(${target} INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(${target} INTERFACE ${wxWidgets_LIBRARIES})
endfunction()
tlv_wrap_wx(tlv::wxbase base xml)
tlv_wrap_wx(tlv::wx core base xml)

find_package(EXPAT REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
# Line breaks and letter boundaries for every script, from the text engine GTK draws with.
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pango)
find_package(exiv2 CONFIG REQUIRED)

if(TLV_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # Texts laid out as the windows draw them, without a display.
  pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
endif()
if(TLV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
