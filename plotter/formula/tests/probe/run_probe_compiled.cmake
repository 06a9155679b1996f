# SPDX-License-Identifier: GPL-3.0-or-later
# Pipes the worked examples of the stages through formula-probe --compiled:
# the compiled form must print exactly what the stages print.
execute_process(COMMAND ${PROBE} --compiled
  INPUT_FILE ${CASES_DIR}/stages.in
  OUTPUT_VARIABLE got
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "formula-probe --compiled exited with ${rc}")
endif()
file(READ ${CASES_DIR}/stages.expected want)
if(NOT got STREQUAL want)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/formula_probe_compiled.out "${got}")
  message(FATAL_ERROR "formula-probe --compiled: output differs from ${CASES_DIR}/stages.expected;"
    " got ${CMAKE_CURRENT_BINARY_DIR}/formula_probe_compiled.out:\n${got}")
endif()
