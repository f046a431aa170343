# What `cmake --install` puts under the prefix:
#   lib/libzetrun.so.0.x.y, lib/libzetrun.so.0, lib/libzetrun.so
#   include/zetrun.h, include/zetrun/*.h
#   lib/pkgconfig/zetrun.pc
#   lib/cmake/zetrun/ (find_package(zetrun) -> zetrun::zetrun, zetrun_add_fortran_module)
#   share/zetrun/zetrun.f90 (the Fortran module's source)
#   share/doc/zetrun/ (README, LICENSE, CHANGELOG, the environment variables)

set(ZR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zetrun)
set(ZR_FORTRAN_DIR ${CMAKE_INSTALL_DATADIR}/zetrun)

install(TARGETS zetrun EXPORT zetrunTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/zetrun.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/zetrun DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(FILES ${zetrun_FORTRAN_MODULE_SOURCE} DESTINATION ${ZR_FORTRAN_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
              ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/docs/environment.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# CMake package.
install(EXPORT zetrunTargets NAMESPACE zetrun:: DESTINATION ${ZR_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/zetrunConfig.cmake.in
  ${CMAKE_BINARY_DIR}/zetrunConfig.cmake
  INSTALL_DESTINATION ${ZR_CMAKE_DIR}
  PATH_VARS ZR_FORTRAN_DIR)
# One soname for every 0.x.y: any of them satisfies find_package(zetrun 0.x).
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zetrunConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zetrunConfig.cmake ${CMAKE_BINARY_DIR}/zetrunConfigVersion.cmake
              ${CMAKE_SOURCE_DIR}/cmake/zetrunFortran.cmake
  DESTINATION ${ZR_CMAKE_DIR})

# pkg-config. The file finds the prefix from its own place (${pcfiledir}), so
# an installed tree works wherever it was installed or moved to; directories
# given as absolute paths are written as they are.
set(_pc_dirs)
foreach(_d LIBDIR INCLUDEDIR DATADIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_d}}")
    set(ZR_PC_${_d} "${CMAKE_INSTALL_${_d}}")
  else()
    set(ZR_PC_${_d} "\${prefix}/${CMAKE_INSTALL_${_d}}")
  endif()
endforeach()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _up "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" _up "${_up}")
  set(ZR_PC_PREFIX "\${pcfiledir}/${_up}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/zetrun.pc.in ${CMAKE_BINARY_DIR}/zetrun.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zetrun.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
