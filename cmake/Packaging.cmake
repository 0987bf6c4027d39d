# What an installed program consists of, and its Debian package (scripts/build-deb.sh runs cpack -G DEB).
# The program finds its shipped data in <prefix>/share/korvath/data and creates each installation folder from it.
include(GNUInstallDirs)

install(TARGETS korvath RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korvath/data)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/korvath.desktop ${PROJECT_SOURCE_DIR}/packaging/korvath-manage.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/pic/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME korvath.svg)

set(KORVATH_PACKAGE_VERSION "" CACHE STRING "Version of the Debian package (empty: the project's version)")
if(KORVATH_PACKAGE_VERSION)
    set(CPACK_PACKAGE_VERSION ${KORVATH_PACKAGE_VERSION})
else()
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvath)
set(CPACK_PACKAGE_VENDOR VRQL)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Survey and project management for archive administrations")
set(CPACK_PACKAGE_DESCRIPTION "Survey of key archives that still need rescue, and the management of rescue and
protection projects per report year, for archive administrations and the archive-holding units below them.")
set(CPACK_PACKAGE_CONTACT "Korvath developers <korvath@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Libraries the program links come from dpkg-shlibdeps; plug-ins and the font it loads at run time are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6, libqt6charts6, fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
