#pragma once

// The sixteen row sets of an owner-list document, in the order everything
// that walks them all walks them, and what each is made of: the table behind
// it, its key, its master and link, and the statement that reads it.
enum TOrder62Set {
    o62OrderRest = 0,      // rests of the document (ol_order62_rest)
    o62RegisterList,       // register lists
    o62Shareholders,       // shareholders of a list
    o62SecBalances,        // security balances of a shareholder
    o62Blocked,            // encumbered quantities of a balance ("BLK")
    o62Frozen,             // frozen quantities ("FRZ")
    o62StoragePlace,       // quantities by storage place ("SPB")
    o62PersonRegDocs,      // a shareholder's registration and identity documents
    o62Phones,             // a shareholder's phones
    o62TaxExempts,         // a shareholder's tax exemptions
    o62Codes,              // a shareholder's other identification codes
    o62BankProps,          // a shareholder's currency bank requisites
    o62IdentDocs,          // a pledgee's documents
    o62PledgeePhones,      // a pledgee's phones
    o62PledgeeEmails,      // a pledgee's e-mail addresses
    o62BlockType,          // kinds of encumbrance of a blocked row with the pledgee
};
constexpr int kOrder62SetCount = 16;

struct TOrder62SetDef
{
    const char* name;       // the dataset's name (logs name it)
    const char* table;      // where its rows are written
    const char* key;        // key column; its counter bears the same name
    int master;             // the master set, -1 for none
    const char* link;       // the column that holds the master's key
    const char* storedLink; // the table's column shown as link (nullptr: the same)
    const char* sql;        // the rows of a document (:doc, :acc: one depo account or empty)
};

const TOrder62SetDef& Order62SetDef(int set);

// The sets with every master before its details: inserts go in this order,
// deletions the other way round.
extern const int kOrder62TreeOrder[kOrder62SetCount];

// The rests of a REESTR08 list hang on its transit document (:doc).
extern const char* const kOrder62TransitRestSql;
