#pragma once

#include <QString>

// The trade repository's documents of format 3.0 as version 111 installs them;
// version 111.2 runs the same work again and 111.4 registers two messages anew.

// The tables, the rights routine, the views and the dictionaries (scripts
// UPDATE_2180 and UPDATE_2180_DICTS), the reference data, the categories and
// the rights of the seventeen messages and the relation type "DOC_REP".
void InstallRepozit2Format30();

// The repair of version 111.1: the document key of rpz2_docs, the CM093 code
// stored with Cyrillic letters, and two dictionary names.
void RepairRepozit2Format30();

// Registers one message of format 3.0 again exactly as version 111 does (by
// its code).
void RegisterRepozit2Format30Message(const QString& code);

// Where an order code "СМ093" (Cyrillic С and М) has a reference row, its
// category links, rights and reference rows go when the Latin code has exactly
// one reference row, else they take the Latin code; the same for the message
// groups.
void MoveCyrillicCm093References();
