! What zetrun cannot do ends the program with one line naming it.
program refused
  character(kind=4, len=2) :: wide = 4_'ab'
  open (10, file='x.txt')
  write (10, *) wide
end program
