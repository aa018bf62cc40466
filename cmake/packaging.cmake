# SPDX-License-Identifier: MIT
# The Debian package (make deb): CPack's DEB generator over the install rules of install.cmake.
# Configure the package's build with
#   -DCMAKE_INSTALL_PREFIX=/usr -DCOGSONG_INSTALL_BINDIR=games -DCOGSONG_BUILD_TREE_ASSETS=OFF
# (the Makefile's deb target does), then run cpack -G DEB in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cogsong)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Cogsong developers")
set(CPACK_PACKAGE_CONTACT "${COGSONG_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gear puzzle with a music box")
# The extended description, in lines of at most 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Each level of Cogsong is a small board of tiles holding gear pieces. Drag the"
  "movable pieces from tile to tile until the turning source gears drive every"
  "goal gear. A wheel driven two ways at once jams and the board shakes; when"
  "every goal gear turns, a music box with a prince and a princess plays and"
  "fireworks go off.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${COGSONG_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${COGSONG_HOMEPAGE}")
# The shared libraries the program links (SDL2 and its ttf, mixer and image parts, Cairo, GMP,
# the C++ runtime) come from dpkg-shlibdeps; the font the text is drawn with is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
