/* zetrun: the portability routines: console keys, files and directories,
 * drives, the environment, other programs, sorting and searching, the
 * clock, the command line, the floating-point unit's words, and character
 * access to Fortran units.
 *
 * Numbers and logicals are passed by reference; a CHARACTER argument is its
 * address followed by its length; a CHARACTER function receives the
 * result's address and length in front and returns the address. Failures
 * are reported through the result (0, .FALSE. or -1) with an error code in
 * errno, which GETLASTERRORQQ returns. LOGICAL results are -1 for .TRUE.
 * and 0 for .FALSE. */
#ifndef ZETRUN_PORTLIB_H
#define ZETRUN_PORTLIB_H

#include "types.h"

/* Console. */

/* Ends a partial line that output left on the console, then reads one key
 * without echo. Extended keys arrive in two calls, the first giving 0 or
 * 224. */
ZR_API char* GETCHARQQ(char* result, zr_word result_length);
/* .TRUE. when a key is waiting. */
ZR_API int32_t PEEKCHARQQ(void);
/* Reads a line from unit 5 into buffer: at most min(length, 127) - 2
 * characters are kept, the line feed is not. Returns the count kept. */
ZR_API int32_t GETSTRQQ(char* buffer, zr_word length);
ZR_API void BEEPQQ(const int32_t* frequency, const int32_t* duration);
ZR_API void SLEEPQQ(const int32_t* milliseconds);

/* Files and directories. The one drive is C, with its root at "/"; a name
 * that begins with another drive letter and ":" fails. */

/* The file-information record of GETFILEINFOQQ: 273 bytes. */
#define ZR_FILE_READONLY 0x01
#define ZR_FILE_HIDDEN 0x02
#define ZR_FILE_SYSTEM 0x04
#define ZR_FILE_DIR 0x10
#define ZR_FILE_ARCHIVE 0x20
typedef struct __attribute__((packed)) zr_file_info {
  int32_t creation; /* seconds since 1970, -1 when not known */
  int32_t lastwrite;
  int32_t lastaccess;
  int32_t length;
  uint16_t permit; /* the ZR_FILE_ attribute bits */
  char name[255];  /* blank-padded */
} zr_file_info;

ZR_API int32_t FULLPATHQQ(const char* name, zr_word name_length, char* pathbuf,
                          zr_word pathbuf_length);
ZR_API int32_t SPLITPATHQQ(const char* path, zr_word path_length, char* drive, zr_word drive_length,
                           char* dir, zr_word dir_length, char* name, zr_word name_length,
                           char* ext, zr_word ext_length);
ZR_API int32_t CHANGEDIRQQ(const char* dir, zr_word dir_length);
ZR_API int32_t MAKEDIRQQ(const char* dir, zr_word dir_length);
ZR_API int32_t DELDIRQQ(const char* dir, zr_word dir_length);
ZR_API int32_t GETDRIVEDIRQQ(char* drivedir, zr_word drivedir_length);
ZR_API int32_t CHANGEDRIVEQQ(const char* drive, zr_word drive_length);
ZR_API char* GETDRIVESQQ(char* result, zr_word result_length);
ZR_API int32_t GETDRIVESIZEQQ(const char* drive, zr_word drive_length, int32_t* total,
                              int32_t* avail);
/* *handle -1 starts a search and returns the first match; later calls with
 * the handle it received return the next. 0 and *handle -2 when the
 * matches are exhausted, -3 after an error. */
ZR_API int32_t GETFILEINFOQQ(const char* files, zr_word files_length, zr_file_info* buffer,
                             int32_t* handle);
/* *timedate is a packed time (PACKTIMEQQ), -1 for now. */
ZR_API int32_t SETFILETIMEQQ(const char* file, zr_word file_length, const int32_t* timedate);
ZR_API int32_t SETFILEACCESSQQ(const char* file, zr_word file_length, const int32_t* access);
/* Does not replace an existing file. */
ZR_API int32_t RENAMEFILEQQ(const char* from, zr_word from_length, const char* to,
                            zr_word to_length);
/* Deletes the matches of the pattern that are neither read-only, hidden,
 * system files nor directories; returns the count. */
ZR_API int32_t DELFILESQQ(const char* files, zr_word files_length);
/* Looks for filename in the current directory, then in the directories
 * listed in the environment variable varname. */
ZR_API int32_t FINDFILEQQ(const char* filename, zr_word filename_length, const char* varname,
                          zr_word varname_length, char* pathbuf, zr_word pathbuf_length);
/* Writes out a unit's buffered output and flushes the file to disk. */
ZR_API int32_t COMMITQQ(const int32_t* unit);

/* Environment, other programs, errors. */

ZR_API int32_t GETENVQQ(const char* varname, zr_word varname_length, char* value,
                        zr_word value_length);
/* "NAME=value" sets, "NAME=" removes; the name is upper-cased. */
ZR_API int32_t SETENVQQ(const char* text, zr_word text_length);
/* Runs filename with the words of commandline as arguments and waits;
 * returns its exit code, or -1 when it cannot be started. */
ZR_API int16_t RUNQQ(const char* filename, zr_word filename_length, const char* commandline,
                     zr_word commandline_length);
/* Runs the command line through the command interpreter. */
ZR_API int32_t SYSTEMQQ(const char* commandline, zr_word commandline_length);
ZR_API int32_t GETLASTERRORQQ(void);
ZR_API void SETERRORMODEQQ(const int32_t* pmode);
ZR_API int32_t GETCONFIGQQ(void);
ZR_API int32_t NARGS(void);
/* Argument n (0 is the program name) into buffer, its length into *status
 * (when status is not null); -1 there when there is no argument n. */
ZR_API void GETARG(const int16_t* n, char* buffer, zr_word buffer_length, int16_t* status);

/* Sorting and searching. The size is a byte length 1..0xFFFF (CHARACTER)
 * or one of these element types. */
#define ZR_SRT_REAL4 0x10000
#define ZR_SRT_REAL8 0x20000
#define ZR_SRT_CHARACTER1 0x30000
#define ZR_SRT_INTEGER2 0x40000
#define ZR_SRT_INTEGER4 0x50000
/* *adrarray holds the array's address. */
ZR_API void SORTQQ(const zr_word* adrarray, int32_t* count, const int32_t* size);
/* The 1-based index of an element equal to the key, or 0. */
ZR_API int32_t BSEARCHQQ(const zr_word* adrkey, const zr_word* adrarray, const int32_t* length,
                         const int32_t* size);

/* The clock. */

ZR_API void GETTIM(int16_t* hour, int16_t* minute, int16_t* second, int16_t* hundredths);
ZR_API void GETDAT(int16_t* year, int16_t* month, int16_t* day);
ZR_API int32_t SETTIM(const int16_t* hour, const int16_t* minute, const int16_t* second,
                      const int16_t* hundredths);
ZR_API int32_t SETDAT(const int16_t* year, const int16_t* month, const int16_t* day);
ZR_API void PACKTIMEQQ(int32_t* timedate, const int16_t* year, const int16_t* month,
                       const int16_t* day, const int16_t* hour, const int16_t* minute,
                       const int16_t* second);
ZR_API void UNPACKTIMEQQ(const int32_t* timedate, int16_t* year, int16_t* month, int16_t* day,
                         int16_t* hour, int16_t* minute, int16_t* second);

/* The x87 control word (store and load) and status word (store). */
ZR_API void SCWRQQ(uint16_t* control);
ZR_API void LCWRQQ(const uint16_t* control);
ZR_API void SSWRQQ(uint16_t* status);

/* Window routines: there are no windows; each ends the program with
 * error 655. GETHWNDQQ returns 0. */
ZR_API int32_t FOCUSQQ(const int32_t* unit);
ZR_API int32_t INQFOCUSQQ(int32_t* unit);
ZR_API zr_word GETHANDLEQQ(const int32_t* unit);
ZR_API int32_t GETUNITQQ(const zr_word* handle);
ZR_API int32_t SETWSIZEQQ(const int32_t* unit, void* window);
ZR_API int32_t GETWSIZEQQ(const int32_t* unit, const int32_t* request, void* window);
ZR_API zr_word GETHWNDQQ(const int32_t* unit);
ZR_API void _FQclearscreen(const int16_t* area);
ZR_API int16_t _FQdisplaycursor(const int16_t* toggle);
ZR_API void _FQscrolltextwindow(const int16_t* rows);
ZR_API void _fq_outtext(const char* text, zr_word text_length);
ZR_API void _fq_gettextposition(void* position);
ZR_API void _fq_settextposition(const int16_t* row, const int16_t* column, void* position);

/* Character access to Fortran units (arguments by value). */

/* The unit's file handle, -1 when not connected; the file name goes into
 * name when it is shorter than *length, which then receives its length. */
ZR_API int32_t __msportlib_d_gethandle(int32_t unit, char* name, int32_t* length);
/* The unit's byte position, -1 when not connected. */
ZR_API long __msportlib_d_curpos(int32_t unit);
/* Moves the unit to offset from origin (0 start, 1 current, 2 end).
 * Returns 0, or -1. */
ZR_API int32_t __msportlib_d_fseek(int32_t unit, long offset, int32_t origin);
/* The unit's next byte (0..255), -2 at end of file, -1 on failure. */
ZR_API int32_t __msportlib_d_readchar(int32_t unit);
/* Puts a byte into the unit's output record; a line feed ends it. Returns
 * the byte, or -1. */
ZR_API int32_t __msportlib_d_writechar(int32_t unit, int32_t character);

#endif
