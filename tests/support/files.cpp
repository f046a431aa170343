#include "support/files.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

// Tests of internal modules link the library's objects, whose writes to
// regular files may wait in the library's buffers: a test that reads a file
// its units still hold open sees those bytes too. Tests through the shared
// library cannot reach the function (the reference stays null).
namespace zr::plat {
__attribute__((weak)) void flush_all_writes();
}

namespace zt {

std::string read_file(const std::string& path) {
  if (zr::plat::flush_all_writes) zr::plat::flush_all_writes();
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TempDir::TempDir() {
  const char* base = std::getenv("ZR_TEST_TMP");
  std::string root = base && *base ? base : std::filesystem::temp_directory_path().string();
  std::filesystem::create_directories(root);
  std::string tmpl = root + "/zrXXXXXX";
  std::unique_ptr<char[]> buf(new char[tmpl.size() + 1]);
  tmpl.copy(buf.get(), tmpl.size());
  buf[tmpl.size()] = '\0';
  if (mkdtemp(buf.get())) path_ = buf.get();
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void TempDirTest::SetUp() {
  dir_ = std::make_unique<TempDir>();
  old_cwd_ = std::filesystem::current_path().string();
  ASSERT_FALSE(dir_->path().empty());
  ASSERT_EQ(chdir(dir_->path().c_str()), 0);
}

void TempDirTest::TearDown() {
  if (!old_cwd_.empty()) (void)chdir(old_cwd_.c_str());
  dir_.reset();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  if (had_) old_ = old;
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_) setenv(name_.c_str(), old_.c_str(), 1);
  else unsetenv(name_.c_str());
}

}  // namespace zt
