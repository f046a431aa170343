! The text conversions through the module: the field is the CHARACTER
! argument (its length the width), numbers go by value or by reference as
! each routine takes them, and the results and fields are the library's.
program cvt
  use zetrun
  implicit none
  integer, parameter :: e_form = 1, f_form = 2, plus_sign = 16, es_form = 1024
  integer, parameter :: logical_word = int(z'2000000'), logical_letter = int(z'4000000')
  integer :: failures = 0
  character(24) :: field
  integer(4) :: i4
  integer(8) :: i8
  integer(2) :: i2
  real(4) :: r4
  real(8) :: r8, foreign, back
  real(8), parameter :: values(3) = [1d0, -2.5d0, 1d70]
  integer :: k, options

  ! Reals out.
  call check_int('E15.4', cvt_ieee_t_to_text(-1234.5678d0, 0, 4, 0, 0, e_form, field(1:15)), 0)
  call check_text('E15.4 field', field(1:15), '    -0.1235E+04')
  call check_int('F12.6', cvt_ieee_t_to_text(3.14159265358979d0, 0, 6, 0, 0, f_form, &
    field(1:12)), 0)
  call check_text('F12.6 field', field(1:12), '    3.141593')
  call check_int('ES12.4', cvt_ieee_t_to_text(6.02214076d23, 0, 4, 0, 0, es_form, field(1:12)), 0)
  call check_text('ES12.4 field', field(1:12), '  6.0221E+23')
  call check_int('F3.1 too narrow', cvt_ieee_t_to_text(12345d0, 0, 1, 0, 0, f_form, field(1:3)), 2)
  call check_text('F3.1 too narrow: field', field(1:3), '***')
  call check_int('REAL(4) F12.9', cvt_ieee_s_to_text(0.1, 0, 9, 0, 0, f_form, field(1:12)), 0)
  call check_text('REAL(4) F12.9 field', field(1:12), ' 0.100000001')

  ! Reals in.
  call check_int('text to REAL(8)', cvt_text_to_ieee_t('  1.5E3', 0, 0, 0, r8), 0)
  call check('text to REAL(8): value', r8 == 1500d0)
  call check_int('text to REAL(8), 2 implied digits', cvt_text_to_ieee_t('12345', 0, 2, 0, r8), 0)
  call check('text to REAL(8), 2 implied digits: value', r8 == 123.45d0)
  call check_int('text to REAL(8), invalid', cvt_text_to_ieee_t('1.5x', 0, 0, 0, r8), 1)
  call check_int('text to REAL(4)', cvt_text_to_ieee_s('-0.1', 0, 0, 0, r4), 0)
  call check('text to REAL(4): value', r4 == -0.1)

  ! Integers, unsigned values, logicals and raw storage out.
  call check_int('I6', cvt_integer_to_text(-42, 0, 0, field(1:6)), 0)
  call check_text('I6 field', field(1:6), '   -42')
  call check_int('I6.4', cvt_integer_to_text(-42, 4, 0, field(1:6)), 0)
  call check_text('I6.4 field', field(1:6), ' -0042')
  call check_int('I6 plus sign', cvt_integer_to_text(42, 0, plus_sign, field(1:6)), 0)
  call check_text('I6 plus sign field', field(1:6), '   +42')
  call check_int('I2 too narrow', cvt_integer_to_text(123, 0, 0, field(1:2)), 2)
  call check_text('I2 too narrow: field', field(1:2), '**')
  call check_int('INTEGER(8) I20', cvt_integer64_to_text(-huge(0_8), 0, 0, field(1:20)), 0)
  call check_text('INTEGER(8) I20 field', field(1:20), '-9223372036854775807')
  call check_int('Z8', cvt_unsigned_to_text(-1, 16, 0, field(1:8)), 0)
  call check_text('Z8 field', field(1:8), 'FFFFFFFF')
  call check_int('B8.6', cvt_unsigned_to_text(5, 2, 6, field(1:8)), 0)
  call check_text('B8.6 field', field(1:8), '  000101')
  call check_int('INTEGER(8) O23', cvt_unsigned64_to_text(-1_8, 8, 0, field(1:23)), 0)
  call check_text('INTEGER(8) O23 field', field(1:23), ' 1777777777777777777777')
  call check_int('L3', cvt_boolean_to_text(-1, logical_letter, field(1:3)), 0)
  call check_text('L3 field', field(1:3), '  T')
  call check_int('logical word', cvt_boolean64_to_text(0_8, logical_word, field(1:8)), 0)
  call check_text('logical word field', field(1:8), '   FALSE')
  i2 = int(z'7BCD', 2)
  call check_int('storage Z4', cvt_data_to_text(i2, 2, 16, 0, field(1:4)), 0)
  call check_text('storage Z4 field', field(1:4), '7BCD')
  i8 = int(z'0123456789ABCDEF', 8)
  call check_int('storage Z16', cvt_data64_to_text(i8, 8, 16, 0, field(1:16)), 0)
  call check_text('storage Z16 field', field(1:16), ' 123456789ABCDEF')

  ! ... and in.
  call check_int('text to INTEGER(4)', cvt_text_to_integer('  -17', 0, i4), 0)
  call check_int('text to INTEGER(4): value', i4, -17)
  call check_int('text to INTEGER(4), invalid', cvt_text_to_integer('1x', 0, i4), 3)
  call check_int('text to INTEGER(4), invalid: value', i4, 0)
  call check_int('text to INTEGER(8)', cvt_text_to_integer64('9223372036854775807', 0, i8), 0)
  call check('text to INTEGER(8): value', i8 == huge(0_8))
  call check_int('hex text to unsigned', cvt_text_to_unsigned('ff', 16, 0, i4), 0)
  call check_int('hex text to unsigned: value', i4, 255)
  call check_int('octal text to unsigned 64', cvt_text_to_unsigned64('777', 8, 0, i8), 0)
  call check('octal text to unsigned 64: value', i8 == 511_8)
  call check_int('text to logical', cvt_text_to_boolean('.TRUE.', logical_letter, i4), 0)
  call check_int('text to logical: value', i4, -1)
  call check_int('text to logical 64', cvt_text_to_boolean64('F', logical_letter, i8), 0)
  call check('text to logical 64: value', i8 == 0_8)
  i2 = 0
  call check_int('hex text to storage', cvt_text_to_data('7BCD', 2, 16, 0, i2), 0)
  call check('hex text to storage: value', i2 == int(z'7BCD', 2))
  i8 = 0
  call check_int('hex text to storage 64', cvt_text_to_data64('89ABCDEF', 8, 16, 0, i8), 0)
  call check('hex text to storage 64: value', i8 == int(z'89ABCDEF', 8))

  ! Foreign formats and back, options by value and by reference.
  do k = 1, 3
    r8 = values(k)
    foreign = 0
    back = 0
    call check_int('IEEE to IBM long', cvt_ieee_double_to_ibm_long(r8, 0, foreign), 1)
    call check_int('IBM long to IEEE', cvt_ibm_long_to_ieee_double(foreign, 0, back), 1)
    call check('IBM long and back', back == r8)
    foreign = 0
    back = 0
    options = 0
    call check_int('IEEE to MOR G', cvt_ieee_double_to_mor_g_(r8, options, foreign), 1)
    call check_int('MOR G to IEEE', cvt_mor_g_to_ieee_double_(foreign, options, back), 1)
    call check('MOR G and back', back == r8)
  end do
  r4 = 0.75
  call check_int('IEEE single to CRAY', cvt_ieee_single_to_cray(r4, 0, foreign), 1)
  r4 = 0
  call check_int('CRAY to IEEE single', cvt_cray_to_ieee_single(foreign, 0, r4), 1)
  call check('CRAY and back', r4 == 0.75)
  call check_int('beyond IBM long', cvt_ieee_double_to_ibm_long(1d100, 0, foreign), 9)
  call check_int('invalid options', cvt_ieee_double_to_mor_d(r8, 3, foreign), 3)

  if (failures > 0) stop 1
  print '(a)', 'text conversions: all results as expected'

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

  subroutine check_text(what, got, expected)
    character(*), intent(in) :: what, got, expected
    if (got /= expected) then
      failures = failures + 1
      print '(a)', 'FAILED: ' // what // ': got [' // got // '], expected [' // expected // ']'
    end if
  end subroutine

end program
