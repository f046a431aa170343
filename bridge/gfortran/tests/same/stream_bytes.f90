! Writes stream files, formatted and unformatted, with every way of placing
! bytes: sequential items, POS= replacing and appending, non-advancing
! output, list-directed and edited records, arrays of several kinds.
program stream_bytes
  implicit none
  integer :: u, k, p
  real(8) :: x(6)
  integer(2) :: h(4)
  complex :: z

  x = [(1.5d0 * k, k = 1, 6)]
  h = [int(-2, 2), int(300, 2), int(7, 2), int(-32768, 2)]
  z = (1.0, -2.5)
  open (newunit=u, file='unformatted.bin', access='stream', form='unformatted', status='replace')
  write (u) 258_4, 'abc', .true.
  write (u) x, h
  write (u) z, 3_8
  write (u, pos=3) 'XY'
  inquire (u, size=k)
  write (u, pos=k + 1) -1_1, 'end'
  write (u) 'tail'
  close (u)

  open (newunit=u, file='formatted.txt', access='stream', form='formatted', status='replace')
  write (u, '(a)') 'first line'
  write (u, '(i5,f8.3,a)') 42, 2.5, ' edited'
  write (u, '(a)', advance='no') 'part '
  inquire (u, pos=p)
  write (u, '(a)', advance='no') 'one'
  write (u, '(a)') ' and two'
  write (u, '(3i4)') h(1:3)
  write (u, '(a,/,a)') 'slash', 'next'
  write (u, '(a)') ''
  close (u)

  ! A formatted WRITE at a position given by INQUIRE replaces from there.
  open (newunit=u, file='formatted.txt', access='stream', form='formatted', status='old', &
        position='append')
  write (u, '(a)', pos=p) 'ONE'
  close (u)
end program
