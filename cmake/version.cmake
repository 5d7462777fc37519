# The app's version: the one line of the file VERSION at the top of the repository. Both CMake
# projects (the host and the Windows cross build) include this before project() and use it as
# their project version; src/CMakeLists.txt writes it into the generated lumifa_version.h for the
# host's code and the Windows resources. package.json cannot read it, so a test compares them.
set(LUMIFA_VERSION_FILE ${CMAKE_CURRENT_LIST_DIR}/../VERSION)
file(STRINGS ${LUMIFA_VERSION_FILE} LUMIFA_VERSION LIMIT_COUNT 1)
if(NOT LUMIFA_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "${LUMIFA_VERSION_FILE} must hold one version MAJOR.MINOR.PATCH, not \"${LUMIFA_VERSION}\"")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LUMIFA_VERSION_FILE})
