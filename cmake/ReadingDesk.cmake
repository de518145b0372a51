# Every *.cpp and *.h under the current folder, except those of subfolders
# that are libraries of their own (they have a CMakeLists.txt).
function(rd_folder_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(lists IN LISTS nested)
    get_filename_component(dir "${lists}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${dir}/")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# rd_library(<name> [DEPS <targets>...] [RESOURCES <qrc>...])
# One static library per source folder. Sources are found by glob so that a
# new file in the folder needs no edit here.
function(rd_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;RESOURCES" ${ARGN})
  rd_folder_sources(sources)
  add_library(${name} STATIC ${sources} ${ARG_RESOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

if(RD_SANITIZE)
  find_library(RD_CUPS_LIBRARY NAMES cups libcups.so.2)
endif()

# rd_tests(<name> [DEPS <targets>...])
# One test executable per test folder, from every *.cpp in it; each GoogleTest
# case becomes its own CTest test. The executable runs headless.

function(rd_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  rd_folder_sources(sources)
  add_executable(${name} ${sources} "${CMAKE_SOURCE_DIR}/tests/support/SanitizerDefaults.cpp")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} rd_testsupport GTest::gtest GTest::gmock)
  if(RD_SANITIZE AND RD_CUPS_LIBRARY)
    # The printing plugin opens CUPS, and with it GnuTLS and p11-kit, during
    # a test; the leak checker's tracer crashes on the thread-local storage of
    # libraries opened that late. Loaded at start, their storage is static.
    target_link_options(${name} PRIVATE "LINKER:--no-as-needed" "${RD_CUPS_LIBRARY}" "LINKER:--as-needed")
  endif()
  # Each test carries its program's name as a label, so that a build of some
  # programs only (the thread-checking stage) runs just their tests.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name}
    DISCOVERY_TIMEOUT 60)
endfunction()

include(GoogleTest)
