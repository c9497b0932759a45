# The Debian package, made by CPack from the install rules (scripts/package).
# Its library dependencies come from dpkg-shlibdeps on the installed programs;
# what the programs need at run time without linking it is listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME koru7315)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The KORU7315 developers")
set(CPACK_PACKAGE_CONTACT "The KORU7315 developers <koru7315@koru7315.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "settings for a gaming keyboard, mouse, mouse pad and headset")
# Lines of the control file's long description.
set(CPACK_PACKAGE_DESCRIPTION "KORU7315 finds the maker's keyboard, mouse, lighted mouse pad and USB
headset, by cable or through their wireless receiver, and sets their
lighting, keys, macros, DPI stages, recoil patterns, sound and profiles.
It runs in the tray.
.
The package also holds koructl, which looks at the devices from the
command line, and the udev rules that let the logged-in user reach them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://koru7315.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt platform plugins (X11, Wayland) and the fonts the program links into
# its share folder are not linked libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-noto-core, fonts-noto-cjk")
# The audio companion listens to the desktop's sound through a PulseAudio server.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio, udev")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
