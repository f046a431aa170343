! A Fortran program that calls the installed library through the module.
program consumer
  use zetrun
  implicit none
  character(256) :: path, cwd
  character(12) :: field
  integer :: n
  call getcwd(cwd)
  n = FULLPATHQQ('a/../b.txt', path)
  if (path /= trim(cwd) // '/b.txt' .or. n /= len_trim(cwd) + 6) stop 1
  if (cvt_ieee_t_to_text(-2.5d0, 0, 3, 0, 0, 2, field) /= 0) stop 2
  print '(a)', 'Fortran ' // zetrun_version() // ' [' // field // ']'
end program
