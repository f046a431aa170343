! ERR= does not take an end of file: without END= or IOSTAT= it ends the
! program as if nothing handled it.
program fatal_err_only
  integer :: n
  open (10, file='empty.txt', status='replace')
  close (10)
  open (10, file='empty.txt', status='old')
  read (10, *, err=9) n
  stop 0
9 stop 1
end program
