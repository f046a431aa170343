! Compiled with -fdefault-integer-8 -fdefault-real-8: default INTEGER and
! REAL are 8 bytes; items and arrays of every kind and of several ranks.
program kinds_i8
  use check
  implicit none
  integer :: n, ios, i, j, k
  real :: x
  integer(1) :: b(2) = [-1_1, 127_1]
  integer(2) :: h = -300_2
  logical(1) :: l1 = .true.
  logical :: l8 = .false.
  complex(8) :: z = (1.5d0, -0.25d0)
  integer :: cube(2,2,2), cube2(2,2,2)
  character(40) :: line

  if (bit_size(n) /= 64 .or. digits(x) /= 53) stop 1
  n = 9007199254740993_8
  x = 0.1
  write (line, '(I17,1X,F5.3)') n, x
  if (line /= ' 9007199254740993 0.100') stop 2
  read (line, *, iostat=ios) n, x
  if (ios /= 0 .or. n /= 9007199254740993_8 .or. x /= 0.1) stop 3

  write (line, '(2I4,I5,2L2,2F6.2)') b, h, l1, l8, z
  if (line /= '  -1 127 -300 T F  1.50 -0.25') stop 4
  read (line, '(2I4,I5,2L2,2F6.2)') b, h, l1, l8, z
  if (any(b /= [-1_1, 127_1]) .or. h /= -300 .or. .not. l1 .or. l8) stop 5
  ! Logical true is stored as 1, as the compiled code stores it.
  if (transfer(l1, 0_1) /= 1) stop 6

  cube = reshape([(i, i = 1, 8)], [2, 2, 2])
  write (line, '(8I2)') cube(2, :, :)
  if (line(1:8) /= ' 2 4 6 8') stop 7
  write (line, '(8I2)') (((cube(i, j, k), k = 1, 2), j = 1, 2), i = 1, 1)
  if (line(1:8) /= ' 1 5 3 7') stop 8
  cube = 0
  line = '1 2 3 4 5 6 7 8'
  read (line, *) cube(:, 2:1:-1, :)
  if (cube(1, 2, 1) /= 1 .or. cube(2, 1, 1) /= 4 .or. cube(2, 1, 2) /= 8) stop 9

  ! One record of 8 + 64 bytes between its two length words.
  open (10, file='k.dat', form='unformatted', status='replace')
  write (10) n, cube
  close (10)
  if (file_size('k.dat') /= 80) stop 10
  open (10, file='k.dat', form='unformatted', status='old')
  read (10) i, cube2
  close (10)
  if (i /= n .or. any(cube2 /= cube)) stop 11
end program
