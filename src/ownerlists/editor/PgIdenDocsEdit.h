#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>

class QLabel;
class QLineEdit;
class TDBCodeEdit;
class TkvbDBEdit;

// The editor of one identity code of an encumbrance's pledgee: its number,
// its type from the dictionary "IDTP" of the open document's format (chosen
// only in the selection dialog) and the type's clarifying name.
class TfrmPgIdenDocsEdit : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TfrmPgIdenDocsEdit(QWidget* parent = nullptr);

    QLabel* lbDocId = nullptr;
    TkvbDBEdit* edDocId = nullptr;
    QLabel* lbIdType = nullptr;
    TDBCodeEdit* edIdType = nullptr;
    QLineEdit* edIdTypeStr = nullptr;
    QLabel* lbNarrative = nullptr;
    TkvbDBEdit* Narrative = nullptr;

    const QString& DocVersion() const { return FDocVersion; }

    // Number and type required, the type over its dictionary.
    void SetChecks(TDataSet* DataSet) override;
    bool CanDisableControlInSyntaxCheck() override { return true; }

private:
    QString FDocVersion;
};
