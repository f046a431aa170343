! Checks shared by the bridge's test programs.
module check
  use iso_c_binding
  implicit none
  ! The end of a formatted record in a file: the one place to change when
  ! the records' line end changes.
  character(len=*), parameter :: eol = achar(10)

  interface
    function c_setenv(name, value, overwrite) bind(c, name='setenv')
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: name(*), value(*)
      integer(c_int), value :: overwrite
      integer(c_int) :: c_setenv
    end function
    function zg_file_bytes(name, buf, cap) bind(c)
      import :: c_char, c_long
      character(kind=c_char), intent(in) :: name(*)
      character(kind=c_char), intent(out) :: buf(*)
      integer(c_long), value :: cap
      integer(c_long) :: zg_file_bytes
    end function
  end interface

contains

  subroutine set_env(name, value)
    character(*), intent(in) :: name, value
    if (c_setenv(name // c_null_char, value // c_null_char, 1_c_int) /= 0) error stop 98
  end subroutine

  integer function file_size(name)
    character(*), intent(in) :: name
    character(kind=c_char) :: buf(1)
    file_size = int(zg_file_bytes(trim(name) // c_null_char, buf, 0_c_long))
  end function

  ! The file's bytes must be exactly want; otherwise the program stops with code.
  subroutine expect_file(name, want, code)
    character(*), intent(in) :: name, want
    integer, intent(in) :: code
    character(kind=c_char) :: buf(65536)
    integer(c_long) :: n
    integer :: i
    character(len=:), allocatable :: got
    n = zg_file_bytes(trim(name) // c_null_char, buf, int(size(buf), c_long))
    allocate (character(max(n, 0_c_long)) :: got)
    do i = 1, int(n)
      got(i:i) = buf(i)
    end do
    if (n /= len(want) .or. got /= want) then
      write (0, '(A)') 'file ' // trim(name) // ' holds [' // got // '] instead of [' // want // ']'
      error stop code
    end if
  end subroutine

end module
