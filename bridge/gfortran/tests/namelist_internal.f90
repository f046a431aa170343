! Namelist WRITE and READ on internal files: an array of strings takes one
! line of the group per record; a scalar string the whole group in its one
! record.
program namelist_internal
  use check
  implicit none
  integer :: n, a(3), ios, i
  character(5) :: s
  character(200) :: one
  character(40) :: lines(8)
  namelist /g/ n, a, s

  n = 7
  a = [1, 2, 3]
  s = 'ab'
  ! The lines of the group follow each other in the one record.
  write (one, nml=g, iostat=ios)
  if (ios /= 0) stop 1
  if (one(1:17) /= ' &G  N       =   ') stop 11
  n = 0; a = 0; s = 'zz'
  read (one, nml=g)
  if (n /= 7 .or. any(a /= [1, 2, 3]) .or. s /= 'ab') stop 12
  ! A scalar too short for the group is an error.
  block
    character(30) :: short
    write (short, nml=g, iostat=ios)
    if (ios /= 66) stop 13
  end block

  lines = repeat('?', 40)
  write (lines, nml=g)
  if (lines(1) /= ' &G') stop 2
  if (lines(2) /= ' N       =           7,') stop 3
  i = 1
  do while (i < size(lines) .and. lines(i) /= ' /')
    i = i + 1
  end do
  ! The records after the group's end are left as they were.
  if (lines(i) /= ' /' .or. any(lines(i + 1:) /= repeat('?', 40))) stop 4
  n = 0; a = 0; s = 'zz'
  read (lines, nml=g)
  if (n /= 7 .or. any(a /= [1, 2, 3]) .or. s /= 'ab') stop 5

  ! Input on one record names a few members; the others keep their values.
  one = '&g a(2)=20, s=''xyz'' /'
  read (one, nml=g)
  if (a(2) /= 20 .or. a(1) /= 1 .or. s /= 'xyz' .or. n /= 7) stop 6
  ! A group the text does not hold is an end of file; a bad value an error.
  one = '&other n=1 /'
  read (one, nml=g, iostat=ios)
  if (ios /= -1) stop 7
  one = '&g n=x /'
  read (one, nml=g, iostat=ios)
  if (ios <= 0) stop 8
  if (n /= 7) stop 9
  ! Output that does not fit the internal file is an error.
  block
    character(10) :: tiny(2)
    write (tiny, nml=g, iostat=ios)
    if (ios <= 0) stop 10
  end block
end program
