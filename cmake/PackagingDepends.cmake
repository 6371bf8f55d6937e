# Read by cpack: the package's dependencies, as dpkg-shlibdeps computes them
# for the installed programs and the carried player together.
include(${CPACK_FF_BINARY_DIR}/CPackCarried.cmake)

set(work ${CPACK_FF_BINARY_DIR}/shlibdeps)
file(MAKE_DIRECTORY ${work}/debian)
file(WRITE ${work}/debian/control "")
execute_process(COMMAND dpkg-shlibdeps -O -e ${FF_DEPENDENCY_BINARIES}
  WORKING_DIRECTORY ${work} OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT out MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps could not compute the dependencies of ${FF_DEPENDENCY_BINARIES}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
