# Copies the quasi-geoid grids, with GUGiK's credit (LICENCE.md, the README),
# from the build tree's share/arkusz/heights into the package's own folder
# arkusz/heights, where the module finds them wherever the package goes (an
# installation, the QGIS plugin's ZIP).
# cmake -DSOURCE=<share/arkusz/heights> -DDESTINATION=<package>/heights -P copy_heights.cmake
file(GLOB grids ${SOURCE}/*.grid)
if(NOT grids OR NOT EXISTS ${SOURCE}/LICENCE.md)
  message(FATAL_ERROR "brak siatek quasi-geoidy albo ich licencji w ${SOURCE}")
endif()
file(MAKE_DIRECTORY ${DESTINATION})
file(COPY ${grids} ${SOURCE}/LICENCE.md ${SOURCE}/pl_gugik_README.txt DESTINATION ${DESTINATION})
