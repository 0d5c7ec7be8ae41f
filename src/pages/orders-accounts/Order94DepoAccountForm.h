#pragma once

#include "editing/forms/DirectoryItemBase.h"

#include <QString>
#include <QStringList>

#include <memory>

class TDBCheckBox;
class TDBCodeEdit;
class TIndexList;
class TKVBBatchQuery;
class TOrder94DepoAccountSectionListFrame;

// The editor of one account row of order 94 ("Выбор счетов и разделов"):
// all the depositor's accounts or one account, and all section types or the
// list of them. The section rows live in the page's section dataset, which
// the editor shows filtered to its row; a cancelled editor puts the row's
// section types back as they were.
class TOrder94DepoAccountForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TOrder94DepoAccountForm(QWidget* parent = nullptr);
    ~TOrder94DepoAccountForm() override;

    TDBCheckBox* AllDeponentAccountsCheckBox = nullptr;
    TDBCodeEdit* DeponentAccountCodeEdit = nullptr;
    TDBCheckBox* AllSectionsCheckBox = nullptr;
    TOrder94DepoAccountSectionListFrame* AccountSectionListFrame = nullptr;

    // Given by the account list before the editor is shown or checks.
    TKVBBatchQuery* SectionRows = nullptr;
    QString Depositor;

    // The base binding; the account lookup narrowed to the depositor; the
    // section rows filtered to the row, remembered, and given to the section list.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The account required without the all-accounts flag, left empty with it.
    void DeclareAccountCheck();
    // The declared checks, the section list's, then the row against the others.
    bool SyntaxCheck() override;
    // A modified section list gets its remembered types back.
    void CancelEdit() override;

    // The flags' reactions (the check boxes call them when clicked).
    void AllDeponentAccountsChanged();
    void AllSectionsChanged();

    // The section types of the row when it was bound.
    const QStringList& RememberedSectionTypes() const { return FSectionTypes; }

protected:
    bool IsDataChanged() override;

private:
    QString Flag(const QString& field) const;
    int RowId() const;
    void ApplySectionLimits();
    // The section rows of the account row only.
    void FilterSections(int accountId);
    void AddError(const QString& text, QWidget* control);

    std::unique_ptr<TIndexList> FSectionKeys;
    QStringList FSectionTypes;
};
