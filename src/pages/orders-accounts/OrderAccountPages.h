#pragma once

// Registers in the page registry the pages of questionnaire, account and
// transfer orders and the pages every order shows (registration, matching,
// history, reports). Identifiers registered already are left as they are, so
// that installing twice warns of nothing.
void RegisterOrderAccountPages();
