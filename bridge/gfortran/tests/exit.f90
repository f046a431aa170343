! Every unit is flushed and closed however the program ends: at its end,
! at STOP, at ERROR STOP and after an error that nothing handles. The
! program runs itself once per way of ending and then looks at the files.
program exit
  use check
  implicit none
  character(300) :: me, how
  integer :: status, n
  character(*), parameter :: ways(4) = [character(5) :: 'end', 'stop', 'error', 'fatal']
  integer, parameter :: statuses(4) = [0, 0, 3, 29]
  integer :: i

  if (command_argument_count() == 1) then
    call get_command_argument(1, how)
    open (10, file=trim(how) // '.txt', status='replace')
    write (10, '(A)') trim(how)
    select case (how)
    case ('stop')
      stop
    case ('error')
      error stop 3
    case ('fatal')
      open (11, file='missing.txt', status='old')
    end select
    return
  end if

  call get_command_argument(0, me)
  do i = 1, size(ways)
    call execute_command_line(trim(me) // ' ' // trim(ways(i)) // ' 2>/dev/null', exitstat=status)
    if (status /= statuses(i)) then
      print '(A,A,I4)', trim(ways(i)), ': exit status', status
      stop 1
    end if
    call expect_file(trim(ways(i)) // '.txt', trim(ways(i)) // eol, 10 + i)
  end do
  n = 0
end program
