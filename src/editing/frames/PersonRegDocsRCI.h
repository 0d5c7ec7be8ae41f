#pragma once

#include "directories/requisites/PersonRegDoc.h"
#include "directories/requisites/PersonRegDocs.h"

class QLabel;

// The editor of one identity document of a person registered in a registrar's
// transit document: the person documents' editor over the registrars'
// dictionaries, with the state registration number (OGRN) of a legal entity.
class TfrmPersonRegDocRCI : public TfrmPersonRegDoc
{
    Q_OBJECT

public:
    explicit TfrmPersonRegDocRCI(QWidget* parent = nullptr);

    QLabel* lbOgrn = nullptr;
    TkvbDBEdit* edOgrn = nullptr;

    // "INDV" or "LEGL"; any other kind stops with "Не определен тип лица!".
    void SetRegDocTypeStr(const QString& kind);

protected:
    const TCodeEditUtilBase& CodeEditUtil() const override;
};

// The identity documents of a registered person (person_reg_docs of the
// person type "RCI"). No document is required unless the owner sets a
// minimum; a legal entity's list shows the OGRN column.
class TfrmPersonRegDocsRCI : public TfrmPersonRegDocs
{
    Q_OBJECT

public:
    explicit TfrmPersonRegDocsRCI(QWidget* parent = nullptr);

    // A list that had another kind loses its rows; then the kind's limits,
    // captions and columns.
    void SetRegDocType(const QString& kind);

    TDirectoryItemClass GetItemEditorClass() const override;
    // The editor gets the list's kind, which must be known.
    void UpdateEditDialog(TfrmDirectoryItemBase*& editor) override;

private:
    // The OGRN column is a legal entity's.
    void ShowOgrnColumn();
};
