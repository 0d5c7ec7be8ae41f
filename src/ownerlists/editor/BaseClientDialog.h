#pragma once

#include "editing/forms/BaseDialog.h"
#include "editing/forms/FrameBaseTypeF.h"

#include <memory>

class QTabWidget;
class TDBOrder62;
class TFiltereddxDBGrid;
class TFrameDornelAddInfoF;
class TKVBADOQuery;
class TfrmOLAnketa;
class TfrmOlAccount;
class TfrmOlBank;

// The common base of the dialogs that put one owner into the open owner
// list: the current shareholder shown on the pages of his questionnaire, his
// account with tax exemptions and his bank requisites, with the owner-list
// format rules applied to the frames. Created in check-only mode (never
// shown) it binds no frame and serves as the checker of each shareholder.
class TfrmO62BaseClientDialog : public TfrmBaseDialog
{
    Q_OBJECT

public:
    explicit TfrmO62BaseClientDialog(QWidget* parent = nullptr);
    ~TfrmO62BaseClientDialog() override;

    // Stores the document (not owned); unless check-only, binds the frames to
    // its row sets and applies the format rules.
    void SetDBOrder62(TDBOrder62* value, bool forSyntaxCheckOnly);
    TDBOrder62* DBOrder62() const { return FDBOrder62; }
    // The format rules of the current shareholder on the frames; the pages
    // after the first show the data taken over, read-only.
    virtual void ApplyFormatChecks();
    void OpenPage(int PageIndex) override;

    QTabWidget* pgControl = nullptr;
    QWidget* tsAnketa = nullptr;
    QWidget* tsAccount = nullptr;
    QWidget* tsBank = nullptr;
    TfrmOLAnketa* frmOLAnketa = nullptr;
    TFrameDornelAddInfoF* FrameDornelAddInfoF1 = nullptr;
    TfrmOlAccount* frmOlAccount = nullptr;
    TfrmOlBank* frmOlBank = nullptr;

protected:
    // The frame's check with every error it adds put on the page that holds it.
    bool CheckFrameOnPage(TFrameBaseTypeF* frame, QWidget* page);

    TDBOrder62* FDBOrder62 = nullptr;
};

// The shareholder's quantities at additional storage places, as saved.
class TfrmOlSpbSecuritiesView : public QFrame
{
    Q_OBJECT

public:
    explicit TfrmOlSpbSecuritiesView(QWidget* parent = nullptr);
    ~TfrmOlSpbSecuritiesView() override;

    int OlShareholderId() const { return FOlShareholderId; }
    void SetOlShareholderId(int id);

    TFiltereddxDBGrid* grid = nullptr;
    TKVBADOQuery& qListSec() const { return *FListSec; }

private:
    int FOlShareholderId = 0;
    std::unique_ptr<TKVBADOQuery> FListSec;
};
