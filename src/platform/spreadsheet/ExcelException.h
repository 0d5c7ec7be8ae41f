#pragma once

#include "core/Exceptions.h"

// Every failure of a workbook export or import, with the text for the user.
ZELT_DECLARE_EXCEPTION(TExcelException, Exception);
