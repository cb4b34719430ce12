# The Debian package: `make package` gives ravenquay_<version>_<arch>.deb from
# the install rules of cmake/Install.cmake, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ravenquay)
set(CPACK_PACKAGE_VENDOR "${RAVENQUAY_AUTHOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${RAVENQUAY_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Cabrillo contest logs to ADIF files")
# The long description; CPack puts the summary above it as the synopsis.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Ravenquay reads a contest log in the Cabrillo format and turns its QSO lines\n"
  "into ADIF records, ready for a logbook, LoTW or QSL software. Short-wave\n"
  "listeners turn their SWL logs into ADIF the same way.\n"
  "\n"
  "The desktop program shows the log and its ADIF text side by side and opens\n"
  "Cabrillo logs from the file manager. ravenquay-convert does the same\n"
  "conversion on the command line.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RAVENQUAY_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${RAVENQUAY_HOMEPAGE}")
# Libraries as dpkg-shlibdeps finds them; the X11 platform plugin is loaded at
# run time, so no library names it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The country file cty.dat, read where that package puts it; the programs run without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hamradio-files")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
