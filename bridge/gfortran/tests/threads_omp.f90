! I/O inside OpenMP parallel regions: each thread writes a file of its own,
! every thread does internal WRITE and READ in a parallel loop, and all
! threads share one unit. Each file is read back after the region.
program threads
  use omp_lib
  use check
  implicit none
  integer, parameter :: nthreads = 8, nrec = 2000
  integer :: t, i, n, u, bad, count, ios
  integer :: next(0:nthreads - 1)
  character(12) :: label
  character(16) :: who
  character(32) :: name

  call omp_set_num_threads(nthreads)

  ! One file per thread.
  !$omp parallel do private(u, i, name) schedule(static, 1)
  do t = 0, nthreads - 1
    u = 10 + t
    write (name, '(A,I1,A)') 'own', t, '.txt'
    open (u, file=trim(name), status='replace')
    do i = 1, nrec
      write (u, '(A,I2,I7)') 'thread', t, i
    end do
    close (u)
  end do
  !$omp end parallel do
  do t = 0, nthreads - 1
    write (name, '(A,I1,A)') 'own', t, '.txt'
    open (10, file=trim(name), status='old')
    do i = 1, nrec
      read (10, '(A6,I2,I7)') who, n, count
      if (who /= 'thread' .or. n /= t .or. count /= i) error stop 1
    end do
    read (10, '(A)', iostat=ios) who
    if (ios /= -1) error stop 2
    close (10)
  end do

  ! write(label, '(I9)') i and read it back, in a parallel loop.
  bad = 0
  !$omp parallel do private(label, n) reduction(+:bad)
  do i = 1, 200000
    write (label, '(I9)') i
    read (label, *) n
    if (n /= i) bad = bad + 1
  end do
  !$omp end parallel do
  if (bad /= 0) error stop 3

  ! One unit for every thread: each record whole, each thread's in order.
  open (20, file='shared.txt', status='replace')
  !$omp parallel do private(i) schedule(static, 1)
  do t = 0, nthreads - 1
    do i = 1, nrec
      write (20, '(I2,I7)') t, i
    end do
  end do
  !$omp end parallel do
  rewind (20)
  next = 0
  do i = 1, nthreads * nrec
    read (20, '(I2,I7)') t, n
    if (t < 0 .or. t >= nthreads) error stop 4
    next(t) = next(t) + 1
    if (n /= next(t)) error stop 5
  end do
  if (any(next /= nrec)) error stop 6
  close (20, status='delete')
end program
