# `cpack` in the Windows cross build (make windows) makes
# loop-lesson-<version>-win64.zip, a folder with the program, the licence and
# a short read-me that runs wherever it is unpacked, and, when Debian's nsis
# is there, an installer of the same name that puts the program in the Start
# menu under the window's title and can be removed again from the system's
# list of programs.
set(LESSON_TITLE "Циклы со счетчиком. Случайные числа.")

set(CPACK_PACKAGE_NAME loop-lesson)
set(CPACK_PACKAGE_VENDOR "The lesson developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Counted loops and random numbers: a Pascal lesson performed step by step")
set(CPACK_PACKAGE_FILE_NAME loop-lesson-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY loop-lesson)
set(CPACK_PACKAGE_EXECUTABLES loop-lesson "${LESSON_TITLE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/res/windows-readme.txt DESTINATION . RENAME README.txt)

set(CPACK_GENERATOR ZIP)
find_program(LESSON_MAKENSIS makensis)
if(LESSON_MAKENSIS)
    list(APPEND CPACK_GENERATOR NSIS)
    # The template is read as UTF-8; the installer must be a Unicode one
    # for the Cyrillic names to reach the Start menu intact.
    set(CPACK_NSIS_DEFINES "Unicode true")
    set(CPACK_NSIS_PACKAGE_NAME "${LESSON_TITLE}")
    set(CPACK_NSIS_DISPLAY_NAME "${LESSON_TITLE}")
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
    set(CPACK_NSIS_INSTALLED_ICON_NAME loop-lesson.exe)
    set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/res/loop-lesson.ico)
    set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/res/loop-lesson.ico)
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
endif()
include(CPack)
