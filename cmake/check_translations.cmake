# ctest script: the translation files cover every text of the sources.
# lupdate runs over the sources into copies of translations/*.ts; a text of
# the sources that the files lack shows up as a new, unfinished entry.
#   cmake -DLUPDATE=<lupdate> -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -P check_translations.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(folders host hostapp services mirror forms lookup commission
    platform/ui platform/print platform/report platform/textprinter)
set(copies)
foreach(lang es en)
  configure_file(${SOURCE_DIR}/translations/vargo_${lang}.ts ${WORK_DIR}/vargo_${lang}.ts COPYONLY)
  list(APPEND copies ${WORK_DIR}/vargo_${lang}.ts)
endforeach()
execute_process(COMMAND ${LUPDATE} -no-obsolete -locations none ${folders} -ts ${copies}
                WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed:\n${out}")
endif()
set(missing "")
foreach(copy ${copies})
  file(READ ${copy} text)
  string(REGEX MATCHALL "<source>[^<]*</source>[ \n]*<translation type=\"unfinished\">" unfinished "${text}")
  foreach(entry ${unfinished})
    string(REGEX REPLACE "<source>([^<]*)</source>.*" "\\1" source "${entry}")
    get_filename_component(name ${copy} NAME)
    string(APPEND missing "  ${name}: ${source}\n")
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "Texts without a translation (run `cmake --build build --target update_translations` and translate them):\n${missing}")
endif()
message(STATUS "every text of the sources is translated")
