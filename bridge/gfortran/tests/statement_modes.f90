! BLANK=, PAD=, DELIM=, SIGN=, DECIMAL= and ROUND= of one READ or WRITE hold
! for that statement only, in formatted, list-directed and namelist
! statements on sequential, direct, stream and internal files; namelists
! under the decimal comma read back; a bad value is an error with IOSTAT=.
program statement_modes
  use check
  implicit none
  real(8) :: x, y, a(3)
  integer :: i, ios
  complex(8) :: z
  character(12) :: line
  character(200) :: one
  character(80) :: msg
  character(8) :: word
  namelist /g/ x, a, z

  ! Formatted sequential: each specifier, then the unit's own mode again.
  open (10, file='f.txt', status='replace', sign='plus')
  write (10, '(F6.2)', decimal='comma') 1.25d0
  write (10, '(F6.2)', sign='suppress') 1.25d0
  write (10, '(F6.2)', round='down') 1.259d0
  write (10, '(F6.2)') 1.259d0
  close (10)
  call expect_file('f.txt', ' +1,25' // eol // '  1.25' // eol // ' +1.25' // eol // &
                   ' +1.26' // eol, 1)

  ! Input: BLANK=, PAD=, DECIMAL= and ROUND= of the READ alone.
  open (10, file='in.txt', status='replace')
  write (10, '(A)') ' 1 2', ' 1 2', '12', '12', '0,5', '0.1', '0.1'
  close (10)
  open (10, file='in.txt', status='old')
  read (10, '(I4)', blank='zero') i
  if (i /= 102) error stop 2
  read (10, '(I4)') i
  if (i /= 12) error stop 3
  read (10, '(I4)', pad='no', iostat=ios) i
  if (ios == 0) error stop 4
  read (10, '(I4)') i
  if (i /= 12) error stop 5
  read (10, '(F3.1)', decimal='comma') x
  if (x /= 0.5d0) error stop 6
  read (10, '(F3.1)', round='down') x
  read (10, '(F3.1)') y
  if (y /= 0.1d0 .or. x /= nearest(0.1d0, -1d0)) error stop 7
  close (10)

  ! List-directed: the decimal comma in both directions, DELIM=.
  open (10, file='l.txt', status='replace')
  write (10, *, decimal='comma') 1.5d0, (2d0, -0.5d0)
  write (10, *, delim='quote') 'a''b'
  write (10, *) 'a''b'
  close (10)
  call expect_file('l.txt', '   1,50000000000000      (2,00000000000000;-0,500000000000000)' // &
                   eol // ' "a''b"' // eol // ' a''b' // eol, 8)
  open (10, file='l.txt', status='old')
  read (10, *, decimal='comma') x, z
  if (x /= 1.5d0 .or. z /= (2d0, -0.5d0)) error stop 9
  close (10)

  ! Namelist under the decimal comma, written and read back.
  x = 0.25d0
  a = [1d0, 1d0, -2.5d0]
  z = (0.5d0, 3d0)
  open (10, file='n.nml', status='replace')
  write (10, nml=g, decimal='comma')
  rewind (10)
  x = 0; a = 0; z = 0
  read (10, nml=g, decimal='comma')
  if (x /= 0.25d0 .or. any(a /= [1d0, 1d0, -2.5d0]) .or. z /= (0.5d0, 3d0)) error stop 10
  close (10)
  call expect_file('n.nml', ' &G' // eol // ' X       =  0,250000000000000     ;' // eol // &
                   ' A       = 2*1,00000000000000;  -2,50000000000000     ;' // eol // &
                   ' Z       = (0,500000000000000;3,00000000000000)' // eol // ' /' // eol, 11)

  ! Direct access and stream (with POS=) take them as well.
  open (10, file='d.txt', status='replace', access='direct', form='formatted', recl=6)
  write (10, '(F6.2)', rec=2, decimal='comma') 1.25d0
  write (10, '(F6.2)', rec=1) 1.25d0
  read (10, '(F6.2)', rec=2, decimal='comma') x
  if (x /= 1.25d0) error stop 12
  read (10, '(F6.2)', rec=1) y
  if (y /= 1.25d0) error stop 13
  close (10)
  open (10, file='s.txt', status='replace', access='stream', form='formatted')
  write (10, '(F6.2)') 9d0
  write (10, '(F6.2)', pos=1, sign='plus', decimal='comma') 1.25d0
  write (10, '(F6.2)') 1.25d0
  close (10)
  call expect_file('s.txt', ' +1,25' // eol // '  1.25' // eol, 14)

  ! Internal files.
  write (line, '(F6.2,SS,F6.2)', decimal='comma', sign='plus') 1.25d0, 1.25d0
  if (line /= ' +1,25  1,25') error stop 15
  line = '0,5;7'
  read (line, *, decimal='comma') x, i
  if (x /= 0.5d0 .or. i /= 7) error stop 16
  x = 0.25d0
  write (one, nml=g, decimal='comma', delim='none')
  x = 0; a = 0; z = 0
  read (one, nml=g, decimal='comma')
  if (x /= 0.25d0 .or. a(3) /= -2.5d0 .or. z /= (0.5d0, 3d0)) error stop 17

  ! A value that is none of the words, from a variable.
  word = 'bogus'
  open (10, file='f.txt', status='old', position='append')
  write (10, '(F6.2)', decimal=word, iostat=ios, iomsg=msg) 1d0
  if (ios /= 48 .or. msg /= 'invalid argument to FORTRAN Run-Time Library') error stop 18
  word = 'comma'
  write (10, '(F6.2)', decimal=word) 1d0
  close (10)
  call expect_file('f.txt', ' +1,25' // eol // '  1.25' // eol // ' +1.25' // eol // &
                   ' +1.26' // eol // '  1,00' // eol, 19)
end program
