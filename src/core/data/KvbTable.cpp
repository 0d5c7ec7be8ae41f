#include "core/data/KvbTable.h"

// The pooled classes are the wrappers themselves; nothing of their own to build.
