# The .deb (cpack -G DEB): the window program with its menu entry and icon,
# and the command line, depending on Debian's Qt packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaro2)
set(CPACK_PACKAGE_VENDOR Tessaro2)
set(CPACK_PACKAGE_CONTACT "Tessaro2 <tessaro2@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Finds ZQ-DC810 display controllers on the network and sets their addresses")
set(CPACK_PACKAGE_DESCRIPTION
    "A window program (Tessaro2) and a command line (tessaro2-cli) that find ZQ-DC810 display controllers on the local segment by UDP broadcast and change their network settings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# The libraries the programs link (libqt6widgets6 and the rest) come from
# dpkg-shlibdeps; the X11 platform plugin is loaded at run time, so named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
