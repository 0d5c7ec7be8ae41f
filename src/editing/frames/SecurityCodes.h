#pragma once

#include "directories/requisites/CustomList.h"

class TDBCodeEdit;

// The securities a credit deal accepts as collateral, by code only (rows of
// rc_credi_sec_code): a line is added or changed by choosing a security in
// the securities lookup dialog, and a code can be listed once. The page binds
// the rows, the key field, the counter, the index list, the read-only flag
// and the columns.
class TfrmSecurityCode : public TfrmCustomList
{
    Q_OBJECT

public:
    explicit TfrmSecurityCode(QWidget* parent = nullptr);
    ~TfrmSecurityCode() override;

    // The hidden securities lookup whose dialog chooses the code.
    TDBCodeEdit* edtSecurityCode = nullptr;

    // Chooses a code in the lookup dialog for the current row. A code that
    // another row holds already is refused with "Неуникальное значение в
    // ключевом поле"; no choice leaves the row as it was. True when the row
    // took the chosen code.
    bool EditItem() override;
};
