#pragma once

#include "directories/requisites/PersonRegDocs.h"

// The identity documents of an encumbrance's registered pledgee: the person
// documents list over the encumbrance's identity codes. Its rows come only
// from the user or from the directory of counterparties, never copied from
// another list.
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
};
