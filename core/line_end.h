// The line end of text: formatted records of the line-feed layout, catalog
// and diagnostic lines, the STOP and PAUSE texts.
#pragma once
#include <string_view>

namespace zr {

// "\n", or "\r\n" when the environment variable ZETRUN_LINE_END is CRLF (in
// either case), for files that Windows programs read. Read once, at the
// first use, so that every line of a run ends alike.
std::string_view text_line_end();

}  // namespace zr
