# `cpack` in the build folder makes a Debian package of what `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VENDOR "The VORN developers")
set(CPACK_PACKAGE_CONTACT "The VORN developers <vorn-users@lists.vorn-sql.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Administration and development tool for SQL Server")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vorn-sql.org)
# The shared libraries the executable links are found by dpkg-shlibdeps; what it loads at run
# time is named here: Qt's platform plugins (xcb, offscreen), the ODBC drivers for SQL Server
# (FreeTDS) and its registry, the secret store behind the keychain, and the editor's font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON) # the debug information stays in the build folder
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, tdsodbc, odbcinst, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
include(CPack)
