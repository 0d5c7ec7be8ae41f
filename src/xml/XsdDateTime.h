#pragma once

// The XML Schema dateTime reader lives in the core, where the ISO 20022 model reads it too.
#include "core/text/XsdDateTime.h"
