/* zetrun: file statements (OPEN and its companions). */
#ifndef ZETRUN_IO_H
#define ZETRUN_IO_H

#include "types.h"

/* OPEN. block: the statement block (two words); unit: the unit number, by
 * value; flags: the control-flag word (bit 0: IOSTAT= or ERR= present);
 * desc, addr: the keyword list (4-byte entries: item descriptor, keyword
 * code, unused byte; a type-1 descriptor ends it) and its value list.
 * Returns 0, or the error number when bit 0 is set; without bit 0 a failure
 * is reported and a severe one ends the program. */
ZR_API int32_t for_open(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                        zr_word* addr);

/* CLOSE. Arguments as for for_open; the only keyword is 12, STATUS= (or
 * DISPOSE=) with the disposition. */
ZR_API int32_t for_close(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                         zr_word* addr);

/* BACKSPACE, REWIND and ENDFILE. block: the statement block; unit: the unit
 * number, by value; flags: the control-flag word (bit 0: IOSTAT= or ERR=
 * present). Return 0, or the error number when bit 0 is set; without bit 0
 * a failure is reported and a severe one ends the program. */
ZR_API int32_t for_backspace(zr_word* block, zr_word unit, uint32_t flags);
ZR_API int32_t for_rewind(zr_word* block, zr_word unit, uint32_t flags);
ZR_API int32_t for_endfile(zr_word* block, zr_word unit, uint32_t flags);

/* The EOF function: whether the unit stands at or after its end of file.
 * Returns 0 for false; for true 1 under the unit's true-is-one option, else
 * -1. Failures as for the statements above. */
ZR_API int32_t for_eof(zr_word* block, zr_word unit, uint32_t flags);

/* INQUIRE. unit -1 inquires by file (FILE= in the list); any other number by
 * unit. desc, addr: the specifier list, encoded as OPEN's keyword list; each
 * character specifier gives the variable that receives its answer, each
 * integer or logical one the variable's address and type. Results as for
 * for_open. */
ZR_API int32_t for_inquire(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                           zr_word* addr);

/* Statements on single records of a direct-access unit. DELETE overwrites
 * record rec with blanks (formatted) or zero bytes, whose first byte is 64
 * under the classic defaults (a removed record); FIND moves the unit to
 * record rec; both leave the associated variable at the unit's next record
 * number. UNLOCK releases the unit's record locks. Results as for the
 * statements above. */
ZR_API int32_t for_delete(zr_word* block, zr_word unit, uint32_t flags, int32_t rec);
ZR_API int32_t for_find(zr_word* block, zr_word unit, uint32_t flags, int32_t rec);
ZR_API int32_t for_unlock(zr_word* block, zr_word unit, uint32_t flags);

/* DEFINE FILE u(m, n, U, v): prepares the unconnected unit for unformatted
 * direct access with at most max_record records of 2 * length bytes and
 * the associated variable at variable (its item type code variable_type,
 * an integer type), which direct statements keep at the next record number.
 * The first READ, WRITE or FIND connects the unit; OPEN on it is refused. */
ZR_API int32_t for_define_file(zr_word* block, zr_word unit, uint32_t flags, int32_t max_record,
                               int32_t length, void* variable, int32_t variable_type);

/* FLUSH: what the unit has written goes to the system, so that other
 * processes see it; a record held open by a non-advancing WRITE goes out as
 * far as it goes. A unit that is not connected is left alone. Arguments and
 * results as for the positioning statements above. */
ZR_API int32_t for_flush(zr_word* block, zr_word unit, uint32_t flags);

/* IOMSG=: copies the message of the calling thread's last failed I/O
 * statement (the catalog text with its unit and file, as in the report
 * line after "forrtl: severe (n): ", without a line end) into the CHARACTER
 * variable message of length bytes, cut or padded with blanks. Called after
 * a statement returned nonzero; OPEN, CLOSE and INQUIRE also take the
 * variable in their lists (ZR_KEY_IOMSG) and fill it themselves. */
ZR_API void for_iomsg(char* message, zr_word length);

#endif
