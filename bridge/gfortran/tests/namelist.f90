! Namelist WRITE and READ through zetrun: scalars, arrays, strings and a
! derived-type member, in the "&GROUP ... /" form.
program namelist
  use check
  implicit none
  type point
    integer :: k
    real :: r(2)
  end type
  integer :: n, a(3), ios
  character(5) :: s
  type(point) :: p
  namelist /g/ n, a, s, p

  n = 7
  a = [1, 2, 3]
  s = 'ab'
  p = point(4, [0.5, -1.0])
  ! Character values are written undelimited unless DELIM= asks otherwise.
  open (10, file='g.nml', status='replace', delim='quote')
  write (10, nml=g)
  close (10)
  call expect_file('g.nml', ' &G' // eol // ' N       =           7,' // eol // &
                   ' A       =           1,           2,           3,' // eol // &
                   ' S       = "ab   ",' // eol // ' P%K       =           4,' // eol // &
                   ' P%R       =  0.5000000    ,  -1.000000    ' // eol // ' /' // eol, 5)

  n = 0; a = 0; s = ''; p = point(0, [0.0, 0.0])
  open (10, file='g.nml', status='old')
  read (10, nml=g)
  close (10)
  if (n /= 7 .or. any(a /= [1, 2, 3]) .or. s /= 'ab') stop 1
  if (p%k /= 4 .or. any(p%r /= [0.5, -1.0])) stop 2

  ! Input that names a few members, a subscript and a component.
  open (10, file='in.nml', status='replace')
  write (10, '(A)') '&G A(2)=20, P%K=9, S=''xyz'' /'
  close (10)
  open (10, file='in.nml', status='old')
  read (10, nml=g)
  if (a(2) /= 20 .or. a(1) /= 1 .or. p%k /= 9 .or. s /= 'xyz' .or. n /= 7) stop 3
  ! A group that is not in the file is an end of file.
  read (10, nml=g, iostat=ios)
  if (ios /= -1) stop 4
  close (10)
end program
