! Every specifier of every I/O statement, so that the compiler's annotated
! assembly shows where it stores each field of its parameter blocks.
program probe
  implicit none
  integer :: u, ios, n, id
  integer(8) :: nrec, recl, pos, sz
  logical :: ex, op, nm, pend
  character(16) :: s, msg
  character(16) :: buf
  real :: a(3)
  namelist /g/ n
  open (newunit=u, file='f', status='new', access='sequential', form='formatted', recl=80, &
        blank='null', position='asis', delim='none', pad='yes', &
        convert='native', decimal='point', encoding='default', round='nearest', sign='plus', &
        asynchronous='yes', iostat=ios, iomsg=msg, err=9, readonly, carriagecontrol='list', &
        share='denynone')
  write (u, '(a)', advance='no', asynchronous='yes', id=id, decimal='point', &
         round='nearest', sign='plus', iostat=ios, iomsg=msg, err=9) 'x'
  read (u, '(a)', advance='no', size=n, eor=9, end=9, err=9) buf
  read (u, *, pos=pos, blank='null', pad='yes') n
  write (u, *, delim='none') n
  write (u, rec=3) n
  write (buf, '(i3)') n
  write (u, nml=g)
  read (u, nml=g)
  inquire (iolength=n) a
  wait (u, id=id, iostat=ios)
  flush (u)
  close (u, status='keep', iostat=ios)
  inquire (unit=u, exist=ex, opened=op, number=n, named=nm, nextrec=nrec, recl=recl, pos=pos, &
           access=s, form=s, blank=s, position=s, action=s, delim=s, pad=s, name=s, &
           sequential=s, direct=s, formatted=s, unformatted=s, read=s, write=s, readwrite=s, &
           convert=s, asynchronous=s, decimal=s, encoding=s, round=s, sign=s, pending=pend, &
           size=sz, id=id, stream=s, share=s, carriagecontrol=s)
  inquire (file='f', exist=ex)
9 continue
end program
