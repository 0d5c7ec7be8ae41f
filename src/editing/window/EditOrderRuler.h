#pragma once

#include "documents/ports/EditOrderRuler.h"
#include "editing/ports/OpenDocParams.h"

class TfrmEditOrder;

// The keeper of the one edit window: at most one exists at a time. The
// document manager opens, checks, saves and closes documents through it;
// pages and other subsystems reach the open window's parameters through it.
class TEditOrderRuler final : public IEditOrderRuler, public IOpenDocParams
{
public:
    TEditOrderRuler() = default;
    ~TEditOrderRuler() override;
    TEditOrderRuler(const TEditOrderRuler&) = delete;
    TEditOrderRuler& operator=(const TEditOrderRuler&) = delete;

    // The open window, or null.
    TfrmEditOrder* EditOrder() const { return FEditOrder; }
    // Makes a window without owner and loads the document into it; False
    // (and no window) when loading was aborted, any other failure raised
    // after the window is released.
    bool CreateEditOrder(int DocID, bool SetDefaultValue);
    // Forgets the window, then frees it.
    void FreeEditOrder();

    // IEditOrderRuler
    bool ViewOrderForm(int DocID, bool DefaultModified) override;
    bool SyntaxCheck(int DocId, bool MessageView) override;
    // Asks the page registry, never the open window.
    QStringList MissingPages(int DocId) override;
    bool SaveAndCloseEditForm(bool MustClose) override;
    bool AssignedEditOrder() override { return FEditOrder != nullptr; }
    void CloseEditOrder() override;
    void SetEditOrderResult(int modalResult) override;

    // IOpenDocParams: the open window's parameter store.
    TParamStore* GetOpenDocParamStore() override;

private:
    // Whether the document's fields are never syntax-checked: repository
    // documents with non-standard terms and the formats exempt from checking.
    // Its missing pages refuse it all the same.
    static bool CheckExempt(int DocId);

    TfrmEditOrder* FEditOrder = nullptr;
};

// The program's one keeper.
TEditOrderRuler& EditOrderRulerInstance();
