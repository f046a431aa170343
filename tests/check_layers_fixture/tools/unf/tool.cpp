// The tools sit on top: they may include any folder.
#include "transfer/formatted_transfer.h"
