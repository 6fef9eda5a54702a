# Run by CTest as a script: see CMakeLists.txt beside it.
cmake_minimum_required(VERSION 3.25)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n failed (${result}):\n${output}")
  endif()
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

# check_output(what REGEX) / check_output(what NOT REGEX): the last output
# matches, or does not match, the expression (case-insensitively).
function(check_output what)
  string(TOLOWER "${last_output}" output)
  if(ARGV1 STREQUAL "NOT")
    if(output MATCHES "${ARGV2}")
      message(FATAL_ERROR "${what} names ${CMAKE_MATCH_0}:\n${last_output}")
    endif()
  elseif(NOT output MATCHES "${ARGV1}")
    message(FATAL_ERROR "${what} lacks ${ARGV1}:\n${last_output}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

string(REPLACE "," ";" libraries "${LIBRARIES}")
set(installed include/arkusz/geodesy/zazozo.h include/arkusz/gis/sheet_gis.h
              include/arkusz/fit/fit.h bin/arkusz ${LIBDIR}/cmake/arkusz/arkuszConfig.cmake
              ${LIBDIR}/pkgconfig/arkusz.pc)
foreach(library IN LISTS libraries)
  list(APPEND installed ${LIBDIR}/pkgconfig/arkusz-${library}.pc
       ${LIBDIR}/cmake/arkusz/arkusz-${library}-targets.cmake)
endforeach()
foreach(file IN LISTS installed)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The installed program: a command of its own and one it hands to the
# installed arkusz-gis (libexec/arkusz), which writes a GIS layer.
run(${prefix}/bin/arkusz transform --from 1992 --to 2000:7 "500000 600000")
check_output("arkusz transform" "^[0-9]+\\.[0-9]+\t[0-9]+\\.[0-9]+\n$")
run(${prefix}/bin/arkusz outline 7.209.22 -o ${WORK_DIR}/outline.geojson)
file(READ ${WORK_DIR}/outline.geojson outline)
if(NOT outline MATCHES "7\\.209\\.22")
  message(FATAL_ERROR "arkusz outline through the installed arkusz-gis wrote:\n${outline}")
endif()

# Every library at once: find_package(arkusz) and pkg-config's arkusz.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
foreach(program consumer_cmake consumer_pkgconfig)
  run(${WORK_DIR}/build/${program})
  if(NOT last_output MATCHES "7\\.209\\.22\\.23\\.3\\.2")
    message(FATAL_ERROR "${program} wrote:\n${last_output}")
  endif()
endforeach()

# Each library through its own pkg-config module: every installed header of it
# compiles alone with the module's flags, and a program links with its
# libraries; only the GIS layer's module (and arkusz.pc) may name GDAL.
foreach(library IN LISTS libraries)
  foreach(kind cflags libs)
    run(${PKG_CONFIG} --${kind} arkusz-${library})
    if(NOT library STREQUAL "gis")
      check_output("pkg-config --${kind} arkusz-${library}" NOT "gdal")
    endif()
    string(STRIP "${last_output}" ${kind})
    separate_arguments(${kind} UNIX_COMMAND "${${kind}}")
  endforeach()
  file(GLOB headers RELATIVE ${prefix}/include/arkusz ${prefix}/include/arkusz/${library}/*.h)
  if(NOT headers)
    message(FATAL_ERROR "no header of ${library} installed")
  endif()
  set(all_headers "")
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} id)
    file(WRITE ${WORK_DIR}/headers/${id}.cpp "#include \"${header}\"\n")
    run(${CXX} -std=c++20 -fsyntax-only ${cflags} ${WORK_DIR}/headers/${id}.cpp)
    string(APPEND all_headers "#include \"${header}\"\n")
  endforeach()
  file(WRITE ${WORK_DIR}/headers/${library}_main.cpp "${all_headers}int main() { return 0; }\n")
  run(${CXX} -std=c++20 ${cflags} ${WORK_DIR}/headers/${library}_main.cpp ${libs}
      -o ${WORK_DIR}/headers/${library}_main)
endforeach()

# The geodetic library by pkg-config alone, where pkg-config sees nothing but
# the installed package: its module needs no other (GDAL's least of all),
# while the GIS layer's cannot do without gdal.
set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/${LIBDIR}/pkgconfig)
run(${PKG_CONFIG} --cflags --libs arkusz-geodesy)
check_output("pkg-config arkusz-geodesy" "-larkusz_geodesy .*-larkusz_platform")
check_output("pkg-config arkusz-geodesy" NOT "gdal|-larkusz_(gis|sheets|fit)")
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND ${PKG_CONFIG} --libs arkusz-gis RESULT_VARIABLE result OUTPUT_QUIET
                ERROR_VARIABLE output)
if(result EQUAL 0 OR NOT output MATCHES "gdal")
  message(FATAL_ERROR "pkg-config arkusz-gis without gdal.pc: ${result} ${output}")
endif()
unset(ENV{PKG_CONFIG_LIBDIR})
run(${CXX} -std=c++20 ${CONSUMER_PARTS_DIR}/geodesy_consumer.cpp ${flags}
    -o ${WORK_DIR}/geodesy_compiler)
run(${WORK_DIR}/geodesy_compiler)
check_output("geodesy_compiler" "geodesy ok")

# The geodetic and the fitting library through their components and their
# pkg-config modules, where CMake cannot find GDAL, nor Eigen (compiled into
# the fitting library, its users need it not): nothing of either on any
# command line of the build.
# The operations layer, once there is one, joins them with the program of its
# headers.
set(operations "")
if("operations" IN_LIST libraries)
  set(operations -DOPERATIONS_SOURCE=${WORK_DIR}/headers/operations_main.cpp)
endif()
run(${CMAKE_COMMAND} -S ${CONSUMER_PARTS_DIR} -B ${WORK_DIR}/parts -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GDAL=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_Eigen3=ON ${operations})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/parts --verbose)
check_output("the build of consumer_parts" NOT "gdal|eigen")
check_output("the build of consumer_parts" "libarkusz_geodesy")
check_output("the build of consumer_parts" "libarkusz_fit")
foreach(program geodesy_cmake geodesy_pkgconfig)
  run(${WORK_DIR}/parts/${program})
  check_output(${program} "geodesy ok")
endforeach()
foreach(program fit_cmake fit_pkgconfig)
  run(${WORK_DIR}/parts/${program})
  check_output(${program} "fit ok")
endforeach()

if(PYTHON)
  set(ENV{PYTHONPATH} ${prefix}/${PYTHON_DIR})
  run(${PYTHON} -c "import arkusz\nprint(arkusz.__file__, arkusz.Sheet('7.209.22.23.3.2'))")
  if(NOT last_output MATCHES "^${prefix}/.*7\\.209\\.22\\.23\\.3\\.2")
    message(FATAL_ERROR "the installed module: ${last_output}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
