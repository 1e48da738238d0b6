#include "dumpfile/patch_store.h"

PatchStore patch_store{};
SelectionFlags selection_flags{};
