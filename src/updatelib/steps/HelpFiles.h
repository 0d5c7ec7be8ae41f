#pragma once

// The help pages of the payment requisites (RUB_REQV, CUR_REQV): the table of
// help pages and their rows, with the pages loaded from the library (run by
// versions 37 and 39).
void InstallHelpFiles();
