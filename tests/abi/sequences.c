/* The call sequences of docs/abi.md, compiled as C99 the way a compiler's
 * output would be. Each fenced block of the guide is a piece of this file,
 * character for character (guide_test.cpp checks it), and the tests run
 * these functions and look at the bytes they produce. */
#include <stddef.h>

#include "zetrun.h"
#include "abi/sequences.h"

/* ---- formatted WRITE with an implied DO ---- */
/*   WRITE (10, '(A, 3I4)') 'K:', (K(I), I = 1, 3)   */
static const unsigned char fmt_a_3i4[] = {
    ZR_FMT_LONG(ZR_FMT_FORMAT_START, 0, 0, 1, 0),
    ZR_FMT_LONG(ZR_FMT_A, 0, 0, 1, 0),          /* A: width from the item */
    ZR_FMT_LONG(ZR_FMT_IWM, 0, 1, 3, 4),        /* 3I4 (m = 1) */
    ZR_FMT_LONG(ZR_FMT_FORMAT_END, 0, 0, 1, 0),
};

int32_t seq_write_implied_do(const int32_t k[3]) {
  static const char first[] = {ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR, ZR_TYPE_END_CALL, 0};
  static const char each[] = {ZR_TYPE_INT4, ZR_FORM_ADDR, ZR_TYPE_END_CALL, 0};
  static const char last[] = {ZR_TYPE_END, 0};
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  zr_word addr[2];
  int32_t r;
  int i;

  addr[0] = 2;                         /* 'K:': length, address */
  addr[1] = (zr_word)"K:";
  r = for_write_seq_fmt(block, 10, 0, fmt_a_3i4, NULL, first, addr);
  for (i = 0; i < 3; ++i) {            /* one continuation call per element */
    addr[0] = (zr_word)&k[i];
    r = for_write_seq_fmt_xmit(block, each, addr);
  }
  r = for_write_seq_fmt_xmit(block, last, addr);  /* ends the statement */
  return r;
}
/* ---- end ---- */

/* ---- READ with END= and IOSTAT= ---- */
/*   SUM = 0
 *   DO
 *     READ (11, '(I5)', END = 90, IOSTAT = IOS) N
 *     IF (IOS /= 0) EXIT
 *     SUM = SUM + N
 *   END DO
 *   90 ...                                          */
static const unsigned char fmt_i5[] = {
    ZR_FMT_LONG(ZR_FMT_FORMAT_START, 0, 0, 1, 0),
    ZR_FMT_LONG(ZR_FMT_IWM, 0, 1, 1, 5),
    ZR_FMT_LONG(ZR_FMT_FORMAT_END, 0, 0, 1, 0),
};

int32_t seq_read_until_end(int32_t* sum) {
  static const char items[] = {ZR_TYPE_INT4, ZR_FORM_ADDR, ZR_TYPE_END, 0};
  const uint32_t flags = ZR_CF_ERR_RETURN | ZR_CF_END_RETURN;
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  zr_word addr[1];
  int32_t n = 0, ios;

  *sum = 0;
  addr[0] = (zr_word)&n;
  for (;;) {
    ios = for_read_seq_fmt(block, 11, flags, fmt_i5, NULL, items, addr);
    if (ios != 0) break;               /* ZR_IOSTAT_END: END= branch */
    *sum += n;
  }
  return ios;
}
/* ---- end ---- */

/* ---- OPEN with keywords ---- */
/*   OPEN (12, FILE = NAME, STATUS = 'OLD', POSITION = 'APPEND',
 *         ACTION = 'READWRITE', IOSTAT = IOS)
 *   IF (IOS /= 0) RETURN
 *   WRITE (12, *) 'appended'
 *   CLOSE (12, STATUS = 'KEEP')                     */
int32_t seq_open_append(const char* name, zr_word name_len) {
  static const char open_keys[] = {
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR, ZR_KEY_FILE, 0,
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR, ZR_KEY_STATUS, 0,
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR, ZR_KEY_POSITION, 0,
      ZR_TYPE_INT4, ZR_FORM_VALUE, ZR_KEY_ACTION, 0,  /* a code instead of text */
      ZR_TYPE_END, 0, 0, 0,
  };
  static const char write_items[] = {ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR, ZR_TYPE_END, 0};
  static const char close_keys[] = {
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR, ZR_KEY_DISPOSE, 0,  /* CLOSE's STATUS= */
      ZR_TYPE_END, 0, 0, 0,
  };
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  zr_word values[7];
  int32_t ios;

  values[0] = name_len;
  values[1] = (zr_word)name;
  values[2] = 3;
  values[3] = (zr_word)"OLD";
  values[4] = 6;
  values[5] = (zr_word)"APPEND";
  values[6] = ZR_OPEN_ACTION_READWRITE;  /* the value itself (ZR_FORM_VALUE) */
  ios = for_open(block, 12, ZR_CF_ERR_RETURN, open_keys, values);
  if (ios != 0) return ios;

  values[0] = 8;
  values[1] = (zr_word)"appended";
  for_write_seq_lis(block, 12, 0, write_items, values);

  values[0] = 4;
  values[1] = (zr_word)"KEEP";
  return for_close(block, 12, 0, close_keys, values);
}
/* ---- end ---- */

/* ---- unformatted array ---- */
/*   REAL(8) A(3), B(5)
 *   WRITE (13) A, B(1:5:2)                          */
int32_t seq_write_unformatted(const double a[3], const double b[5]) {
  static const char items[] = {
      ZR_TYPE_REAL8, ZR_FORM_ARRAY,    /* contiguous: total bytes, address */
      ZR_TYPE_REAL8, ZR_FORM_BOUNDS,   /* section: rank, base, (lower, upper, stride) */
      ZR_TYPE_END, 0,
  };
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  zr_word addr[7];

  addr[0] = 3 * sizeof(double);
  addr[1] = (zr_word)a;
  addr[2] = 1;                         /* rank */
  addr[3] = (zr_word)b;                /* B(1) */
  addr[4] = 1;                         /* lower bound */
  addr[5] = 3;                         /* upper bound: three elements */
  addr[6] = 2 * sizeof(double);        /* stride in bytes */
  return for_write_seq(block, 13, 0, items, addr);
}
/* ---- end ---- */

/* ---- internal file ---- */
/*   CHARACTER(12) LINE
 *   WRITE (LINE, '(I4, F8.2)') N, X                 */
static const unsigned char fmt_i4_f82[] = {
    ZR_FMT_LONG(ZR_FMT_FORMAT_START, 0, 0, 1, 0),
    ZR_FMT_LONG(ZR_FMT_IWM, 0, 1, 1, 4),
    ZR_FMT_LONG(ZR_FMT_FWD, 0, 2, 1, 8),
    ZR_FMT_LONG(ZR_FMT_FORMAT_END, 0, 0, 1, 0),
};

int32_t seq_write_internal(char line[12], int32_t n, double x) {
  static const char items[] = {
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR,  /* the internal file comes first */
      ZR_TYPE_INT4, ZR_FORM_ADDR,
      ZR_TYPE_REAL8, ZR_FORM_ADDR,
      ZR_TYPE_END, 0,
  };
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  zr_word addr[4];

  addr[0] = 12;
  addr[1] = (zr_word)line;
  addr[2] = (zr_word)&n;
  addr[3] = (zr_word)&x;
  return for_write_int_fmt(block, ZR_CF_ERR_RETURN, fmt_i4_f82, NULL, items, addr);
}
/* ---- end ---- */

/* ---- statement specifiers ---- */
/*   CHARACTER(40) LINE
 *   WRITE (LINE, *, DECIMAL='COMMA', DELIM='QUOTE') X, 'ok'  */
int32_t seq_write_specifiers(char line[40], double x) {
  static const char items[] = {
      ZR_TYPE_INT4, ZR_FORM_ADDR,      /* the specifiers come first */
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR,  /* then the internal file */
      ZR_TYPE_REAL8, ZR_FORM_ADDR,
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR,
      ZR_TYPE_END, 0,
  };
  static const uint32_t specifiers =
      ZR_SPECIFIER(ZR_SPECIFIER_DECIMAL, ZR_OPEN_DECIMAL_COMMA) | ZR_SPECIFIER(ZR_SPECIFIER_DELIM, ZR_OPEN_DELIM_QUOTE);
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  zr_word addr[6];

  addr[0] = (zr_word)&specifiers;
  addr[1] = 40;
  addr[2] = (zr_word)line;
  addr[3] = (zr_word)&x;
  addr[4] = 2;
  addr[5] = (zr_word)"ok";
  return for_write_int_lis(block, ZR_CF_ERR_RETURN | ZR_CF_STD_SEMANTICS | ZR_CF_SPECIFIERS,
                           items, addr);
}
/* ---- end ---- */

/* ---- namelist group ---- */
/*   INTEGER I
 *   REAL(8) X
 *   NAMELIST /GRP/ I, X
 *   WRITE (14, NML = GRP)                           */
int32_t seq_write_namelist(uint32_t flags, int32_t i, double x) {
  static const char group[] = {
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR,  /* group name */
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR,  /* member name */
      ZR_TYPE_INT4, ZR_FORM_ADDR,      /* member value */
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR,
      ZR_TYPE_REAL8, ZR_FORM_ADDR,
      ZR_TYPE_END, 0,
  };
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  zr_word addr[8];

  addr[0] = 3;
  addr[1] = (zr_word)"GRP";
  addr[2] = 1;
  addr[3] = (zr_word)"I";
  addr[4] = (zr_word)&i;
  addr[5] = 1;
  addr[6] = (zr_word)"X";
  addr[7] = (zr_word)&x;
  return for_write_seq_nml(block, 14, flags, group, addr);
}
/* ---- end ---- */

/* ---- direct-access REWRITE ---- */
/*   OPEN (15, FILE = 'direct.dat', ACCESS = 'DIRECT', RECL = 2)
 *   WRITE (15, REC = 1) 1, 2
 *   WRITE (15, REC = 2) 3, 4
 *   READ (15, REC = 1) J
 *   REWRITE (15) J + 6, 8
 *   CLOSE (15)                                      */
int32_t seq_direct_rewrite(void) {
  static const char open_keys[] = {
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR, ZR_KEY_FILE, 0,
      ZR_TYPE_CHAR, ZR_FORM_LEN_ADDR, ZR_KEY_ACCESS, 0,
      ZR_TYPE_INT4, ZR_FORM_VALUE, ZR_KEY_RECL, 0,    /* unformatted: 4-byte units */
      ZR_TYPE_END, 0, 0, 0,
  };
  static const char two_values[] = {
      ZR_TYPE_INT4, ZR_FORM_VALUE, ZR_TYPE_INT4, ZR_FORM_VALUE, ZR_TYPE_END, 0,
  };
  static const char one_variable[] = {ZR_TYPE_INT4, ZR_FORM_ADDR, ZR_TYPE_END, 0};
  static const char no_keys[] = {ZR_TYPE_END, 0, 0, 0};
  zr_word block[ZR_BLOCK_WORDS] = {0, 0};
  zr_word v[5];
  int32_t j = 0, ios;

  v[0] = 10;
  v[1] = (zr_word)"direct.dat";
  v[2] = 6;
  v[3] = (zr_word)"DIRECT";
  v[4] = 2;
  ios = for_open(block, 15, ZR_CF_ERR_RETURN, open_keys, v);
  if (ios != 0) return ios;

  v[0] = 1;
  v[1] = 2;
  for_write_dir(block, 15, 0, two_values, v, 1);
  v[0] = 3;
  v[1] = 4;
  for_write_dir(block, 15, 0, two_values, v, 2);

  v[0] = (zr_word)&j;
  for_read_dir(block, 15, 0, one_variable, v, 1);

  v[0] = j + 6;                        /* REWRITE takes the record just read */
  v[1] = 8;
  for_rewrite(block, 15, 0, two_values, v);

  return for_close(block, 15, 0, no_keys, v);
}
/* ---- end ---- */
