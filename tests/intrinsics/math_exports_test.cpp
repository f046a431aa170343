// Every mathematical intrinsic that compiled code may call is exported under
// its name, and each _FXI<NAME> is the very routine of its _FX<NAME> twin.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stems that each stand for two exports: the tests put _FX and then _FXI in front, so one entry
// here adds two names to the export check and one pair to the twin check. The 123 stems give 246
// of the 497 names counted below.
const char* const kFxNames[] = {
    "ABS",     "IABS2",  "IABS4",   "DABS",    "CABS",    "CDABS",   "AINT",     "DINT",   "ANINT",
    "DNINT",   "NINT2",  "NINT4",   "IDNINT2", "IDNINT4", "IFIX2",   "IFIX4",    "IDFIX2", "IDFIX4",
    "FLOATI",  "FLOATJ", "DFLOATI", "DFLOATJ", "SNGL",    "DBLE",    "AREAL",    "DREAL",  "AIMAG",
    "DIMAG",   "CONJG",  "DCONJG",  "SIGN",    "DSIGN",   "ISIGN2",  "ISIGN4",   "DIM",    "DDIM",
    "IDIM2",   "IDIM4",  "DPROD",   "MOD2",    "MOD4",    "AMOD",    "DMOD",     "SQRT",   "DSQRT",
    "CSQRT",   "CDSQRT", "EXP",     "DEXP",    "CEXP",    "CDEXP",   "ALOG",     "DLOG",   "CLOG",
    "CDLOG",   "ALOG10", "DLOG10",  "SIN",     "DSIN",    "CSIN",    "CDSIN",    "COS",    "DCOS",
    "CCOS",    "CDCOS",  "TAN",     "DTAN",    "COTAN",   "DCOTAN",  "ASIN",     "DASIN",  "ACOS",
    "DACOS",   "ATAN",   "DATAN",   "ATAN2",   "DATAN2",  "SINH",    "DSINH",    "COSH",   "DCOSH",
    "TANH",    "DTANH",  "SIND4",   "DSIND4",  "COSD4",   "DCOSD4",  "TAND4",    "DTAND4", "ASIND4",
    "DASIND4", "ACOSD4", "DACOSD4", "ATAND4",  "DATAND4", "ATAN2D4", "DATAN2D4", "IAND2",  "IAND4",
    "IOR2",    "IOR4",   "IEOR2",   "IEOR4",   "NOT2",    "NOT4",    "BTEST2",   "BTEST4", "IBSET2",
    "IBSET4",  "IBCLR2", "IBCLR4",  "IBCHNG2", "IBCHNG4", "IBITS2",  "IBITS4",   "ISHFT2", "ISHFT4",
    "ISHL2",   "ISHL4",  "ISHA2",   "ISHA4",   "ISHC2",   "ISHC4",
};

// Stems looked up with _FI in front. A routine that exists in both extended forms needs an entry
// here and another in the _FII table, because neither list is derived from the other.
const char* const kFiNames[] = {
    "sin",    "cos",    "tan",    "cotan",   "asin",   "acos",   "atan",   "atan2",  "sinh",
    "cosh",   "tanh",   "exp",    "log",     "alog10", "sqrt",   "fexp",   "amod",   "aint",
    "anint",  "sign",   "dim",    "dprod",   "cabs",   "ccos",   "csin",   "cexp",   "clog",
    "csqrt",  "cpow",   "cdiv",   "izext",   "jzext",  "ibits1", "ibits2", "ibits4", "sind",
    "cosd",   "tand",   "asind",  "acosd",   "atand",  "atan2d", "dsind",  "dcosd",  "dtand",
    "dasind", "dacosd", "datand", "datan2d",
};

// Each of these 23 stems is also in the _FI table; sin, cos and sqrt are among those that appear
// only there.
const char* const kFiiNames[] = {
    "fexp", "tan",   "log",  "alog10", "acos", "cosh", "asin",  "sinh",
    "atan", "atan2", "tanh", "cotan",  "exp",  "amod", "sign",  "dim",
    "cpow", "cabs",  "ccos", "csin",   "cexp", "clog", "csqrt",
};

// Complete export names, used without a prefix. The cos, sin, exp, log and sqrt families are left
// out because they are generated from the two tables that follow; listing one here as well would
// count it twice.
const char* const kLowerCaseNames[] = {
    "abs_r",       "abs_d",       "abs_c",        "abs_dc",       "abs_i",        "abs_i1",
    "abs_i2",      "acos_r",      "acos_d",       "asin_r",       "asin_d",       "atan_r",
    "atan_d",      "atan2_r",     "atan2_d",      "aimag_r",      "conjg_r",      "conjg_r1",
    "aint_r",      "aint_d",      "anint_r",      "anint_d",      "nint_r_i",     "nint_d_i",
    "floor_r",     "floor_d",     "tan_r",        "tan_d",        "log10_r",      "log10_d",
    "sinh_r",      "sinh_d",      "cosh_r",       "cosh_d",       "tanh_r",       "tanh_d",
    "dim_r",       "dim_d",       "dim_i",        "sign_r",       "sign_d",       "sign_i",
    "sign_i1",     "sign_i2",     "mod_r",        "mod_d",        "mod_i",        "modulo_r",
    "modulo_d",    "modulo_i",    "modulo_i1",    "modulo_i2",    "max_r",        "max_d",
    "max_i",       "max_i1",      "max_i2",       "max1",         "amax0",        "min_r",
    "min_d",       "min_i",       "min_i1",       "min_i2",       "min1",         "amin0",
    "dprod",       "cdivc",       "cdivdc",       "dcdivc",       "dcdivdc",      "rdivc",
    "dpdivc",      "dpdivdc",     "cdivc1",       "cdivdc1",      "dcdivc1",      "dcdivdc1",
    "rdivc1",      "dpdivc1",     "dpdivdc1",     "creciprocal",  "dcreciprocal", "ipowi",
    "ipowr",       "ipowd",       "fpowi",        "rpowr",        "dpowi",        "dpowd",
    "cpowi",       "cpowc",       "dcpowi",       "dcpowd",       "dcpowdc",      "dpowdc",
    "cpowi1",      "cpowc1",      "cpowd1",       "cpowf1",       "cpowdc1",      "dcpowi1",
    "dcpowc1",     "dcpowdc1",    "dpowc1",       "fpowc1",       "exponent_r",   "exponent_d",
    "fraction_r",  "fraction_d",  "nearest_r",    "nearest_d",    "rrspacing_r",  "rrspacing_d",
    "scale_r",     "scale_d",     "setexp_r",     "setexp_d",     "spacing_r",    "spacing_d",
    "dimsum_r",    "dimsum_d",    "dimsum_c",     "dimsum_dc",    "dimprod_r",    "dimprod_d",
    "dimprod_c",   "dimprod_dc",  "maxv_dim_r",   "maxv_dim_d",   "minv_dim_r",   "minv_dim_d",
    "m_l_maxvd_r", "m_l_maxvd_d", "m_l1_maxvd_r", "m_l1_maxvd_d", "m_l2_maxvd_r", "m_l2_maxvd_d",
    "m_l_minvd_r", "m_l_minvd_d", "m_l1_minvd_r", "m_l1_minvd_d", "m_l2_minvd_r", "m_l2_minvd_d",
};

// cos, sin, exp, log and sqrt come in seven forms each.
const char* const kSevenFormGenerics[] = {"cos", "sin", "exp", "log", "sqrt"};
// Appended to each of the five generic names, so cos yields cos_r, cos_d and so on up to cos_c77:
// 5 * 7 = 35 names.
const char* const kSevenForms[] = {"_r", "_d", "_c", "_dc", "_c1", "_dc1", "_c77"};

// Opens the library at run time instead of linking against it, so a missing export shows up as a
// null lookup in one expectation and not as a link error that stops the whole test program.
class MathExports : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves the library's undefined functions during the load, so an unresolved one
    // fails here and not at some later call. RTLD_LOCAL keeps its symbols out of the lookup scope
    // of other objects.
    lib_ = dlopen(ZR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no lookup runs with a null
    // handle.
    ASSERT_NE(lib_, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, hence the test for null before closing.
    if (lib_) dlclose(lib_);
  }
  void* symbol(const std::string& name) { return dlsym(lib_, name.c_str()); }
  void* lib_ = nullptr;
};

// Builds the full list of names first and looks them up afterwards, so that the total can be
// checked separately from the lookups.
TEST_F(MathExports, EveryMemberIsExported) {
  std::vector<std::string> names;
  for (const char* n : kFxNames) {
    names.push_back(std::string("_FX") + n);
    names.push_back(std::string("_FXI") + n);
  }
  for (const char* n : kFiNames) names.push_back(std::string("_FI") + n);
  for (const char* n : kFiiNames) names.push_back(std::string("_FII") + n);
  for (const char* n : kLowerCaseNames) names.push_back(n);
  for (const char* g : kSevenFormGenerics) {
    for (const char* f : kSevenForms) names.push_back(std::string(g) + f);
  }
  // Catches an entry dropped from or added to a table by accident: 2 * 123 + 49 + 23 + 144 + 35 =
  // 497. Any deliberate change to a table has to change this number too.
  EXPECT_EQ(names.size(), 497u);
  // A non-fatal expectation, so one run reports every missing name.
  for (const std::string& n : names) EXPECT_NE(symbol(n), nullptr) << n;
}

TEST_F(MathExports, FxiTwinIsTheSameRoutine) {
  for (const char* n : kFxNames) {
    void* fx = symbol(std::string("_FX") + n);
    void* fxi = symbol(std::string("_FXI") + n);
    // Without this check a pair missing on both sides would compare null with null and pass as
    // equal.
    ASSERT_NE(fx, nullptr) << n;
    // Compares addresses, so a second routine with identical behaviour would still fail.
    EXPECT_EQ(fx, fxi) << n;
  }
}

}  // namespace
