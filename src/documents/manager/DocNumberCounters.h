#pragma once

#include "documents/codes/ZeltTypesExt.h"

#include <QString>

// The counter that numbers a document, by its extended kind: orders,
// templates and directions "ORDER_NUM", consent notices "ASADVICE_NUM", ISO
// documents the counter of their descriptor's unloader, other transit
// documents "TRZT_NUM", repository messages "REPOZIT_NUM". Erasing also knows
// the repository reports and the repo kind.
enum class TNumberUse { Copy, GiveBack };

// The counter's name; empty when the kind has none for that use.
QString DocNumberCounter(TNumberUse use, TDocType kind, TDocTypeExt ext, int orderDescId);
