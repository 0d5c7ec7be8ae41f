#pragma once

#include "documents/codes/ZeltTypesExt.h"
#include "documents/ports/NewDocDialogs.h"
#include "documents/transit/TranzitUtils.h"
#include "editing/forms/BaseDialog.h"

#include <memory>

// The base of the dialogs that start a new transit document: the document
// manager sets the transit kind and the extended kind, shows the dialog and
// takes DocId after OK; when the new document cannot be opened it deletes
// it and calls RollBackCount. The setters here only keep the value.
class TfrmBaseNewTranzit : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmBaseNewTranzit(QWidget* parent = nullptr);
    ~TfrmBaseNewTranzit() override;

    TTranzitDocType TranzitType() const { return FTranzitType; }
    virtual void SetTranzitType(TTranzitDocType value);
    TDocTypeExt ExtType() const { return FExtType; }
    virtual void SetExtType(TDocTypeExt value);
    // Gives the outgoing number the dialog took back to its counter.
    virtual void RollBackCount() = 0;

    // The created document's id after OK; -1 before.
    int DocId = -1;
    // The created version's id after OK.
    int TranzitDocId = -1;

protected:
    TTranzitDocType FTranzitType = ttNone;
    TDocTypeExt FExtType = dteOrder;
};

// The dialog as the document manager drives it: the run owns it and takes
// the new document's id from its field.
std::unique_ptr<INewDocDialog> NewTranzitDialogRun(TfrmBaseNewTranzit* dialog);
