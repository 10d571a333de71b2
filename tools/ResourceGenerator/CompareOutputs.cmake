# cmake -DGENERATOR=<exe> -DEXPECTED_DIR=<resources> -DOUTPUT_DIR=<scratch> -P CompareOutputs.cmake
#
# Runs the resource generator into an empty scratch folder and checks that it writes exactly the
# files of EXPECTED_DIR, each identical byte for byte.

foreach (var GENERATOR EXPECTED_DIR OUTPUT_DIR)
    if (NOT DEFINED ${var})
        message (FATAL_ERROR "CompareOutputs.cmake needs -D${var}=...")
    endif()
endforeach()

file (REMOVE_RECURSE "${OUTPUT_DIR}")
file (MAKE_DIRECTORY "${OUTPUT_DIR}")

execute_process (COMMAND "${GENERATOR}" "${OUTPUT_DIR}"
                 RESULT_VARIABLE result
                 OUTPUT_VARIABLE output
                 ERROR_VARIABLE output)
if (NOT result EQUAL 0)
    message (FATAL_ERROR "The generator failed (${result}):\n${output}")
endif()

file (GLOB_RECURSE expected RELATIVE "${EXPECTED_DIR}" "${EXPECTED_DIR}/*")
file (GLOB_RECURSE produced RELATIVE "${OUTPUT_DIR}" "${OUTPUT_DIR}/*")
list (SORT expected)
list (SORT produced)

list (LENGTH expected numExpected)
if (numExpected EQUAL 0)
    message (FATAL_ERROR "No committed resources found in ${EXPECTED_DIR}")
endif()

if (NOT expected STREQUAL produced)
    message (FATAL_ERROR "The generator wrote a different set of files.\n"
                         "Committed: ${expected}\nWritten:   ${produced}")
endif()

set (failures "")
foreach (name IN LISTS expected)
    execute_process (COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXPECTED_DIR}/${name}" "${OUTPUT_DIR}/${name}"
                     RESULT_VARIABLE differs)
    if (differs)
        list (APPEND failures "${name}")
    endif()
endforeach()

if (failures)
    message (FATAL_ERROR "Remade files differ from the committed ones: ${failures}\n"
                         "Run the remake-resources target and commit the result if the change is intended.")
endif()

message (STATUS "All ${numExpected} remade files are byte-identical to ${EXPECTED_DIR}")
file (REMOVE_RECURSE "${OUTPUT_DIR}")
