#pragma once

// What the report requests of version 123 and their repetition in 124.1 share:
// order 97 (the change of how reports are sent) with its XML templates, its
// statement texts linked to descriptor 513 and its report form, and the
// template of order 41 format 5.

// The seven templates of the order (the addresses, the change rules and the
// SWIFT reports), each inserted or given its text again; "GF097" bound to 513.
void WriteOrder97Templates();

// The four statement texts from the catalog, each linked to 513 (a link there
// is kept).
void WriteOrder97SqlTexts();

// "GS097" in terminal_reports unless it is there.
void AddOrder97ReportForm();

// "IF444_41_5" version 5 (XML version "5"), inserted or given its text again.
void WriteOrder41Format5Template();
