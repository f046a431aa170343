! Compiled with -fconvert=big-endian: every unformatted unit is big-endian,
! length words included, unless its OPEN says otherwise.
program convert_be
  use check
  implicit none
  integer :: n
  open (10, file='be.dat', form='unformatted', status='replace')
  write (10) 258_4
  close (10)
  call expect_file('be.dat', achar(0)//achar(0)//achar(0)//achar(4)//achar(0)//achar(0)// &
                   achar(1)//achar(2)//achar(0)//achar(0)//achar(0)//achar(4), 1)
  open (10, file='be.dat', form='unformatted', status='old')
  read (10) n
  if (n /= 258) stop 2
  close (10)
  open (10, file='le.dat', form='unformatted', convert='little_endian', status='replace')
  write (10) 258_4
  close (10)
  call expect_file('le.dat', achar(4)//achar(0)//achar(0)//achar(0)//achar(2)//achar(1)// &
                   achar(0)//achar(0)//achar(4)//achar(0)//achar(0)//achar(0), 3)
end program
