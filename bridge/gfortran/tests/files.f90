! OPEN, CLOSE, INQUIRE, REWIND, BACKSPACE, ENDFILE and FLUSH.
program files
  use check
  implicit none
  integer :: ios, n, u
  integer(8) :: recl, nextrec
  logical :: ex, op, nm, pend
  character(300) :: name, here
  character(20) :: acc, frm, act, pos, seq, dir, dec, asy, stm, rd, wr
  character(8) :: line

  call getcwd(here)
  open (10, file='f.txt', status='replace')
  write (10, '(A)') 'one', 'two', 'three'
  ! FLUSH: what was written is in the file before CLOSE.
  flush (10)
  call expect_file('f.txt', 'one' // eol // 'two' // eol // 'three' // eol, 1)
  backspace (10)
  read (10, '(A)') line
  if (line /= 'three') stop 2
  rewind (10)
  inquire (10, position=pos)
  if (pos /= 'REWIND') stop 3
  read (10, '(A)') line
  if (line /= 'one') stop 4
  endfile (10)
  close (10)
  call expect_file('f.txt', 'one' // eol, 5)

  ! INQUIRE by unit: zetrun's answers and the F2003 ones.
  open (11, file='f.txt', status='old', position='append')
  inquire (11, exist=ex, opened=op, named=nm, name=name, number=n, access=acc, form=frm, &
           action=act, sequential=seq, direct=dir, decimal=dec, asynchronous=asy, &
           pending=pend, stream=stm, read=rd, write=wr)
  if (.not. ex .or. .not. op .or. .not. nm .or. n /= 11) stop 6
  if (name /= trim(here) // '/f.txt') stop 7
  if (acc /= 'SEQUENTIAL' .or. frm /= 'FORMATTED' .or. act /= 'READWRITE') stop 8
  if (seq /= 'YES' .or. dir /= 'NO' .or. rd /= 'YES' .or. wr /= 'YES') stop 9
  if (dec /= 'POINT' .or. asy /= 'NO' .or. pend .or. stm /= 'NO') stop 10
  write (11, '(A)') 'two'
  close (11)
  call expect_file('f.txt', 'one' // eol // 'two' // eol, 11)
  inquire (file='f.txt', size=recl)
  if (recl /= 6 + 2 * len(eol)) stop 21
  inquire (file='none.txt', size=recl)
  if (recl /= -1) stop 22

  ! INQUIRE by file: a file that is not there, and one that is.
  inquire (file='none.txt', exist=ex, opened=op, number=n)
  if (ex .or. op .or. n /= -1) stop 12
  open (newunit=u, file='f.txt', status='old', action='read')
  inquire (file='f.txt', exist=ex, opened=op, number=n, action=act)
  if (.not. ex .or. .not. op .or. n /= u .or. act /= 'READ') stop 13
  ! A read-only unit refuses WRITE.
  write (u, '(A)', iostat=ios) 'x'
  if (ios /= 47) stop 14
  close (u, status='delete')
  inquire (file='f.txt', exist=ex)
  if (ex) stop 15

  ! Asynchronous transfers are done at once; WAIT has nothing to wait for.
  open (13, file='a.txt', asynchronous='yes', status='replace')
  write (13, '(I3)', asynchronous='yes', id=n) 5
  inquire (13, size=recl)
  if (recl /= 3 + len(eol)) stop 23
  wait (13, id=n)
  inquire (13, pending=pend)
  if (pend) stop 19
  close (13, status='delete')

  ! Direct access: RECL and NEXTREC.
  open (12, file='d.txt', access='direct', form='formatted', recl=6, status='replace')
  write (12, '(I6)', rec=3) 33
  inquire (12, recl=recl, nextrec=nextrec)
  if (recl /= 6 .or. nextrec /= 4) stop 16
  read (12, '(I6)', rec=3) n
  if (n /= 33) stop 17
  read (12, '(I6)', rec=9, iostat=ios) n
  if (ios <= 0) stop 18
  ! Record numbers beyond 32 bits are out of zetrun's range.
  write (12, '(I6)', rec=4294967297_8, iostat=ios) 1
  if (ios /= 25) stop 20
  close (12)
end program
