# Lays out the plugin ZIP: arkusz_qgis/ with the plugin's files and ext/arkusz
# with the Python module (its compiled part, its Python layer, and in
# ext/arkusz/heights GUGiK's quasi-geoid grids with their credit and
# licence), the layout QGIS's "Install from ZIP" expects.
# The compiled module goes without its debugging sections (STRIP, when given).
# cmake -DPLUGIN_DIR=… -DMODULE_DIR=… -DSTAGE_DIR=… -DZIP=… [-DSTRIP=…] -P make_zip.cmake
file(REMOVE_RECURSE ${STAGE_DIR})
file(COPY ${PLUGIN_DIR} DESTINATION ${STAGE_DIR}
     PATTERN __pycache__ EXCLUDE PATTERN "*.pyc" EXCLUDE)
file(COPY ${MODULE_DIR}/ DESTINATION ${STAGE_DIR}/arkusz_qgis/ext/arkusz
     FILES_MATCHING PATTERN "*.py" PATTERN "*.so" PATTERN "*.pyi" PATTERN "py.typed"
     PATTERN "*.grid" PATTERN "LICENCE.md" PATTERN "pl_gugik_README.txt"
     PATTERN __pycache__ EXCLUDE)
if(STRIP)
  file(GLOB compiled ${STAGE_DIR}/arkusz_qgis/ext/arkusz/*.so)
  foreach(library IN LISTS compiled)
    execute_process(COMMAND ${STRIP} --strip-debug ${library})
  endforeach()
endif()
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip arkusz_qgis
                WORKING_DIRECTORY ${STAGE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "plugin ZIP not written: ${result}")
endif()
