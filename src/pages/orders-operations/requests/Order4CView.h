#pragma once

#include "editing/window/DescribedPage.h"
#include "editing/window/PageDescription.h"

#include <QString>

#include <memory>
#include <span>

class TDataSet;
class TKVBBatchQuery;
class TOrderEditorFactory;
class TOrderEmailFrame;
class TPageRowList;
class TRequestRadioGroup;

// The third person's fields while the box is off: switching it on again brings them back.
struct TThirdPersonRec
{
    QString FFullName;
    QString FAddress;
    QString FDelivery;
    QString FContact;
    QString FTelephone;
    bool FDataStored = false;

    // Keeps the five columns of an open dataset.
    void SaveData(TDataSet& data);
    // Empties each of the five columns that holds a value.
    void ClearFields(TDataSet& data);
    // The delivery by letter; the kept name, address, contact and telephone back.
    void RestoreData(TDataSet& data);
};

// The copies request over its own body row (order4C): one panel per request
// kind, the fields of the panels a kind does not show saved NULL; from
// version 2 the third person, who takes the copies on paper; from version 3
// the report addresses, saved after the body. The version comes from the
// description's identifier.
class TfrmOrder4CView : public TfrmDescribedPage
{
    Q_OBJECT

public:
    explicit TfrmOrder4CView(TPageDescription description, QWidget* parent = nullptr);
    ~TfrmOrder4CView() override;

    TRequestRadioGroup* rgLocal = nullptr;
    // From 4C_3 on; null before.
    TOrderEmailFrame* OrderEmailFrame = nullptr;
    TThirdPersonRec ThirdPerson;

    QChar RequestKind() const;
    int Version() const { return FVersion; }
    TKVBBatchQuery* EmailsQuery() const;

    void SetupRequestKindControls();
    void ApplyThirdPersonState(bool restore);
    void DeclareCopiesChecks();
    // The user's changes.
    void RequestKindChanged();
    void ThirdPersonClicked();
    void LocalClicked();

    // --- overridden ---
    void UpdateEdit() override;
    void CancelEdit() override;
    void CloseData() override;
    bool IsModified() override;
    void Showing() override;
    TErrorType SyntaxCheck(int ADocID) override;

protected:
    void OpenFrames(int ADocID) override;

private:
    QString BodyValue(const QString& column) const;
    bool ConfirmClearEmails();
    bool ThirdPersonChecked() const;

    int FVersion = 1;
    int FLocalItem = -1;
    std::unique_ptr<TPageRowList> FEmails;
};

TPageDescription Order4CDescription(const QString& id);
void RegisterOrder4CPages(TOrderEditorFactory& registry);
