! Every mode a READ or WRITE may set for itself, in one table per direction:
! built with plain gfortran and with the wrapper, the program must leave the
! same bytes. Output rows write reals and integers under a format with the
! row's DECIMAL=, SIGN= and ROUND= (exact decimal ties only under the
! standard's rounding modes: the processor's own rounds them differently),
! and CHARACTER values list-directed under its DELIM=; input rows read the
! same text under BLANK=, PAD=, DECIMAL= and ROUND= and write the bits of
! what they read.
program statement_modes_same
  implicit none
  character(5), parameter :: dec(*) = [character(5) :: 'POINT', 'COMMA']
  character(17), parameter :: sgn(*) = [character(17) :: 'PLUS', 'SUPPRESS', 'PROCESSOR_DEFINED']
  character(17), parameter :: rnd(*) = [character(17) :: 'UP', 'DOWN', 'ZERO', 'NEAREST', &
                                        'COMPATIBLE', 'PROCESSOR_DEFINED']
  character(10), parameter :: dlm(*) = [character(10) :: 'APOSTROPHE', 'QUOTE', 'NONE']
  character(4), parameter :: blk(*) = [character(4) :: 'NULL', 'ZERO']
  character(3), parameter :: pad(*) = [character(3) :: 'YES', 'NO']
  real(8), parameter :: plain(*) = [1.2345d0, -0.0371d0, 987.654321d0, 2d0 / 3d0, -1d-3]
  real(8), parameter :: ties(*) = [0.125d0, -0.125d0, 2.5d0, -0.375d0]
  ! Records 1-3 for BLANK= and PAD=, 4-6 and 7-9 reals under each decimal
  ! mode, 10-12 and 13-15 list-directed input under each.
  character(12), parameter :: text(*) = [character(12) :: ' 1 2', '1 5', '12', &
                                         '0.1', '-2.7', '0.3', '0,1', '-2,7', '0,3', &
                                         '1.5,7', '(1.5,-2)', '0.3', '1,5;7', '(1,5;-2)', '0,3']
  integer :: i, j, k, ios, n
  real(8) :: x
  real(4) :: r
  complex(8) :: z

  open (10, file='out.txt', status='replace')
  do i = 1, size(dec)
    do j = 1, size(sgn)
      do k = 1, size(rnd)
        write (10, '(5F9.3,1X,2ES11.3E2,1X,I4)', decimal=dec(i), sign=sgn(j), round=rnd(k)) &
          plain, plain(1:2), 42
        if (rnd(k) /= 'PROCESSOR_DEFINED') &
          write (10, '(4F7.2,1X,4E10.1E2)', decimal=dec(i), sign=sgn(j), round=rnd(k)) ties, ties
      end do
    end do
  end do
  do i = 1, size(dlm)
    write (10, *, delim=dlm(i)) 'it''s', 'say "x"'
  end do
  close (10)

  open (10, file='in.txt', status='replace')
  do i = 1, size(text)
    write (10, '(A)') trim(text(i))
  end do
  close (10)
  open (11, file='read.txt', status='replace')
  open (10, file='in.txt', status='old')
  ! BLANK= and PAD= on integer and real fields, and a short record (where
  ! blanks are not zeros: padding under BLANK='ZERO' is one of the
  ! differences).
  do i = 1, size(blk)
    do j = 1, size(pad)
      rewind (10)
      n = -1
      read (10, '(I4)', blank=blk(i), pad=pad(j), iostat=ios) n
      write (11, '(2A5,L2,I6)') blk(i), pad(j), ios == 0, n
      read (10, '(F3.1)', blank=blk(i), pad=pad(j), iostat=ios) x
      write (11, '(L2,Z17.16)') ios == 0, x
      if (blk(i) == 'NULL') then
        n = -1
        read (10, '(I5)', blank=blk(i), pad=pad(j), iostat=ios) n
        write (11, '(L2,I6)') ios == 0, n
      end if
    end do
  end do
  ! DECIMAL= and ROUND= on reals of both kinds, formatted and list-directed;
  ! a value is written only when the READ took it.
  do i = 1, size(dec)
    do k = 1, size(rnd)
      call skip(3 + 3 * (i - 1))
      x = 0
      r = 0
      read (10, '(F5.0)', decimal=dec(i), round=rnd(k), iostat=ios) x
      write (11, '(2A18,L2,Z17.16)') dec(i), rnd(k), ios == 0, x
      read (10, '(F5.0)', decimal=dec(i), round=rnd(k), iostat=ios) r
      write (11, '(L2,Z9.8)') ios == 0, r
      read (10, '(F5.0)', decimal=dec(i), round=rnd(k), iostat=ios) x
      write (11, '(L2,Z17.16)') ios == 0, x
    end do
    call skip(9 + 3 * (i - 1))
    n = -1
    z = 0
    read (10, *, decimal=dec(i), iostat=ios) x, n
    write (11, '(L2,Z17.16,I3)') ios == 0, x, n
    read (10, *, decimal=dec(i), iostat=ios) z
    write (11, '(L2,2Z17.16)') ios == 0, z
    read (10, *, decimal=dec(i), round='UP', iostat=ios) r
    write (11, '(L2,Z9.8)') ios == 0, r
  end do
  close (10)
  close (11)
contains
  ! Puts unit 10 after its first n records.
  subroutine skip(n)
    integer, intent(in) :: n
    integer :: m
    rewind (10)
    do m = 1, n
      read (10, '(A)')
    end do
  end subroutine
end program
