# Starts the app with a data folder that cannot hold its log folder: building the application
# must fail with the setup routine's message before any window or display is touched.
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
if(NOT err MATCHES "^error while building Lumifa application: cannot create log folder ${WORK}/data/app.lumifa.Lumifa/logs: Not a directory\n$")
  message(FATAL_ERROR "unexpected error output: [${err}]")
endif()
if(NOT out STREQUAL "")
  message(FATAL_ERROR "unexpected standard output: [${out}]")
endif()
if(EXISTS "${WORK}/.lumifa_app")
  message(FATAL_ERROR "the failed start wrote the config folder")
endif()
