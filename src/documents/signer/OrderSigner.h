#pragma once

#include <QString>

// The text over which an order in the DBF exchange format is signed.
class TOrderSigner
{
public:
    // The rows of the order's sign statements ('SGN' of its descriptor, in
    // their order), one line per row: the row's values in column order joined
    // by tabs, each line followed by "\n" once the text is not empty. Dates of
    // EXECUTE_DT, EXPIRAT_DT and UNDO_DATE are written "yyyy-mm-dd hh:nn:ss",
    // other dates "dd.mm.yyyy" (empty when there is none), anything else as
    // its text without trailing blanks. Without a sign statement: "Нет
    // возможности сформировать это поручение формате \"DBF\"".
    static QString GetOrderSignStr(int docId);
};
