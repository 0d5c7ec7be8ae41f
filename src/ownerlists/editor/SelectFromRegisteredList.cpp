/*
 * Lets the user pick an owner from a registered list and copies him into the current shareholder
 * row of the open owner list. SourceDocument() decides where the rows come from, the corporate
 * action's document or a REESTR08 document opened on first use; the pages, the copying and the
 * check all go through it. The constructor fills the table and ties the error list to the source's
 * scrolling. Turning to another page, or FixChanges(), moves the source to the table's row before
 * reading the owner.
 */
#include "ownerlists/editor/SelectFromRegisteredList.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "core/data/KVBClientDataSet.h"
#include "coreui/ColumnFit.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/editor/ClientChoiceRules.h"
#include "ownerlists/editor/OlAllSecBalances.h"
#include "ownerlists/editor/OlErrors.h"
#include "ownerlists/editor/OlShareholderTable.h"
#include "ownerlists/editor/SelectFrom4RESTR08List.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/Order62Sets.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Gives an empty text for a closed or empty dataset and for a missing field, so callers may ask
// before there are rows.
QString RegisteredRowText(const TDataSet& rows, const char* field)
{
    const TField* f = rows.Active() && !rows.IsEmpty() ? rows.FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

TfrmO62SelectFromRegisteredList::TfrmO62SelectFromRegisteredList(QWidget* parent, bool forSyntaxCheckOnly,
                                                                 int sourceDocId, const QString& rlAccount)
    : TfrmO62BaseClientDialog(parent), FSourceDocID(sourceDocId), FCheckOnly(forSyntaxCheckOnly)
{
    setObjectName(QStringLiteral("frmO62SelectFromRegisteredList"));
    setWindowTitle(QStringLiteral("Зарегистрированный в КВБ список"));
    resize(1100, 720);
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc)
        throw Exception(QStringLiteral("Нет открытого списка владельцев"));
    FDBOrder62 = doc;

    tsFirst = new QWidget(pgControl);
    tsFirst->setObjectName(QStringLiteral("tsFirst"));
    auto* first = new QVBoxLayout(tsFirst);
    auto* split = new QSplitter(Qt::Vertical, tsFirst);
    frmOlShareholderTable = new TfrmOlShareholderTable(split);
    auto* errors = new QWidget(split);
    auto* errorsLayout = new QVBoxLayout(errors);
    errorsLayout->setContentsMargins(0, 0, 0, 0);
    errorsLayout->addWidget(new QLabel(QStringLiteral("Ошибки, обнаруженные при регистрации данных"), errors));
    frmOlErrors = new TfrmOlErrors(errors);
    errorsLayout->addWidget(frmOlErrors, 1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    first->addWidget(split);
    // PageShown() counts on this order: index 0 is the list itself, and higher indexes show
    // details of the chosen owner.
    pgControl->insertTab(0, tsFirst, QStringLiteral("Зарегистрированный список"));
    tsBalances = new QWidget(pgControl);
    tsBalances->setObjectName(QStringLiteral("tsBalances"));
    auto* balances = new QVBoxLayout(tsBalances);
    frameOlAllSecBalancesF1 = new TframeOlAllSecBalancesF(tsBalances);
    balances->addWidget(frameOlAllSecBalancesF1);
    pgControl->insertTab(1, tsBalances, QStringLiteral("Остатки по ценным бумагам"));

    // In check-only mode nothing is loaded into the table and no handler is set; SyntaxCheck()
    // hands the source document straight to the rules.
    if (!FCheckOnly) {
        frmOlShareholderTable->InitializeSHTableFrame(doc, true, nullptr, [this] { done(QDialog::Accepted); }, false);
        if (TDBOrder62* source = SourceDocument()) {
            frmOlShareholderTable->OpenCorpActionShareholders(source, rlAccount);
            // Every row here is a registered owner: no operation to show.
            const auto& columns = TOlShareholderColumns::Columns();
            for (int i = 0; i < columns.size(); ++i)
                if (columns.at(i).kind == TOlShareholderColumns::ckOperation)
                    frmOlShareholderTable->grid->setColumnHidden(i, true);
            // Opening the rows lays the columns out anew.
            FitColumnsToCaptions(frmOlShareholderTable->grid->horizontalHeader());
            frmOlErrors->SetCorpActionId(doc->RegisterListType() == rltO62 ? doc->CorpActionId() : -1);
            TDataSetClone& rows = source->tblClone(o62Shareholders);
            // The handler captures this dialog but hangs on the source's clone, which may outlive
            // it, so the destructor takes it off again.
            rows.AfterScroll = [this](TDataSet& row) {
                frmOlErrors->ShowErrorsForShareholder(RegisteredRowText(row, "shareholder_code"), QString());
            };
            rows.First();
            frmOlErrors->ShowErrorsForShareholder(RegisteredRowText(rows, "shareholder_code"), QString());
        }
        // Qt does not support exceptions leaving a slot, so a failure while filling a page ends
        // here as a warning.
        connect(pgControl, &QTabWidget::currentChanged, this, [this](int index) {
            try {
                PageShown(index);
            } catch (const Exception& e) {
                MsgWarning(e.message(), this);
            }
        });
    }
    pgControl->setCurrentIndex(0);
    Prepare();
}

TfrmO62SelectFromRegisteredList::~TfrmO62SelectFromRegisteredList()
{
    // Looks for the source without SourceDocument(), which could open a REESTR08 document just to
    // clear a handler on it.
    TDBOrder62* source = FSourceDBO62 ? FSourceDBO62.get() : nullptr;
    if (!source && FDBOrder62 && FDBOrder62->RegisterListType() == rltO62 && FDBOrder62->ThereIsCorpAction())
        source = FDBOrder62->CorpActionDB();
    if (source)
        source->tblClone(o62Shareholders).AfterScroll = nullptr;
    // The table goes before the members: FSourceDBO62 is destroyed right after this body, while
    // child widgets are deleted later by the QWidget base, so the table would otherwise outlive
    // the document it shows.
    delete frmOlShareholderTable;
    frmOlShareholderTable = nullptr;
}

TDBOrder62* TfrmO62SelectFromRegisteredList::SourceDocument()
{
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc)
        return nullptr;
    // The type of the open list decides, not the id given: for an order 62 FSourceDocID is
    // ignored.
    if (doc->RegisterListType() == rltO62)
        return doc->CorpActionDB();
    if (FSourceDocID < 0)
        return nullptr;
    // Opened once and kept, so the handler and the row positions set on it last as long as the
    // dialog.
    if (!FSourceDBO62)
        FSourceDBO62 = std::make_unique<TDBOrder62>(FSourceDocID);
    return FSourceDBO62.get();
}

void TfrmO62SelectFromRegisteredList::PositionSource()
{
    TDBOrder62* source = SourceDocument();
    if (!source)
        return;
    const int list = frmOlShareholderTable->RegisterListId();
    if (source->tblRegisterList().FieldByName(QStringLiteral("ol_register_id")).AsInteger() != list)
        source->tblRegisterList().Locate(QStringLiteral("ol_register_id"), list);
    source->tblShareholders().Locate(QStringLiteral("ol_shareholder_id"), frmOlShareholderTable->ShareholderID());
}

void TfrmO62SelectFromRegisteredList::FormShow()
{
    TfrmO62BaseClientDialog::FormShow();
    pgControl->setCurrentIndex(0);
}

void TfrmO62SelectFromRegisteredList::PageShown(int index)
{
    // QTabWidget reports -1 when no tab is current, and page 0 is the list itself; neither needs
    // the owner's details.
    if (index <= 0)
        return;
    TDBOrder62* source = SourceDocument();
    if (!source)
        return;
    // The pages show the chosen owner as the source holds him.
    SetDBOrder62(source, false);
    frameOlAllSecBalancesF1->SetDBOrder62(*source);
    frameOlAllSecBalancesF1->SetViewOnly(true);
    PositionSource();
    // The current document stays the one checked and written.
    FDBOrder62 = CurrentDBOrder62();
}

void TfrmO62SelectFromRegisteredList::FixChanges()
{
    TDBOrder62* source = SourceDocument();
    if (!source || frmOlShareholderTable->ListIsEmpty())
        return;
    // Must come before SaveShareholder(), which takes no id and so depends on where the source
    // stands.
    PositionSource();
    const QVariant chosen = source->SaveShareholder();
    // The owner passes between the two documents as one QVariant; without a source or with an
    // empty table this is not reached and the open list stays as it was.
    CurrentDBOrder62()->RestoreSavedShareholder(chosen);
}

bool TfrmO62SelectFromRegisteredList::SyntaxCheck()
{
    // Checking for another window, whose list already holds that window's
    // entries: only this dialog's own findings decide.
    bool passed = FCheckOnly || TfrmO62BaseClientDialog::SyntaxCheck();
    // These rules run in both modes, even after the base check has failed, so one pass reports the
    // findings of both; a single issue is enough to fail.
    TDBOrder62* doc = CurrentDBOrder62();
    for (const TClientIssue& issue : RegisteredChoiceIssues(*doc, SourceDocument(), isVisible())) {
        OrderSyntaxChecker().AddErrorInList(etError, issue.text, issue.pageIndex, static_cast<QWidget*>(nullptr));
        passed = false;
    }
    return passed;
}

bool ShowRegisteredListForCorpAction()
{
    TDBOrder62* doc = CurrentDBOrder62();
    if (!doc || !doc->ThereIsCorpAction()) {
        MsgInfo(kNoCorpActionText);
        return false;
    }
    QString account;
    if (TDataSet* header = doc->tblOrder62())
        account = RegisteredRowText(*header, "account_code");
    TfrmO62SelectFromRegisteredList dialog(nullptr, false, -1, account);
    // The constructor has already opened the rows, so an empty list can be reported before any
    // window appears.
    if (dialog.frmOlShareholderTable->ListIsEmpty()) {
        MsgInfo(kEmptyRegisteredListText);
        return false;
    }
    return dialog.exec() == QDialog::Accepted;
}

bool ShowRegisteredRESTR08List()
{
    const int docId = TfrmO62SelectFrom4RESTR08List::SelectDocumentIDFrom4RESTR08List();
    // A negative id means that no document was chosen, and the dialog is not built.
    if (docId < 0)
        return false;
    TfrmO62SelectFromRegisteredList dialog(nullptr, false, docId, QString());
    dialog.setWindowTitle(QStringLiteral("Зарегистрированный список"));
    return dialog.exec() == QDialog::Accepted;
}
