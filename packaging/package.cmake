# The Debian package, made by cpack -G DEB from a Release build configured with
# the install prefix /usr; scripts/package.sh does both.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dialmere)
set(CPACK_PACKAGE_VENDOR "The Dialmere developers")
set(CPACK_PACKAGE_CONTACT "The Dialmere developers <dialmere@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "skinnable desktop clock")
set(CPACK_PACKAGE_DESCRIPTION
    "Dialmere is a small desktop clock without a window frame. It takes the
outline of a skin picture and shows the time of day on it, with the date in
its tooltip. It snaps to the screen edges, stays above other windows if asked,
switches to a compact hidden face, and has a tray icon, a skin browser with a
shaped preview, and one daily alarm that shows a message, beeps or starts a
program.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DIALMERE_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DIALMERE_HOMEPAGE})
# The libraries the programs link come from dpkg-shlibdeps. Recommended: the
# skins name DejaVu Sans (fontconfig falls back to another font without it),
# the alarm's "Default Sound" is the freedesktop sound theme's, played by
# libcanberra, which the clock opens only when an alarm sounds (a beep without
# either), Wayland without an X server needs Qt's Wayland plugin, and Qt's own
# dialog texts come in the user's language from its translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-dejavu-core, libcanberra0, sound-theme-freedesktop, qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
