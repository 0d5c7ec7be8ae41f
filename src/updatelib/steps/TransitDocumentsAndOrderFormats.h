#pragma once

// The transit documents (the untyped document KVB0STND and the electronic sale
// agreements 2SELL_RU and 2SELL_CU) and the order formats that came with them:
// the second format of the information requests 40 to 48, the money-return
// order 16/4, the third format of the order-17 family and the second formats of
// orders 35 to 38. Version 17 runs them all; later versions call them again.
// Everything runs through the update context; a repeated run leaves one row of
// each registration.

#include <QString>

// Gives the transit document category five list columns: registration date,
// document number, state, counterparty and delivery time.
void AddTransitDocListColumns(int docCategoryId);

// The transit tables, views and links, their statuses, file and relation
// kinds, operation codes, descriptors 57 to 59 with pages, statements and
// checks, categories 50 to 58 with columns and filters, the statuses allowed
// per document kind, the agreement rights, the first general agreement and the
// depository's settlement chamber as a clearing organisation.
void InstallTransitDocuments();

// Information requests, second format: descriptors 60 to 65 over order40.
void RegisterOrder40Version2();

// Money-return order 16/4: table order164 and descriptor 66.
void RegisterOrder164();

// Order-17 family, third format: descriptors 67 to 76 over order170.
void RegisterOrder170Version3();

// Orders 35, 35/1 and 37, second format: table o_oper_mode, descriptors 77 to 79.
void RegisterOrder35Version2();

// Orders 36, 38 and 38/1, second format: descriptors 80 to 82.
void RegisterOrder36Version2();
