# Installation and the Debian package. Included once from the top-level
# CMakeLists.txt, after every program's folder, so that it sees their targets.
#
# Layout (prefix /usr in the package, /usr/local by default):
#   bin/                       scrivo, tagshed, libravo, scrivodrop
#   share/scrivo-toolkit/      bindry, cdmake, cdrecord, cd.sh, tgrun.sh, scrun.sh,
#                              LANGUAGE, help/   (found from bin/ by a relative path)
#   share/man/man1/            scrivo.1 tagshed.1 libravo.1 scrivodrop.1 (gzipped)
#   share/applications/        libravo.desktop, scrivodrop.desktop
#   share/icons/hicolor/scalable/apps/   libravo.svg, scrivodrop.svg
#   share/doc/scrivo-toolkit/  README.md
include(GNUInstallDirs)

set(SCRIVO_PACKAGE_NAME scrivo-toolkit)
set(SCRIVO_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/${SCRIVO_PACKAGE_NAME})
set(_scrivo_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

# The programs find the shared files relative to their own folder, so the
# same binaries work under /usr, /usr/local or a scratch root.
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_BINDIR BASE_DIRECTORY /prefix NORMALIZE OUTPUT_VARIABLE _scrivo_bin)
cmake_path(ABSOLUTE_PATH SCRIVO_INSTALL_DATADIR BASE_DIRECTORY /prefix NORMALIZE OUTPUT_VARIABLE _scrivo_data)
file(RELATIVE_PATH SCRIVO_DATA_DIR_FROM_PROGRAM_DIR ${_scrivo_bin} ${_scrivo_data})
configure_file(${_scrivo_packaging_dir}/version.h.in
               ${PROJECT_BINARY_DIR}/generated/packaging/version.h @ONLY)
add_library(scrivo_version INTERFACE)
target_include_directories(scrivo_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
foreach(_target scrivo tagshed libravo scrivodrop)
  if(TARGET ${_target})
    target_link_libraries(${_target} PRIVATE scrivo_version)
  endif()
endforeach()
# The builder's and the drop window's file search live in their libraries.
foreach(_target libravo_app_logic scrivodrop_core)
  if(TARGET ${_target})
    target_link_libraries(${_target} PUBLIC scrivo_version)
  endif()
endforeach()

# Programs.
foreach(_program scrivo tagshed libravo scrivodrop)
  if(TARGET ${_program})
    install(TARGETS ${_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Shared files: the outside tool wrappers and scripts, the language file and
# the help page. Scripts are run through /bin/sh or directly; both need them executable.
set(_scrivo_tools bindry cdmake cdrecord cd.sh tgrun.sh scrun.sh)
list(TRANSFORM _scrivo_tools PREPEND ${PROJECT_SOURCE_DIR}/tools/)
install(PROGRAMS ${_scrivo_tools} DESTINATION ${SCRIVO_INSTALL_DATADIR})
install(FILES ${PROJECT_SOURCE_DIR}/tools/LANGUAGE DESTINATION ${SCRIVO_INSTALL_DATADIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${SCRIVO_INSTALL_DATADIR}/help)

# Manual pages, compressed as Debian installs them (gzip -n: no time stamp,
# so the package is reproducible).
set(_scrivo_manpages scrivo tagshed)
if(SCRIVO_GUI)
  list(APPEND _scrivo_manpages libravo scrivodrop)
endif()
set(_scrivo_man_outputs)
foreach(_page IN LISTS _scrivo_manpages)
  set(_out ${PROJECT_BINARY_DIR}/man/${_page}.1.gz)
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "gzip -n -9 -c \"$1\" > \"$2\"" sh ${_scrivo_packaging_dir}/man/${_page}.1 ${_out}
    DEPENDS ${_scrivo_packaging_dir}/man/${_page}.1
    VERBATIM)
  list(APPEND _scrivo_man_outputs ${_out})
endforeach()
# The package's history, as Debian keeps it beside the README.
set(_scrivo_changelog ${PROJECT_BINARY_DIR}/man/changelog.gz)
add_custom_command(OUTPUT ${_scrivo_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
  COMMAND sh -c "gzip -n -9 -c \"$1\" > \"$2\"" sh ${_scrivo_packaging_dir}/changelog ${_scrivo_changelog}
  DEPENDS ${_scrivo_packaging_dir}/changelog
  VERBATIM)
add_custom_target(scrivo_manpages ALL DEPENDS ${_scrivo_man_outputs} ${_scrivo_changelog})
install(FILES ${_scrivo_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Desktop entries and icons for the two windows.
if(SCRIVO_GUI)
  install(FILES ${_scrivo_packaging_dir}/desktop/libravo.desktop
                ${_scrivo_packaging_dir}/desktop/scrivodrop.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_scrivo_packaging_dir}/icons/libravo.svg
                ${_scrivo_packaging_dir}/icons/scrivodrop.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${_scrivo_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SCRIVO_PACKAGE_NAME})
# The README's pictures, at the same relative path.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SCRIVO_PACKAGE_NAME}/docs
        FILES_MATCHING PATTERN "*.png")

# The Debian package (scripts/package.sh runs cpack on a release build).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SCRIVO_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "scrivo toolkit")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "documents to plain-text books, and books to a CD")
set(CPACK_PACKAGE_DESCRIPTION
    "Four programs that turn documents into plain-text books and put collections of\nbooks on a CD: scrivo converts Word, RTF, Write, Excel, PowerPoint, PDF, Lotus\n1-2-3, Ichitaro, OASYS, Matsu and plain text to Shift_JIS, EUC-JP, JIS or UTF-8\ntext; tagshed turns HTML into text; libravo gathers books into groups, binds\nthem, makes an ISO image and burns it; scrivodrop converts documents dropped on\na small window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "scrivo toolkit maintainers <scrivo-toolkit@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# zlib and Qt 6 base come from the libraries the programs link (dpkg-shlibdeps);
# the ISO writer and the CD writer are run through cdmake and cdrecord.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xorriso, wodim")
# scrivo reads PDF fonts without ToUnicode maps through poppler-data's tables when present.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "poppler-data, tesseract-ocr, tesseract-ocr-jpn, tesseract-ocr-jpn-vert, tesseract-ocr-eng, jbig2dec")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cdrskin")
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/;/fuzz/corpus-work/;/fuzz/artifacts/")
include(CPack)
