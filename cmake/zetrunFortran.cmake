# zetrun_add_fortran_module(<name>)
#
# Compiles the zetrun Fortran module into the static library <name>, with the
# calling project's Fortran compiler and flags. Linking <name> gives a target
# both the module file (for `use zetrun`) and libzetrun:
#
#   zetrun_add_fortran_module(zetrun_fortran)
#   target_link_libraries(myprog PRIVATE zetrun_fortran)
#
# The module's source is zetrun_FORTRAN_MODULE_SOURCE.
function(zetrun_add_fortran_module name)
  if(NOT CMAKE_Fortran_COMPILER_LOADED)
    message(FATAL_ERROR
      "zetrun_add_fortran_module: Fortran is not enabled (project(... Fortran) or enable_language(Fortran))")
  endif()
  add_library(${name} STATIC "${zetrun_FORTRAN_MODULE_SOURCE}")
  set(_moddir "${CMAKE_CURRENT_BINARY_DIR}/${name}_modules")
  set_target_properties(${name} PROPERTIES Fortran_MODULE_DIRECTORY "${_moddir}")
  target_include_directories(${name} PUBLIC "${_moddir}")
  target_link_libraries(${name} PUBLIC zetrun::zetrun)
endfunction()
