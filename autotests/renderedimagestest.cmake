# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later

# Renders PNGs anew with the tree's own script and compares them with the committed ones.
#   cmake -DPYTHON=... -DSCRIPT=<render script> [-DINPUT=<first argument>] -DCOMMITTED=<folder>
#         -DFILES=<names below that folder, separated by commas> -DOUT=<scratch folder>
#         -P renderedimagestest.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${PYTHON}" "${SCRIPT}" ${INPUT} "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} failed: ${rc}")
endif()
string(REPLACE "," ";" files "${FILES}")
set(stale "")
foreach(name ${files})
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/${name}" "${COMMITTED}/${name}"
        RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        list(APPEND stale "${name}")
    endif()
endforeach()
if(stale)
    message(FATAL_ERROR "Out of date, run ${SCRIPT}: ${stale}")
endif()
file(REMOVE_RECURSE "${OUT}")
