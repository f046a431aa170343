! One specifier per statement, so that the compiler's annotated assembly
! shows which presence bit each specifier sets.
program bits
  implicit none
  integer :: u, ios, n, id
  integer(8) :: i8
  logical :: l
  character(16) :: s
  real :: a(3)
  namelist /g/ n
  open (10, recl=80)
  open (10, file='f')
  open (10, status='old')
  open (10, access='direct')
  open (10, form='formatted')
  open (10, blank='null')
  open (10, position='asis')
  open (10, action='read')
  open (10, delim='none')
  open (10, pad='yes')
  open (10, convert='native')
  open (10, decimal='point')
  open (10, encoding='default')
  open (10, round='nearest')
  open (10, sign='plus')
  open (10, asynchronous='yes')
  open (newunit=u, status='scratch')
  open (10, carriagecontrol='list')
  open (10, share='denynone')
  open (10, err=9)
  open (10, iostat=ios)
  open (10, iomsg=s)
  close (10, status='keep')
  close (10)
  write (10) n
  read (10) n
  write (10, rec=3) n
  read (10, rec=3) n
  write (10, fmt='(a)') 'x'
  read (10, fmt='(a)') s
  write (10, fmt=*) n
  read (10, fmt=*) n
  write (unit=s, fmt='(a)') 'x'
  write (10, nml=g)
  read (10, nml=g)
  write (10, fmt='(a)', advance='no') 'x'
  read (10, fmt='(a)', advance='no') s
  read (10, fmt='(a)', advance='no', size=n) s
  read (10, fmt='(a)', advance='no', eor=9) s
  read (10, fmt='(a)', end=9) s
  read (10, fmt='(a)', err=9) s
  read (10, fmt='(a)', iostat=ios) s
  read (10, fmt='(a)', iomsg=s) s
  write (10, fmt=*, asynchronous='yes') n
  write (10, fmt=*, asynchronous='yes', id=id) n
  read (10, fmt=*, pos=i8) n
  read (10, fmt=*, blank='null') n
  write (10, fmt='(a)', decimal='point') 'x'
  write (10, fmt=*, delim='none') 'x'
  read (10, fmt=*, pad='yes') n
  write (10, fmt='(a)', round='nearest') 'x'
  write (10, fmt='(a)', sign='plus') 'x'
  inquire (iolength=n) a
  inquire (10, exist=l)
  inquire (10, opened=l)
  inquire (10, number=n)
  inquire (10, named=l)
  inquire (10, nextrec=i8)
  inquire (10, recl=i8)
  inquire (10, pos=i8)
  inquire (file='f', opened=l)
  inquire (10, access=s)
  inquire (10, form=s)
  inquire (10, blank=s)
  inquire (10, position=s)
  inquire (10, action=s)
  inquire (10, delim=s)
  inquire (10, pad=s)
  inquire (10, name=s)
  inquire (10, sequential=s)
  inquire (10, direct=s)
  inquire (10, formatted=s)
  inquire (10, unformatted=s)
  inquire (10, read=s)
  inquire (10, write=s)
  inquire (10, readwrite=s)
  inquire (10, convert=s)
  inquire (10, asynchronous=s)
  inquire (10, decimal=s)
  inquire (10, encoding=s)
  inquire (10, round=s)
  inquire (10, sign=s)
  inquire (10, pending=l)
  inquire (10, size=i8)
  inquire (10, id=id, pending=l)
  inquire (10, stream=s)
  inquire (10, share=s)
  inquire (10, carriagecontrol=s)
9 continue
end program
