! zetrun: the library's portability routines, time, date and random numbers
! and text conversions for Fortran programs.
!
! The module is distributed as source so that it is compiled by the compiler
! (and with the options) of the program that uses it. Compile it with the
! program and link with the library:
!
!   gfortran $(pkg-config --variable=fortran_module zetrun) prog.f90 $(pkg-config --libs zetrun)
!
! or, in CMake, after find_package(zetrun) in a project with Fortran enabled:
!
!   zetrun_add_fortran_module(zetrun_fortran)
!   target_link_libraries(prog PRIVATE zetrun_fortran)
!
! It needs the Fortran 2018 interoperability features (assumed-type type(*)
! and OPTIONAL arguments of BIND(C) interfaces), which gfortran has.
!
! What the module changes from the library's C interface (include/zetrun):
! - CHARACTER arguments are character(*): the procedures here pass the
!   address and the length the way the library takes them. A field whose
!   width the C routine takes separately (the cvt_*_to_text fields and the
!   cvt_text_to_* texts) has the width of the character argument, and that
!   argument is left out of the list.
! - Routines whose result the library gives as a LOGICAL(4) word (-1 true,
!   0 false) return a default LOGICAL, which any compiler tests reliably.
! - GETARG takes INTEGER(2) or INTEGER(4) for n and status.
! - The window routines _FQclearscreen, _FQdisplaycursor, _FQscrolltextwindow,
!   _fq_outtext, _fq_gettextposition and _fq_settextposition are CLEARSCREEN,
!   DISPLAYCURSOR, SCROLLTEXTWINDOW, OUTTEXT, GETTEXTPOSITION and
!   SETTEXTPOSITION; like every window routine they end the program, since
!   there are no windows.
! - The generator beneath RANDOM (__FFirand, __FFfrand, __FFdrand,
!   __FFgetseed, __FFsetseed, __FFresetseed) is ffirand ... ffresetseed.
! - The character-level unit routines (__msportlib_d_*) serve a separately
!   linked compatibility layer, not programs, and are not here.
! Everything else keeps the library's name, argument order and kinds
! (INTEGER(2) where the C header says int16_t). Addresses for SORTQQ and
! BSEARCHQQ are INTEGER(c_intptr_t), as LOC gives them.
module zetrun
  use, intrinsic :: iso_c_binding, only: c_char, c_int16_t, c_int32_t, c_int64_t, &
    c_intptr_t, c_size_t, c_ptr, c_float, c_double, c_null_char, c_f_pointer, &
    c_associated
  implicit none
  private

  ! Version.
  public :: zetrun_version

  ! Portability routines.
  public :: GETCHARQQ, PEEKCHARQQ, GETSTRQQ, BEEPQQ, SLEEPQQ
  public :: file_info, FILE_READONLY, FILE_HIDDEN, FILE_SYSTEM, FILE_DIR, FILE_ARCHIVE
  public :: FULLPATHQQ, SPLITPATHQQ, CHANGEDIRQQ, MAKEDIRQQ, DELDIRQQ, GETDRIVEDIRQQ, &
    CHANGEDRIVEQQ, GETDRIVESQQ, GETDRIVESIZEQQ, GETFILEINFOQQ, SETFILETIMEQQ, &
    SETFILEACCESSQQ, RENAMEFILEQQ, DELFILESQQ, FINDFILEQQ, COMMITQQ
  public :: FILE_FIRST, FILE_LAST, FILE_ERROR
  public :: GETENVQQ, SETENVQQ, RUNQQ, SYSTEMQQ, GETLASTERRORQQ, SETERRORMODEQQ, &
    GETCONFIGQQ, NARGS, GETARG
  public :: SRT_REAL4, SRT_REAL8, SRT_CHARACTER1, SRT_INTEGER2, SRT_INTEGER4
  public :: SORTQQ, BSEARCHQQ
  public :: GETTIM, GETDAT, SETTIM, SETDAT, PACKTIMEQQ, UNPACKTIMEQQ
  public :: SCWRQQ, LCWRQQ, SSWRQQ
  public :: FOCUSQQ, INQFOCUSQQ, GETHANDLEQQ, GETUNITQQ, SETWSIZEQQ, GETWSIZEQQ, &
    GETHWNDQQ, CLEARSCREEN, DISPLAYCURSOR, SCROLLTEXTWINDOW, OUTTEXT, GETTEXTPOSITION, &
    SETTEXTPOSITION

  ! Time, date and random numbers.
  public :: for_date_and_time, for_system_clock_count, for_system_clock_rate, &
    for_system_clock_max, for_cpusec, for_cpusec_t, for_secnds, for_secnds_t, &
    for_date, for_date_numeric, for_time, for_time_numeric, for_idate, for_jdate, &
    for_kdate
  public :: for_random_number, for_random_seed_bit_size, for_random_seed_put, &
    for_random_seed_get, for_ran_, for_randu_, for_iran2_, for_jran2_, RANDOM, SEED, &
    ffirand, fffrand, ffdrand, ffgetseed, ffsetseed, ffresetseed

  ! Text conversions.
  public :: cvt_integer_to_text, cvt_integer64_to_text, cvt_unsigned_to_text, &
    cvt_unsigned64_to_text, cvt_boolean_to_text, cvt_boolean64_to_text, &
    cvt_data_to_text, cvt_data64_to_text
  public :: cvt_text_to_integer, cvt_text_to_integer64, cvt_text_to_unsigned, &
    cvt_text_to_unsigned64, cvt_text_to_boolean, cvt_text_to_boolean64, &
    cvt_text_to_data, cvt_text_to_data64
  public :: cvt_ieee_s_to_text, cvt_ieee_t_to_text, cvt_text_to_ieee_s, cvt_text_to_ieee_t
  public :: &
    cvt_ieee_single_to_mor_f, cvt_ieee_single_to_mor_f_, &
    cvt_ieee_double_to_mor_d, cvt_ieee_double_to_mor_d_, &
    cvt_ieee_double_to_mor_g, cvt_ieee_double_to_mor_g_, &
    cvt_ieee_double_to_mor_h, cvt_ieee_double_to_mor_h_, &
    cvt_mor_f_to_ieee_single, cvt_mor_f_to_ieee_single_, &
    cvt_mor_d_to_ieee_double, cvt_mor_d_to_ieee_double_, &
    cvt_mor_g_to_ieee_double, cvt_mor_g_to_ieee_double_, &
    cvt_mor_h_to_ieee_double, cvt_mor_h_to_ieee_double_, &
    cvt_ieee_single_to_ibm_short, cvt_ieee_single_to_ibm_short_, &
    cvt_ieee_double_to_ibm_long, cvt_ieee_double_to_ibm_long_, &
    cvt_ibm_short_to_ieee_single, cvt_ibm_short_to_ieee_single_, &
    cvt_ibm_long_to_ieee_double, cvt_ibm_long_to_ieee_double_, &
    cvt_ieee_single_to_cray, cvt_ieee_single_to_cray_, &
    cvt_ieee_double_to_cray, cvt_ieee_double_to_cray_, &
    cvt_cray_to_ieee_single, cvt_cray_to_ieee_single_, &
    cvt_cray_to_ieee_double, cvt_cray_to_ieee_double_

  ! Attribute bits of file_info%permit.
  integer(2), parameter :: FILE_READONLY = int(z'01', 2), FILE_HIDDEN = int(z'02', 2), &
    FILE_SYSTEM = int(z'04', 2), FILE_DIR = int(z'10', 2), FILE_ARCHIVE = int(z'20', 2)
  ! GETFILEINFOQQ's handle: start a search; the matches are exhausted; an error.
  integer(4), parameter :: FILE_FIRST = -1, FILE_LAST = -2, FILE_ERROR = -3

  ! The element types of SORTQQ and BSEARCHQQ (a size of 1..65535 is CHARACTER
  ! of that length).
  integer(4), parameter :: SRT_REAL4 = int(z'10000', 4), SRT_REAL8 = int(z'20000', 4), &
    SRT_CHARACTER1 = int(z'30000', 4), SRT_INTEGER2 = int(z'40000', 4), &
    SRT_INTEGER4 = int(z'50000', 4)

  ! What GETFILEINFOQQ fills in. Times are seconds since 1970 (-1 when not
  ! known); the name is blank-padded.
  type :: file_info
    integer(4) :: creation = -1
    integer(4) :: lastwrite = -1
    integer(4) :: lastaccess = -1
    integer(4) :: length = -1
    integer(2) :: permit = -1
    character(255) :: name = ' '
  end type

  ! The library's record of 273 bytes: the C layout puts name at byte 18 and
  ! no padding between the fields, so this type matches it (its size rounds
  ! up to 276 bytes, which the library does not touch).
  type, bind(C) :: zr_c_file_info
    integer(c_int32_t) :: creation, lastwrite, lastaccess, length
    integer(c_int16_t) :: permit
    character(kind=c_char) :: name(255)
  end type

  ! ---- Entry points called as they are ----------------------------------

  interface
    ! Console.
    subroutine BEEPQQ(frequency, duration) bind(C, name="BEEPQQ")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: frequency, duration
    end subroutine
    subroutine SLEEPQQ(milliseconds) bind(C, name="SLEEPQQ")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: milliseconds
    end subroutine

    ! Environment and errors.
    integer(c_int32_t) function GETLASTERRORQQ() bind(C, name="GETLASTERRORQQ")
      import :: c_int32_t
    end function
    integer(c_int32_t) function GETCONFIGQQ() bind(C, name="GETCONFIGQQ")
      import :: c_int32_t
    end function
    integer(c_int32_t) function NARGS() bind(C, name="NARGS")
      import :: c_int32_t
    end function

    ! Sorting and searching: adrarray and adrkey hold addresses (LOC).
    subroutine SORTQQ(adrarray, count, size) bind(C, name="SORTQQ")
      import :: c_intptr_t, c_int32_t
      integer(c_intptr_t), intent(in) :: adrarray
      integer(c_int32_t), intent(inout) :: count
      integer(c_int32_t), intent(in) :: size
    end subroutine
    integer(c_int32_t) function BSEARCHQQ(adrkey, adrarray, length, size) &
        bind(C, name="BSEARCHQQ")
      import :: c_intptr_t, c_int32_t
      integer(c_intptr_t), intent(in) :: adrkey, adrarray
      integer(c_int32_t), intent(in) :: length, size
    end function

    ! The clock.
    subroutine GETTIM(hour, minute, second, hundredths) bind(C, name="GETTIM")
      import :: c_int16_t
      integer(c_int16_t), intent(out) :: hour, minute, second, hundredths
    end subroutine
    subroutine GETDAT(year, month, day) bind(C, name="GETDAT")
      import :: c_int16_t
      integer(c_int16_t), intent(out) :: year, month, day
    end subroutine
    subroutine PACKTIMEQQ(timedate, year, month, day, hour, minute, second) &
        bind(C, name="PACKTIMEQQ")
      import :: c_int16_t, c_int32_t
      integer(c_int32_t), intent(out) :: timedate
      integer(c_int16_t), intent(in) :: year, month, day, hour, minute, second
    end subroutine
    subroutine UNPACKTIMEQQ(timedate, year, month, day, hour, minute, second) &
        bind(C, name="UNPACKTIMEQQ")
      import :: c_int16_t, c_int32_t
      integer(c_int32_t), intent(in) :: timedate
      integer(c_int16_t), intent(out) :: year, month, day, hour, minute, second
    end subroutine

    ! The x87 control word (store, load) and status word (store).
    subroutine SCWRQQ(control) bind(C, name="SCWRQQ")
      import :: c_int16_t
      integer(c_int16_t), intent(out) :: control
    end subroutine
    subroutine LCWRQQ(control) bind(C, name="LCWRQQ")
      import :: c_int16_t
      integer(c_int16_t), intent(in) :: control
    end subroutine
    subroutine SSWRQQ(status) bind(C, name="SSWRQQ")
      import :: c_int16_t
      integer(c_int16_t), intent(out) :: status
    end subroutine

    ! Window routines: each ends the program (error 655) except GETHWNDQQ,
    ! which returns 0.
    integer(c_int32_t) function FOCUSQQ(unit) bind(C, name="FOCUSQQ")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
    end function
    integer(c_int32_t) function INQFOCUSQQ(unit) bind(C, name="INQFOCUSQQ")
      import :: c_int32_t
      integer(c_int32_t), intent(out) :: unit
    end function
    integer(c_intptr_t) function GETHANDLEQQ(unit) bind(C, name="GETHANDLEQQ")
      import :: c_int32_t, c_intptr_t
      integer(c_int32_t), intent(in) :: unit
    end function
    integer(c_int32_t) function GETUNITQQ(handle) bind(C, name="GETUNITQQ")
      import :: c_int32_t, c_intptr_t
      integer(c_intptr_t), intent(in) :: handle
    end function
    integer(c_int32_t) function SETWSIZEQQ(unit, window) bind(C, name="SETWSIZEQQ")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
      type(*) :: window
    end function
    integer(c_int32_t) function GETWSIZEQQ(unit, request, window) bind(C, name="GETWSIZEQQ")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit, request
      type(*) :: window
    end function
    integer(c_intptr_t) function GETHWNDQQ(unit) bind(C, name="GETHWNDQQ")
      import :: c_int32_t, c_intptr_t
      integer(c_int32_t), intent(in) :: unit
    end function
    subroutine CLEARSCREEN(area) bind(C, name="_FQclearscreen")
      import :: c_int16_t
      integer(c_int16_t), intent(in) :: area
    end subroutine
    integer(c_int16_t) function DISPLAYCURSOR(toggle) bind(C, name="_FQdisplaycursor")
      import :: c_int16_t
      integer(c_int16_t), intent(in) :: toggle
    end function
    subroutine SCROLLTEXTWINDOW(rows) bind(C, name="_FQscrolltextwindow")
      import :: c_int16_t
      integer(c_int16_t), intent(in) :: rows
    end subroutine
    subroutine GETTEXTPOSITION(position) bind(C, name="_fq_gettextposition")
      type(*) :: position
    end subroutine
    subroutine SETTEXTPOSITION(row, column, position) bind(C, name="_fq_settextposition")
      import :: c_int16_t
      integer(c_int16_t), intent(in) :: row, column
      type(*) :: position
    end subroutine

    ! SYSTEM_CLOCK for INTEGER kind 2, 4 or 8; another kind gives 0.
    integer(c_int64_t) function for_system_clock_count(kind) &
        bind(C, name="for_system_clock_count")
      import :: c_int32_t, c_int64_t
      integer(c_int32_t), value :: kind
    end function
    integer(c_int64_t) function for_system_clock_rate(kind) bind(C, name="for_system_clock_rate")
      import :: c_int32_t, c_int64_t
      integer(c_int32_t), value :: kind
    end function
    integer(c_int64_t) function for_system_clock_max(kind) bind(C, name="for_system_clock_max")
      import :: c_int32_t, c_int64_t
      integer(c_int32_t), value :: kind
    end function

    ! CPU_TIME and SECNDS.
    subroutine for_cpusec(seconds) bind(C, name="for_cpusec")
      import :: c_float
      real(c_float), intent(out) :: seconds
    end subroutine
    subroutine for_cpusec_t(seconds) bind(C, name="for_cpusec_t")
      import :: c_double
      real(c_double), intent(out) :: seconds
    end subroutine
    real(c_float) function for_secnds(x) bind(C, name="for_secnds")
      import :: c_float
      real(c_float), intent(in) :: x
    end function
    real(c_double) function for_secnds_t(x) bind(C, name="for_secnds_t")
      import :: c_double
      real(c_double), intent(in) :: x
    end function

    ! IDATE in three kinds: month, day and year modulo 100.
    subroutine for_idate(month, day, year) bind(C, name="for_idate")
      import :: c_int16_t
      integer(c_int16_t), intent(out) :: month, day, year
    end subroutine
    subroutine for_jdate(month, day, year) bind(C, name="for_jdate")
      import :: c_int32_t
      integer(c_int32_t), intent(out) :: month, day, year
    end subroutine
    subroutine for_kdate(month, day, year) bind(C, name="for_kdate")
      import :: c_int64_t
      integer(c_int64_t), intent(out) :: month, day, year
    end subroutine

    ! RANDOM_NUMBER and RANDOM_SEED. An absent seeds array to
    ! for_random_seed_put takes the seeds from the clock.
    real(c_double) function for_random_number() bind(C, name="for_random_number")
      import :: c_double
    end function
    integer(c_int32_t) function for_random_seed_bit_size() &
        bind(C, name="for_random_seed_bit_size")
      import :: c_int32_t
    end function
    subroutine for_random_seed_put(seeds) bind(C, name="for_random_seed_put")
      import :: c_int32_t
      integer(c_int32_t), intent(in), optional :: seeds(*)
    end subroutine
    subroutine for_random_seed_get(seeds) bind(C, name="for_random_seed_get")
      import :: c_int32_t
      integer(c_int32_t), intent(out) :: seeds(*)
    end subroutine

    ! RAN(seed), RANDU(i1, i2, x) and the two-seed generators.
    real(c_float) function for_ran_(seed) bind(C, name="for_ran_")
      import :: c_float, c_int32_t
      integer(c_int32_t), intent(inout) :: seed
    end function
    subroutine for_randu_(i1, i2, x) bind(C, name="for_randu_")
      import :: c_float, c_int16_t
      integer(c_int16_t), intent(inout) :: i1, i2
      real(c_float), intent(out) :: x
    end subroutine
    real(c_float) function for_iran2_(i1, i2) bind(C, name="for_iran2_")
      import :: c_float, c_int16_t
      integer(c_int16_t), intent(inout) :: i1, i2
    end function
    real(c_float) function for_jran2_(i1, i2) bind(C, name="for_jran2_")
      import :: c_float, c_int16_t
      integer(c_int16_t), intent(inout) :: i1, i2
    end function

    ! RANDOM(x) and SEED(s) (SEED(-1) seeds from the clock), and the
    ! generator beneath them.
    subroutine RANDOM(x) bind(C, name="RANDOM")
      import :: c_float
      real(c_float), intent(out) :: x
    end subroutine
    subroutine SEED(s) bind(C, name="SEED")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: s
    end subroutine
    integer(c_int32_t) function ffirand() bind(C, name="__FFirand")
      import :: c_int32_t
    end function
    real(c_float) function fffrand() bind(C, name="__FFfrand")
      import :: c_float
    end function
    real(c_double) function ffdrand() bind(C, name="__FFdrand")
      import :: c_double
    end function
    integer(c_int32_t) function ffgetseed() bind(C, name="__FFgetseed")
      import :: c_int32_t
    end function
    subroutine ffsetseed(s) bind(C, name="__FFsetseed")
      import :: c_int32_t
      integer(c_int32_t), value :: s
    end subroutine
    subroutine ffresetseed() bind(C, name="__FFresetseed")
    end subroutine

    ! Between IEEE and the foreign floating-point formats: the value at in
    ! goes converted to out. The plain form takes the options by value, the
    ! form ending in "_" by reference.
    integer(c_int32_t) function cvt_ieee_single_to_mor_f(in, options, out) &
        bind(C, name="cvt_ieee_single_to_mor_f")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_single_to_mor_f_(in, options, out) &
        bind(C, name="cvt_ieee_single_to_mor_f_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_double_to_mor_d(in, options, out) &
        bind(C, name="cvt_ieee_double_to_mor_d")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_double_to_mor_d_(in, options, out) &
        bind(C, name="cvt_ieee_double_to_mor_d_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_double_to_mor_g(in, options, out) &
        bind(C, name="cvt_ieee_double_to_mor_g")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_double_to_mor_g_(in, options, out) &
        bind(C, name="cvt_ieee_double_to_mor_g_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_double_to_mor_h(in, options, out) &
        bind(C, name="cvt_ieee_double_to_mor_h")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_double_to_mor_h_(in, options, out) &
        bind(C, name="cvt_ieee_double_to_mor_h_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_mor_f_to_ieee_single(in, options, out) &
        bind(C, name="cvt_mor_f_to_ieee_single")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_mor_f_to_ieee_single_(in, options, out) &
        bind(C, name="cvt_mor_f_to_ieee_single_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_mor_d_to_ieee_double(in, options, out) &
        bind(C, name="cvt_mor_d_to_ieee_double")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_mor_d_to_ieee_double_(in, options, out) &
        bind(C, name="cvt_mor_d_to_ieee_double_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_mor_g_to_ieee_double(in, options, out) &
        bind(C, name="cvt_mor_g_to_ieee_double")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_mor_g_to_ieee_double_(in, options, out) &
        bind(C, name="cvt_mor_g_to_ieee_double_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_mor_h_to_ieee_double(in, options, out) &
        bind(C, name="cvt_mor_h_to_ieee_double")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_mor_h_to_ieee_double_(in, options, out) &
        bind(C, name="cvt_mor_h_to_ieee_double_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_single_to_ibm_short(in, options, out) &
        bind(C, name="cvt_ieee_single_to_ibm_short")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_single_to_ibm_short_(in, options, out) &
        bind(C, name="cvt_ieee_single_to_ibm_short_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_double_to_ibm_long(in, options, out) &
        bind(C, name="cvt_ieee_double_to_ibm_long")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_double_to_ibm_long_(in, options, out) &
        bind(C, name="cvt_ieee_double_to_ibm_long_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ibm_short_to_ieee_single(in, options, out) &
        bind(C, name="cvt_ibm_short_to_ieee_single")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ibm_short_to_ieee_single_(in, options, out) &
        bind(C, name="cvt_ibm_short_to_ieee_single_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ibm_long_to_ieee_double(in, options, out) &
        bind(C, name="cvt_ibm_long_to_ieee_double")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ibm_long_to_ieee_double_(in, options, out) &
        bind(C, name="cvt_ibm_long_to_ieee_double_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_single_to_cray(in, options, out) &
        bind(C, name="cvt_ieee_single_to_cray")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_single_to_cray_(in, options, out) &
        bind(C, name="cvt_ieee_single_to_cray_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_double_to_cray(in, options, out) &
        bind(C, name="cvt_ieee_double_to_cray")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_ieee_double_to_cray_(in, options, out) &
        bind(C, name="cvt_ieee_double_to_cray_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_cray_to_ieee_single(in, options, out) &
        bind(C, name="cvt_cray_to_ieee_single")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_cray_to_ieee_single_(in, options, out) &
        bind(C, name="cvt_cray_to_ieee_single_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_cray_to_ieee_double(in, options, out) &
        bind(C, name="cvt_cray_to_ieee_double")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), value :: options
      type(*) :: out
    end function
    integer(c_int32_t) function cvt_cray_to_ieee_double_(in, options, out) &
        bind(C, name="cvt_cray_to_ieee_double_")
      import :: c_int32_t
      type(*), intent(in) :: in
      integer(c_int32_t), intent(in) :: options
      type(*) :: out
    end function
  end interface

  ! ---- The C side of the procedures below --------------------------------

  interface
    type(c_ptr) function zr_c_zetrun_version() bind(C, name="zetrun_version")
      import :: c_ptr
    end function
    integer(c_size_t) function zr_c_strlen(s) bind(C, name="strlen")
      import :: c_ptr, c_size_t
      type(c_ptr), value :: s
    end function

    type(c_ptr) function zr_c_getcharqq(result, result_length) bind(C, name="GETCHARQQ")
      import :: c_char, c_intptr_t, c_ptr
      character(kind=c_char), intent(out) :: result(*)
      integer(c_intptr_t), value :: result_length
    end function
    integer(c_int32_t) function zr_c_peekcharqq() bind(C, name="PEEKCHARQQ")
      import :: c_int32_t
    end function
    integer(c_int32_t) function zr_c_getstrqq(buffer, length) bind(C, name="GETSTRQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_intptr_t), value :: length
    end function

    integer(c_int32_t) function zr_c_fullpathqq(name, name_length, pathbuf, pathbuf_length) &
        bind(C, name="FULLPATHQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: name(*)
      integer(c_intptr_t), value :: name_length
      character(kind=c_char), intent(inout) :: pathbuf(*)
      integer(c_intptr_t), value :: pathbuf_length
    end function
    integer(c_int32_t) function zr_c_splitpathqq(path, path_length, drive, drive_length, &
        dir, dir_length, name, name_length, ext, ext_length) bind(C, name="SPLITPATHQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: path(*)
      integer(c_intptr_t), value :: path_length
      character(kind=c_char), intent(inout) :: drive(*)
      integer(c_intptr_t), value :: drive_length
      character(kind=c_char), intent(inout) :: dir(*)
      integer(c_intptr_t), value :: dir_length
      character(kind=c_char), intent(inout) :: name(*)
      integer(c_intptr_t), value :: name_length
      character(kind=c_char), intent(inout) :: ext(*)
      integer(c_intptr_t), value :: ext_length
    end function
    ! CHANGEDIRQQ, MAKEDIRQQ, DELDIRQQ, CHANGEDRIVEQQ, SETENVQQ, SYSTEMQQ,
    ! DELFILESQQ: one CHARACTER argument.
    integer(c_int32_t) function zr_c_changedirqq(text, text_length) bind(C, name="CHANGEDIRQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_intptr_t), value :: text_length
    end function
    integer(c_int32_t) function zr_c_makedirqq(text, text_length) bind(C, name="MAKEDIRQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_intptr_t), value :: text_length
    end function
    integer(c_int32_t) function zr_c_deldirqq(text, text_length) bind(C, name="DELDIRQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_intptr_t), value :: text_length
    end function
    integer(c_int32_t) function zr_c_changedriveqq(text, text_length) &
        bind(C, name="CHANGEDRIVEQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_intptr_t), value :: text_length
    end function
    integer(c_int32_t) function zr_c_setenvqq(text, text_length) bind(C, name="SETENVQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_intptr_t), value :: text_length
    end function
    integer(c_int32_t) function zr_c_systemqq(text, text_length) bind(C, name="SYSTEMQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_intptr_t), value :: text_length
    end function
    integer(c_int32_t) function zr_c_delfilesqq(text, text_length) bind(C, name="DELFILESQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_intptr_t), value :: text_length
    end function
    integer(c_int32_t) function zr_c_getdrivedirqq(drivedir, drivedir_length) &
        bind(C, name="GETDRIVEDIRQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(inout) :: drivedir(*)
      integer(c_intptr_t), value :: drivedir_length
    end function
    type(c_ptr) function zr_c_getdrivesqq(result, result_length) bind(C, name="GETDRIVESQQ")
      import :: c_char, c_intptr_t, c_ptr
      character(kind=c_char), intent(out) :: result(*)
      integer(c_intptr_t), value :: result_length
    end function
    integer(c_int32_t) function zr_c_getdrivesizeqq(drive, drive_length, total, avail) &
        bind(C, name="GETDRIVESIZEQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: drive(*)
      integer(c_intptr_t), value :: drive_length
      integer(c_int32_t), intent(out) :: total, avail
    end function
    integer(c_int32_t) function zr_c_getfileinfoqq(files, files_length, buffer, handle) &
        bind(C, name="GETFILEINFOQQ")
      import :: c_char, c_intptr_t, c_int32_t, zr_c_file_info
      character(kind=c_char), intent(in) :: files(*)
      integer(c_intptr_t), value :: files_length
      type(zr_c_file_info), intent(inout) :: buffer
      integer(c_int32_t), intent(inout) :: handle
    end function
    integer(c_int32_t) function zr_c_setfiletimeqq(file, file_length, timedate) &
        bind(C, name="SETFILETIMEQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: file(*)
      integer(c_intptr_t), value :: file_length
      integer(c_int32_t), intent(in) :: timedate
    end function
    integer(c_int32_t) function zr_c_setfileaccessqq(file, file_length, access) &
        bind(C, name="SETFILEACCESSQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: file(*)
      integer(c_intptr_t), value :: file_length
      integer(c_int32_t), intent(in) :: access
    end function
    integer(c_int32_t) function zr_c_renamefileqq(from, from_length, to, to_length) &
        bind(C, name="RENAMEFILEQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: from(*), to(*)
      integer(c_intptr_t), value :: from_length, to_length
    end function
    integer(c_int32_t) function zr_c_findfileqq(filename, filename_length, varname, &
        varname_length, pathbuf, pathbuf_length) bind(C, name="FINDFILEQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: filename(*), varname(*)
      integer(c_intptr_t), value :: filename_length, varname_length
      character(kind=c_char), intent(inout) :: pathbuf(*)
      integer(c_intptr_t), value :: pathbuf_length
    end function
    integer(c_int32_t) function zr_c_commitqq(unit) bind(C, name="COMMITQQ")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: unit
    end function

    integer(c_int32_t) function zr_c_getenvqq(varname, varname_length, value, value_length) &
        bind(C, name="GETENVQQ")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(in) :: varname(*)
      integer(c_intptr_t), value :: varname_length
      character(kind=c_char), intent(inout) :: value(*)
      integer(c_intptr_t), value :: value_length
    end function
    integer(c_int16_t) function zr_c_runqq(filename, filename_length, commandline, &
        commandline_length) bind(C, name="RUNQQ")
      import :: c_char, c_intptr_t, c_int16_t
      character(kind=c_char), intent(in) :: filename(*), commandline(*)
      integer(c_intptr_t), value :: filename_length, commandline_length
    end function
    subroutine zr_c_seterrormodeqq(pmode) bind(C, name="SETERRORMODEQQ")
      import :: c_int32_t
      integer(c_int32_t), intent(in) :: pmode
    end subroutine
    subroutine zr_c_getarg(n, buffer, buffer_length, status) bind(C, name="GETARG")
      import :: c_char, c_intptr_t, c_int16_t
      integer(c_int16_t), intent(in) :: n
      character(kind=c_char), intent(inout) :: buffer(*)
      integer(c_intptr_t), value :: buffer_length
      integer(c_int16_t), intent(out), optional :: status
    end subroutine

    integer(c_int32_t) function zr_c_settim(hour, minute, second, hundredths) &
        bind(C, name="SETTIM")
      import :: c_int16_t, c_int32_t
      integer(c_int16_t), intent(in) :: hour, minute, second, hundredths
    end function
    integer(c_int32_t) function zr_c_setdat(year, month, day) bind(C, name="SETDAT")
      import :: c_int16_t, c_int32_t
      integer(c_int16_t), intent(in) :: year, month, day
    end function
    subroutine zr_c_outtext(text, text_length) bind(C, name="_fq_outtext")
      import :: c_char, c_intptr_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_intptr_t), value :: text_length
    end subroutine

    subroutine zr_c_for_date_and_time(date, date_len, time, time_len, zone, zone_len, &
        values, kind) bind(C, name="for_date_and_time")
      import :: c_char, c_intptr_t, c_int32_t
      character(kind=c_char), intent(out), optional :: date(*), time(*), zone(*)
      integer(c_intptr_t), value :: date_len, time_len, zone_len
      integer(c_int32_t), intent(out), optional :: values(*)
      integer(c_int32_t), value :: kind
    end subroutine
    subroutine zr_c_for_date(buffer, length) bind(C, name="for_date")
      import :: c_char, c_intptr_t
      character(kind=c_char), intent(out) :: buffer(*)
      integer(c_intptr_t), value :: length
    end subroutine
    subroutine zr_c_for_time(buffer, length) bind(C, name="for_time")
      import :: c_char, c_intptr_t
      character(kind=c_char), intent(out) :: buffer(*)
      integer(c_intptr_t), value :: length
    end subroutine
    subroutine zr_c_for_date_numeric(buffer) bind(C, name="for_date_numeric")
      import :: c_char
      character(kind=c_char), intent(out) :: buffer(*)
    end subroutine
    subroutine zr_c_for_time_numeric(buffer) bind(C, name="for_time_numeric")
      import :: c_char
      character(kind=c_char), intent(out) :: buffer(*)
    end subroutine

    ! Text conversions: the field or text and its width.
    integer(c_int32_t) function zr_c_cvt_integer_to_text(value, width, min_digits, options, &
        field) bind(C, name="cvt_integer_to_text")
      import :: c_char, c_int32_t
      integer(c_int32_t), value :: value, width, min_digits, options
      character(kind=c_char), intent(inout) :: field(*)
    end function
    integer(c_int32_t) function zr_c_cvt_integer64_to_text(value, width, min_digits, &
        options, field) bind(C, name="cvt_integer64_to_text")
      import :: c_char, c_int32_t, c_int64_t
      integer(c_int64_t), value :: value
      integer(c_int32_t), value :: width, min_digits, options
      character(kind=c_char), intent(inout) :: field(*)
    end function
    integer(c_int32_t) function zr_c_cvt_unsigned_to_text(value, width, radix, min_digits, &
        field) bind(C, name="cvt_unsigned_to_text")
      import :: c_char, c_int32_t
      integer(c_int32_t), value :: value, width, radix, min_digits
      character(kind=c_char), intent(inout) :: field(*)
    end function
    integer(c_int32_t) function zr_c_cvt_unsigned64_to_text(value, width, radix, &
        min_digits, field) bind(C, name="cvt_unsigned64_to_text")
      import :: c_char, c_int32_t, c_int64_t
      integer(c_int64_t), value :: value
      integer(c_int32_t), value :: width, radix, min_digits
      character(kind=c_char), intent(inout) :: field(*)
    end function
    integer(c_int32_t) function zr_c_cvt_boolean_to_text(value, width, options, field) &
        bind(C, name="cvt_boolean_to_text")
      import :: c_char, c_int32_t
      integer(c_int32_t), value :: value, width, options
      character(kind=c_char), intent(inout) :: field(*)
    end function
    integer(c_int32_t) function zr_c_cvt_boolean64_to_text(value, width, options, field) &
        bind(C, name="cvt_boolean64_to_text")
      import :: c_char, c_int32_t, c_int64_t
      integer(c_int64_t), value :: value
      integer(c_int32_t), value :: width, options
      character(kind=c_char), intent(inout) :: field(*)
    end function
    integer(c_int32_t) function zr_c_cvt_data_to_text(storage, width, size, radix, &
        min_digits, field) bind(C, name="cvt_data_to_text")
      import :: c_char, c_int32_t
      type(*), intent(in) :: storage
      integer(c_int32_t), value :: width, size, radix, min_digits
      character(kind=c_char), intent(inout) :: field(*)
    end function
    integer(c_int32_t) function zr_c_cvt_data64_to_text(storage, width, size, radix, &
        min_digits, field) bind(C, name="cvt_data64_to_text")
      import :: c_char, c_int32_t
      type(*), intent(in) :: storage
      integer(c_int32_t), value :: width, size, radix, min_digits
      character(kind=c_char), intent(inout) :: field(*)
    end function

    integer(c_int32_t) function zr_c_cvt_text_to_integer(text, length, options, result) &
        bind(C, name="cvt_text_to_integer")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length, options
      integer(c_int32_t), intent(out) :: result
    end function
    integer(c_int32_t) function zr_c_cvt_text_to_integer64(text, length, options, result) &
        bind(C, name="cvt_text_to_integer64")
      import :: c_char, c_int32_t, c_int64_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length, options
      integer(c_int64_t), intent(out) :: result
    end function
    integer(c_int32_t) function zr_c_cvt_text_to_unsigned(text, length, radix, options, &
        result) bind(C, name="cvt_text_to_unsigned")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length, radix, options
      integer(c_int32_t), intent(out) :: result
    end function
    integer(c_int32_t) function zr_c_cvt_text_to_unsigned64(text, length, radix, options, &
        result) bind(C, name="cvt_text_to_unsigned64")
      import :: c_char, c_int32_t, c_int64_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length, radix, options
      integer(c_int64_t), intent(out) :: result
    end function
    integer(c_int32_t) function zr_c_cvt_text_to_boolean(text, length, options, result) &
        bind(C, name="cvt_text_to_boolean")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length, options
      integer(c_int32_t), intent(out) :: result
    end function
    integer(c_int32_t) function zr_c_cvt_text_to_boolean64(text, length, options, result) &
        bind(C, name="cvt_text_to_boolean64")
      import :: c_char, c_int32_t, c_int64_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length, options
      integer(c_int64_t), intent(out) :: result
    end function
    integer(c_int32_t) function zr_c_cvt_text_to_data(text, length, size, radix, options, &
        storage) bind(C, name="cvt_text_to_data")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length, size, radix, options
      type(*) :: storage
    end function
    integer(c_int32_t) function zr_c_cvt_text_to_data64(text, length, size, radix, options, &
        storage) bind(C, name="cvt_text_to_data64")
      import :: c_char, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length, size, radix, options
      type(*) :: storage
    end function

    integer(c_int32_t) function zr_c_cvt_ieee_s_to_text(value, width, scale, digits, &
        int_limit, exp_digits, options, field) bind(C, name="cvt_ieee_s_to_text")
      import :: c_char, c_float, c_int32_t
      real(c_float), intent(in) :: value
      integer(c_int32_t), value :: width, scale, digits, int_limit, exp_digits, options
      character(kind=c_char), intent(inout) :: field(*)
    end function
    integer(c_int32_t) function zr_c_cvt_ieee_t_to_text(value, width, scale, digits, &
        int_limit, exp_digits, options, field) bind(C, name="cvt_ieee_t_to_text")
      import :: c_char, c_double, c_int32_t
      real(c_double), intent(in) :: value
      integer(c_int32_t), value :: width, scale, digits, int_limit, exp_digits, options
      character(kind=c_char), intent(inout) :: field(*)
    end function
    integer(c_int32_t) function zr_c_cvt_text_to_ieee_s(text, length, k, d, options, result) &
        bind(C, name="cvt_text_to_ieee_s")
      import :: c_char, c_float, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length, k, d, options
      real(c_float), intent(out) :: result
    end function
    integer(c_int32_t) function zr_c_cvt_text_to_ieee_t(text, length, k, d, options, result) &
        bind(C, name="cvt_text_to_ieee_t")
      import :: c_char, c_double, c_int32_t
      character(kind=c_char), intent(in) :: text(*)
      integer(c_int32_t), value :: length, k, d, options
      real(c_double), intent(out) :: result
    end function
  end interface

  interface GETARG
    module procedure zr_getarg_2, zr_getarg_4
  end interface

contains

  ! ---- Version -------------------------------------------------------------

  ! The running library's version, "major.minor.patch".
  function zetrun_version() result(version)
    character(:), allocatable :: version
    type(c_ptr) :: p
    character(kind=c_char), pointer :: text(:)
    integer :: n, i
    p = zr_c_zetrun_version()
    n = 0
    if (c_associated(p)) n = int(zr_c_strlen(p))
    allocate(character(n) :: version)
    if (n == 0) return
    call c_f_pointer(p, text, [n])
    do i = 1, n
      version(i:i) = text(i)
    end do
  end function

  ! ---- Console -------------------------------------------------------------

  ! One key without echo; extended keys arrive in two calls, the first giving
  ! char(0) or char(224).
  character function GETCHARQQ()
    character(kind=c_char) :: key(1)
    type(c_ptr) :: p
    p = zr_c_getcharqq(key, 1_c_intptr_t)
    GETCHARQQ = key(1)
  end function

  logical function PEEKCHARQQ()
    PEEKCHARQQ = zr_c_peekcharqq() /= 0
  end function

  ! Reads a line from unit 5; returns the count of characters kept.
  integer(4) function GETSTRQQ(buffer)
    character(*), intent(inout) :: buffer
    GETSTRQQ = zr_c_getstrqq(buffer, len(buffer, c_intptr_t))
  end function

  ! ---- Files and directories -------------------------------------------------

  ! The absolute name of name into pathbuf (blank-padded); returns the full
  ! length, 0 on failure.
  integer(4) function FULLPATHQQ(name, pathbuf)
    character(*), intent(in) :: name
    character(*), intent(inout) :: pathbuf
    FULLPATHQQ = zr_c_fullpathqq(name, len(name, c_intptr_t), pathbuf, len(pathbuf, c_intptr_t))
  end function

  ! Returns the length of the directory part.
  integer(4) function SPLITPATHQQ(path, drive, dir, name, ext)
    character(*), intent(in) :: path
    character(*), intent(inout) :: drive, dir, name, ext
    SPLITPATHQQ = zr_c_splitpathqq(path, len(path, c_intptr_t), drive, len(drive, c_intptr_t), &
      dir, len(dir, c_intptr_t), name, len(name, c_intptr_t), ext, len(ext, c_intptr_t))
  end function

  logical function CHANGEDIRQQ(dir)
    character(*), intent(in) :: dir
    CHANGEDIRQQ = zr_c_changedirqq(dir, len(dir, c_intptr_t)) /= 0
  end function

  logical function MAKEDIRQQ(dir)
    character(*), intent(in) :: dir
    MAKEDIRQQ = zr_c_makedirqq(dir, len(dir, c_intptr_t)) /= 0
  end function

  logical function DELDIRQQ(dir)
    character(*), intent(in) :: dir
    DELDIRQQ = zr_c_deldirqq(dir, len(dir, c_intptr_t)) /= 0
  end function

  integer(4) function GETDRIVEDIRQQ(drivedir)
    character(*), intent(inout) :: drivedir
    GETDRIVEDIRQQ = zr_c_getdrivedirqq(drivedir, len(drivedir, c_intptr_t))
  end function

  logical function CHANGEDRIVEQQ(drive)
    character(*), intent(in) :: drive
    CHANGEDRIVEQQ = zr_c_changedriveqq(drive, len(drive, c_intptr_t)) /= 0
  end function

  ! Position i holds the letter of drive i when it exists: only C does.
  character(26) function GETDRIVESQQ()
    character(kind=c_char) :: drives(26)
    type(c_ptr) :: p
    integer :: i
    p = zr_c_getdrivesqq(drives, 26_c_intptr_t)
    do i = 1, 26
      GETDRIVESQQ(i:i) = drives(i)
    end do
  end function

  logical function GETDRIVESIZEQQ(drive, total, avail)
    character(*), intent(in) :: drive
    integer(4), intent(out) :: total, avail
    GETDRIVESIZEQQ = zr_c_getdrivesizeqq(drive, len(drive, c_intptr_t), total, avail) /= 0
  end function

  ! handle = FILE_FIRST starts a search for the pattern files and fills in
  ! the first match; later calls with the handle it received give the next.
  ! Returns the length of the match's name, 0 when there is none (handle
  ! then FILE_LAST, or FILE_ERROR after an error).
  integer(4) function GETFILEINFOQQ(files, buffer, handle)
    character(*), intent(in) :: files
    type(file_info), intent(inout) :: buffer
    integer(4), intent(inout) :: handle
    type(zr_c_file_info) :: record
    integer :: i
    GETFILEINFOQQ = zr_c_getfileinfoqq(files, len(files, c_intptr_t), record, handle)
    buffer%creation = record%creation
    buffer%lastwrite = record%lastwrite
    buffer%lastaccess = record%lastaccess
    buffer%length = record%length
    buffer%permit = record%permit
    do i = 1, 255
      buffer%name(i:i) = record%name(i)
    end do
  end function

  ! timedate is a packed time (PACKTIMEQQ), -1 for now.
  logical function SETFILETIMEQQ(file, timedate)
    character(*), intent(in) :: file
    integer(4), intent(in) :: timedate
    SETFILETIMEQQ = zr_c_setfiletimeqq(file, len(file, c_intptr_t), timedate) /= 0
  end function

  logical function SETFILEACCESSQQ(file, access)
    character(*), intent(in) :: file
    integer(4), intent(in) :: access
    SETFILEACCESSQQ = zr_c_setfileaccessqq(file, len(file, c_intptr_t), access) /= 0
  end function

  ! Does not replace an existing file.
  logical function RENAMEFILEQQ(from, to)
    character(*), intent(in) :: from, to
    RENAMEFILEQQ = zr_c_renamefileqq(from, len(from, c_intptr_t), to, len(to, c_intptr_t)) /= 0
  end function

  ! Returns the count of files deleted.
  integer(4) function DELFILESQQ(files)
    character(*), intent(in) :: files
    DELFILESQQ = zr_c_delfilesqq(files, len(files, c_intptr_t))
  end function

  ! Looks for filename in the current directory, then in the directories
  ! listed in the environment variable varname; returns the length of the
  ! name found, 0 when there is none.
  integer(4) function FINDFILEQQ(filename, varname, pathbuf)
    character(*), intent(in) :: filename, varname
    character(*), intent(inout) :: pathbuf
    FINDFILEQQ = zr_c_findfileqq(filename, len(filename, c_intptr_t), varname, &
      len(varname, c_intptr_t), pathbuf, len(pathbuf, c_intptr_t))
  end function

  logical function COMMITQQ(unit)
    integer(4), intent(in) :: unit
    COMMITQQ = zr_c_commitqq(unit) /= 0
  end function

  ! ---- Environment, other programs ---------------------------------------

  ! The value of varname (upper-cased) into value; returns its full length,
  ! 0 when it is not set.
  integer(4) function GETENVQQ(varname, value)
    character(*), intent(in) :: varname
    character(*), intent(inout) :: value
    GETENVQQ = zr_c_getenvqq(varname, len(varname, c_intptr_t), value, len(value, c_intptr_t))
  end function

  ! "NAME=value" sets, "NAME=" removes.
  logical function SETENVQQ(text)
    character(*), intent(in) :: text
    SETENVQQ = zr_c_setenvqq(text, len(text, c_intptr_t)) /= 0
  end function

  ! Runs filename with the words of commandline as arguments and waits;
  ! returns its exit code, or -1 when it cannot be started.
  integer(2) function RUNQQ(filename, commandline)
    character(*), intent(in) :: filename, commandline
    RUNQQ = zr_c_runqq(filename, len(filename, c_intptr_t), commandline, &
      len(commandline, c_intptr_t))
  end function

  ! Runs the command line through the shell.
  logical function SYSTEMQQ(commandline)
    character(*), intent(in) :: commandline
    SYSTEMQQ = zr_c_systemqq(commandline, len(commandline, c_intptr_t)) /= 0
  end function

  subroutine SETERRORMODEQQ(pmode)
    logical, intent(in) :: pmode
    integer(c_int32_t) :: word
    word = 0
    if (pmode) word = -1
    call zr_c_seterrormodeqq(word)
  end subroutine

  ! Argument n (0 is the program name) into buffer and its length into
  ! status; status -1 and buffer unchanged when there is no argument n.
  subroutine zr_getarg_2(n, buffer, status)
    integer(2), intent(in) :: n
    character(*), intent(inout) :: buffer
    integer(2), intent(out), optional :: status
    call zr_c_getarg(n, buffer, len(buffer, c_intptr_t), status)
  end subroutine

  subroutine zr_getarg_4(n, buffer, status)
    integer(4), intent(in) :: n
    character(*), intent(inout) :: buffer
    integer(4), intent(out), optional :: status
    integer(c_int16_t) :: n2, status2
    ! An n beyond INTEGER(2) names no argument.
    n2 = -1
    if (n >= 0 .and. n <= huge(n2)) n2 = int(n, c_int16_t)
    call zr_c_getarg(n2, buffer, len(buffer, c_intptr_t), status2)
    if (present(status)) status = status2
  end subroutine

  ! ---- The clock -------------------------------------------------------------

  logical function SETTIM(hour, minute, second, hundredths)
    integer(2), intent(in) :: hour, minute, second, hundredths
    SETTIM = zr_c_settim(hour, minute, second, hundredths) /= 0
  end function

  logical function SETDAT(year, month, day)
    integer(2), intent(in) :: year, month, day
    SETDAT = zr_c_setdat(year, month, day) /= 0
  end function

  subroutine OUTTEXT(text)
    character(*), intent(in) :: text
    call zr_c_outtext(text, len(text, c_intptr_t))
  end subroutine

  ! ---- Time and date -----------------------------------------------------

  ! DATE_AND_TIME: date CCYYMMDD (8 characters at least), time hhmmss.sss
  ! (10), zone +hhmm (5); values year, month, day, zone offset in minutes,
  ! hour, minute, second, milliseconds. Any argument may be left out.
  subroutine for_date_and_time(date, time, zone, values)
    character(*), intent(out), optional :: date, time, zone
    integer(4), intent(out), optional :: values(8)
    integer(c_intptr_t) :: date_len, time_len, zone_len
    date_len = 0
    time_len = 0
    zone_len = 0
    if (present(date)) date_len = len(date, c_intptr_t)
    if (present(time)) time_len = len(time, c_intptr_t)
    if (present(zone)) zone_len = len(zone, c_intptr_t)
    call zr_c_for_date_and_time(date, date_len, time, time_len, zone, zone_len, values, 4_c_int32_t)
  end subroutine

  ! DATE (dd-MMM-yy) and TIME (hh:mm:ss), cut or blank-filled to the length
  ! of buffer; the _numeric forms fill exactly 9 and 8 characters.
  subroutine for_date(buffer)
    character(*), intent(out) :: buffer
    call zr_c_for_date(buffer, len(buffer, c_intptr_t))
  end subroutine

  subroutine for_time(buffer)
    character(*), intent(out) :: buffer
    call zr_c_for_time(buffer, len(buffer, c_intptr_t))
  end subroutine

  subroutine for_date_numeric(buffer)
    character(9), intent(out) :: buffer
    call zr_c_for_date_numeric(buffer)
  end subroutine

  subroutine for_time_numeric(buffer)
    character(8), intent(out) :: buffer
    call zr_c_for_time_numeric(buffer)
  end subroutine

  ! ---- Text conversions ----------------------------------------------------
  ! Output fills all of field, right-justified (asterisks and result 2 when
  ! the value does not fit); input reads all of text. The results are those
  ! of include/zetrun/cvt_*.h.

  integer(4) function cvt_integer_to_text(value, min_digits, options, field)
    integer(4), intent(in) :: value, min_digits, options
    character(*), intent(inout) :: field
    cvt_integer_to_text = zr_c_cvt_integer_to_text(value, len(field), min_digits, options, field)
  end function

  integer(4) function cvt_integer64_to_text(value, min_digits, options, field)
    integer(8), intent(in) :: value
    integer(4), intent(in) :: min_digits, options
    character(*), intent(inout) :: field
    cvt_integer64_to_text = zr_c_cvt_integer64_to_text(value, len(field), min_digits, options, &
      field)
  end function

  ! value's bits as an unsigned number in radix 2, 8, 10 or 16.
  integer(4) function cvt_unsigned_to_text(value, radix, min_digits, field)
    integer(4), intent(in) :: value, radix, min_digits
    character(*), intent(inout) :: field
    cvt_unsigned_to_text = zr_c_cvt_unsigned_to_text(value, len(field), radix, min_digits, field)
  end function

  integer(4) function cvt_unsigned64_to_text(value, radix, min_digits, field)
    integer(8), intent(in) :: value
    integer(4), intent(in) :: radix, min_digits
    character(*), intent(inout) :: field
    cvt_unsigned64_to_text = zr_c_cvt_unsigned64_to_text(value, len(field), radix, min_digits, &
      field)
  end function

  integer(4) function cvt_boolean_to_text(value, options, field)
    integer(4), intent(in) :: value, options
    character(*), intent(inout) :: field
    cvt_boolean_to_text = zr_c_cvt_boolean_to_text(value, len(field), options, field)
  end function

  integer(4) function cvt_boolean64_to_text(value, options, field)
    integer(8), intent(in) :: value
    integer(4), intent(in) :: options
    character(*), intent(inout) :: field
    cvt_boolean64_to_text = zr_c_cvt_boolean64_to_text(value, len(field), options, field)
  end function

  ! The size bytes of storage as one unsigned little-endian number.
  integer(4) function cvt_data_to_text(storage, size, radix, min_digits, field)
    type(*), intent(in) :: storage
    integer(4), intent(in) :: size, radix, min_digits
    character(*), intent(inout) :: field
    cvt_data_to_text = zr_c_cvt_data_to_text(storage, len(field), size, radix, min_digits, field)
  end function

  integer(4) function cvt_data64_to_text(storage, size, radix, min_digits, field)
    type(*), intent(in) :: storage
    integer(4), intent(in) :: size, radix, min_digits
    character(*), intent(inout) :: field
    cvt_data64_to_text = zr_c_cvt_data64_to_text(storage, len(field), size, radix, min_digits, &
      field)
  end function

  integer(4) function cvt_text_to_integer(text, options, result)
    character(*), intent(in) :: text
    integer(4), intent(in) :: options
    integer(4), intent(out) :: result
    cvt_text_to_integer = zr_c_cvt_text_to_integer(text, len(text), options, result)
  end function

  integer(4) function cvt_text_to_integer64(text, options, result)
    character(*), intent(in) :: text
    integer(4), intent(in) :: options
    integer(8), intent(out) :: result
    cvt_text_to_integer64 = zr_c_cvt_text_to_integer64(text, len(text), options, result)
  end function

  integer(4) function cvt_text_to_unsigned(text, radix, options, result)
    character(*), intent(in) :: text
    integer(4), intent(in) :: radix, options
    integer(4), intent(out) :: result
    cvt_text_to_unsigned = zr_c_cvt_text_to_unsigned(text, len(text), radix, options, result)
  end function

  integer(4) function cvt_text_to_unsigned64(text, radix, options, result)
    character(*), intent(in) :: text
    integer(4), intent(in) :: radix, options
    integer(8), intent(out) :: result
    cvt_text_to_unsigned64 = zr_c_cvt_text_to_unsigned64(text, len(text), radix, options, result)
  end function

  integer(4) function cvt_text_to_boolean(text, options, result)
    character(*), intent(in) :: text
    integer(4), intent(in) :: options
    integer(4), intent(out) :: result
    cvt_text_to_boolean = zr_c_cvt_text_to_boolean(text, len(text), options, result)
  end function

  integer(4) function cvt_text_to_boolean64(text, options, result)
    character(*), intent(in) :: text
    integer(4), intent(in) :: options
    integer(8), intent(out) :: result
    cvt_text_to_boolean64 = zr_c_cvt_text_to_boolean64(text, len(text), options, result)
  end function

  integer(4) function cvt_text_to_data(text, size, radix, options, storage)
    character(*), intent(in) :: text
    integer(4), intent(in) :: size, radix, options
    type(*) :: storage
    cvt_text_to_data = zr_c_cvt_text_to_data(text, len(text), size, radix, options, storage)
  end function

  integer(4) function cvt_text_to_data64(text, size, radix, options, storage)
    character(*), intent(in) :: text
    integer(4), intent(in) :: size, radix, options
    type(*) :: storage
    cvt_text_to_data64 = zr_c_cvt_text_to_data64(text, len(text), size, radix, options, storage)
  end function

  ! value into field under the scale factor, the digits, the integer-digit
  ! limit (0: none), the exponent digits (0: not given) and the options of
  ! include/zetrun/cvt_real_output.h.
  integer(4) function cvt_ieee_s_to_text(value, scale, digits, int_limit, exp_digits, options, &
      field)
    real(4), intent(in) :: value
    integer(4), intent(in) :: scale, digits, int_limit, exp_digits, options
    character(*), intent(inout) :: field
    cvt_ieee_s_to_text = zr_c_cvt_ieee_s_to_text(value, len(field), scale, digits, int_limit, &
      exp_digits, options, field)
  end function

  integer(4) function cvt_ieee_t_to_text(value, scale, digits, int_limit, exp_digits, options, &
      field)
    real(8), intent(in) :: value
    integer(4), intent(in) :: scale, digits, int_limit, exp_digits, options
    character(*), intent(inout) :: field
    cvt_ieee_t_to_text = zr_c_cvt_ieee_t_to_text(value, len(field), scale, digits, int_limit, &
      exp_digits, options, field)
  end function

  ! text as a real under the scale factor k and d implied fraction digits;
  ! 0 on success, 1 otherwise (a value is stored either way).
  integer(4) function cvt_text_to_ieee_s(text, k, d, options, result)
    character(*), intent(in) :: text
    integer(4), intent(in) :: k, d, options
    real(4), intent(out) :: result
    cvt_text_to_ieee_s = zr_c_cvt_text_to_ieee_s(text, len(text), k, d, options, result)
  end function

  integer(4) function cvt_text_to_ieee_t(text, k, d, options, result)
    character(*), intent(in) :: text
    integer(4), intent(in) :: k, d, options
    real(8), intent(out) :: result
    cvt_text_to_ieee_t = zr_c_cvt_text_to_ieee_t(text, len(text), k, d, options, result)
  end function

end module zetrun
