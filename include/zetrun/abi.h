/* zetrun: the numbers compiled code passes to the I/O statements.
 *
 * A statement is one call of its entry point with a statement block, the
 * unit number, a control-flag word, the statement's own arguments and two
 * lists: the descriptor list (2-byte item descriptors: type code, address
 * form; 4-byte entries in keyword lists: descriptor, keyword code, one
 * unused byte) and the address list (machine words, zr_word) that the
 * descriptors consume in order. Formatted statements also take a compiled
 * format. docs/abi.md walks through a call sequence for each kind of
 * statement. */
#ifndef ZETRUN_ABI_H
#define ZETRUN_ABI_H

#include "types.h"

/* ---- Statement block ------------------------------------------------------
 * Storage the caller provides for one execution of a statement and passes
 * as the first argument of every call of it. While the statement holds its
 * unit, word ZR_BLOCK_UNIT_WORD holds the library's unit record; the
 * continuation calls (_xmit) find it there. Word 0 is the caller's. */
enum zr_block_words {
  ZR_BLOCK_WORDS = 2,    /* words the block has at least */
  ZR_BLOCK_UNIT_WORD = 1 /* set while the statement runs, cleared at its end */
};

/* Unit numbers with a meaning of their own. */
enum zr_unit_numbers {
  ZR_UNIT_BY_FILE = -1, /* for_inquire: INQUIRE by file (FILE= in the list) */
  ZR_UNIT_INTERNAL = -5 /* what messages about internal files show */
};

/* What a failing statement returns under ZR_CF_ERR_RETURN besides the
 * positive error numbers. */
enum zr_iostat {
  ZR_IOSTAT_END = -1, /* end of file (END= or IOSTAT=) */
  ZR_IOSTAT_EOR = -2  /* end of record (EOR= or IOSTAT=) */
};

/* ---- Item descriptors -------------------------------------------------------
 * Byte 0 of a descriptor is the item's type code, byte 1 its address form. */
enum zr_descriptor_sizes {
  ZR_DESC_SIZE = 2,      /* bytes of an item descriptor */
  ZR_KEY_ENTRY_SIZE = 4, /* bytes of a keyword-list entry */
  ZR_KEY_ENTRY_CODE = 2  /* offset of its keyword code (a signed byte) */
};

/* Type codes. The end codes take no address form and consume no address-list
 * word; the element sizes are in the comments. Complex items are transferred
 * as two parts of half the size. */
enum zr_type_code {
  ZR_TYPE_END = 1,           /* end of the statement's items */
  ZR_TYPE_END_CALL = 2,      /* end of this call's items: more come through _xmit */
  ZR_TYPE_INT1 = 5,          /* INTEGER(1), 1 byte */
  ZR_TYPE_UINT1 = 6,         /* unsigned, 1 byte */
  ZR_TYPE_INT2 = 7,          /* INTEGER(2), 2 bytes */
  ZR_TYPE_UINT2 = 8,         /* unsigned, 2 bytes */
  ZR_TYPE_INT4 = 9,          /* INTEGER(4), 4 bytes */
  ZR_TYPE_UINT4 = 10,        /* unsigned, 4 bytes */
  ZR_TYPE_INT8 = 11,         /* INTEGER(8), 8 bytes */
  ZR_TYPE_UINT8 = 12,        /* unsigned, 8 bytes */
  ZR_TYPE_LOG4B = 13,        /* LOGICAL(4), second code, 4 bytes */
  ZR_TYPE_LOG1 = 14,         /* LOGICAL(1) */
  ZR_TYPE_LOG2 = 15,         /* LOGICAL(2) */
  ZR_TYPE_LOG4 = 16,         /* LOGICAL(4) */
  ZR_TYPE_LOG8 = 17,         /* LOGICAL(8) */
  ZR_TYPE_REAL4_F = 25,      /* REAL(4) in MOR F form */
  ZR_TYPE_REAL4 = 26,        /* REAL(4), IEEE single */
  ZR_TYPE_COMPLEX4 = 28,     /* COMPLEX(4), IEEE parts, 8 bytes */
  ZR_TYPE_COMPLEX4B = 29,    /* COMPLEX(4), second code */
  ZR_TYPE_COMPLEX4_F = 31,   /* COMPLEX(4), MOR F parts */
  ZR_TYPE_COMPLEX8 = 40,     /* COMPLEX(8), IEEE parts, 16 bytes */
  ZR_TYPE_COMPLEX8_D = 42,   /* COMPLEX(8), MOR D parts */
  ZR_TYPE_COMPLEX8_G = 43,   /* COMPLEX(8), MOR G parts */
  ZR_TYPE_COMPLEX8B = 44,    /* COMPLEX(8), second code */
  ZR_TYPE_REAL8_D = 45,      /* REAL(8) in MOR D form */
  ZR_TYPE_REAL8_G = 46,      /* REAL(8) in MOR G form */
  ZR_TYPE_REAL8 = 48,        /* REAL(8), IEEE double */
  ZR_TYPE_REAL16 = 50,       /* 16-byte real (moved as bytes, never converted to text) */
  ZR_TYPE_CHAR = 56,         /* CHARACTER: lengths come from the address list */
  ZR_TYPE_STRUCT_BEGIN = 60, /* opens a derived type's component list: two words,
                                unused and the count of descriptors up to and
                                including the matching ZR_TYPE_STRUCT_END */
  ZR_TYPE_STRUCT_END = 61,   /* closes it; consumes nothing */
  ZR_TYPE_VARIABLE = 62,     /* decodes like CHARACTER; no transfer takes it */
  ZR_TYPE_NONE63 = 63        /* decodes like the end codes; no transfer takes it */
};

/* Address forms: what an item takes from the address list. */
enum zr_address_form {
  ZR_FORM_VALUE = 1,      /* the value itself in ceil(size / word) words */
  ZR_FORM_ADDR = 3,       /* address of a scalar of the type's size */
  ZR_FORM_LEN_ADDR = 4,   /* length, address: CHARACTER scalar */
  ZR_FORM_ARRAY = 5,      /* total length, address: contiguous array */
  ZR_FORM_ARRAY_LEN = 6,  /* total length, address, element length */
  ZR_FORM_BOUNDS = 7,     /* rank n, base, n x (lower, upper, stride in bytes) */
  ZR_FORM_BOUNDS_LEN = 8, /* rank n, base, element length, n x (lower, upper, stride) */
  ZR_FORM_ADDR10 = 10     /* as ZR_FORM_ADDR */
};

/* Arrays of the bounds forms have at most this many dimensions. */
#define ZR_MAX_RANK 7

/* ---- Control-flag word ------------------------------------------------------
 * The third argument of a statement's first call. Bits marked (C) are
 * connection options: they reach the unit only when the statement connects
 * it (OPEN, or a statement's implicit open); the others act for the running
 * statement. */
#define ZR_CF_ERR_RETURN 0x00000001u /* IOSTAT= or ERR=: failures are returned */
#define ZR_CF_END_RETURN 0x00000002u /* END=: end of file returns ZR_IOSTAT_END */
#define ZR_CF_POS \
  0x00000004u                              /* sequential READ and WRITE of a stream unit:
                                                 a POS= value (an integer, 1 the first
                                                 byte) is the first item (after the
                                                 ZR_CF_SPECIFIERS one), before the
                                                 ADVANCE= value */
#define ZR_CF_RUNTIME_FORMAT 0x00000008u   /* the format argument is text to compile */
#define ZR_CF_DELETE_CURRENT 0x00000010u   /* DELETE without REC= (refused: no keyed files) */
#define ZR_CF_NAMES_AS_SPELLED 0x00000020u /* namelist names keep their case */
#define ZR_CF_NAMES_ONLY 0x00000040u       /* namelist WRITE of names without values */
#define ZR_CF_CLASSIC 0x00000080u /* (C) classic defaults; internal READ: blanks are zeros */
#define ZR_CF_CONVERT_KIND_MASK 0x0000FF00u /* (C) default conversion kind of unformatted units */
#define ZR_CF_CONVERT_KIND_SHIFT 8
#define ZR_CF_CONVERT_KIND(kind) \
  (((uint32_t)(kind) << ZR_CF_CONVERT_KIND_SHIFT) & ZR_CF_CONVERT_KIND_MASK)
#define ZR_CF_BIG_ENDIAN 0x00010000u /* (C) unformatted numbers are big-endian */
#define ZR_CF_NML_QUERY 0x00020000u  /* namelist output answering a query */
#define ZR_CF_STD_SEMANTICS \
  0x00040000u /* (C) standard semantics: PAD, "&GROUP" namelists, strict input */
#define ZR_CF_ADVANCE 0x00080000u    /* an ADVANCE= value is the first item */
#define ZR_CF_SIZE 0x00100000u       /* READ: a SIZE= variable follows it */
#define ZR_CF_EOR_RETURN 0x00200000u /* EOR=: end of record returns ZR_IOSTAT_EOR */
#define ZR_CF_BIT22 0x00400000u      /* kept for the statement, no effect */
#define ZR_CF_BIT23 0x00800000u      /* kept for the statement, no effect */
#define ZR_CF_REINTERPRET \
  0x01000000u /* mismatched items are edited as another type of their size */
#define ZR_CF_QUIET_CONVERSION \
  0x02000000u /* output conversion errors are returned without a message */
#define ZR_CF_NO_BLANK_BEFORE_CHAR \
  0x04000000u                         /* (C) list-directed: no blank between a number and text */
#define ZR_CF_COMPAT 0x08000000u      /* (C) compatibility option */
#define ZR_CF_NAME_PROMPT 0x10000000u /* (C) prompt for file names */
#define ZR_CF_COMPAT_UNFORMATTED 0x20000000u /* (C) blocked unformatted form, second list table */
#define ZR_CF_TRUE_IS_ONE 0x40000000u        /* (C) .TRUE. is stored as 1 instead of -1 */
#define ZR_CF_SPECIFIERS \
  0x80000000u /* formatted, list-directed and namelist READ and WRITE: the
                 statement's BLANK=, PAD=, DELIM=, SIGN=, DECIMAL= and ROUND=
                 are one INTEGER(4) item (ZR_SPECIFIER_ below), the very first item
                 of the statement: before the POS= value and the internal file */

/* The item of ZR_CF_SPECIFIERS: a 4-bit field per specifier holding its
 * ZR_OPEN_ code (ZR_OPEN_BLANK_NULL, ZR_OPEN_DECIMAL_COMMA, ...), 0 when the
 * statement does not give it. The values given override the unit's
 * connection for this statement only. A field of ZR_SPECIFIER_BAD_VALUE (or any
 * code outside its table) stands for a value the compiled code could not
 * look up, and fails the statement. */
enum zr_spec_field {
  ZR_SPECIFIER_BLANK = 0, /* shift of each field */
  ZR_SPECIFIER_PAD = 4,
  ZR_SPECIFIER_DELIM = 8,
  ZR_SPECIFIER_SIGN = 12,
  ZR_SPECIFIER_DECIMAL = 16,
  ZR_SPECIFIER_ROUND = 20,
  ZR_SPECIFIER_FIELD_MASK = 15,
  ZR_SPECIFIER_BAD_VALUE = 15
};
#define ZR_SPECIFIER(field, code) (((uint32_t)(code)&ZR_SPECIFIER_FIELD_MASK) << (field))

/* Conversion kinds of ZR_CF_CONVERT_KIND (0 or 255 with ZR_CF_BIG_ENDIAN
 * clear: no conversion). */
enum zr_convert_kind {
  ZR_CONVERT_KIND_IEEE = 0, /* big-endian IEEE when ZR_CF_BIG_ENDIAN is set */
  ZR_CONVERT_KIND_MORG = 1,
  ZR_CONVERT_KIND_MORD = 2,
  ZR_CONVERT_KIND_IBM = 3,
  ZR_CONVERT_KIND_CRAY = 4,
  ZR_CONVERT_KIND_FDX = 5,
  ZR_CONVERT_KIND_FGX = 6
};

/* ---- OPEN, CLOSE and INQUIRE keyword codes ---------------------------------
 * Each keyword entry's descriptor locates the value as for a transfer item.
 * A CHARACTER value (ZR_TYPE_CHAR) gives its address and length; a text of
 * another type is a NUL-terminated string; a coded value of another type is
 * the code itself (ZR_OPEN_ below). CLOSE takes only ZR_KEY_DISPOSE (its
 * STATUS= or DISPOSE=). INQUIRE's character specifiers give the variable
 * that receives the answer, its integer and logical ones the variable. */
enum zr_keyword_code {
  ZR_KEY_ACCESS = 2,
  ZR_KEY_ASSOCIATEVARIABLE_ADDR = 4, /* the value is the variable's address */
  ZR_KEY_ASSOCIATEVARIABLE = 5,      /* the item is the variable */
  ZR_KEY_BLANK = 6,
  ZR_KEY_CARRIAGECONTROL = 8,
  ZR_KEY_DEFAULTFILE = 10,
  ZR_KEY_DISPOSE = 12, /* OPEN's DISPOSE=, CLOSE's STATUS= */
  ZR_KEY_FILE = 13,
  ZR_KEY_FORM = 15,
  ZR_KEY_ORGANIZATION = 18,
  ZR_KEY_READONLY = 20, /* integer, nonzero when given */
  ZR_KEY_RECL = 21,     /* in the unit's units (4-byte words when unformatted) */
  ZR_KEY_RECORDTYPE = 23,
  ZR_KEY_SHARED = 25, /* integer, nonzero when given */
  ZR_KEY_STATUS = 26,
  ZR_KEY_EXIST = 27,       /* INQUIRE */
  ZR_KEY_NAMED = 29,       /* INQUIRE */
  ZR_KEY_NEXTREC = 31,     /* INQUIRE */
  ZR_KEY_NUMBER = 33,      /* INQUIRE */
  ZR_KEY_OPENED = 35,      /* INQUIRE */
  ZR_KEY_DIRECT = 37,      /* INQUIRE */
  ZR_KEY_FORMATTED = 39,   /* INQUIRE */
  ZR_KEY_KEYED = 41,       /* INQUIRE */
  ZR_KEY_NAME = 43,        /* INQUIRE's NAME=; OPEN takes it as FILE= */
  ZR_KEY_SEQUENTIAL = 45,  /* INQUIRE */
  ZR_KEY_UNFORMATTED = 47, /* INQUIRE */
  ZR_KEY_MAXREC = 49,
  ZR_KEY_BLOCKSIZE = 50,
  ZR_KEY_BUFFERCOUNT = 51,
  ZR_KEY_CONVERT = 52,    /* an integer 0 means NATIVE */
  ZR_KEY_RESERVED54 = 54, /* integers, accepted and kept, no effect */
  ZR_KEY_RESERVED55 = 55,
  ZR_KEY_RESERVED56 = 56,
  ZR_KEY_USEROPEN = 57, /* the item's address is the function */
  ZR_KEY_ACTION = 58,
  ZR_KEY_DELIM = 59,
  ZR_KEY_PAD = 60,
  ZR_KEY_POSITION = 61,
  ZR_KEY_READ = 62,       /* INQUIRE */
  ZR_KEY_READWRITE = 63,  /* INQUIRE */
  ZR_KEY_WRITE = 64,      /* INQUIRE */
  ZR_KEY_RECL_BYTES = 65, /* RECL= counted in bytes */
  ZR_KEY_IOFOCUS = 66,
  ZR_KEY_MODE = 67, /* takes ACTION's values */
  ZR_KEY_SHARE = 68,
  ZR_KEY_TITLE = 69,
  ZR_KEY_BINARY = 70,       /* INQUIRE */
  ZR_KEY_DECIMAL = 71,      /* OPEN and INQUIRE; formatted units only */
  ZR_KEY_ROUND = 72,        /* OPEN and INQUIRE; formatted units only */
  ZR_KEY_SIGN = 73,         /* OPEN and INQUIRE; formatted units only */
  ZR_KEY_ENCODING = 74,     /* OPEN and INQUIRE; formatted units only */
  ZR_KEY_ASYNCHRONOUS = 75, /* OPEN and INQUIRE; transfers run synchronously */
  ZR_KEY_NEWUNIT = 76,      /* OPEN: the item is the INTEGER variable that
                                        receives the unit number; the unit argument is
                                        not read */
  ZR_KEY_IOMSG = 77,        /* OPEN, CLOSE, INQUIRE: the CHARACTER variable that
                                        receives the message of a failure (for_iomsg) */
  ZR_KEY_STREAM = 78,       /* INQUIRE */
  ZR_KEY_POS = 79,          /* INQUIRE: integer, the next byte of a stream unit
                                        (1 is the first) */
  ZR_KEY_SIZE = 80,         /* INQUIRE: integer, the file's size in bytes, -1 when
                                        not known */
  ZR_KEY_PENDING = 81,      /* INQUIRE: logical, always false */
  ZR_KEY_ID = 82            /* INQUIRE: integer given, the transfer asked about */
};

/* Codes of the coded specifiers, for values passed as integers (a
 * CHARACTER value is looked up by its text: upper case, trailing blanks
 * dropped, exact match). */
enum zr_open_value {
  ZR_OPEN_ACCESS_SEQUENTIAL = 1,
  ZR_OPEN_ACCESS_DIRECT = 2,
  ZR_OPEN_ACCESS_APPEND = 3,
  ZR_OPEN_ACCESS_KEYED = 4,
  ZR_OPEN_ACCESS_STREAM = 5,
  ZR_OPEN_BLANK_ZERO = 1,
  ZR_OPEN_BLANK_NULL = 2,
  ZR_OPEN_CARRIAGECONTROL_FORTRAN = 1,
  ZR_OPEN_CARRIAGECONTROL_LIST = 2,
  ZR_OPEN_CARRIAGECONTROL_NONE = 3,
  ZR_OPEN_DISPOSE_KEEP = 1,
  ZR_OPEN_DISPOSE_SAVE = 1,
  ZR_OPEN_DISPOSE_DELETE = 2,
  ZR_OPEN_DISPOSE_PRINT = 3,
  ZR_OPEN_DISPOSE_SUBMIT = 4,
  ZR_OPEN_DISPOSE_PRINT_DELETE = 5,
  ZR_OPEN_DISPOSE_SUBMIT_DELETE = 6,
  ZR_OPEN_FORM_FORMATTED = 1,
  ZR_OPEN_FORM_UNFORMATTED = 2,
  ZR_OPEN_FORM_BINARY = 4,
  ZR_OPEN_ORGANIZATION_SEQUENTIAL = 1,
  ZR_OPEN_ORGANIZATION_RELATIVE = 2,
  ZR_OPEN_ORGANIZATION_INDEXED = 3,
  ZR_OPEN_RECORDTYPE_FIXED = 1,
  ZR_OPEN_RECORDTYPE_VARIABLE = 2,
  ZR_OPEN_RECORDTYPE_SEGMENTED = 3,
  ZR_OPEN_RECORDTYPE_STREAM = 5,
  ZR_OPEN_RECORDTYPE_STREAM_LF = 6,
  ZR_OPEN_RECORDTYPE_STREAM_CR = 7,
  ZR_OPEN_STATUS_OLD = 1,
  ZR_OPEN_STATUS_NEW = 2,
  ZR_OPEN_STATUS_SCRATCH = 3,
  ZR_OPEN_STATUS_UNKNOWN = 4,
  ZR_OPEN_STATUS_REPLACE = 5,
  ZR_OPEN_CONVERT_BIG_ENDIAN = 1,
  ZR_OPEN_CONVERT_LITTLE_ENDIAN = 2,
  ZR_OPEN_CONVERT_MORD = 3,
  ZR_OPEN_CONVERT_MORG = 4,
  ZR_OPEN_CONVERT_IBM = 5,
  ZR_OPEN_CONVERT_CRAY = 6,
  ZR_OPEN_CONVERT_FDX = 7,
  ZR_OPEN_CONVERT_FGX = 8,
  ZR_OPEN_CONVERT_NATIVE = 9,
  ZR_OPEN_ACTION_READ = 1,
  ZR_OPEN_ACTION_READWRITE = 2,
  ZR_OPEN_ACTION_WRITE = 3,
  ZR_OPEN_DELIM_APOSTROPHE = 1,
  ZR_OPEN_DELIM_NONE = 2,
  ZR_OPEN_DELIM_QUOTE = 3,
  ZR_OPEN_PAD_NO = 1,
  ZR_OPEN_PAD_YES = 2,
  ZR_OPEN_POSITION_APPEND = 1,
  ZR_OPEN_POSITION_ASIS = 2,
  ZR_OPEN_POSITION_REWIND = 3,
  ZR_OPEN_SHARE_COMPAT = 1,
  ZR_OPEN_SHARE_DENYNONE = 2,
  ZR_OPEN_SHARE_DENYRD = 3,
  ZR_OPEN_SHARE_DENYRW = 4,
  ZR_OPEN_SHARE_DENYWR = 5,
  ZR_OPEN_DECIMAL_POINT = 1,
  ZR_OPEN_DECIMAL_COMMA = 2,
  ZR_OPEN_ROUND_UP = 1,
  ZR_OPEN_ROUND_DOWN = 2,
  ZR_OPEN_ROUND_ZERO = 3,
  ZR_OPEN_ROUND_NEAREST = 4,
  ZR_OPEN_ROUND_COMPATIBLE = 5,
  ZR_OPEN_ROUND_PROCESSOR_DEFINED = 6,
  ZR_OPEN_SIGN_PLUS = 1,
  ZR_OPEN_SIGN_SUPPRESS = 2,
  ZR_OPEN_SIGN_PROCESSOR_DEFINED = 3,
  ZR_OPEN_ENCODING_DEFAULT = 1,
  ZR_OPEN_ENCODING_UTF_8 = 2,
  ZR_OPEN_ASYNCHRONOUS_NO = 1,
  ZR_OPEN_ASYNCHRONOUS_YES = 2
};

/* ---- Compiled formats -------------------------------------------------------
 * Entries laid end to end, each starting with its opcode byte; multi-byte
 * fields are little-endian. The first entry is ZR_FMT_FORMAT_START and the
 * outermost ZR_FMT_FORMAT_END closes the format.
 *
 * Long entry (opcodes 0..51 and 100..109, ZR_FMT_LONG_SIZE bytes; the opcode is the edit
 * code): opcode, variable-expression flags, e, d (or m), repeat count
 * (int32; X: the column count), w (int32; P: the scale factor; T, TL, TR:
 * the column). With any variable-expression flag the entry has
 * ZR_FMT_VAR_SIZE bytes: four 4-byte references follow (repeat, w, d, e),
 * each a 16-bit index into the statement's table of variable format
 * expressions, a form (ZR_FMT_VARREF_ADDR or ZR_FMT_VARREF_ROUTINE) and the
 * type ZR_TYPE_INT4.
 *
 * Literal (ZR_FMT_LITERAL): opcode, 0, the text length (uint16), the text,
 * zero bytes up to a multiple of 4.
 *
 * Short entry (opcodes 53..99, ZR_FMT_SHORT_SIZE bytes): the operands in
 * bytes 1..3 as the comment of each ZR_FMT_SHORT_ opcode says: "count16" a
 * uint16 repeat count in bytes 2..3, "value16" a uint16 w (or P's factor,
 * T's column) in bytes 2..3, "count8-value16" the repeat count in byte 1
 * and w in bytes 2..3, "count8-w8-d8" repeat, w and d in bytes 1, 2, 3. */
enum zr_fmt_layout {
  ZR_FMT_LONG_SIZE = 12,
  ZR_FMT_VAR_SIZE = 28,
  ZR_FMT_SHORT_SIZE = 4,
  ZR_FMT_AT_OPCODE = 0,
  ZR_FMT_AT_VAR_FLAGS = 1,
  ZR_FMT_AT_E = 2,
  ZR_FMT_AT_D = 3,
  ZR_FMT_AT_REPEAT = 4,
  ZR_FMT_AT_W = 8,
  ZR_FMT_AT_VAR_REFS = 12, /* four references of 4 bytes */
  ZR_FMT_AT_LITERAL_LENGTH = 2,
  ZR_FMT_AT_LITERAL_TEXT = 4,
  ZR_FMT_VAR_REPEAT = 0x1, /* variable-expression flags */
  ZR_FMT_VAR_W = 0x2,
  ZR_FMT_VAR_D = 0x4,
  ZR_FMT_VAR_E = 0x8,
  ZR_FMT_VARREF_ADDR = 3,    /* the table slot holds the address of an INTEGER(4) */
  ZR_FMT_VARREF_ROUTINE = 10 /* the slot holds a zr_vfe_routine, the next its context */
};

/* A variable format expression computed by a routine of the caller's. */
typedef int32_t (*zr_vfe_routine)(zr_word context);

/* Edit codes; a long entry's opcode equals its edit code. */
enum zr_fmt_code {
  ZR_FMT_INVALID = 0,
  ZR_FMT_FORMAT_START = 1, /* "(" */
  ZR_FMT_FORMAT_END = 2,   /* the closing ")" */
  ZR_FMT_GROUP_START = 3,  /* "r(": repeat count */
  ZR_FMT_GROUP_END = 4,
  ZR_FMT_BN = 5,
  ZR_FMT_BZ = 6,
  ZR_FMT_SP = 7,
  ZR_FMT_SS = 8,
  ZR_FMT_S = 9,
  ZR_FMT_P = 10, /* kP: k in w */
  ZR_FMT_X = 11, /* nX: n in the repeat count */
  ZR_FMT_T = 12,
  ZR_FMT_TL = 13,
  ZR_FMT_TR = 14, /* the column in w */
  ZR_FMT_Q = 15,
  ZR_FMT_DOLLAR = 16, /* "$" and "\" */
  ZR_FMT_COLON = 17,
  ZR_FMT_SLASH = 18, /* "/": count in the repeat count */
  ZR_FMT_A = 19,
  ZR_FMT_D = 20,
  ZR_FMT_E = 21,
  ZR_FMT_F = 22,
  ZR_FMT_G = 23,
  ZR_FMT_I = 24,
  ZR_FMT_L = 25,
  ZR_FMT_O = 26,
  ZR_FMT_Z = 27, /* without width */
  ZR_FMT_LITERAL = 28,
  ZR_FMT_AW = 29,
  ZR_FMT_DWD = 30,
  ZR_FMT_EWD = 31,
  ZR_FMT_EWDE = 32,
  ZR_FMT_FWD = 33,
  ZR_FMT_GWD = 34,
  ZR_FMT_GWDE = 35,
  ZR_FMT_IW = 36,
  ZR_FMT_IWM = 37,
  ZR_FMT_LW = 38,
  ZR_FMT_OW = 39,
  ZR_FMT_OWM = 40,
  ZR_FMT_ZW = 41,
  ZR_FMT_ZWM = 42,
  ZR_FMT_B = 43,
  ZR_FMT_BW = 44,
  ZR_FMT_BWM = 45,
  ZR_FMT_EN = 46,
  ZR_FMT_ENWD = 47,
  ZR_FMT_ENWDE = 48,
  ZR_FMT_ES = 49,
  ZR_FMT_ESWD = 50,
  ZR_FMT_ESWDE = 51,
  ZR_FMT_CODE_COUNT = 52
};

/* Edit codes of the later descriptors: long entries whose opcode equals the
 * code, from 100 on (none has a short form). Widths of zero (I0, B0, O0, Z0,
 * F0.d, G0.d) are the entries above with w = 0; G0 alone has its own code.
 * An unlimited group "*(" is closed by ZR_FMT_GROUP_END and is the last item
 * of the format; the modes hold from their entry to the end of the
 * statement or the next entry of their kind. */
enum zr_fmt_later_code {
  ZR_FMT_G0 = 100,        /* G0: width and digits chosen by the value */
  ZR_FMT_UNLIMITED = 101, /* "*(": repeated for as long as items remain */
  ZR_FMT_DC = 102,        /* decimal comma */
  ZR_FMT_DP = 103,        /* decimal point */
  ZR_FMT_RU = 104,        /* round toward +infinity */
  ZR_FMT_RD = 105,        /* round toward -infinity */
  ZR_FMT_RZ = 106,        /* round toward zero */
  ZR_FMT_RN = 107,        /* round to nearest, ties to even */
  ZR_FMT_RC = 108,        /* round to nearest, ties away from zero */
  ZR_FMT_RP = 109,        /* the processor's rounding (see the README) */
  ZR_FMT_LATER_END = 110
};

/* Short opcodes and their operands. */
enum zr_fmt_short_opcode {
  ZR_FMT_SHORT_INVALID = 53,
  ZR_FMT_SHORT_FORMAT_START = 54,
  ZR_FMT_SHORT_FORMAT_END = 55,
  ZR_FMT_SHORT_GROUP_START = 56, /* count16 */
  ZR_FMT_SHORT_GROUP_END = 57,
  ZR_FMT_SHORT_BN = 58,
  ZR_FMT_SHORT_BZ = 59,
  ZR_FMT_SHORT_SP = 60,
  ZR_FMT_SHORT_SS = 61,
  ZR_FMT_SHORT_S = 62,
  ZR_FMT_SHORT_P = 63, /* value16 */
  ZR_FMT_SHORT_X = 64, /* count16 */
  ZR_FMT_SHORT_T = 65,
  ZR_FMT_SHORT_TL = 66,
  ZR_FMT_SHORT_TR = 67, /* value16 */
  ZR_FMT_SHORT_Q = 68,
  ZR_FMT_SHORT_DOLLAR = 69,
  ZR_FMT_SHORT_COLON = 70,
  ZR_FMT_SHORT_SLASH = 71, /* count16 */
  ZR_FMT_SHORT_A = 72,
  ZR_FMT_SHORT_D = 73,
  ZR_FMT_SHORT_E = 74,
  ZR_FMT_SHORT_F = 75,
  ZR_FMT_SHORT_G = 76,
  ZR_FMT_SHORT_I = 77,
  ZR_FMT_SHORT_L = 78,
  ZR_FMT_SHORT_O = 79,
  ZR_FMT_SHORT_Z = 80,  /* count16 */
  ZR_FMT_SHORT_AW = 81, /* count8-value16 */
  ZR_FMT_SHORT_DWD = 82,
  ZR_FMT_SHORT_EWD = 83,
  ZR_FMT_SHORT_FWD = 84,
  ZR_FMT_SHORT_GWD = 85, /* count8-w8-d8 */
  ZR_FMT_SHORT_IW = 86,  /* count8-value16 */
  ZR_FMT_SHORT_IWM = 87, /* count8-w8-d8 */
  ZR_FMT_SHORT_LW = 88,
  ZR_FMT_SHORT_OW = 89,   /* count8-value16 */
  ZR_FMT_SHORT_OWM = 90,  /* count8-w8-d8 */
  ZR_FMT_SHORT_ZW = 91,   /* count8-value16 */
  ZR_FMT_SHORT_ZWM = 92,  /* count8-w8-d8 */
  ZR_FMT_SHORT_B = 93,    /* count16 */
  ZR_FMT_SHORT_BW = 94,   /* count8-value16 */
  ZR_FMT_SHORT_BWM = 95,  /* count8-w8-d8 */
  ZR_FMT_SHORT_EN = 96,   /* count16 */
  ZR_FMT_SHORT_ENWD = 97, /* count8-w8-d8 */
  ZR_FMT_SHORT_ES = 98,   /* count16 */
  ZR_FMT_SHORT_ESWD = 99  /* count8-w8-d8 */
};

/* Initializers for compiled formats in static storage:
 *   static const unsigned char f[] = {
 *     ZR_FMT_LONG(ZR_FMT_FORMAT_START, 0, 0, 1, 0),
 *     ZR_FMT_LONG(ZR_FMT_IWM, 0, 1, 1, 5),         I5 (m = 1)
 *     ZR_FMT_LONG(ZR_FMT_FORMAT_END, 0, 0, 1, 0)};                      */
#define ZR_FMT_LE16(v) (unsigned char)((v)&0xFF), (unsigned char)(((v) >> 8) & 0xFF)
#define ZR_FMT_LE32(v)                                                               \
  (unsigned char)((uint32_t)(v)&0xFF), (unsigned char)(((uint32_t)(v) >> 8) & 0xFF), \
      (unsigned char)(((uint32_t)(v) >> 16) & 0xFF), (unsigned char)(((uint32_t)(v) >> 24) & 0xFF)
#define ZR_FMT_LONG(code, e, d, repeat, w)                                               \
  (unsigned char)(code), 0, (unsigned char)(e), (unsigned char)(d), ZR_FMT_LE32(repeat), \
      ZR_FMT_LE32(w)

/* A format given as text (control-flag ZR_CF_RUNTIME_FORMAT) is passed as
 * the address of ZR_RTFMT_WORDS words: the text length, an unused word and
 * the text's address. */
enum zr_runtime_format { ZR_RTFMT_WORDS = 3, ZR_RTFMT_LENGTH = 0, ZR_RTFMT_TEXT = 2 };

#endif
