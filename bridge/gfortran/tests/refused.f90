! What zetrun cannot do ends the program with one line naming it.
program refused
  open (10, file='x.txt', decimal='comma')
  write (10, '(F5.1)', decimal='point') 1.5
end program
