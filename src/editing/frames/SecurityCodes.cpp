/*
 * Lets the user pick a security through a hidden code edit's dialog and puts its code into the
 * current row. The other rows are scanned for the same code before the row is touched, so a
 * cancelled or repeated choice changes nothing. The row is left in edit state with the new code;
 * posting it is up to the caller.
 */
#include "editing/frames/SecurityCodes.h"

#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/SecurityCodeEdit.h"

namespace {

const QString kCodeField_SecurityCodes = QStringLiteral("security_code");

} // namespace

TfrmSecurityCode::TfrmSecurityCode(QWidget* parent)
    : TfrmCustomList(parent)
{
    setObjectName(QStringLiteral("frmSecurityCode"));
    edtSecurityCode = new TDBCodeEdit(this);
    edtSecurityCode->setObjectName(QStringLiteral("edtSecurityCode"));
    edtSecurityCode->setVisible(false);
}

TfrmSecurityCode::~TfrmSecurityCode() = default;

bool TfrmSecurityCode::EditItem()
{
    TDataSet* d = ds()->DataSet();
    if (!d || !d->Active() || IsEditDisabled())
        return false;
    InitSecurityCodeEdit(*edtSecurityCode, false, QString(), 0);
    edtSecurityCode->SetText(QString());
    bool chosen = false;
    edtSecurityCode->OnCodeChange = [&chosen](QObject*, TChangeCircumstances circumstances) {
        if (circumstances == ccAfterDialog)
            chosen = true;
    };
    // The handler refers to the local variable chosen, so it must be gone on every way out, an
    // exception from the dialog included.
    struct TForget
    {
        TDBCodeEdit* edit;
        ~TForget() { edit->OnCodeChange = nullptr; }
    } forget{edtSecurityCode};
    edtSecurityCode->GetInfoWithDialog();
    if (!chosen)
        return false;
    const QString code = edtSecurityCode->Text();

    // The row being edited may take its own code again: only the other rows count.
    const TBookmark current = d->GetBookmark();
    bool repeated = false;
    // The scan moves the cursor; controls stay detached until the bookmark is restored, and are
    // attached again even when the scan throws. Codes differing only in case count as repeated.
    d->DisableControls();
    try {
        for (d->First(); !d->Eof() && !repeated; d->Next())
            repeated = d->GetBookmark() != current
                       && d->FieldByName(kCodeField_SecurityCodes).AsString().compare(code, Qt::CaseInsensitive) == 0;
        d->GotoBookmark(current);
    } catch (...) {
        d->EnableControls();
        throw;
    }
    d->EnableControls();
    if (repeated) {
        MsgBox(QStringLiteral("Неуникальное значение в ключевом поле"), this);
        return false;
    }
    d->Edit();
    d->FieldByName(kCodeField_SecurityCodes).SetAsString(code);
    return true;
}
