! Unformatted sequential and direct access, CONVERT= and IOLENGTH=, with
! the exact bytes of the files.
program unformatted
  use check
  implicit none
  integer :: n, m, len
  real(8) :: x(2) = [1.5d0, -2.0d0], y(2)

  ! VARIABLE records: a length word on both sides of the data.
  open (10, file='le.dat', form='unformatted', status='replace')
  write (10) 7_4
  close (10)
  call expect_file('le.dat', achar(4)//achar(0)//achar(0)//achar(0)//achar(7)//achar(0)// &
                   achar(0)//achar(0)//achar(4)//achar(0)//achar(0)//achar(0), 1)

  ! CONVERT='SWAP' on this machine is big-endian, length words included.
  open (10, file='be.dat', form='unformatted', convert='swap', status='replace')
  write (10) 258_4
  close (10)
  call expect_file('be.dat', achar(0)//achar(0)//achar(0)//achar(4)//achar(0)//achar(0)// &
                   achar(1)//achar(2)//achar(0)//achar(0)//achar(0)//achar(4), 2)
  open (10, file='be.dat', form='unformatted', convert='big_endian', status='old')
  read (10) n
  if (n /= 258) stop 3
  close (10)

  ! IBM long format, big-endian: 1.0 is 41 10 00 00 00 00 00 00.
  open (10, file='ibm.dat', form='unformatted', convert='IBM', status='replace')
  write (10) 1.0d0
  close (10)
  call expect_file('ibm.dat', achar(0)//achar(0)//achar(0)//achar(8)//achar(65)//achar(16)// &
                   repeat(achar(0), 6)//achar(0)//achar(0)//achar(0)//achar(8), 4)

  ! Direct access: RECL in bytes, records at RECL * (n - 1).
  inquire (iolength=len) x
  if (len /= 16) stop 5
  open (11, file='d.dat', access='direct', form='unformatted', recl=len, status='replace')
  write (11, rec=2) x
  write (11, rec=1) 3_4, 4_4
  read (11, rec=2) y
  if (any(y /= x)) stop 6
  read (11, rec=1) n, m
  if (n /= 3 .or. m /= 4) stop 7
  close (11)
  call expect_file('d.dat', achar(3)//repeat(achar(0), 3)//achar(4)//repeat(achar(0), 11)// &
                   repeat(achar(0), 6)//achar(248)//achar(63)//repeat(achar(0), 7)// &
                   achar(192), 8)
end program
