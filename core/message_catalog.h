// The message catalog: the text of every status the library reports.
#pragma once
#include <cstddef>
#include "core/status.h"

namespace zr {

struct CatalogEntry {
  status_t status;
  const char* text;  // a format text for the message's inserts; the writer adds the line end
};

// The catalog in error-number order.
extern const CatalogEntry kCatalog[];
extern const size_t kCatalogSize;

// The text of status s (looked up by the exact status, severity included),
// or null when s is not in the catalog.
const char* catalog_text(status_t s);

}  // namespace zr
