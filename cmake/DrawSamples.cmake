# cmake -DPROGRAM=<make_samples> -DFOLDER=<folder> -DSTAMP=<file> -P DrawSamples.cmake
# Draws the sample photographs a start without images opens into a folder of their own,
# emptied first so that a renamed sample leaves no old file behind, and quietly: the build's
# output stays one line per step.
file(REMOVE_RECURSE ${FOLDER})
execute_process(COMMAND ${PROGRAM} ${FOLDER} run RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the sample photographs could not be drawn: ${errors}")
endif()
file(TOUCH ${STAMP})
