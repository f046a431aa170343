/* The public header is plain C: this file only has to compile. */
#include "zetrun.h"

/* A compiled format as a C compiler would lay it out in static storage. */
static const unsigned char zr_c_format[] = {
    ZR_FMT_LONG(ZR_FMT_FORMAT_START, 0, 0, 1, 0),
    ZR_FMT_LONG(ZR_FMT_IWM, 0, 1, 1, 5),
    ZR_FMT_LONG(ZR_FMT_FORMAT_END, 0, 0, 1, 0),
};
typedef char zr_c_format_size[sizeof zr_c_format == 3 * ZR_FMT_LONG_SIZE ? 1 : -1];

int zr_c_header_check(void) {
  return (int)sizeof(zr_word) + (int)sizeof zr_c_format + ZR_TYPE_INT4 + ZR_FORM_ADDR +
         ZR_KEY_FILE + (int)(ZR_CF_ERR_RETURN | ZR_CF_CONVERT_KIND(ZR_CONVERT_KIND_IBM));
}
