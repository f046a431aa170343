// x87 and SSE control through their own instructions. Both units get the
// same masks and rounding; only SSE can flush denormal results to zero, and
// only the x87 unit has a precision setting.
#include "platform/fpu.h"

namespace zr::plat {
namespace {

// x87 control word.
constexpr uint16_t X87_IM = 0x01, X87_DM = 0x02, X87_ZM = 0x04, X87_OM = 0x08, X87_UM = 0x10,
                   X87_PM = 0x20;
constexpr uint16_t X87_MASKS = 0x3F;
constexpr uint16_t X87_PC = 0x300, X87_PC24 = 0x000, X87_PC53 = 0x200, X87_PC64 = 0x300;
constexpr uint16_t X87_RC = 0xC00;
constexpr unsigned X87_RC_SHIFT = 10;
constexpr uint16_t X87_IC = 0x1000;
// x87 status word: the exception flags and the summary bits.
constexpr uint16_t X87_FLAGS = 0x3F, X87_ES = 0x80, X87_BUSY = 0x8000;

// MXCSR: flags in bits 0-5, masks in bits 7-12 (same order as the flags),
// rounding in bits 13-14, flush to zero in bit 15.
constexpr uint32_t MX_FLAGS = 0x3F;
constexpr unsigned MX_MASK_SHIFT = 7;
constexpr uint32_t MX_MASKS = 0x3Fu << MX_MASK_SHIFT;
constexpr uint32_t MX_RC = 0x6000;
constexpr unsigned MX_RC_SHIFT = 13;
constexpr uint32_t MX_FTZ = 0x8000;

constexpr unsigned FPC_ROUNDING_SHIFT = 8;

// The library's exception masks against the units' bit of the same
// exception (the x87 bit, which is also the MXCSR flag bit).
struct MaskBit {
  uint32_t fpc;
  uint16_t unit;
};
constexpr MaskBit kMaskBits[] = {
    {FPC_MASK_INVALID, X87_IM},  {FPC_MASK_DENORMAL, X87_DM},  {FPC_MASK_ZERODIVIDE, X87_ZM},
    {FPC_MASK_OVERFLOW, X87_OM}, {FPC_MASK_UNDERFLOW, X87_UM}, {FPC_MASK_INEXACT, X87_PM},
};

// The x87 environment as FNSTENV stores it in 32-bit form.
struct X87Env {
  uint32_t cw, sw, tag, ip, cs, dp, ds;
};

bool have_sse() {
#if defined(__x86_64__)
  return true;
#else
  static const bool sse = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse") != 0;
  }();
  return sse;
#endif
}

uint16_t read_x87_cw() {
  uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

uint16_t read_x87_sw() {
  uint16_t sw;
  asm volatile("fnstsw %0" : "=m"(sw));
  return sw;
}

uint32_t read_mxcsr() {
  uint32_t m = 0;
  if (have_sse()) asm volatile("stmxcsr %0" : "=m"(m));
  return m;
}

void write_mxcsr(uint32_t m) {
  if (have_sse()) asm volatile("ldmxcsr %0" : : "m"(m));
}

// Loads the control word and clears the given status flags in one step, so
// that no flag can trap in between.
void load_x87(uint16_t cw, uint16_t clear_flags) {
  X87Env env;
  asm volatile("fnstenv %0" : "=m"(env));
  env.cw = (env.cw & 0xFFFF0000u) | cw;
  env.sw &= ~static_cast<uint32_t>(clear_flags);
  if ((env.sw & X87_FLAGS & ~cw) == 0) env.sw &= ~static_cast<uint32_t>(X87_ES | X87_BUSY);
  asm volatile("fldenv %0" : : "m"(env));
}

uint16_t unit_masks_of(uint32_t fpc) {
  uint16_t m = 0;
  for (const MaskBit& b : kMaskBits) {
    if (fpc & b.fpc) m |= b.unit;
  }
  return m;
}

uint32_t fpc_masks_of(uint16_t unit) {
  uint32_t m = 0;
  for (const MaskBit& b : kMaskBits) {
    if (unit & b.unit) m |= b.fpc;
  }
  return m;
}

uint16_t x87_of(uint32_t fpc) {
  uint16_t cw = unit_masks_of(fpc);
  switch (fpc & FPC_PRECISION) {
    case 0x10000: cw |= X87_PC53; break;
    case 0x20000: cw |= X87_PC24; break;
    default: cw |= X87_PC64; break;
  }
  cw |= static_cast<uint16_t>(((fpc & FPC_ROUNDING) >> FPC_ROUNDING_SHIFT) << X87_RC_SHIFT);
  if (fpc & FPC_AFFINE) cw |= X87_IC;
  return cw;
}

uint32_t fpc_of(uint16_t cw, uint32_t mxcsr) {
  uint32_t fpc = fpc_masks_of(cw & X87_MASKS);
  switch (cw & X87_PC) {
    case X87_PC24: fpc |= 0x20000; break;
    case X87_PC53: fpc |= 0x10000; break;
    default: break;  // 64 bits (and the reserved setting)
  }
  fpc |= static_cast<uint32_t>((cw & X87_RC) >> X87_RC_SHIFT) << FPC_ROUNDING_SHIFT;
  if (cw & X87_IC) fpc |= FPC_AFFINE;
  if (mxcsr & MX_FTZ) fpc |= FPC_FLUSH;
  return fpc;
}

// MXCSR with the x87 word's masks and rounding.
uint32_t mxcsr_in_step(uint32_t mxcsr, uint16_t cw) {
  mxcsr &= ~(MX_MASKS | MX_RC);
  mxcsr |= static_cast<uint32_t>(cw & X87_MASKS) << MX_MASK_SHIFT;
  mxcsr |= static_cast<uint32_t>((cw & X87_RC) >> X87_RC_SHIFT) << MX_RC_SHIFT;
  return mxcsr;
}

// Sets both units; flags of exceptions that become unmasked are cleared.
void load_both(uint16_t cw, bool flush_given, bool flush) {
  const uint16_t unmasked_now = static_cast<uint16_t>(read_x87_cw() & ~cw & X87_MASKS);
  uint32_t mx = read_mxcsr();
  const uint32_t mx_unmasked_now = ((mx & MX_MASKS) >> MX_MASK_SHIFT) & ~static_cast<uint32_t>(cw);
  mx &= ~(mx_unmasked_now & MX_FLAGS);
  mx = mxcsr_in_step(mx, cw);
  if (flush_given) mx = flush ? (mx | MX_FTZ) : (mx & ~MX_FTZ);
  write_mxcsr(mx);
  load_x87(cw, unmasked_now);
}

// The exceptions a hold masks, in the units' bit order.
constexpr uint16_t X87_HELD = X87_IM | X87_ZM | X87_OM | X87_UM;
static_assert(X87_HELD == kX87HeldMasks);
constexpr uint32_t SSE_HELD = X87_IM | X87_ZM | X87_OM;

}  // namespace

uint32_t fp_control_word() { return fpc_of(read_x87_cw(), read_mxcsr()); }

uint32_t set_fp_control_word(uint32_t value, uint32_t mask) {
  const uint32_t now = fp_control_word();
  const uint32_t next = (now & ~mask) | (value & mask);
  load_both(x87_of(next), (mask & FPC_FLUSH) != 0, (next & FPC_FLUSH) != 0);
  return fp_control_word();
}

void clear_fp_exceptions() {
  asm volatile("fnclex");
  write_mxcsr(read_mxcsr() & ~MX_FLAGS);
}

uint16_t x87_control_word() { return read_x87_cw(); }

void load_x87_control_word(uint16_t cw) { load_both(cw, false, false); }

uint16_t fp_status_word() {
  return static_cast<uint16_t>(read_x87_sw() | (read_mxcsr() & MX_FLAGS));
}

FpHold hold_fp_exceptions_unmasked(uint16_t cw) {
  FpHold h{};
  h.cw = cw;
  h.x87_held = static_cast<uint16_t>(~cw & X87_HELD);
  const uint32_t mx = read_mxcsr();
  if (have_sse()) h.sse_held = (~(mx >> MX_MASK_SHIFT) & SSE_HELD) << MX_MASK_SHIFT;
  h.active = h.x87_held || h.sse_held;
  if (h.sse_held) write_mxcsr(mx | h.sse_held);
  if (h.x87_held) {
    const uint16_t held_cw = static_cast<uint16_t>(cw | h.x87_held);
    asm volatile("fldcw %0" : : "m"(held_cw));
  }
  return h;
}

uint32_t release_fp_exceptions_held(const FpHold& h) {
  const uint32_t sse_flags = h.sse_held >> MX_MASK_SHIFT;
  const uint32_t mx = read_mxcsr();
  const uint16_t x87_raised = static_cast<uint16_t>(read_x87_sw() & h.x87_held);
  if (h.sse_held) write_mxcsr(mx & ~(h.sse_held | sse_flags));
  if (x87_raised) {
    // The raised flags are cleared in the same step as the masks come off,
    // so that none of them traps on the way.
    load_x87(h.cw, h.x87_held);
  } else if (h.x87_held) {
    asm volatile("fldcw %0" : : "m"(h.cw));
  }
  return fpc_masks_of(static_cast<uint16_t>(x87_raised | (mx & sse_flags)));
}

void raise_fp_exceptions(uint32_t which) {
  // Operands the compiler cannot fold: each operation runs in the unit the
  // program's own arithmetic of double precision uses, and the wait makes
  // the x87 unit report it here rather than at a later instruction.
  volatile double zero = 0.0, one = 1.0, inf = __builtin_inf(), big = 0x1p1023, tiny = 0x1p-1000;
  volatile double r;
  if (which & FPC_MASK_INVALID) r = zero * inf;
  if (which & FPC_MASK_ZERODIVIDE) r = one / zero;
  if (which & FPC_MASK_OVERFLOW) r = big * big;
  if (which & FPC_MASK_UNDERFLOW) r = tiny * tiny;
  (void)r;
  asm volatile("fwait");
}

}  // namespace zr::plat
