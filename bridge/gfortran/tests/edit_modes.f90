! OPEN's DECIMAL=, ROUND= and SIGN= are the modes every statement on the unit
! starts from; the format's own DC/DP, RU.../RP and SP/SS/S still override
! them. Each check compares the exact text.
program edit_modes
  use check
  implicit none
  real(8) :: a, b

  open (10, file='m.txt', status='replace', decimal='comma')
  write (10, '(F5.1,DP,F5.1)') 1.5d0, 0.11d0
  write (10, *) 1.5d0, 0.11d0
  close (10)
  call expect_file('m.txt', '  1,5  0.1' // eol // &
                   '   1,50000000000000       0,110000000000000     ' // eol, 1)

  open (10, file='r.txt', status='replace', round='up', sign='plus')
  write (10, '(F5.1,SS,F5.1)') 0.11d0, 1.5d0
  close (10)
  call expect_file('r.txt', ' +0.2  1.5' // eol, 2)

  ! Under the decimal comma a semicolon separates list-directed values.
  open (10, file='in.txt', status='replace')
  write (10, '(A)') '1,5;2,25'
  close (10)
  open (10, file='in.txt', status='old', decimal='comma')
  read (10, *) a, b
  close (10)
  if (a /= 1.5d0 .or. b /= 2.25d0) error stop 3
end program
