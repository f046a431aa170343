! Items that are temporaries of the statement (TRIM's result, a
! concatenation, an expression's value, an array expression), compiled
! without optimization, where the compiled code frees each as soon as its
! item has been passed.
program temporaries_o0
  use check
  implicit none
  character(10) :: w
  character(60) :: line
  integer :: k, v(3)
  real :: r

  w = 'ab'
  k = 4
  r = 1.5
  v = [1, 2, 3]
  open (10, file='t.txt', status='replace')
  write (10, '(a)') trim(w)
  write (10, '(3a)') '[', trim(w) // 'cd', ']'
  write (10, '(i3,f5.1)') k * 2, r + 1.0
  write (10, '(3i3)') v * 10
  write (10, '(a)') repeat('xy', 100)
  close (10)
  call expect_file('t.txt', 'ab' // eol // '[abcd]' // eol // '  8  2.5' // eol // &
                   ' 10 20 30' // eol // repeat('xy', 100) // eol, 1)

  write (line, '(a,i2,a)') trim(w) // '=', k + 1, trim(adjustl(' z '))
  if (line /= 'ab= 5z') stop 2

  open (11, file='t.bin', form='unformatted', status='replace')
  write (11) trim(w) // 'x', k + 1, v + 1
  close (11)
  call expect_file('t.bin', achar(19) // repeat(achar(0), 3) // 'abx' // achar(5) // &
                   repeat(achar(0), 3) // achar(2) // repeat(achar(0), 3) // achar(3) // &
                   repeat(achar(0), 3) // achar(4) // repeat(achar(0), 3) // achar(19) // &
                   repeat(achar(0), 3), 3)
end program
