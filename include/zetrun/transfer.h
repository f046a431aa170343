/* zetrun: data-transfer statements (READ, WRITE, PRINT, ENCODE, DECODE).
 *
 * A statement is one call of its entry point followed, when its items do not
 * all fit in that call, by calls of the continuation entry point (_xmit).
 * Every entry point returns 0, or, when control-flag bit 0 (IOSTAT= or ERR=)
 * is set, the error number of a failure (-1 end of file, -2 end of record
 * when END=, EOR= or IOSTAT= ask for them); without bit 0 a failure is
 * reported on the standard error stream and a severe one ends the program.
 *
 * Common arguments:
 *   block   the statement block (at least two words; word 1 holds the unit
 *           while the statement runs, continuation calls find it there)
 *   unit    the unit number, by value
 *   flags   the control-flag word; besides the options every statement
 *           copies, formatted statements read bit 3 (0x8, the format is
 *           text to compile), bit 7 (0x80, internal READ: blanks are
 *           zeros), bit 18 (0x40000, standard semantics), bit 19 (0x80000,
 *           an ADVANCE= value is the first item), bit 20 (0x100000, READ: a
 *           SIZE= integer variable follows it), bit 21 (0x200000, EOR=),
 *           bit 24 (0x1000000, mismatched numeric items are reinterpreted)
 *           and bit 25 (0x2000000, output conversion errors are returned
 *           without a message)
 *   desc    the descriptor list (2-byte item descriptors: type code, address
 *           form); type 2 ends the call, type 1 the statement
 *   addr    the address list the descriptors consume
 *
 * Formatted statements:
 *   format  a compiled format; with flag bit 3 instead the address of a
 *           run-time format descriptor: word 0 the text length, word 2 the
 *           text's address (word 1 unused). A literal that an input
 *           statement reads into (an H or quoted edit descriptor) is
 *           overwritten in the compiled format, which must then be writable.
 *   vars    the table of variable format expression arguments that the
 *           compiled format's references index (null when it has none): a
 *           slot of form 3 holds the address of an INTEGER(4), one of form
 *           10 a routine int32_t (*)(zr_word context) followed by its context
 *
 * Internal files (unit -5): the first item of the first call is the
 * internal file: a CHARACTER scalar (one record of its length) or a
 * CHARACTER array (one record per element, in array element order). For
 * ENCODE and DECODE it is an integer item holding the record length in
 * bytes, followed by the item whose storage holds the records (as many
 * whole records as fit in it, at least one; a storage shorter than one
 * record is used for as many bytes as it has). */
#ifndef ZETRUN_TRANSFER_H
#define ZETRUN_TRANSFER_H

#include "types.h"

/* Formatted sequential WRITE and PRINT. */
ZR_API int32_t for_write_seq_fmt(zr_word* block, zr_word unit, uint32_t flags, const void* format,
                                 const zr_word* vars, const char* desc, zr_word* addr);
ZR_API int32_t for_write_seq_fmt_xmit(zr_word* block, const char* desc, zr_word* addr);

/* Formatted sequential READ. */
ZR_API int32_t for_read_seq_fmt(zr_word* block, zr_word unit, uint32_t flags, const void* format,
                                const zr_word* vars, const char* desc, zr_word* addr);
ZR_API int32_t for_read_seq_fmt_xmit(zr_word* block, const char* desc, zr_word* addr);

/* Internal formatted WRITE and ENCODE. */
ZR_API int32_t for_write_int_fmt(zr_word* block, uint32_t flags, const void* format,
                                 const zr_word* vars, const char* desc, zr_word* addr);
ZR_API int32_t for_write_int_fmt_xmit(zr_word* block, const char* desc, zr_word* addr);

/* Internal formatted READ and DECODE. */
ZR_API int32_t for_read_int_fmt(zr_word* block, uint32_t flags, const void* format,
                                const zr_word* vars, const char* desc, zr_word* addr);
ZR_API int32_t for_read_int_fmt_xmit(zr_word* block, const char* desc, zr_word* addr);

/* List-directed statements (no format). Flag bits read besides the common
 * ones: bit 18 (0x40000, standard semantics: character output is delimited
 * by the unit's DELIM=, character input may be undelimited), bit 26
 * (0x4000000, output puts no blank between a number and a following
 * character value) and bit 29 (0x20000000, output uses the wider second
 * editing table); the last three are taken when the statement connects the
 * unit, and always by internal files. */

/* List-directed sequential WRITE, PRINT * and TYPE *. */
ZR_API int32_t for_write_seq_lis(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                                 zr_word* addr);
ZR_API int32_t for_write_seq_lis_xmit(zr_word* block, const char* desc, zr_word* addr);

/* Internal list-directed WRITE. */
ZR_API int32_t for_write_int_lis(zr_word* block, uint32_t flags, const char* desc, zr_word* addr);
ZR_API int32_t for_write_int_lis_xmit(zr_word* block, const char* desc, zr_word* addr);

/* List-directed sequential READ, READ * and ACCEPT *. */
ZR_API int32_t for_read_seq_lis(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                                zr_word* addr);
ZR_API int32_t for_read_seq_lis_xmit(zr_word* block, const char* desc, zr_word* addr);

/* Internal list-directed READ. */
ZR_API int32_t for_read_int_lis(zr_word* block, uint32_t flags, const char* desc, zr_word* addr);
ZR_API int32_t for_read_int_lis_xmit(zr_word* block, const char* desc, zr_word* addr);

/* Unformatted sequential WRITE and READ: each WRITE writes one record of
 * the unit's record type (VARIABLE, SEGMENTED, FIXED, STREAM, STREAM_LF,
 * STREAM_CR, or the blocked form), each READ consumes one record (on a
 * STREAM file, the bytes its items take). Items move as raw bytes, numeric
 * items converted as the unit's CONVERT setting says; flags bits 8 to 16
 * and 29 give the conversion and the blocked form to a unit the statement
 * connects itself. */
ZR_API int32_t for_write_seq(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                             zr_word* addr);
ZR_API int32_t for_write_seq_xmit(zr_word* block, const char* desc, zr_word* addr);
ZR_API int32_t for_read_seq(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                            zr_word* addr);
ZR_API int32_t for_read_seq_xmit(zr_word* block, const char* desc, zr_word* addr);

/* Namelist WRITE and READ (one call each). The lists describe the group:
 * its name (a CHARACTER item), then per member a CHARACTER item with the
 * member's name and the member's value item; a derived-type member's value
 * is a CHARACTER item over the whole object followed by a type-60
 * descriptor (an unused word, then the count of descriptors up to and
 * including the closing type 61), the components as name and value items,
 * and a type-61 descriptor. The unit's standard-semantics option (flag
 * bit 18 when the statement connects it) selects the "&GROUP ... /" form,
 * otherwise "$GROUP ... $END". Flag bits: 5 (0x20) names are written and
 * compared as spelled, 6 (0x40) WRITE gives names only, 27 (0x8000000) the
 * compatibility option (READ: "$" groups keep column 1 in the Fortran 90
 * form). READ answers "?" and "=?" in its input by writing the group to
 * unit -2. */
ZR_API int32_t for_write_seq_nml(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                                 zr_word* addr);
ZR_API int32_t for_read_seq_nml(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                                zr_word* addr);

/* Namelist WRITE and READ on an internal file: no unit argument; the first
 * item of desc/addr is the internal file (CHARACTER, a scalar is one record,
 * an array one record per element in array element order), the group
 * descriptor follows as above. The form follows flag bit 18 of the
 * statement; WRITE delimits character values with apostrophes and fails
 * with error 66 when the group needs more records than the file has; READ
 * meets the end of file after the last record. */
ZR_API int32_t for_write_int_nml(zr_word* block, uint32_t flags, const char* desc, zr_word* addr);
ZR_API int32_t for_read_int_nml(zr_word* block, uint32_t flags, const char* desc, zr_word* addr);

/* Direct-access READ and WRITE of record rec (REC=, or u'r). Record r is
 * the RECL bytes at offset RECL * (r - 1) of the file; rec runs from 1 to
 * the unit's maximum record number (MAXREC=, DEFINE FILE) when it has one.
 * Unformatted records are the items' bytes padded with zero bytes; on a
 * BINARY unit items that do not fit continue in the following records.
 * Formatted records are blank-padded; each "/" or format reversion moves to
 * the next record. After the statement the unit's next record number, and
 * its associated variable, is the number of the record after the last one
 * transferred. A unit that the statement connects itself is connected for
 * direct access (READ: an existing file). */
ZR_API int32_t for_write_dir(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                             zr_word* addr, int32_t rec);
ZR_API int32_t for_write_dir_xmit(zr_word* block, const char* desc, zr_word* addr);
ZR_API int32_t for_read_dir(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                            zr_word* addr, int32_t rec);
ZR_API int32_t for_read_dir_xmit(zr_word* block, const char* desc, zr_word* addr);
ZR_API int32_t for_write_dir_fmt(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                                 zr_word* addr, int32_t rec, const void* format,
                                 const zr_word* vars);
ZR_API int32_t for_write_dir_fmt_xmit(zr_word* block, const char* desc, zr_word* addr);
ZR_API int32_t for_read_dir_fmt(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                                zr_word* addr, int32_t rec, const void* format,
                                const zr_word* vars);
ZR_API int32_t for_read_dir_fmt_xmit(zr_word* block, const char* desc, zr_word* addr);

/* REWRITE of the record the unit's last direct statement transferred (the
 * record before its next record number), unformatted and formatted; the
 * continuation calls are those of the direct WRITE. */
ZR_API int32_t for_rewrite(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                           zr_word* addr);
ZR_API int32_t for_rewrite_xmit(zr_word* block, const char* desc, zr_word* addr);
ZR_API int32_t for_rewrite_fmt(zr_word* block, zr_word unit, uint32_t flags, const char* desc,
                               zr_word* addr, const void* format, const zr_word* vars);
ZR_API int32_t for_rewrite_fmt_xmit(zr_word* block, const char* desc, zr_word* addr);

#endif
