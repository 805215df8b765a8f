# lf_add_test(<name> SOURCES <files...> LABEL <unit|protocol|integration|ui|e2e>
#             [LIBS <targets...>] [ENV <VAR=value...>] [TIMEOUT <seconds>])
#
# Builds a Qt Test executable and registers it with CTest under its label.
# Tests labelled integration or e2e need the local backend: they require the
# `devstack` fixture, which CTest starts before them and stops after them,
# also when they fail.
function(lf_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "lf_add_test(${name}): LABEL is required")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  lf_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen" "LF_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${T_ENV})
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${env}")
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  else()
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
  if(T_LABEL STREQUAL "integration" OR T_LABEL STREQUAL "e2e")
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED devstack RESOURCE_LOCK devstack)
  endif()
endfunction()
