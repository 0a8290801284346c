# The user guide: the HTML pages under doc/ compiled with chmcmd (package fp-utils) into
# <build>/doc/tolvekdigitizer.chm, where How To finds it when the program runs from the build
# folder. The pages are copied into <build>/doc-src first, together with the calibration guide
# picture that the program carries, so that the compiler sees one self-contained folder.
find_program(TOLVEK_CHMCMD chmcmd)
if(NOT TOLVEK_CHMCMD)
  message(WARNING "chmcmd (package fp-utils) not found: the help file doc/tolvekdigitizer.chm is not built")
  return()
endif()

set(TOLVEK_HELP_STAGE ${CMAKE_BINARY_DIR}/doc-src)
set(TOLVEK_HELP_FILE ${CMAKE_BINARY_DIR}/doc/tolvekdigitizer.chm)
file(GLOB TOLVEK_HELP_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/doc/*.html ${CMAKE_SOURCE_DIR}/doc/*.css ${CMAKE_SOURCE_DIR}/doc/*.hh?
  ${CMAKE_SOURCE_DIR}/doc/images/*.png)

add_custom_command(
  OUTPUT ${TOLVEK_HELP_FILE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TOLVEK_HELP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/doc ${TOLVEK_HELP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/bmp1.png
          ${TOLVEK_HELP_STAGE}/images/calibration-guide.png
  COMMAND ${CMAKE_COMMAND} -E chdir ${TOLVEK_HELP_STAGE} ${TOLVEK_CHMCMD} --verbosity 1 tolvekdigitizer.hhp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${CMAKE_COMMAND} -E copy ${TOLVEK_HELP_STAGE}/tolvekdigitizer.chm ${TOLVEK_HELP_FILE}
  DEPENDS ${TOLVEK_HELP_SOURCES} ${CMAKE_SOURCE_DIR}/resources/bmp1.png
  COMMENT "Compiling the user guide into doc/tolvekdigitizer.chm"
  VERBATIM)
add_custom_target(tolvek-help ALL DEPENDS ${TOLVEK_HELP_FILE})

# The compiled file must be a CHM holding every page and picture that the project lists.
if(TOLVEK_BUILD_TESTS)
  add_test(NAME help-file
           COMMAND ${CMAKE_COMMAND} -DHELP_FILE=${TOLVEK_HELP_FILE}
                   -DPROJECT_FILE=${CMAKE_SOURCE_DIR}/doc/tolvekdigitizer.hhp
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckHelpFile.cmake)
  set_tests_properties(help-file PROPERTIES LABELS core)
endif()
