// Everything the test-support library offers.
#pragma once
#include "support/child.h"
#include "support/files.h"
#include "support/format.h"
#include "support/stmt.h"
