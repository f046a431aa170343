// What a statement refuses before it transfers anything: a unit that fails
// several of a statement's checks gets the message of the first, and the
// IOSTAT value of that message's pair, so the order of the checks is part
// of what programs see.
#include <gtest/gtest.h>

#include <string>

#include "io/open_keywords.h"
#include "support/support.h"
#include "zetrun.h"

namespace {

using namespace zt;

constexpr int32_t kUnit = 21;

enum class Conn { SeqFmt, SeqUnf, DirFmt, DirUnf, KeyedFmt, KeyedUnf, DirUnfReadOnly };

KeywordList open_keywords(Conn c, const std::string& path) {
  const bool fmt = c == Conn::SeqFmt || c == Conn::DirFmt || c == Conn::KeyedFmt;
  const int32_t access = (c == Conn::SeqFmt || c == Conn::SeqUnf)       ? ZR_OPEN_ACCESS_SEQUENTIAL
                         : (c == Conn::KeyedFmt || c == Conn::KeyedUnf) ? ZR_OPEN_ACCESS_KEYED
                                                                        : ZR_OPEN_ACCESS_DIRECT;
  std::vector<Kw> kw = {S(ZR_KEY_FILE, path), I(ZR_KEY_ACCESS, access),
                        I(ZR_KEY_FORM, fmt ? ZR_OPEN_FORM_FORMATTED : ZR_OPEN_FORM_UNFORMATTED),
                        I(ZR_KEY_RECL, 8)};
  if (c == Conn::DirUnfReadOnly) kw.push_back(I(ZR_KEY_READONLY, 1));
  return KeywordList(kw);
}

enum class Statement {
  WriteSeqFmt,
  ReadSeqFmt,
  WriteSeqList,
  ReadSeqList,
  WriteSeqUnf,
  ReadDirFmt,
  WriteDirUnf,
  RewriteFmt,
  RewriteUnf,
  Find,
};

int32_t run(Statement s, int32_t rec) {
  StmtBlock b;
  int32_t n = 7;
  Items it;
  it.ref(T_INT4, &n).end();
  FormatText f("(I4)");
  const uint32_t io = ctl::IOSTAT;
  const uint32_t rt = io | ctl::RUNTIME_FORMAT;
  switch (s) {
    case Statement::WriteSeqFmt:
      return for_write_seq_fmt(b.get(), kUnit, rt, f.arg(), nullptr, it.desc(), it.addr());
    case Statement::ReadSeqFmt:
      return for_read_seq_fmt(b.get(), kUnit, rt, f.arg(), nullptr, it.desc(), it.addr());
    case Statement::WriteSeqList:
      return for_write_seq_lis(b.get(), kUnit, io, it.desc(), it.addr());
    case Statement::ReadSeqList: return for_read_seq_lis(b.get(), kUnit, io, it.desc(), it.addr());
    case Statement::WriteSeqUnf: return for_write_seq(b.get(), kUnit, io, it.desc(), it.addr());
    case Statement::ReadDirFmt:
      return for_read_dir_fmt(b.get(), kUnit, rt, it.desc(), it.addr(), rec, f.arg(), nullptr);
    case Statement::WriteDirUnf:
      return for_write_dir(b.get(), kUnit, io, it.desc(), it.addr(), rec);
    case Statement::RewriteFmt:
      return for_rewrite_fmt(b.get(), kUnit, rt, it.desc(), it.addr(), f.arg(), nullptr);
    case Statement::RewriteUnf: return for_rewrite(b.get(), kUnit, io, it.desc(), it.addr());
    case Statement::Find: return for_find(b.get(), kUnit, io, rec);
  }
  return 0;
}

// The message of the last failure without its unit and file.
std::string last_message() {
  std::string m(200, ' ');
  for_iomsg(m.data(), m.size());
  m.erase(m.find_last_not_of(' ') + 1);
  return m.substr(0, m.find(", unit "));
}

class StatementStart : public TempDirTest {};

TEST_F(StatementStart, FirstFailedCheckGivesMessageAndIostat) {
  struct Case {
    Conn conn;
    Statement stmt;
    int32_t rec;
    int32_t iostat;
    const char* message;
  };
  const Case cases[] = {
      {Conn::DirFmt, Statement::WriteSeqFmt, 0, 31,
       "sequential-access I/O to unit open for direct access"},
      {Conn::DirFmt, Statement::ReadSeqFmt, 0, 31,
       "sequential-access I/O to unit open for direct access"},
      {Conn::SeqUnf, Statement::WriteSeqFmt, 0, 31,
       "formatted I/O to unit open for unformatted transfers"},
      {Conn::DirFmt, Statement::WriteSeqList, 0, 31,
       "sequential-access I/O to unit open for direct access"},
      // List-directed statements refuse keyed units first, with their own
      // message on input and the mixed-access one on output.
      {Conn::KeyedUnf, Statement::ReadSeqList, 0, 31,
       "direct-access I/O to unit open for keyed access"},
      {Conn::KeyedUnf, Statement::WriteSeqList, 0, 31, "mixed file access modes"},
      {Conn::DirUnf, Statement::WriteSeqUnf, 0, 31,
       "sequential-access I/O to unit open for direct access"},
      {Conn::SeqFmt, Statement::WriteSeqUnf, 0, 31,
       "unformatted I/O to unit open for formatted transfers"},
      // Direct transfers: keyed, then the access, then the form, then the
      // record number.
      {Conn::KeyedUnf, Statement::ReadDirFmt, 1, 31,
       "direct-access I/O to unit open for keyed access"},
      {Conn::SeqUnf, Statement::ReadDirFmt, 1, 554, "direct I/O not consistent with OPEN options"},
      {Conn::DirUnf, Statement::ReadDirFmt, 1, 31,
       "formatted I/O to unit open for unformatted transfers"},
      {Conn::DirFmt, Statement::ReadDirFmt, 0, 25, "record number outside range"},
      // READONLY comes before everything else a WRITE checks.
      {Conn::DirUnfReadOnly, Statement::WriteDirUnf, 0, 47, "write to READONLY file"},
      // REWRITE checks the form before it refuses a keyed unit.
      {Conn::KeyedUnf, Statement::RewriteFmt, 0, 31,
       "formatted I/O to unit open for unformatted transfers"},
      {Conn::KeyedFmt, Statement::RewriteUnf, 0, 31,
       "unformatted I/O to unit open for formatted transfers"},
      {Conn::KeyedFmt, Statement::RewriteFmt, 0, 31,
       "direct-access I/O to unit open for keyed access"},
      {Conn::SeqFmt, Statement::RewriteFmt, 0, 31, "mixed file access modes"},
      {Conn::SeqUnf, Statement::Find, 1, 26, "OPEN or DEFINE FILE required"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string path = file("f" + std::to_string(i));
    if (c.conn == Conn::DirUnfReadOnly) write_file(path, std::string(8, 'x'));
    ASSERT_EQ(open_unit(kUnit, ctl::IOSTAT, open_keywords(c.conn, path)), 0) << "case " << i;
    EXPECT_EQ(run(c.stmt, c.rec), c.iostat) << "case " << i;
    EXPECT_EQ(last_message(), c.message) << "case " << i;
    ASSERT_EQ(close_unit(kUnit, ctl::IOSTAT), 0);
    ++i;
  }
}

// A unit that is not connected: a READ needs its file, and the failed
// implicit connection leaves the unit unconnected; a REWRITE has no
// record to rewrite and connects nothing.
TEST_F(StatementStart, UnconnectedUnits) {
  EXPECT_EQ(run(Statement::ReadSeqFmt, 0), 29);
  EXPECT_EQ(last_message(), "file not found");
  EXPECT_EQ(run(Statement::RewriteUnf, 0), 53);
  EXPECT_EQ(last_message(), "no current record");
  EXPECT_EQ(list_dir(dir()), std::vector<std::string>{});
}

}  // namespace
