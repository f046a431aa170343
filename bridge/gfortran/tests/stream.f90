! ACCESS='STREAM': the items' bytes and nothing else, read back in pieces
! that need not match the writes; POS= moves within the file, INQUIRE tells
! where the unit stands and how large the file is.
program stream
  use check
  implicit none
  integer :: u, n, ios, k
  integer(2) :: h
  integer(8) :: at, sz
  character(3) :: s
  character(20) :: acc, stm, frm
  character(4) :: w

  open (newunit=u, file='s.dat', access='stream', status='replace')
  write (u) 258_4, 'ab'
  write (u) 'c', -2_2
  inquire (u, access=acc, stream=stm, form=frm, pos=at, size=sz)
  if (acc /= 'STREAM' .or. stm /= 'YES' .or. frm /= 'UNFORMATTED') stop 1
  ! SIZE= counts what is still waiting in the buffers.
  if (at /= 10 .or. sz /= 9) stop 2
  close (u)
  call expect_file('s.dat', achar(2)//achar(1)//achar(0)//achar(0)//'abc'//achar(254)//achar(255), 3)

  open (newunit=u, file='s.dat', access='stream', form='unformatted', status='old')
  read (u) n, s(1:1)
  read (u) s(2:3), h
  if (n /= 258 .or. s /= 'abc' .or. h /= -2) stop 4
  read (u, iostat=ios) h
  if (ios /= -1) stop 5
  close (u)

  ! A WRITE with POS= replaces bytes and leaves the rest of the file; the
  ! next statement without POS= goes on from there.
  open (newunit=u, file='s.dat', access='stream', status='old')
  write (u, pos=2) 'XY'
  write (u) 'Z'
  inquire (u, pos=at, size=sz)
  if (at /= 5 .or. sz /= 9) stop 6
  read (u, pos=8) h
  if (h /= -2) stop 7
  read (u, pos=1) w
  if (w /= achar(2)//'XYZ') stop 8
  ! Writing at the end + 1 appends; past it, or at 0, is an error.
  write (u, pos=10) 'd'
  write (u, pos=12, iostat=ios) 'e'
  if (ios /= 25) stop 9
  read (u, pos=0, iostat=ios) w
  if (ios /= 25) stop 10
  close (u)
  call expect_file('s.dat', achar(2)//'XYZabc'//achar(254)//achar(255)//'d', 11)

  ! POS= needs a stream unit; INQUIRE answers 0 for any other.
  open (newunit=u, file='q.dat', form='unformatted', status='replace')
  write (u, pos=1, iostat=ios) 1
  if (ios /= 31) stop 12
  inquire (u, pos=at, stream=stm)
  if (at /= 0 .or. stm /= 'NO') stop 13
  close (u, status='delete')

  ! A large array straight to the file and back, from a position.
  block
    real(8) :: a(5000), b(4999)
    a = [(real(k, 8), k = 1, 5000)]
    open (newunit=u, file='big.dat', access='stream', status='replace')
    write (u) a
    read (u, pos=9) b
    if (any(b /= a(2:))) stop 14
    inquire (u, size=sz)
    if (sz /= 40000) stop 15
    close (u, status='delete')
  end block
end program
