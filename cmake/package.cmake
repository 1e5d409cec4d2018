# `cpack -G DEB` (make package) builds loop-lesson_<version>_<arch>.deb from the
# install rules. Its dependencies are the packages of the shared libraries the
# program links, found by dpkg-shlibdeps, plus what it loads at run time: the
# window's faces (Tahoma from Wine's fonts, Liberation Mono standing in for
# Courier New) and Qt's platform plugins, without which no window opens.
# The program is stripped; the changelog and the copyright file (in Debian's
# machine-readable format) are in cmake/debian/. The contact is the project's
# own, at the reserved placeholder domain loop-lesson.invalid, which reaches
# nobody until the project's owners put their real address there.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loop-lesson)
set(CPACK_PACKAGE_VENDOR "The loop-lesson developers")
set(CPACK_PACKAGE_CONTACT "The loop-lesson developers <maintainers@loop-lesson.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Counted loops and random numbers: a Pascal lesson performed step by step")
set(CPACK_PACKAGE_DESCRIPTION
    "A teaching aid for a first programming lesson. One window shows an 11-line
Pascal program that prints ten random numbers; the learner performs it one
statement at a time, or lets it run at one statement a second, and watches
the current line, the memory cells of the variables and the program's screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, fonts-liberation, qt6-qpa-plugins")
include(CPack)
