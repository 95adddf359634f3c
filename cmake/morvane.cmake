# Helpers shared by every subsystem's CMakeLists.txt.

# morvane_add_tests(NAME SOURCES... LIBS lib...): one GoogleTest binary under CTest.
# Test binaries stay out of the program's directory.
function(morvane_add_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # One variable per property: a list would not survive test discovery.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                       ENVIRONMENT_MODIFICATION "MORVANE_SHARED=set:${CMAKE_SOURCE_DIR}/../shared")
endfunction()

# morvane_add_bench(NAME SOURCES... LIBS lib...): one Google Benchmark binary, built with
# MORVANE_BENCH only.
function(morvane_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT MORVANE_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# morvane_add_qt_tests(NAME SOURCES... LIBS lib...): one Qt Test binary of the test classes its
# sources register with MORVANE_QT_TEST(Class) (testing/qt/qt_test_registry.h); each class is
# its own CTest test, run on the offscreen platform with the program's directory (mrvres.rcc,
# libmidimux.so) in MORVANE_PROGRAM_DIR.
function(morvane_add_qt_tests name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  find_package(Qt6 COMPONENTS Core Gui Widgets Test REQUIRED)
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/testing/qt/qt_test_main.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test Qt6::Widgets)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           AUTOMOC ON)
  if(TARGET mrvres)
    add_dependencies(${name} mrvres)
  endif()
  set(runtime_dir ${CMAKE_BINARY_DIR}/xdg-runtime)
  file(MAKE_DIRECTORY ${runtime_dir})
  file(CHMOD ${runtime_dir} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(classes)
  foreach(src IN LISTS T_SOURCES)
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    file(STRINGS ${src} lines REGEX "^MORVANE_QT_TEST\\([A-Za-z0-9_]+\\)")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^MORVANE_QT_TEST\\(([A-Za-z0-9_]+)\\).*" "\\1" cls "${line}")
      list(APPEND classes ${cls})
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  endforeach()
  foreach(cls IN LISTS classes)
    add_test(NAME ${name}.${cls} COMMAND ${name} --only ${cls})
    set_tests_properties(${name}.${cls} PROPERTIES ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime_dir};MORVANE_PROGRAM_DIR=${MORVANE_BIN_DIR};MORVANE_SHARED=${CMAKE_SOURCE_DIR}/../shared")
  endforeach()
endfunction()

# make install: a program of Morvane's into the program's directory lib/morvane (its libraries
# found beside it) and a link to it in bin.
set(MORVANE_INSTALL_DIR lib/morvane)
function(morvane_install_program target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} RUNTIME DESTINATION ${MORVANE_INSTALL_DIR})
  install(CODE "file(MAKE_DIRECTORY \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin)
    file(CREATE_LINK ../${MORVANE_INSTALL_DIR}/${target}
         \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${target} SYMBOLIC)")
endfunction()
