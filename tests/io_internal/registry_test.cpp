// The file name registry: sharing, ordering and the chain index.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "io/file_registry.h"
#include "platform/platform.h"
#include "support/support.h"

using namespace zr;

namespace {

struct Unit {
  explicit Unit(const char* name, uint32_t kind = 3, uint32_t handle = 0) {
    lub.id.file_name = const_cast<char*>(name);
    lub.conn.file_kind = kind;
    lub.conn.handle = handle;
  }
  LUB lub{};
};

std::vector<std::string> chain(uint32_t i) {
  std::vector<std::string> names;
  for (RegistryEntry* e = registry_chain_head(i); e != nullptr; e = e->next)
    names.push_back(e->file_name);
  return names;
}

}  // namespace

TEST(FileRegistry, ChainIndex) {
  struct Case {
    std::string name;
    uint32_t index;
  };
  const Case cases[] = {
      {"", 0},
      {"A", 65},
      {"ABCD", 0x44434241u % 521},
      {"fort.10", 226},
      {"CONOUT$", 505},
      {std::string("\xff\xff\xff\xff"), 1},       // negative as a signed number
      {std::string("\x00\x00\x00\x80", 4), 319},  // the most negative number
      {"/tmp/some/dir/data_file_01.txt", 260},
  };
  for (const Case& c : cases)
    EXPECT_EQ(registry_chain_index(c.name.data(), c.name.size()), c.index) << c.name;

  // Beyond 24 characters the first eight do not count; the ninth does.
  std::string a = "AAAAAAAA/data/output_file_2.txt";
  std::string b = "BBBBBBBB/data/output_file_2.txt";
  std::string c = "AAAAAAAAXdata/output_file_2.txt";
  EXPECT_EQ(registry_chain_index(a.data(), a.size()), registry_chain_index(b.data(), b.size()));
  EXPECT_NE(registry_chain_index(a.data(), a.size()), registry_chain_index(c.data(), c.size()));
}

TEST(FileRegistry, UnitsOfOneNameShareAnEntry) {
  Unit u5("shared.dat"), u6("shared.dat");
  ASSERT_EQ(register_unit(&u5.lub), kOk);
  ASSERT_EQ(register_unit(&u6.lub), kOk);
  RegistryEntry* e = entry_of(&u5.lub);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(entry_of(&u6.lub), e);
  EXPECT_EQ(e->ref_count, 2u);
  EXPECT_STREQ(e->file_name, "shared.dat");
  EXPECT_NE(e->file_name, u5.lub.id.file_name);  // a copy of its own
  EXPECT_EQ(e->chain_index, registry_chain_index("shared.dat", 10));
  EXPECT_EQ(e->pending_record | e->cr_mark | e->open_line_mark, 0);
  EXPECT_EQ(e->owner, nullptr);

  // Closing one leaves the entry; a unit leaving drops its role in it.
  e->owner = &u5.lub;
  e->last_writer = &u5.lub;
  unregister_unit(&u5.lub);
  EXPECT_EQ(entry_of(&u5.lub), nullptr);
  EXPECT_EQ(e->ref_count, 1u);
  EXPECT_EQ(e->owner, nullptr);
  EXPECT_EQ(e->last_writer, nullptr);
  EXPECT_EQ(chain(e->chain_index), std::vector<std::string>{"shared.dat"});
  uint32_t index = e->chain_index;
  unregister_unit(&u6.lub);
  EXPECT_EQ(chain(index), std::vector<std::string>{});
  unregister_unit(&u6.lub);  // not registered: nothing happens
}

TEST(FileRegistry, NamesDifferingInCaseAreTwoEntries) {
  Unit upper("DATA.TXT"), lower("data.txt");
  ASSERT_EQ(register_unit(&upper.lub), kOk);
  ASSERT_EQ(register_unit(&lower.lub), kOk);
  EXPECT_NE(entry_of(&upper.lub), entry_of(&lower.lub));
  EXPECT_EQ(entry_of(&upper.lub)->ref_count, 1u);
  unregister_unit(&upper.lub);
  unregister_unit(&lower.lub);
}

TEST(FileRegistry, ChainsAreOrderedByName) {
  // f1, f442 and f679 fall into one chain.
  uint32_t i = registry_chain_index("f1", 2);
  ASSERT_EQ(registry_chain_index("f442", 4), i);
  ASSERT_EQ(registry_chain_index("f679", 4), i);
  Unit a("f679"), b("f1"), c("f442");
  for (Unit* u : {&a, &b, &c}) ASSERT_EQ(register_unit(&u->lub), kOk);
  EXPECT_EQ(chain(i), (std::vector<std::string>{"f1", "f442", "f679"}));
  RegistryEntry* head = registry_chain_head(i);
  EXPECT_EQ(head->previous, nullptr);
  EXPECT_EQ(head->next->previous, head);
  // Unlinking the middle entry and then the head keeps the chain whole.
  unregister_unit(&c.lub);
  EXPECT_EQ(chain(i), (std::vector<std::string>{"f1", "f679"}));
  unregister_unit(&b.lub);
  EXPECT_EQ(chain(i), std::vector<std::string>{"f679"});
  EXPECT_EQ(registry_chain_head(i)->previous, nullptr);
  unregister_unit(&a.lub);
}

TEST(FileRegistry, ConsoleInputAndOutputShareOneEntry) {
  zt::TempDir dir;
  std::string plain = dir.file("CONIN$");
  zt::write_file(plain, "");
  plat::handle_t tty = plat::open_file("/dev/null", plat::ACCESS_READ, 0, plat::OPEN_EXISTING);
  plat::handle_t disk = plat::open_file(plain.c_str(), plat::ACCESS_READ, 0, plat::OPEN_EXISTING);
  ASSERT_EQ(plat::file_type(tty), plat::TYPE_CHAR);
  Unit out("CONOUT$"), con("CON", 1), in("CONIN$", 3, tty);
  Unit con_file("CON", 3), in_disk("CONIN$", 3, disk);
  for (Unit* u : {&out, &con, &in, &con_file, &in_disk}) ASSERT_EQ(register_unit(&u->lub), kOk);
  EXPECT_EQ(entry_of(&con.lub), entry_of(&out.lub));
  EXPECT_EQ(entry_of(&in.lub), entry_of(&out.lub));
  EXPECT_EQ(entry_of(&out.lub)->ref_count, 3u);
  // Not a terminal, not a character device: the name is its own key.
  EXPECT_STREQ(entry_of(&con_file.lub)->file_name, "CON");
  EXPECT_STREQ(entry_of(&in_disk.lub)->file_name, "CONIN$");
  for (Unit* u : {&out, &con, &in, &con_file, &in_disk}) unregister_unit(&u->lub);
  plat::close_file(tty);
  plat::close_file(disk);
}
