! FORM='FORMATTED' stream files: records are lines ended by a line feed,
! POS= goes back to a place INQUIRE gave, and ENCODING='UTF-8' passes the
! bytes of CHARACTER values through unchanged.
program stream_formatted
  use check
  implicit none
  ! A stream record ends in a line feed whatever a sequential one ends in.
  character(len=*), parameter :: lf = achar(10)
  ! U+00E9 and U+20AC as their UTF-8 bytes.
  character(len=*), parameter :: utf = 'caf' // achar(195) // achar(169) // ' ' // &
                                       achar(226) // achar(130) // achar(172)
  integer :: u, ios, n, m, p, q
  integer(8) :: sz
  character(40) :: line, enc, acc, frm

  open (newunit=u, file='t.txt', access='stream', form='formatted', status='replace')
  write (u, '(a)') 'first'
  write (u, '(i3,a)', advance='no') 42, 'x'
  inquire (u, pos=p)
  write (u, '(a)') 'y'
  write (u, '(2i4)') 7, -8
  inquire (u, pos=q, size=sz, access=acc, form=frm)
  if (p /= 11 .or. q /= 22 .or. sz /= 21) stop 1
  if (acc /= 'STREAM' .or. frm /= 'FORMATTED') stop 2
  close (u)
  call expect_file('t.txt', 'first' // lf // ' 42xy' // lf // '   7  -8' // lf, 3)

  open (newunit=u, file='t.txt', access='stream', form='formatted', status='old')
  read (u, '(a)', pos=p) line
  if (line /= 'y') stop 4
  read (u, *) n, m
  if (n /= 7 .or. m /= -8) stop 5
  read (u, '(a)', iostat=ios) line
  if (ios /= -1) stop 6
  read (u, '(a)', pos=1) line
  if (line /= 'first') stop 7
  read (u, '(a)', pos=0, iostat=ios) line
  if (ios /= 25) stop 8
  close (u)

  open (newunit=u, file='u.txt', access='stream', form='formatted', status='replace', &
        encoding='UTF-8')
  inquire (u, encoding=enc)
  if (enc /= 'UTF-8') stop 9
  write (u, '(a)') utf
  write (u, *) utf
  close (u)
  call expect_file('u.txt', utf // lf // ' ' // utf // lf, 10)
  open (newunit=u, file='u.txt', access='stream', form='formatted', status='old', encoding='utf-8')
  read (u, '(a)') line
  if (line /= utf) stop 11
  close (u)

  ! ENCODING= works on sequential files too; DEFAULT is what INQUIRE says
  ! otherwise, UNDEFINED for unformatted units.
  open (newunit=u, file='v.txt', status='replace', encoding='UTF-8')
  write (u, '(a)') utf
  close (u)
  call expect_file('v.txt', utf // eol, 12)
  open (newunit=u, file='v.txt', status='old')
  inquire (u, encoding=enc)
  if (enc /= 'DEFAULT') stop 13
  close (u)
  open (newunit=u, file='v.txt', status='old', form='unformatted')
  inquire (u, encoding=enc)
  if (enc /= 'UNDEFINED') stop 14
  close (u, status='delete')
end program
