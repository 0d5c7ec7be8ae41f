#pragma once

#include <QString>

// Global variables of the reference data (global_var, global_var_values) and
// the program-wide limits read with them.

// The variable's own var_value when it is not empty, else its one value in
// global_var_values in use; only a variable in use counts. Empty when there
// is none or no single value.
QString GetGlobalVarValue(const QString& name);
// True when the code is the value of the global variable OT_REPLACE_CODE.
bool IsReplaceCode(const QString& code);
// The control variable "SYS"/"MAX_OL_SIZE" in megabytes (made with "10");
// 10 when it is not a number.
int GetMaxOwnerListSize();
