! IOSTAT=, ERR=, END=, EOR= and IOMSG= with gfortran's precedence: an end of
! file goes to END= when there is one, an error to ERR=, and IOSTAT= takes
! whatever is left; IOMSG= holds the run-time's message text.
program errors
  use check
  implicit none
  integer :: ios, n, u
  character(200) :: msg
  character(256) :: here

  call getcwd(here)
  open (10, file='one.txt', status='replace')
  write (10, '(A)') 'abc'
  close (10)

  ! End of file: END= first, then IOSTAT= with -1.
  open (10, file='one.txt', status='old')
  read (10, *)
  read (10, *, end=10) n
  stop 1
10 read (10, *, iostat=ios, iomsg=msg) n
  if (ios /= -1 .or. msg /= 'end-of-file during read, unit 10, file ' // trim(here) // '/one.txt') stop 2
  rewind (10)

  ! A conversion error: ERR= takes it, END= does not; IOSTAT= gets the number.
  read (10, '(I3)', end=11, err=12) n
11 stop 3
12 rewind (10)
  read (10, '(I3)', iostat=ios, iomsg=msg) n
  if (ios <= 0) stop 4
  close (10)

  ! OPEN of a missing file: the message names the unit and the full name.
  open (20, file='missing.txt', status='old', iostat=ios, iomsg=msg)
  if (ios /= 29) stop 5
  if (msg /= 'file not found, unit 20, file ' // trim(here) // '/missing.txt') then
    print '(A)', trim(msg)
    stop 6
  end if
  open (20, file='missing.txt', status='old', err=13)
  stop 7
13 continue

  ! NEWUNIT= numbers are negative, from -10, and given back by CLOSE.
  open (newunit=u, file='one.txt', status='old')
  if (u > -10) stop 8
  inquire (unit=u, number=n)
  if (n /= u) stop 9
  close (u)
  open (newunit=n, file='one.txt', status='old')
  if (n /= u) stop 10
  close (n, status='delete')
end program
