! The same Fortran statements timed under whichever run-time the program was
! linked with: built once with plain gfortran and once with zetrun-gfortran,
! and run side by side by gfortran_bridge_bench.sh. Prints one line per
! statement: its name and milliseconds (the best of ZG_BENCH_RUNS runs).
program gfortran_bridge_bench
  implicit none
  integer, parameter :: n = 2000000
  integer, parameter :: rec_words = 131072          ! 1 MiB records
  real(8), allocatable :: x(:), y(:), big(:)
  integer, allocatable :: ix(:)
  integer :: i, runs, r, mib
  character(32) :: arg

  runs = 3
  call get_environment_variable('ZG_BENCH_RUNS', arg)
  if (arg /= '') read (arg, *) runs
  mib = 1024
  call get_environment_variable('ZG_BENCH_MB', arg)
  if (arg /= '') read (arg, *) mib
  allocate (x(n), y(n), ix(n), big(rec_words))
  do i = 1, n
    x(i) = (i - n / 2) * 1.2345678901234567d-3 + 1d0 / i
    ix(i) = i
  end do
  big = 1.5d0

  call timed('formatted WRITE (5ES24.16), whole array', 1)
  call timed('formatted READ (5ES24.16), whole array', 2)
  call timed('formatted WRITE (5ES24.16), implied DO', 3)
  call timed('formatted READ (5ES24.16), implied DO', 4)
  call timed('list-directed WRITE', 5)
  call timed('list-directed READ', 6)
  call timed('unformatted WRITE, 1 MiB records', 7)
  call timed('unformatted READ, 1 MiB records', 8)

contains

  subroutine timed(name, what)
    character(*), intent(in) :: name
    integer, intent(in) :: what
    integer(8) :: t0, t1, rate, best
    best = huge(best)
    do r = 1, runs
      call prepare(what)
      call system_clock(t0, rate)
      call run(what)
      call system_clock(t1)
      close (10)
      best = min(best, t1 - t0)
    end do
    print '(A,";",F10.1)', name, 1d3 * best / rate
  end subroutine

  subroutine prepare(what)
    integer, intent(in) :: what
    select case (what)
    case (1, 3)
      open (10, file='bench_fmt.txt', status='replace')
    case (2, 4)
      open (10, file='bench_fmt.txt', status='old')
    case (5)
      open (10, file='bench_list.txt', status='replace')
    case (6)
      open (10, file='bench_list.txt', status='old')
    case (7)
      open (10, file='bench_unf.dat', form='unformatted', status='replace')
    case (8)
      open (10, file='bench_unf.dat', form='unformatted', status='old')
    end select
  end subroutine

  subroutine run(what)
    integer, intent(in) :: what
    integer :: k
    select case (what)
    case (1)
      write (10, '(5ES24.16)') x
    case (2)
      read (10, '(5ES24.16)') y
    case (3)
      ! An index array keeps the compiler from turning the loop into one
      ! array item: one transfer call per element, as in most real code.
      write (10, '(5ES24.16)') (x(ix(k)), k = 1, n)
    case (4)
      read (10, '(5ES24.16)') (y(ix(k)), k = 1, n)
    case (5)
      write (10, *) x
    case (6)
      read (10, *) y
    case (7)
      do k = 1, mib
        write (10) big
      end do
    case (8)
      do k = 1, mib
        read (10) big
      end do
    end select
  end subroutine

end program
