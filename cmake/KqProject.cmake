# Shared build rules of the project.

# Adds each listed subfolder that has a CMakeLists.txt of its own.
macro(kq_add_existing_subdirs)
  foreach(_kq_dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_kq_dir}/CMakeLists.txt)
      add_subdirectory(${_kq_dir})
    endif()
  endforeach()
endmacro()

# System code (the three deliverables) builds with warnings as errors.
function(kq_system_code target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A module that the system loads by its file name: an ELF shared object named exactly so.
function(kq_named_module target file_name)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME "${file_name}")
endfunction()

# A GoogleTest executable whose tests are registered with ctest.
#   kq_gtest(NAME name SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...] [TEST_FILTER filter])
# TEST_FILTER (a GoogleTest filter) leaves out of the plain registration the cases that are
# registered elsewhere, such as those that run against a library variant.
function(kq_gtest)
  cmake_parse_arguments(T "" "NAME;TEST_FILTER" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(_props LABELS "${T_LABELS}")
  if(T_ENVIRONMENT)
    # Test discovery keeps only the first entry of a list-valued property.
    list(LENGTH T_ENVIRONMENT _entries)
    if(_entries GREATER 1)
      message(FATAL_ERROR "kq_gtest(${T_NAME}): give one ENVIRONMENT entry; pass further settings as compile definitions")
    endif()
    list(APPEND _props ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  set(_filter)
  if(T_TEST_FILTER)
    set(_filter TEST_FILTER "${T_TEST_FILTER}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES ${_filter} PROPERTIES ${_props})
endfunction()

# Registers the case `test` of the GoogleTest program `program` once more, run against the CAD
# library variant `variant` found first on the search path. The case must run and pass: a
# filter that selects nothing, or a case that skips, fails the entry.
function(kq_gtest_variant_case program test variant)
  add_test(NAME "${test}" COMMAND ${program} "--gtest_filter=${test}")
  set_tests_properties("${test}" PROPERTIES LABELS plugin
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\."
    FAIL_REGULAR_EXPRESSION "FAILED;SKIPPED"
    ENVIRONMENT "KQ_QMX_VARIANT=${variant};LD_LIBRARY_PATH=${CMAKE_BINARY_DIR}/bin/qmx-variants/${variant}")
endfunction()
