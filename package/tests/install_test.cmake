# Run by CTest as a script: see CMakeLists.txt beside it.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n failed (${result}):\n${output}")
  endif()
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file include/arkusz/geodesy/zazozo.h include/arkusz/gis/sheet_gis.h bin/arkusz
             lib/cmake/arkusz/arkuszConfig.cmake lib/pkgconfig/arkusz.pc)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
foreach(program consumer_cmake consumer_pkgconfig)
  run(${WORK_DIR}/build/${program})
  if(NOT last_output MATCHES "7\\.209\\.22\\.23\\.3\\.2")
    message(FATAL_ERROR "${program} wrote:\n${last_output}")
  endif()
endforeach()

if(PYTHON)
  set(ENV{PYTHONPATH} ${prefix}/${PYTHON_DIR})
  run(${PYTHON} -c "import arkusz, sys; sys.stdout.write(arkusz.__file__ + ' ' + arkusz.Sheet('7.209.22.23.3.2').designation)")
  if(NOT last_output MATCHES "^${prefix}/.*7\\.209\\.22\\.23\\.3\\.2")
    message(FATAL_ERROR "the installed module: ${last_output}")
  endif()
endif()
file(REMOVE_RECURSE ${WORK_DIR})
