/*
 * Turns the paired descriptor and address lists of an I/O statement into items, and steps through
 * the elements of array items. decode_item reads one type and form pair, takes the address words
 * that form calls for and fills the caller's Item and ArrayRecord. The look-ahead functions run
 * the same decoder on cursors of their own. begin_elements needs the pair from a successful
 * decode, and next_bounds_element then works out addresses from subscripts and strides. All state
 * lives in the caller's structures.
 */
#include "core/item_descriptor.h"

#include "core/diagnostics.h"

namespace zr {

static_assert(kTypeTable.row[TC_INT8].size == 8 && kTypeTable.row[TC_COMPLEX8].part == 8);
static_assert(kTypeTable.row[0].cls == TypeClass::Invalid && kTypeTable.row[TC_END].size == 0);

namespace {

// Reads one address-list word and advances the cursor.
inline zr_word take(zr_word** addr) { return *(*addr)++; }

// Product of the extents of the dimensions times the element size; an empty
// dimension makes the item empty. False when the length does not fit a word.
bool bounds_length(const ArrayRecord* arr, zr_word size, zr_word* total) {
  // Strides play no part: size 4 with bounds 1..3 and 0..4 gives 4 * 3 * 5 = 60.
  zr_word n = size;
  for (int i = 0; i < arr->rank; ++i) {
    const ArrayDim& d = arr->dim[i];
    if (d.upper < d.lower) {
      *total = 0;
      return true;
    }
    zr_word extent;
    if (__builtin_sub_overflow(d.upper, d.lower, &extent) ||
        __builtin_add_overflow(extent, zr_word{1}, &extent) ||
        __builtin_mul_overflow(n, extent, &n))
      return false;
  }
  *total = n;
  return true;
}

// Forms 7 and 8: rank, base, [element length], dimensions.
status_t decode_bounds(zr_word** addr, Item* item, ArrayRecord* arr, bool explicit_len,
                       zr_word size) {
  zr_word rank = take(addr);
  // Must come before the dimension loop, since dim holds only kMaxRank entries.
  if (rank < 1 || rank > kMaxRank) return kInvalidArgument;
  arr->rank = static_cast<int>(rank);
  arr->base = reinterpret_cast<char*>(take(addr));
  if (explicit_len) {
    item->elem_len = take(addr);
    size = item->elem_len;
  }
  for (int i = 0; i < arr->rank; ++i) {
    // The list gives lower before upper, while ArrayDim declares upper first, so the words cannot
    // be copied as a block.
    arr->dim[i].lower = take(addr);
    arr->dim[i].upper = take(addr);
    arr->dim[i].stride = take(addr);
  }
  item->data = arr->base;
  if (!bounds_length(arr, size, &item->length)) return kInvalidArgument;
  return kOk;
}

}  // namespace

status_t decode_item(const char** desc, zr_word** addr, Item* item, ArrayRecord* arr) {
  const signed char* d = reinterpret_cast<const signed char*>(*desc);
  int type = d[0];
  // The byte is read as signed, so values above 127 arrive negative; type_info does no range check
  // itself.
  if (type < 0 || type > 63) return kInvalidArgument;
  item->type = type;
  const TypeInfo& t = type_info(type);
  if (t.cls == TypeClass::End) {
    // The caller acts on the end code; the lists stay where they are.
    arr->form = d[1];
    return kOk;
  }
  if (t.cls == TypeClass::Invalid) ZR_INTERNAL_ERROR();

  int form = d[1];
  arr->form = form;
  if (t.cls == TypeClass::StructBegin) {
    item->length = take(addr);
    item->elem_len = take(addr);
    *desc += 2;
    return kOk;
  }
  if (t.cls == TypeClass::StructEnd) {
    *desc += 2;
    return kOk;
  }

  zr_word size = t.size;
  // For complex types this is one part, while size stays the whole value.
  item->elem_len = t.part;
  switch (form) {
    case AF_VALUE:
      // The value sits in the address list itself.
      item->data = *addr;
      // data points into the address list, so the list must outlive the item.
      item->length = size;
      *addr += value_words(t.size);
      break;
    case AF_ADDR:
    case AF_ADDR10:
      item->data = reinterpret_cast<void*>(take(addr));
      item->length = size;
      break;
    case AF_LEN_ADDR:
      item->length = take(addr);
      item->elem_len = item->length;
      item->data = reinterpret_cast<void*>(take(addr));
      break;
    case AF_ARRAY:
      item->length = take(addr);
      item->data = reinterpret_cast<void*>(take(addr));
      break;
    case AF_ARRAY_LEN:
      item->length = take(addr);
      item->data = reinterpret_cast<void*>(take(addr));
      item->elem_len = take(addr);
      break;
    case AF_BOUNDS:
    case AF_BOUNDS_LEN: {
      arr->form = form;
      status_t s = decode_bounds(addr, item, arr, form == AF_BOUNDS_LEN, size);
      // On failure the descriptor cursor has not moved but the address cursor has, so decoding
      // cannot resume from here.
      if (s != kOk) return s;
      break;
    }
    case 2:
    case 9: ZR_INTERNAL_ERROR();
    default: return kInvalidArgument;
  }
  *desc += 2;
  return kOk;
}

status_t decode_keyword_item(const char** desc, zr_word** addr, Item* item, ArrayRecord* arr,
                             int* keyword) {
  const char* start = *desc;
  status_t s = decode_item(desc, addr, item, arr);
  *keyword = 0;
  // Success without movement means an end code, which has no keyword code to read.
  if (s != kOk || *desc == start) return s;
  *keyword = static_cast<signed char>((*desc)[0]);
  *desc += 2;
  return kOk;
}

namespace {

bool is_array_form(int form) { return form >= AF_ARRAY && form <= 9; }

int item_follows(const char* desc, zr_word* addr, int arg, bool nonempty) {
  Item item{};
  ArrayRecord arr{};
  for (;;) {
    if (decode_item(&desc, &addr, &item, &arr) != kOk) return kNoItem;
    if (item.type == TC_END_CALL) return nonempty ? kNoItem : kCallEnds;
    if (item.type == TC_END) return arg < 2 ? kNoItem : kItemFollows;
    if (type_info(item.type).cls == TypeClass::Data ||
        type_info(item.type).cls == TypeClass::Character) {
      if (is_array_form(arr.form)) {
        // With a total of 40 and an element length of 0, only the nonempty variant skips the item.
        bool empty = nonempty ? (item.length == 0 || item.elem_len == 0) : item.length == 0;
        if (empty) continue;
      }
    }
    // Structure brackets and code 63 also end up here and count as a following item.
    return kItemFollows;
  }
}

}  // namespace

int data_item_follows(const char* desc, zr_word* addr, int arg) {
  return item_follows(desc, addr, arg, false);
}

int data_item_follows_nonempty(const char* desc, zr_word* addr, int arg) {
  return item_follows(desc, addr, arg, true);
}

void begin_elements(const Item& item, const ArrayRecord& arr, ElementWalk* w) {
  w->next = static_cast<char*>(item.data);
  w->elem_len = item.elem_len;
  w->arr = nullptr;
  switch (arr.form) {
    case AF_ARRAY:
    // A COMPLEX(8) array of 32 bytes has element length 8 and gives 4 visits, one per part. The
    // test avoids dividing by zero.
    case AF_ARRAY_LEN: w->remaining = item.elem_len > 0 ? item.length / item.elem_len : 0; break;
    case AF_BOUNDS:
    case AF_BOUNDS_LEN: {
      // The walk keeps this pointer, so arr must stay alive and unchanged until the walk ends.
      w->arr = &arr;
      w->remaining = 0;
      // Leaves before the product, where bounds 5..1 would contribute -3. A nonzero length also
      // means the count fits a word.
      if (item.length == 0) break;
      zr_word count = 1;
      for (int i = 0; i < arr.rank; ++i) {
        w->sub[i] = arr.dim[i].lower;
        count *= arr.dim[i].upper - arr.dim[i].lower + 1;
      }
      w->remaining = count;
      break;
    }
    default: w->remaining = 1; break;
  }
}

char* next_bounds_element(ElementWalk* w) {
  --w->remaining;
  const ArrayRecord& a = *w->arr;
  char* p = a.base;
  // Offsets are counted from the lower bounds, so base is the element with every subscript at its
  // lower bound.
  for (int i = 0; i < a.rank; ++i) p += (w->sub[i] - a.dim[i].lower) * a.dim[i].stride;
  // Step: the first dimension below its upper bound goes up, the ones
  // before it start again at their lower bounds.
  for (int i = 0; i < a.rank; ++i) {
    // With bounds 1..2 and 1..3, (2,1) steps to (1,2). After the last element all subscripts wrap
    // to their lower bounds, so only remaining ends the walk.
    if (w->sub[i] < a.dim[i].upper) {
      ++w->sub[i];
      break;
    }
    w->sub[i] = a.dim[i].lower;
  }
  return p;
}

}  // namespace zr
