// The decimal, rounding and sign modes of a connection (the LUB's edit_modes,
// which OPEN's DECIMAL=, ROUND= and SIGN= set): formatted statements start
// with them, and
// list-directed statements write and read with the decimal comma, parting
// values (and complex parts) by semicolons.
#include <cmath>
#include <string>

#include "core/format_state.h"
#include "core/unit_table.h"
#include "transfer/list_fixture.h"

namespace {

using namespace lt;
using zt::T_COMPLEX8;
using zt::T_INT4;
using zt::T_REAL8;

// The line end of a formatted sequential record.
const std::string kEol = "\n";

class ConnectionModes : public ListTest {
 protected:
  // Opens kUnit on name (holding text when given) with the modes.
  void open_with_modes(const std::string& name, uint32_t modes, const std::string* text = nullptr) {
    if (text) zt::write_file(file(name), *text);
    ASSERT_EQ(open_file(kUnit, file(name)), 0);
    zr::LUB* L = zr::find_lub(kUnit);
    ASSERT_NE(L, nullptr);
    L->modes.edit_modes = modes;
  }
  std::string closed(const std::string& name) {
    EXPECT_EQ(close_unit(kUnit), 0);
    return zt::read_file(file(name));
  }
};

int32_t write_formatted(int32_t unit, const std::string& format, Items& it) {
  zt::FormatText f(format);
  zt::StmtBlock b;
  return for_write_seq_fmt(b.get(), unit, kIostat | zt::ctl::RUNTIME_FORMAT, f.arg(), nullptr,
                           it.desc(), it.addr());
}

const double kX = 1.5, kSmall = 0.11;
const double kZ[2] = {-2.25, 0.5};
const int32_t kN = 7;

TEST_F(ConnectionModes, FormattedStatementsStartWithThem) {
  const uint32_t ru = uint32_t(zr::ROUND_UP) << zr::FS_ROUND_SHIFT;
  open_with_modes("f.txt", zr::FS_DECIMAL_COMMA | ru | zr::FS_SP);
  Items a, b;
  a.ref(T_REAL8, &kX).ref(T_REAL8, &kSmall).end();
  ASSERT_EQ(write_formatted(kUnit, "(F5.1,F5.1)", a), 0);
  // The format's own descriptors still override them.
  b.ref(T_REAL8, &kX).ref(T_REAL8, &kSmall).end();
  ASSERT_EQ(write_formatted(kUnit, "(DP,RN,F5.1,S,F5.1)", b), 0);
  EXPECT_EQ(closed("f.txt"), " +1,5 +0,2" + kEol + " +1.5  0.1" + kEol);
}

// Under the decimal comma the record is the one written under the point
// with every point a comma and the comma inside a complex value a semicolon.
TEST_F(ConnectionModes, ListOutputWritesCommasAndSemicolons) {
  auto write = [&](uint32_t modes) {
    open_with_modes("l.txt", modes);
    Items it;
    it.ref(T_REAL8, &kX).ref(T_INT4, &kN).ref(T_COMPLEX8, kZ).chars("a,b", 3).end();
    EXPECT_EQ(write_list(kUnit, it), 0);
    return closed("l.txt");
  };
  std::string point = write(0), comma = write(zr::FS_DECIMAL_COMMA);
  std::string want = point;
  size_t open = want.find('(');
  ASSERT_NE(open, std::string::npos);
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] == '.') want[i] = ',';
    else if (want[i] == ',' && i > open && want.find(')', open) > i) want[i] = ';';
  }
  EXPECT_EQ(comma, want) << point;
  EXPECT_NE(comma.find("1,5"), std::string::npos) << comma;
  EXPECT_NE(comma.find("a,b"), std::string::npos) << comma;  // character values stay
}

TEST_F(ConnectionModes, ListInputReadsCommasAndSemicolons) {
  const std::string text = "1,5; 7 ;(2,5;-1,0) ;; 2*0,25\n,5 ;T\n";
  open_with_modes("r.txt", zr::FS_DECIMAL_COMMA, &text);
  double x = 0, y[2] = {0, 0}, h = 0;
  int32_t n = 0, kept = 42, flag = 0;
  double z[2] = {0, 0};
  Items it;
  it.ref(T_REAL8, &x).ref(T_INT4, &n).ref(T_COMPLEX8, z).ref(T_INT4, &kept);
  it.array(T_REAL8, y, sizeof y).ref(T_REAL8, &h).ref(zt::T_LOG4, &flag).end();
  ASSERT_EQ(read_list(kUnit, it, kIostat), 0);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(z[0], 2.5);
  EXPECT_EQ(z[1], -1.0);
  EXPECT_EQ(kept, 42);  // the null value between the two semicolons
  EXPECT_EQ(y[0], 0.25);
  EXPECT_EQ(y[1], 0.25);
  EXPECT_EQ(h, 0.5);
  EXPECT_NE(flag, 0);
}

TEST_F(ConnectionModes, ListInputRefusesAPointUnderTheDecimalComma) {
  const std::string text = "1.5\n";
  open_with_modes("p.txt", zr::FS_DECIMAL_COMMA, &text);
  double x = 0;
  Items it;
  it.ref(T_REAL8, &x).end();
  EXPECT_EQ(read_list(kUnit, it, kIostat), 59);
}

}  // namespace
