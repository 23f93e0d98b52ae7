# Writes the man page from the built launcher's own help table (twinday --man), then
# the gzip'ed copy that is installed. Run as: cmake -DTWINDAY=<exe> -DOUT=<twinday.6> -P man.cmake
foreach(var TWINDAY OUT)
  if(NOT ${var})
    message(FATAL_ERROR "man.cmake needs -D${var}=...")
  endif()
endforeach()
execute_process(COMMAND ${TWINDAY} --man OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TWINDAY} --man failed (${status})")
endif()
# -n: no name or time stamp inside, so the same help makes the same file.
execute_process(COMMAND gzip -9 -n -c ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip of ${OUT} failed (${status})")
endif()
