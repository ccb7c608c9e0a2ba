# The Debian package, built with CPack (scripts/package-deb.sh): the program, its desktop entry, icon and
# manual page, and the copyright and change log that every Debian package carries.
include(GNUInstallDirs)

set(docs_directory ${CMAKE_INSTALL_DATADIR}/doc/tarvex)
set(change_log ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${change_log}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9n -c '${PROJECT_SOURCE_DIR}/packaging/changelog' > '${change_log}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(tarvex_change_log ALL DEPENDS ${change_log})
install(FILES ${change_log} ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${docs_directory})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvex)
set(CPACK_PACKAGE_VENDOR "The Tarvex authors")
set(CPACK_PACKAGE_CONTACT "The Tarvex authors <tarvex@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control panel for an amateur-radio transceiver")
# One string, lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A small borderless panel for the desktop that shows the frequencies of VFO A\n"
  "and VFO B, the split state with its transmit offset and the transmit power of\n"
  "one transceiver. Seven buttons set the power; four step buttons open a split or\n"
  "move its transmit VFO. It talks to the radio through Hamlib's rigctld.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The Qt 6 libraries come from the binary's own links; the X11 platform plugin is loaded at run time, so it
# is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libhamlib-utils")
include(CPack)
