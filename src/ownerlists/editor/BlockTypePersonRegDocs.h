#pragma once

#include "directories/requisites/PersonRegDocs.h"

// The identity documents of an encumbrance's registered pledgee: the person
// documents list over the encumbrance's identity codes. Its rows come only
// from the user or from the directory of counterparties, never copied from
// another list. Its long captions stay whole and the list scrolls sideways,
// also under the layout every person-documents list keeps in one section of
// the grid settings (a narrower list's widths widen to the captions).
class TfrmBlockTypePersonRegDocs : public TfrmPersonRegDocs
{
    Q_OBJECT

public:
    explicit TfrmBlockTypePersonRegDocs(QWidget* parent = nullptr);

    QString GetKeyFieldName() const override;
    TDirectoryItemClass GetItemEditorClass() const override;
    QString GetDocTypeFieldName() const override;
    // Refuses: "Копирование данных не поддерживается."
    void CopyDataFromDataSet(TDataSet& source) override;
    void FixChanges() override {}
    // The rows bound and the shared layout loaded, no caption cut.
    void SetDataSet(TDataSet* DataSet) override;
    // Also after the person type changed the captions.
    void UpdateButtons() override;

private:
    // Every shown column at least as wide as its caption.
    void WidenToCaptions();
};
