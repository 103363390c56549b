# Renders the program's PNG images anew from media/src and compares them with the ones in
# the tree; the logo's source must also still be the application icon's artwork.
#   cmake -DPYTHON=... -DSOURCE=<project source folder> -DOUT=<scratch folder> -P mediarendertest.cmake
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${PYTHON}" "${SOURCE}/media/src/render-media.py" "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "render-media.py failed: ${rc}")
endif()
set(stale "")
foreach(name images/indi_logo.png icons/red.png icons/green.png)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/${name}" "${SOURCE}/media/${name}"
        RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        list(APPEND stale "media/${name}")
    endif()
endforeach()
if(stale)
    message(FATAL_ERROR "Out of date, run media/src/render-media.py: ${stale}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE}/media/src/indi_logo.svg"
    "${SOURCE}/packaging/icons/sc-apps-org.telvane.Telvane.svg" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "media/src/indi_logo.svg differs from the application icon's SVG")
endif()
file(REMOVE_RECURSE "${OUT}")
