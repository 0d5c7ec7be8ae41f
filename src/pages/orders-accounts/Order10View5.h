#pragma once

#include "pages/orders-accounts/Order10View4.h"

class QLineEdit;

// The transfer order 10 page, fifth format: on each side the section's
// identifier stands for the account with its section; either must be given.
class TfrmOrder10View5 : public TfrmOrder10View4
{
    Q_OBJECT

public:
    explicit TfrmOrder10View5(QWidget* parent = nullptr);
    ~TfrmOrder10View5() override;

    QWidget* pnSectionIdent = nullptr;
    TDBCodeEdit* SectionIdentCodeEdit = nullptr;
    QLineEdit* SectionIdentEdit = nullptr;
    QWidget* pnCorSectionIdent = nullptr;
    TDBCodeEdit* CorSectionIdentCodeEdit = nullptr;
    QLineEdit* CorSectionIdentEdit = nullptr;

    // The 10_4 check, then a side with neither an identifier nor an account
    // and section.
    TErrorType SyntaxCheck(int ADocID) override;
    // The accounts and the identifiers of the depositor.
    void SetDeponent1AccountLookup() override;
    void SetDeponent2AccountLookup() override;
    // The identifier, the account and the section of a side constrain each other.
    void SetSourceAccountChecks() override;
    void SetTargetAccountChecks() override;

protected:
    void edDeponent1Change() override;
    void edDeponent2Change() override;

private:
    // A side's checks declared again and the edits marked, once the body is read.
    void SourceChanged();
    void TargetChanged();
    void SetSideChecks(TDBCodeEdit* identifier, const QString& identifierField, TDBCodeEdit* account,
                       const QString& accountField, const QString& sectionField);
    void CheckSide(TDBCodeEdit* identifier, TDBCodeEdit* account, TDBCodeEdit* section);
};
