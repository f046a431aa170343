! The portability routines through the module: every CHARACTER argument and
! its length reach the library in the right place, results come back padded
! or cut to the caller's variable, and LOGICAL results are proper LOGICALs.
! Runs in a directory of its own, with the arguments "alpha" "two words".
program portlib
  use zetrun
  implicit none
  integer :: failures = 0
  character(256) :: cwd, path, text
  character(3) :: short
  character(8) :: word
  character(1) :: drive
  character(16) :: dir, name, ext
  integer :: n, handle, unit
  integer(2) :: n2, status2
  integer(4) :: timedate, numbers(5), key
  integer(2) :: y, mo, d, h, mi, s
  character(3) :: names(4)
  type(file_info) :: info

  ! The command line.
  call check_int('NARGS', NARGS(), 3)
  text = 'keep'
  call GETARG(1, text, n)
  call check_text('GETARG(1)', text, 'alpha')
  call check_int('GETARG(1) status', n, 5)
  n2 = 2
  call GETARG(n2, text, status2)
  call check_text('GETARG(2_2)', text, 'two words')
  call check_int('GETARG(2_2) status', int(status2), 9)
  call GETARG(2, short, n)
  call check_text('GETARG into CHARACTER(3)', short, 'two')
  call check_int('GETARG into CHARACTER(3): full length', n, 9)
  text = 'keep'
  call GETARG(3, text, n)
  call check_text('GETARG past the last argument keeps the buffer', text, 'keep')
  call check_int('GETARG past the last argument', n, -1)
  call GETARG(1, word)
  call check_text('GETARG without status', word, 'alpha')

  ! The environment: the name is upper-cased, the value cut to the variable
  ! with its full length returned.
  call check('SETENVQQ', SETENVQQ('zr_module_var=some value'))
  call check_int('GETENVQQ', GETENVQQ('ZR_MODULE_VAR', text), 10)
  call check_text('GETENVQQ value', text, 'some value')
  call check_int('GETENVQQ into CHARACTER(3)', GETENVQQ('zr_module_var', short), 10)
  call check_text('GETENVQQ into CHARACTER(3): value', short, 'som')
  call check('SETENVQQ removes', SETENVQQ('ZR_MODULE_VAR='))
  call check_int('GETENVQQ after removal', GETENVQQ('ZR_MODULE_VAR', text), 0)
  call check('SETENVQQ without "=" fails', .not. SETENVQQ('ZR_MODULE_VAR'))

  ! Names and directories.
  call getcwd(cwd)
  ! On entry the argument names the drive; blank is the current one.
  path = ' '
  call check_int('GETDRIVEDIRQQ', GETDRIVEDIRQQ(path), len_trim(cwd))
  call check_text('GETDRIVEDIRQQ text', path, cwd)
  call check_int('FULLPATHQQ', FULLPATHQQ('sub/../file.txt', path), len_trim(cwd) + 9)
  call check_text('FULLPATHQQ text', path, trim(cwd) // '/file.txt')
  call check_int('SPLITPATHQQ', SPLITPATHQQ('/usr/lib/libx.so.6', drive, dir, name, ext), 9)
  call check_text('SPLITPATHQQ drive', drive, ' ')
  call check_text('SPLITPATHQQ dir', dir, '/usr/lib/')
  call check_text('SPLITPATHQQ name', name, 'libx.so')
  call check_text('SPLITPATHQQ ext', ext, '.6')
  call check_text('GETDRIVESQQ', GETDRIVESQQ(), '  C')
  call check('MAKEDIRQQ', MAKEDIRQQ('zr_dir'))
  call check('CHANGEDIRQQ', CHANGEDIRQQ('zr_dir   '))
  call check_int('FULLPATHQQ in the new directory', FULLPATHQQ('x', path), len_trim(cwd) + 9)
  call check_text('FULLPATHQQ in the new directory: text', path, trim(cwd) // '/zr_dir/x')
  call check('CHANGEDIRQQ back', CHANGEDIRQQ('..'))
  call check('DELDIRQQ', DELDIRQQ('zr_dir'))
  call check('DELDIRQQ of a missing directory fails', .not. DELDIRQQ('zr_dir'))
  call check_int('GETLASTERRORQQ after it (ENOENT)', GETLASTERRORQQ(), 2)
  call check('CHANGEDRIVEQQ C', CHANGEDRIVEQQ('C'))
  call check('CHANGEDRIVEQQ D fails', .not. CHANGEDRIVEQQ('D'))

  ! Files: a wildcard search, renaming, deleting.
  open(newunit=unit, file='zr_a.dat', status='replace')
  write(unit, '(a)') 'first'
  close(unit)
  open(newunit=unit, file='zr_b.dat', status='replace')
  write(unit, '(a)') 'second file'
  close(unit)
  handle = FILE_FIRST
  call check_int('GETFILEINFOQQ first match', GETFILEINFOQQ('zr_*.dat', info, handle), 8)
  call check_text('GETFILEINFOQQ first name', info%name, 'zr_a.dat')
  call check_int('GETFILEINFOQQ first length', info%length, 6)
  call check_int('GETFILEINFOQQ second match', GETFILEINFOQQ('zr_*.dat', info, handle), 8)
  call check_text('GETFILEINFOQQ second name', info%name, 'zr_b.dat')
  call check_int('GETFILEINFOQQ second length', info%length, 12)
  call check('GETFILEINFOQQ: a plain file', iand(info%permit, FILE_DIR) == 0)
  call check_int('GETFILEINFOQQ exhausted', GETFILEINFOQQ('zr_*.dat', info, handle), 0)
  call check_int('GETFILEINFOQQ exhausted: handle', handle, FILE_LAST)
  call check('RENAMEFILEQQ', RENAMEFILEQQ('zr_b.dat', 'zr_c.dat'))
  call check('RENAMEFILEQQ does not replace', .not. RENAMEFILEQQ('zr_a.dat', 'zr_c.dat'))
  call check_int('FINDFILEQQ', FINDFILEQQ('zr_c.dat', 'ZR_NO_SUCH_LIST', path), &
    len_trim(cwd) + 9)
  call check_text('FINDFILEQQ name', path, trim(cwd) // '/zr_c.dat')
  call check_int('DELFILESQQ', DELFILESQQ('zr_*.dat'), 2)

  ! Other programs.
  call check('SYSTEMQQ', SYSTEMQQ('echo from the shell > zr_sys.txt'))
  open(newunit=unit, file='zr_sys.txt', status='old')
  read(unit, '(a)') text
  close(unit, status='delete')
  call check_text('SYSTEMQQ output', text, 'from the shell')
  open(newunit=unit, file='zr_run.sh', status='replace')
  write(unit, '(a)') 'exit $(($1 + $2))'
  close(unit)
  call check_int('RUNQQ', int(RUNQQ('sh', 'zr_run.sh 3 4')), 7)
  call check_int('RUNQQ of a missing program', int(RUNQQ('/zr/no/such/program', '')), -1)

  ! Sorting and searching through addresses.
  numbers = [5, -1, 3, 9, 0]
  n = size(numbers)
  call SORTQQ(loc(numbers), n, SRT_INTEGER4)
  call check('SORTQQ INTEGER(4)', all(numbers == [-1, 0, 3, 5, 9]))
  key = 9
  call check_int('BSEARCHQQ', BSEARCHQQ(loc(key), loc(numbers), n, SRT_INTEGER4), 5)
  key = 4
  call check_int('BSEARCHQQ of a missing key', BSEARCHQQ(loc(key), loc(numbers), n, SRT_INTEGER4), 0)
  names = [character(3) :: 'pea', 'fig', 'kiw', 'ap ']
  n = size(names)
  call SORTQQ(loc(names), n, len(names))
  call check('SORTQQ CHARACTER(3)', all(names == ['ap ', 'fig', 'kiw', 'pea']))
  n = 3
  call SORTQQ(loc(numbers), n, 0)
  call check_int('SORTQQ with size 0: count', n, 0)

  ! Packed times.
  call PACKTIMEQQ(timedate, 2024_2, 2_2, 29_2, 13_2, 45_2, 30_2)
  call UNPACKTIMEQQ(timedate, y, mo, d, h, mi, s)
  call check('PACKTIMEQQ and back', all([y, mo, d, h, mi, s] == &
    [integer(2) :: 2024, 2, 29, 13, 45, 30]))
  call GETDAT(y, mo, d)
  call check('GETDAT', y >= 2024 .and. mo >= 1 .and. mo <= 12 .and. d >= 1 .and. d <= 31)

  ! A unit of the library's that is not connected (this program's own I/O is
  ! the compiler's).
  call check('COMMITQQ of an unconnected unit', .not. COMMITQQ(77))

  call check('zetrun_version', len(zetrun_version()) >= 5)

  if (failures > 0) stop 1
  print '(a)', 'portability routines: all results as expected'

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
