! ACCESS='STREAM': the items' bytes and nothing else, read back in pieces
! that need not match the writes.
program stream
  use check
  implicit none
  integer :: u, n, ios
  integer(2) :: h
  character(3) :: s
  character(20) :: acc, stm, frm

  open (newunit=u, file='s.dat', access='stream', status='replace')
  write (u) 258_4, 'ab'
  write (u) 'c', -2_2
  inquire (u, access=acc, stream=stm, form=frm)
  if (acc /= 'STREAM' .or. stm /= 'YES' .or. frm /= 'UNFORMATTED') stop 1
  close (u)
  call expect_file('s.dat', achar(2)//achar(1)//achar(0)//achar(0)//'abc'//achar(254)//achar(255), 2)

  open (newunit=u, file='s.dat', access='stream', form='unformatted', status='old')
  read (u) n, s(1:1)
  read (u) s(2:3), h
  if (n /= 258 .or. s /= 'abc' .or. h /= -2) stop 3
  read (u, iostat=ios) h
  if (ios /= -1) stop 4
  close (u)
end program
