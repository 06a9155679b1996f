# SPDX-License-Identifier: GPL-3.0-or-later
# Pipes the worked examples through formula-probe and compares its output.
foreach(mode stages text read)
  if(mode STREQUAL "stages")
    set(args "")
  else()
    set(args "--${mode}")
  endif()
  execute_process(COMMAND ${PROBE} ${args}
    INPUT_FILE ${CASES_DIR}/${mode}.in
    OUTPUT_VARIABLE got
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "formula-probe ${args} exited with ${rc}")
  endif()
  file(READ ${CASES_DIR}/${mode}.expected want)
  if(NOT got STREQUAL want)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/formula_probe_${mode}.out "${got}")
    message(FATAL_ERROR "formula-probe ${args}: output differs from ${CASES_DIR}/${mode}.expected;"
      " got ${CMAKE_CURRENT_BINARY_DIR}/formula_probe_${mode}.out:\n${got}")
  endif()
endforeach()
