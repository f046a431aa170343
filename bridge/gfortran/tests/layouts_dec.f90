! The layouts that only zetrun has, byte for byte: a SEGMENTED file (chosen
! through the environment, gfortran having no RECORDTYPE=), a FORTRAN
! carriage-control file and a big-endian IBM file; and the -fdec
! specifiers READONLY and SHARE.
program layouts_dec
  use check
  implicit none
  integer :: n, ios

  ! SEGMENTED: a 2-byte length, a 2-byte control word (3: the whole record
  ! in one segment), the data.
  call set_env('FORT_RECORDTYPE10', 'SEGMENTED')
  open (10, file='seg.dat', form='unformatted', status='replace')
  write (10) 7_4
  write (10) 258_2
  close (10)
  call expect_file('seg.dat', achar(6)//achar(0)//achar(3)//achar(0)//achar(7)//repeat(achar(0), 3)// &
                   achar(4)//achar(0)//achar(3)//achar(0)//achar(2)//achar(1), 1)
  open (10, file='seg.dat', form='unformatted', status='old')
  read (10) n
  if (n /= 7) stop 2
  close (10)
  call set_env('FORT_RECORDTYPE10', 'VARIABLE')

  ! FORTRAN carriage control: the first character of each record is taken
  ! for the carriage control and a record ends in a carriage return; a blank
  ! moves to the next line first (not at the start of the file), '1' starts
  ! a page, '+' overprints, '0' skips a line; CLOSE ends the last line.
  open (11, file='cc.txt', carriagecontrol='fortran', status='replace')
  write (11, '(A)') ' one', '1two', '+TWO', '0three'
  close (11)
  call expect_file('cc.txt', 'one' // achar(13) // achar(12) // 'two' // achar(13) // 'TWO' // &
                   achar(13) // achar(10) // achar(10) // 'three' // achar(13) // achar(10), 3)

  ! READONLY refuses WRITE; SHARE='DENYRW' refuses a second connection.
  open (12, file='cc.txt', status='old', readonly)
  write (12, '(A)', iostat=ios) 'x'
  if (ios /= 47) stop 4
  close (12)
  open (13, file='cc.txt', status='old', share='denyrw')
  open (14, file='cc.txt', status='old', share='denynone', iostat=ios)
  if (ios == 0) stop 5
  close (13)
end program
