// Whole records of unformatted files for the data tools: a reader that
// delivers one record at a time with its file offset, and a writer that
// writes one record at a time, both over the run-time's own units. A file
// is connected with for_open (RECORDTYPE=, RECL=, CONVERT=, the blocked
// form through the compatible-unformatted option), records are taken apart
// by the run-time's record reader and its segment and block readers, and
// written with for_write_seq, so that the tools read and write exactly
// what a Fortran program linked with the run-time does.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace unf {

enum class Layout : uint8_t { Variable, Segmented, Fixed, Stream, StreamLF, StreamCR, Blocked };

// Number formats: the CONVERT= values of OPEN.
enum class Convert : uint8_t { Native, LittleEndian, BigEndian, MorG, MorD, Ibm, Cray, Fdx, Fgx };

struct LayoutName {
  Layout layout;
  std::string_view name;
};
inline constexpr LayoutName kLayoutNames[] = {
    {Layout::Variable, "VARIABLE"},  {Layout::Segmented, "SEGMENTED"},
    {Layout::Fixed, "FIXED"},        {Layout::Stream, "STREAM"},
    {Layout::StreamLF, "STREAM_LF"}, {Layout::StreamCR, "STREAM_CR"},
    {Layout::Blocked, "BLOCKED"},
};

struct ConvertName {
  Convert convert;
  std::string_view name;
  uint8_t kind;     // the run-time's conversion kind
  bool big_endian;  // length words and integers are big-endian
};
inline constexpr ConvertName kConvertNames[] = {
    {Convert::Native, "NATIVE", 0, false},
    {Convert::LittleEndian, "LITTLE_ENDIAN", 0, false},
    {Convert::BigEndian, "BIG_ENDIAN", 0, true},
    {Convert::MorG, "MORG", 1, false},
    {Convert::MorD, "MORD", 2, false},
    {Convert::Ibm, "IBM", 3, true},
    {Convert::Cray, "CRAY", 4, true},
    {Convert::Fdx, "FDX", 5, false},
    {Convert::Fgx, "FGX", 6, false},
};

// Names are matched without regard to case; false for an unknown name.
bool parse_layout(std::string_view text, Layout* out);
bool parse_convert(std::string_view text, Convert* out);
std::string_view layout_name(Layout l);
const ConvertName& convert_info(Convert c);

// The run-time's message for error number n, without its unit and file.
std::string run_time_message(int32_t n);

struct FileSettings {
  Layout layout = Layout::Variable;
  Convert convert = Convert::Native;
  uint32_t recl = 0;  // FIXED: bytes per record; SEGMENTED output: largest segment (0: default)
};

// One record delivered by the reader.
enum class Next { Record, End, Damaged };

struct Reader {
  FileSettings settings;
  std::string path;
  int unit = 0;
  int raw_fd = -1;  // the same file, for its size and for checks of length words
  uint64_t file_size = 0;
  uint64_t offset = 0;          // file offset of the next record
  uint64_t record_offset = 0;   // file offset of the record last delivered
  uint64_t count = 0;           // records delivered
  uint32_t stream_group = 0;    // STREAM: bytes per record (0: what one read gives)
  std::vector<char> assembled;  // SEGMENTED and blocked records, pieced together
  std::span<char> record;       // the record's data; the caller may change them until the next call
  std::string damage;           // what is wrong at record_offset, after Next::Damaged
  char* into = nullptr;         // VARIABLE: where the next record of into_size bytes goes,
  uint64_t into_size = 0;       // read straight from the file when it is large
  bool ended_by_mark = false;   // the file ended with an end-of-file record or mark
};

// Connects the file for reading. False with *error set when it cannot.
bool open_reader(Reader* r, const std::string& path, const FileSettings& settings,
                 std::string* error);

// The next record: Record (r->record holds its data until the next call),
// End at the end of the file, Damaged with r->damage saying what is wrong
// at r->record_offset (nothing more can be read then).
Next next_record(Reader* r);

// The data bytes of the next VARIABLE record, from its length word, or -1
// when that is not known (another layout, the end, damage).
int64_t peek_record_size(Reader* r);

void close_reader(Reader* r);

struct Writer {
  FileSettings settings;
  std::string path;
  int unit = 0;
  uint64_t count = 0;
};

// Creates (replaces) the file and connects it for writing.
bool open_writer(Writer* w, const std::string& path, const FileSettings& settings,
                 std::string* error);
bool write_record(Writer* w, std::span<const char> data, std::string* error);
// Closes the unit (the blocked form gets its end byte). False on failure.
bool close_writer(Writer* w, std::string* error);

}  // namespace unf
