! An end of file that nothing handles ends the program with the run-time's
! message and the statement's place.
program fatal_eof
  integer :: n
  open (10, file='empty.txt', status='replace')
  close (10)
  open (10, file='empty.txt', status='old')
  read (10, *) n
end program
