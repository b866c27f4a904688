# Adds every direct subdirectory of DIR that has a CMakeLists.txt, so that a new
# module is one folder and touches no shared build file.
# SCRIVO_SKIP names folders to leave out (a work in progress).
set(SCRIVO_SKIP "" CACHE STRING "Folder names that scrivo_add_subdirectories leaves out")
function(scrivo_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(folder "${child}" NAME)
    if(folder IN_LIST SCRIVO_SKIP)
      continue()
    endif()
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# scrivo_reader(NAME SOURCES ... [LIBS ...]) defines the library scrivo_reader_NAME
# and registers it with the format registry (converter/formats/).
function(scrivo_reader name)
  cmake_parse_arguments(R "" "" "SOURCES;LIBS" ${ARGN})
  add_library(scrivo_reader_${name} STATIC ${R_SOURCES})
  target_include_directories(scrivo_reader_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(scrivo_reader_${name} PUBLIC scrivo_core ${R_LIBS})
  set_property(GLOBAL APPEND PROPERTY SCRIVO_READERS scrivo_reader_${name})
  set_property(GLOBAL APPEND PROPERTY SCRIVO_READER_NAMES ${name})
endfunction()

# scrivo_test(NAME SOURCES ... [LIBS ...]) builds one GoogleTest binary and
# registers its cases with CTest. Tests run in their source folder's fixtures dir.
function(scrivo_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    SCRIVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    SCRIVO_BINARY_DIR="${PROJECT_BINARY_DIR}"
    TEST_FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
