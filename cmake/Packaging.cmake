# `make package`: a Debian package of the converter, versioned by the project.
# Its dependencies are computed by dpkg-shlibdeps from the installed programs
# and from the player carried inside the converter (outputs made without their
# own libraries run on the author's machine with these), in one merged list.
# Qt's window-system plugins come with libqt6gui6, which they all depend on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME folioforge)
set(CPACK_PACKAGE_VENDOR Zelmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turn PDF files into self-contained viewer programs")
set(CPACK_PACKAGE_DESCRIPTION "Zelmora Folioforge Pro turns PDF documents into programs that show them.
Whoever runs such a program sees the document in a viewer window without a PDF
reader of their own: title, printing limits, zoom, watermark, start and end
images, carried fonts and extra files are chosen per program. Includes the
command-line converter folioforge-convert.")
set(CPACK_PACKAGE_CONTACT "Zelmora <support@zelmora.example>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.zelmora.example")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackCarried.cmake
  CONTENT "set(FF_DEPENDENCY_BINARIES \"$<TARGET_FILE:folioforge>;$<TARGET_FILE:folioforge-convert>;$<TARGET_FILE:folioforge-player>\")\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingDepends.cmake)
set(CPACK_FF_BINARY_DIR ${CMAKE_BINARY_DIR})
include(CPack)
