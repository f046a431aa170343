! Time, date and random numbers through the module: the texts have the
! layouts and lengths the library gives them, absent arguments stay absent,
! and the generators give values in range that repeat from the same seeds.
program time_random
  use zetrun
  implicit none
  integer :: failures = 0
  character(10) :: date, time
  character(5) :: zone
  character(12) :: long_date
  character(9) :: dmy
  character(8) :: hms
  integer(4) :: values(8), later(8), year, seeds(2), got(2), seed_value, i
  integer(2) :: i1, i2
  integer(8) :: count1, count2
  real(4) :: x, first(5), again(5)
  real(8) :: d, seconds

  ! DATE_AND_TIME.
  call for_date_and_time(date, time, zone, values)
  read(date(1:4), '(i4)') year
  call check_int('DATE_AND_TIME year in date and values', year, values(1))
  call check('DATE_AND_TIME date', verify(date(1:8), '0123456789') == 0 .and. date(9:10) == ' ')
  call check('DATE_AND_TIME time', time(7:7) == '.' .and. verify(time(1:6), '0123456789') == 0)
  call check('DATE_AND_TIME zone', scan(zone(1:1), '+-') == 1)
  call check('DATE_AND_TIME values', values(2) >= 1 .and. values(2) <= 12 .and. &
    values(5) >= 0 .and. values(5) <= 23 .and. values(8) >= 0 .and. values(8) <= 999)
  long_date = 'xxxxxxxxxxxx'
  later = -99
  call for_date_and_time(date=long_date, values=later)
  call check('DATE_AND_TIME blank-fills a longer date', long_date(9:12) == ' ')
  call check_int('DATE_AND_TIME with only some arguments', later(1), values(1))

  ! DATE, TIME and their numeric forms.
  call for_date(dmy)
  call check('DATE', dmy(3:3) == '-' .and. dmy(7:7) == '-' .and. &
    verify(dmy(4:6), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ') == 0)
  call for_time(hms)
  call check('TIME', hms(3:3) == ':' .and. hms(6:6) == ':')
  call for_date_numeric(dmy)
  call check('DATE numeric', dmy(3:3) == '-')
  call for_time_numeric(hms)
  call check('TIME numeric', hms(3:3) == ':')
  long_date = 'xxxxxxxxxxxx'
  call for_time(long_date)
  call check('TIME blank-fills', long_date(9:12) == ' ' .and. long_date(3:3) == ':')

  ! Clocks.
  call check('SYSTEM_CLOCK rate', for_system_clock_rate(8) > 0)
  count1 = for_system_clock_count(8)
  count2 = for_system_clock_count(8)
  call check('SYSTEM_CLOCK counts forward', count2 >= count1)
  call check('SYSTEM_CLOCK of kind 3', for_system_clock_count(3) == 0)
  call for_cpusec_t(seconds)
  call check('CPU_TIME', seconds >= 0)

  ! RANDOM and SEED: the same seed gives the same numbers.
  call SEED(12345)
  do i = 1, 5
    call RANDOM(first(i))
  end do
  call SEED(12345)
  do i = 1, 5
    call RANDOM(again(i))
  end do
  call check('RANDOM in [0, 1)', all(first >= 0 .and. first < 1))
  call check('RANDOM repeats after SEED', all(first == again))
  call check('RANDOM varies', any(first /= first(1)))
  call ffsetseed(99)
  seed_value = ffirand()
  call ffsetseed(99)
  call check_int('the generator beneath RANDOM repeats', ffirand(), seed_value)
  call check_int('the generator beneath RANDOM: its seed', ffgetseed(), seed_value)
  x = fffrand()
  call check('the generator beneath RANDOM: REAL(4)', x >= 0 .and. x < 1)

  ! RANDOM_NUMBER and RANDOM_SEED.
  call check_int('RANDOM_SEED size in bits', for_random_seed_bit_size(), 64)
  seeds = [1234567, 7654321]
  call for_random_seed_put(seeds)
  call for_random_seed_get(got)
  call check('RANDOM_SEED put and get', all(got == seeds))
  d = for_random_number()
  call for_random_seed_put(seeds)
  call check('RANDOM_NUMBER repeats after RANDOM_SEED', for_random_number() == d)
  call check('RANDOM_NUMBER in [0, 1)', d >= 0 .and. d < 1)
  call for_random_seed_put()
  call for_random_seed_get(got)
  call check('RANDOM_SEED from the clock', any(got /= seeds))

  ! RAN and RANDU update their seeds.
  seed_value = 1
  x = for_ran_(seed_value)
  call check('RAN', x >= 0 .and. x < 1 .and. seed_value /= 1)
  i1 = 1
  i2 = 2
  call for_randu_(i1, i2, x)
  call check('RANDU', x >= 0 .and. x < 1 .and. (i1 /= 1 .or. i2 /= 2))

  if (failures > 0) stop 1
  print '(a)', 'time, date and random numbers: all results as expected'

contains

  subroutine check(what, ok)
    character(*), intent(in) :: what
    logical, intent(in) :: ok
    if (.not. ok) then
      failures = failures + 1
      print '(a)', 'FAILED: ' // what
    end if
  end subroutine

  subroutine check_int(what, got, expected)
    character(*), intent(in) :: what
    integer, intent(in) :: got, expected
    if (got /= expected) then
      failures = failures + 1
      print '(a, i0, a, i0)', 'FAILED: ' // what // ': got ', got, ', expected ', expected
    end if
  end subroutine

end program
