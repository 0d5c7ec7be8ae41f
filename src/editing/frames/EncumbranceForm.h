#pragma once

#include "directories/requisites/PersonRegDocs.h"
#include "editing/checks/CheckTypes.h"
#include "editing/controls/CodeEdit.h"
#include "editing/forms/DirectoryItemBase.h"

#include <QString>

class QLabel;
class QLineEdit;
class TDataSet;
class TfrmOrderDocBases;
class TDataSetCache;
class TDBCodeEdit;
class TDBRadioGroup;
class TIndexList;
class TKVBBatchQuery;
class TkvbDBEdit;

// The identity document of an encumbrance's pledgee: the person documents
// list over encumbrances_reg_docs.
class TEncumbranceRegDocs : public TfrmPersonRegDocs
{
    Q_OBJECT

public:
    using TfrmPersonRegDocs::TfrmPersonRegDocs;

    QString GetKeyFieldName() const override;
};

// The editor of one encumbrance: its kind, name and conditions, its basis
// document (at most one) and its pledgee, who is named either by a
// depository code or by person type, full name and one identity document.
// The two inner lists edit the list frame's detail queries, filtered to the
// encumbrance being edited; a cancelled dialog puts them back from the
// frame's caches.
class TEncumbranceForm : public TfrmDirectoryItemBase
{
    Q_OBJECT

public:
    explicit TEncumbranceForm(QWidget* parent = nullptr);
    ~TEncumbranceForm() override;

    QLabel* EncumbranceTypeLabel = nullptr;
    TDBCodeEdit* EncumbranceTypeCodeEdit = nullptr;
    QLineEdit* EncumbranceTypeNameEdit = nullptr;
    QLabel* EncumbranceNameLabel = nullptr;
    TkvbDBEdit* EncumbranceNameEdit = nullptr;
    TfrmOrderDocBases* OrderDocBasesFrame = nullptr;
    QLabel* EncumbranceRestrLabel = nullptr;
    TkvbDBEdit* EncumbranceRestrEdit = nullptr;
    QWidget* PledCaptionPanel = nullptr;
    QLabel* PledCaptionLabel = nullptr;
    QLabel* PledCodeLabel = nullptr;
    TDBCodeEdit* PledCodeEdit = nullptr;
    QLineEdit* PledNameEdit = nullptr;
    QLabel* PledIndEntLabel = nullptr;
    TDBRadioGroup* PledIndEntRadioGroup = nullptr;
    QLabel* PledFullNameLabel = nullptr;
    TkvbDBEdit* PledFullNameEdit = nullptr;
    TEncumbranceRegDocs* PersonRegDocsFrame = nullptr;

    // Also given to both inner lists.
    TIndexList* IndexList() const { return FIndexList; }
    void SetIndexList(TIndexList* list);
    // "35" until set; "16/1", "16" and "10" have captions of their own.
    const QString& OrderType() const { return FOrderType; }
    void SetOrderType(const QString& code);
    // The inner lists' datasets; writing binds the list with its key and a limit of one row.
    TDataSet* OrderDocBasesQuery() const;
    void SetOrderDocBasesQuery(TDataSet* query);
    TDataSet* PersonRegDocsQuery() const;
    void SetPersonRegDocsQuery(TDataSet* query);
    const QString& AccountType() const { return FAccountType; }
    void SetAccountType(const QString& value) { FAccountType = value; }
    // The last accepted state of the details (not owned), for a cancel.
    TDataSetCache* DocBasesCache() const { return FDocBasesCache; }
    void SetDocBasesCache(TDataSetCache* cache) { FDocBasesCache = cache; }
    TDataSetCache* RegDocCache() const { return FRegDocCache; }
    void SetRegDocCache(TDataSetCache* cache) { FRegDocCache = cache; }

    // The row's kind, pledgee code and person type taken, the base binding,
    // the inner lists read-only with the dialog.
    void SetDataSet(TDataSet* DataSet) override;
    void SetChecks(TDataSet* DataSet) override;
    // The dialog's checks and both inner lists' checks; False when any of
    // them added an error.
    bool SyntaxCheck() override;
    // The base; then the inner lists' rows put back from the caches.
    void CancelEdit() override;
    bool FormCloseQuery(int& result) override;

    // Whether the kind is a pledge the order wants a pledgee for.
    virtual bool IsPledgeKind();
    // The checks of the name and of the pledgee code by the kind.
    virtual void UpdateEncumbranceChecks();
    // The checks of the pledgee's name and type by the pledgee code, then the documents rule.
    virtual void UpdatePledgeeChecks();

    void EncumbranceTypeCodeEditCodeChange(TChangeCircumstances circumstances);
    void PledCodeEditCodeChange(TChangeCircumstances circumstances);
    // Before the person type becomes newValue: False keeps the old one.
    bool PledIndEntRadioGroupChanging(const QString& newValue);
    void PledIndEntRadioGroupChange();

    // A label's text as checks name its field.
    static QString CaptionOf(const QLabel* label);

protected:
    void FormCreate() override;

private:
    // The documents list fixed (no document wanted) or open for one.
    void ApplyDocumentsRule();
    // The person type clicked: asked, then taken or put back.
    void PersonTypeClicked();

    TIndexList* FIndexList = nullptr;
    QString FOrderType = QStringLiteral("35");
    QString FEncumCode;
    QString FPledCode;
    QString FPledIndEnt;
    QString FAccountType;
    bool FAllowRegDocChange = false;
    TDataSetCache* FDocBasesCache = nullptr;
    TDataSetCache* FRegDocCache = nullptr;
};
