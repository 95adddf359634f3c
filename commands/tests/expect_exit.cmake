# Runs morvane-cli edit with ARGS (a ;-list) and checks its exit status against EXPECTED and
# that OUT was not written.
separate_arguments(args UNIX_COMMAND "${ARGS}")
file(REMOVE ${OUT})
execute_process(COMMAND ${CLI} edit ${IN} ${OUT} ${args} RESULT_VARIABLE status)
if(NOT status EQUAL EXPECTED)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECTED}")
endif()
if(EXISTS ${OUT})
  message(FATAL_ERROR "${OUT} was written")
endif()
