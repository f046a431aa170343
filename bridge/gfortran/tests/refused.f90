! What zetrun cannot do ends the program with one line naming it.
program refused
  open (10, file='x.txt', decimal='comma')
end program
