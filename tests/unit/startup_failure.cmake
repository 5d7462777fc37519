# Starts the app with a data folder that cannot hold its log folder and no display: the log
# problem is said once on standard error and the start goes on past it, as far as the window
# (which fails here only for want of a display), before anything is written to the config folder.
# Usage: cmake -DAPP=<lumifa> -DWORK=<scratch folder> -P startup_failure.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/data" "a file where the data folder should be")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=USERPROFILE
          HOME=${WORK} XDG_DATA_HOME=${WORK}/data "${APP}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(status EQUAL 0)
  message(FATAL_ERROR "the app exited with status 0")
endif()
set(notice "cannot create log folder ${WORK}/data/app.lumifa.Lumifa/logs: Not a directory; the log goes to standard error")
if(NOT err MATCHES "^\\[[0-9-]+\\]\\[[0-9:]+\\]\\[lumifa_app_lib\\]\\[WARN\\] ([^\n]*)\nerror while building Lumifa application: cannot open a display[^\n]*\n$"
   OR NOT CMAKE_MATCH_1 STREQUAL notice)
  message(FATAL_ERROR "unexpected error output: [${err}]")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "unexpected standard output: [${out}]")
endif()
if(EXISTS "${WORK}/.lumifa_app")
  message(FATAL_ERROR "the failed start wrote the config folder")
endif()
