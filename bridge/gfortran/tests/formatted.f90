! Formatted and list-directed WRITE and READ on files and internal files:
! scalars, implied DO loops, whole arrays and strided sections, ADVANCE=,
! SIZE= and EOR=. Each check compares the exact text.
program formatted
  use check
  implicit none
  real(8) :: x(3) = [1.5d0, -2.25d0, 1d100], y(3), w(5)
  real(4) :: a(3,4)
  integer :: i, j, n, ios, k(5)
  character(12) :: line
  character(6) :: rows(3)
  character(80) :: text
  logical :: flag
  type pair
    integer :: k
    real :: r(2)
    character(3) :: c
  end type
  type(pair) :: p = pair(1, [1.5, 2.5], 'xyz')
  character(4) :: names(3) = ['ab  ', 'cd  ', 'ef  ']
  complex :: z(2) = [(1.0, 2.0), (3.0, -4.0)]
  logical :: l(3) = [.true., .false., .true.]

  ! A formatted file, element by element and as a whole array.
  open (10, file='f.txt', status='replace')
  write (10, '(3ES12.4)') (x(i), i = 1, 3)
  write (10, '(3F8.3)') x(1:2), 0.125d0
  write (10, '(I5,L2,A4)') 42, .true., 'abc'
  close (10)
  call expect_file('f.txt', '  1.5000E+00 -2.2500E+00  1.0000+100' // eol // &
                   '   1.500  -2.250   0.125' // eol // '   42 T abc' // eol, 90)

  open (10, file='f.txt', status='old')
  read (10, '(3ES12.4)') y
  if (any(y /= x)) stop 1
  read (10, *) y(1), y(2)
  if (y(1) /= 1.5d0 .or. y(2) /= -2.25d0) stop 2
  read (10, '(I5,L2,A4)') n, flag, line(1:4)
  if (n /= 42 .or. .not. flag .or. line(1:4) /= ' abc') stop 3
  read (10, *, iostat=ios) n
  if (ios /= -1) stop 4
  close (10)

  ! An implied DO through an index array, one call per element: the format
  ! reverts over three records, a comma ends a field, the last record is
  ! short.
  open (10, file='d.txt', status='replace')
  write (10, '(A)') '  1.25 -2.50', '  3.75 4.0,', '  5.5'
  close (10)
  k(1:5) = [5, 4, 3, 2, 1]
  open (10, file='d.txt', status='old')
  read (10, '(2F6.2)') (w(k(i)), i = 1, 5)
  close (10)
  if (any(w /= [5.5d0, 4d0, 3.75d0, -2.5d0, 1.25d0])) stop 20

  ! Strided sections of a rank-2 array, in array element order.
  a = reshape([(real(i), i = 1, 12)], [3, 4])
  write (line, '(4F3.0)') a(2,:)
  if (line /= ' 2. 5. 8.11.') stop 5
  write (line, '(6F2.0)') a(1:3:2, 1:4:2)
  if (line /= '1.3.7.9.    ') stop 6

  ! Internal files: a scalar and an array of records.
  write (rows, '(I6)') 7, 8, 9
  if (rows(1) /= '     7' .or. rows(3) /= '     9') stop 7
  read (rows(2:3), '(I6)') k(1:2)
  if (k(1) /= 8 .or. k(2) /= 9) stop 8
  text = '3*4, 5 /'
  k = 0
  read (text, *) k
  if (any(k /= [4, 4, 4, 5, 0])) stop 9
  write (text, *) 1, 'x', .false.
  if (text /= '           1 x F') stop 10

  ! Arrays of CHARACTER, COMPLEX and LOGICAL; a derived type's components;
  ! an internal file that is a strided section.
  write (text, '(3A4)') names
  if (text /= 'ab  cd  ef') stop 15
  write (text, *) z, l
  if (text /= ' (1.000000,2.000000) (3.000000,-4.000000) T F T') stop 16
  write (text, '(I2,2F4.1,A3)') p
  if (text /= ' 1 1.5 2.5xyz') stop 17
  rows = '-'
  write (rows(1:3:2), '(I6)') 1, 2
  if (rows(1) /= '     1' .or. rows(2) /= '-' .or. rows(3) /= '     2') stop 18
  read (rows(3:1:-2), '(I6)') k(1:2)
  if (k(1) /= 2 .or. k(2) /= 1) stop 19

  ! Non-advancing output and input, SIZE= and EOR=.
  open (11, file='na.txt', status='replace')
  write (11, '(A)', advance='no') 'ab'
  write (11, '(A)') 'cd'
  write (11, '(A)') 'xyz'
  close (11)
  call expect_file('na.txt', 'abcd' // eol // 'xyz' // eol, 91)
  ! zetrun pads a short record silently under PAD='YES': end of record is
  ! a condition of PAD='NO' units.
  open (11, file='na.txt', status='old', pad='no')
  read (11, '(A2)', advance='no', size=n) line(1:2)
  if (line(1:2) /= 'ab' .or. n /= 2) stop 11
  read (11, '(A5)', advance='no', eor=20) line
  stop 12
20 read (11, '(A3)', advance='no', iostat=ios) line(1:3)
  if (ios /= 0 .or. line(1:3) /= 'xyz') stop 13
  read (11, '(A1)', advance='no', iostat=ios) line(1:1)
  if (ios /= -2) stop 14
  close (11)

end program
