# Install rules and the Debian package.
#
#   cmake --install build [--prefix DIR]     the program, its help, desktop entry, icons, metadata
#   (cd build && cpack -G DEB)               tolvek-digitizer_<version>_<arch>.deb for apt install
#
# Layout below the prefix (GNUInstallDirs):
#   bin/tolvek-digitizer
#   bin/tolvek-batch                                   the command line (no display needed)
#   libexec/tolvek-digitizer/tolvek-pdf-page           draws a PDF page for the program
#   share/man/man1/tolvek-batch.1
#   share/tolvek-digitizer/doc/tolvekdigitizer.chm     the help file that How To opens
#   share/tolvek-digitizer/examples/                   sample charts, their true data, a project
#   share/applications/org.tolvek.digitizer.desktop
#   share/metainfo/org.tolvek.digitizer.metainfo.xml
#   share/mime/packages/org.tolvek.digitizer.xml       the project file type (.tdp)
#   share/icons/hicolor/{48x48,256x256,scalable}/apps/tolvek-digitizer.{png,svg}
#   share/doc/tolvek-digitizer/{copyright,README.md}

set(TOLVEK_APP_ID org.tolvek.digitizer)
set(TOLVEK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tolvek-digitizer)

# The installed program finds its data relative to its own executable, so the same binary works
# under any prefix (/usr from the .deb, /usr/local from a plain cmake --install) and after
# DESTDIR staging. TOLVEK_DATADIR_FROM_BINDIR is that relative path, e.g. "../share/tolvek-digitizer".
file(RELATIVE_PATH TOLVEK_DATADIR_FROM_BINDIR
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${TOLVEK_DATA_DIR})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/app/helpviewer.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS TOLVEK_DATADIR_FROM_BINDIR="${TOLVEK_DATADIR_FROM_BINDIR}")
# The tests lay out an install tree with the same relative path.
if(TARGET tolvek-gui-tests)
  target_compile_definitions(tolvek-gui-tests PRIVATE TOLVEK_DATADIR_FROM_BINDIR="${TOLVEK_DATADIR_FROM_BINDIR}")
endif()

install(TARGETS tolvek-digitizer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tolvek-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The PDF page helper, found relative to the program as its data is.
install(TARGETS tolvek-pdf-page RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tolvek-digitizer)
file(RELATIVE_PATH TOLVEK_PDF_HELPER_FROM_BINDIR
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/tolvek-digitizer/tolvek-pdf-page)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/persist/pdfdraw.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS TOLVEK_PDF_HELPER_FROM_BINDIR="${TOLVEK_PDF_HELPER_FROM_BINDIR}")
install(FILES ${CMAKE_SOURCE_DIR}/batch/tolvek-batch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The compiled user guide (cmake/HelpFile.cmake builds it into the build folder's doc/, where the
# working-directory rule of How To finds it when the program runs from the build folder).
install(FILES ${CMAKE_BINARY_DIR}/doc/tolvekdigitizer.chm
  DESTINATION ${TOLVEK_DATA_DIR}/doc OPTIONAL)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/
  DESTINATION ${TOLVEK_DATA_DIR}/examples
  FILES_MATCHING PATTERN "*.png" PATTERN "*.jpg" PATTERN "*.csv" PATTERN "*.tdp" PATTERN "README.md")

install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TOLVEK_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TOLVEK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The project file type; the desktop entry's MimeType line makes the program its opener. Debian's
# shared-mime-info and desktop-file-utils rebuild their caches by trigger when the package
# installs these files.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${TOLVEK_APP_ID}.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# The icon is named after the program in the hicolor theme; the desktop entry asks for it by name.
set(TOLVEK_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/resources/aaaa.png
  DESTINATION ${TOLVEK_ICON_DIR}/48x48/apps RENAME tolvek-digitizer.png)
install(FILES ${CMAKE_SOURCE_DIR}/resources/tolvek-digitizer-256.png
  DESTINATION ${TOLVEK_ICON_DIR}/256x256/apps RENAME tolvek-digitizer.png OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/resources/tolvek-digitizer.svg
  DESTINATION ${TOLVEK_ICON_DIR}/scalable/apps OPTIONAL)

# Debian keeps the licence as share/doc/<package>/copyright.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvek-digitizer RENAME copyright)
install(FILES ${CMAKE_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tolvek-digitizer)

# --- Debian package ---

set(CPACK_PACKAGE_NAME tolvek-digitizer)
set(CPACK_PACKAGE_VENDOR "The Tolvek Digitizer developers")
set(CPACK_PACKAGE_CONTACT "The Tolvek Digitizer developers <tolvek-digitizer@users.noreply.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn a picture of a chart into numbers")
set(CPACK_PACKAGE_DESCRIPTION
  "Tolvek Digitizer reads the data back out of a chart that exists only as a picture.
Import the picture, calibrate two reference points (each axis linear or
logarithmic), click along the curves into named data packages and export their
chart coordinates as text or CSV. The whole work is saved as one project file.
The command tolvek-batch exports projects and applies one calibration to many
charts of the same layout from a shell, without a display.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps turns the libraries the binary links (the wx GTK 3 runtime and what it rests on)
# into the Depends line, with the versions this machine has.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The help viewer that How To starts; the program runs without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xchm)

include(CPack)
