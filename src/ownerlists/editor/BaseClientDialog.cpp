/*
 * Lays out a shareholder's questionnaire, account and bank frames on three scrolling tabs, binds
 * them to the row sets of an owner-list document and applies that document's format rules to them.
 * SetDBOrder62 is the entry point: it stores the document, hands the row sets to the frames and
 * then calls ApplyFormatChecks, which reads the current shareholder. Syntax checks run frame by
 * frame, with the errors found assigned to the tab of that frame. A separate view runs its own
 * read-only query for the balances at additional storage places and refills its grid whenever a
 * shareholder id is set.
 */
#include "ownerlists/editor/BaseClientDialog.h"

#include "core/data/DBLib.h"
#include "core/data/DU.h"
#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "coreui/ControlUtils.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/FilteredGrid.h"
#include "ownerlists/DornelAddInfoF.h"
#include "ownerlists/editor/OlAccount.h"
#include "ownerlists/editor/OlAnketa.h"
#include "ownerlists/editor/OlAnketaFiz.h"
#include "ownerlists/editor/OlAnketaUr.h"
#include "ownerlists/editor/OlBank.h"
#include "ownerlists/formatcheck/XMLOrder62FormatCheck.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/model/Order62Sets.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Returns the scroll area, because that is the widget the tab control knows as its page:
// CheckFrameOnPage later looks it up with indexOf. The inner widget comes back through content for
// the caller to lay out; the scroll area owns it.
QWidget* ClientDialogPage(QTabWidget* tabs, const char* name, const QString& caption, QWidget*& content)
{
    auto* scroll = new QScrollArea(tabs);
    scroll->setObjectName(QLatin1String(name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content = new QWidget;
    scroll->setWidget(content);
    tabs->addTab(scroll, caption);
    return scroll;
}

// Gives an empty string when the set is closed, has no rows or lacks the field, so the format
// rules can be applied before any shareholder exists.
QString ClientDialogHolderText(TDataSet& rows, const char* field)
{
    const TField* f = rows.Active() && !rows.IsEmpty() ? rows.FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

} // namespace

TfrmO62BaseClientDialog::TfrmO62BaseClientDialog(QWidget* parent) : TfrmBaseDialog(parent)
{
    setObjectName(QStringLiteral("frmO62BaseClientDialog"));
    setWindowTitle(QStringLiteral("Включение клиента в список"));
    setSizeGripEnabled(true);
    resize(900, 680);
    pgControl = new QTabWidget(pnBody);
    pgControl->setObjectName(QStringLiteral("pgControl"));
    Body()->addWidget(pgControl, 1);

    // Reused for all three pages: each ClientDialogPage call points it at a new inner widget, so a
    // page's layout and frames must be created before the next call.
    QWidget* content = nullptr;
    tsAnketa = ClientDialogPage(pgControl, "tsAnketa", QStringLiteral("Анкетные данные"), content);
    auto* anketa = new QVBoxLayout(content);
    frmOLAnketa = new TfrmOLAnketa(content);
    FrameDornelAddInfoF1 = new TFrameDornelAddInfoF(content);
    anketa->addWidget(frmOLAnketa);
    anketa->addWidget(FrameDornelAddInfoF1);
    anketa->addStretch();

    tsAccount = ClientDialogPage(pgControl, "tsAccount", QStringLiteral("Счет / Налоговые льготы"), content);
    auto* account = new QVBoxLayout(content);
    frmOlAccount = new TfrmOlAccount(content);
    account->addWidget(frmOlAccount);
    account->addStretch();

    tsBank = ClientDialogPage(pgControl, "tsBank", QStringLiteral("Банковские реквизиты"), content);
    auto* bank = new QVBoxLayout(content);
    frmOlBank = new TfrmOlBank(content);
    bank->addWidget(frmOlBank);
    bank->addStretch();
}

TfrmO62BaseClientDialog::~TfrmO62BaseClientDialog() = default;

void TfrmO62BaseClientDialog::SetDBOrder62(TDBOrder62* value, bool forSyntaxCheckOnly)
{
    FDBOrder62 = value;
    // In check-only mode only the pointer is kept: the frames stay unbound and no format rules are
    // applied to them.
    if (forSyntaxCheckOnly || !value)
        return;
    TDBOrder62& doc = *value;
    frmOLAnketa->SetDataSet(&doc.tblShareholders(), &doc.tbl(o62PersonRegDocs), &doc.tbl(o62Phones),
                            &doc.tbl(o62Codes));
    frmOlBank->SetDataSet(&doc.tblShareholders(), &doc.tbl(o62BankProps), doc.BankPropType());
    frmOlAccount->SetIndexList(&doc.IndexList());
    frmOlAccount->SetDataSet(&doc.tblShareholders(), &doc.tbl(o62TaxExempts));
    FrameDornelAddInfoF1->SetDataSet(&doc.tblShareholders());
    // Virtual, so a derived dialog's own version runs here, after every frame has its data.
    ApplyFormatChecks();
}

void TfrmO62BaseClientDialog::ApplyFormatChecks()
{
    // Nothing to apply before SetDBOrder62 has stored a document.
    if (!FDBOrder62)
        return;
    TDBOrder62& doc = *FDBOrder62;
    TDataSet& holder = doc.tblShareholders();
    // The kind of person, tax status and payment type are read at this moment and not watched.
    // After a change of the row or of these values the method has to be called again for the
    // frames to follow.
    doc.FormatCheck().ApplyChecksToFrames(ClientDialogHolderText(holder, "individual_or_entity"),
                                          ClientDialogHolderText(holder, "tax_status_code"),
                                          ClientDialogHolderText(holder, "zq_pay_type"), doc.PaymentFromNominee(),
                                          frmOLAnketa->frmFiz, frmOLAnketa->frmUr, frmOLAnketa,
                                          frmOlBank->BankPropFrame(), frmOlBank, frmOlAccount, FrameDornelAddInfoF1,
                                          true);
    // The data taken over are shown there, not edited.
    for (TFrameBaseTypeF* frame : {static_cast<TFrameBaseTypeF*>(frmOlAccount), static_cast<TFrameBaseTypeF*>(frmOlBank)})
        frame->SetReadOnly(true);
    // The read-only calls come after the format rules, so they have the last word over anything
    // the rules set on these two frames.
    frmOlAccount->SetViewOnly(true);
    SetControlListReadOnly({tsAccount, tsBank}, true, true, true);
}

// An index outside the existing tabs is ignored and the current page stays open: with three tabs,
// 0 to 2 switch and -1 or 3 do nothing. The count is taken from the control, so tabs added later
// are covered.
void TfrmO62BaseClientDialog::OpenPage(int PageIndex)
{
    if (PageIndex >= 0 && PageIndex < pgControl->count())
        pgControl->setCurrentIndex(PageIndex);
}

// The checker remembers where its error list stands before the frame is checked, so that
// ChangePageIndex can move just the errors added since then to this page. The page must be one of
// the tabs of pgControl, since its index is looked up there.
bool TfrmO62BaseClientDialog::CheckFrameOnPage(TFrameBaseTypeF* frame, QWidget* page)
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    bool passed = false;
    try {
        passed = frame->SyntaxCheck();
        checker.ChangePageIndex(pgControl->indexOf(page));
    } catch (...) {
        // The remembered position is dropped on the failing path as well; otherwise it would still
        // be there when the next frame is checked. The exception then goes on to the caller.
        checker.ForgetErrorIndex();
        throw;
    }
    checker.ForgetErrorIndex();
    return passed;
}

// The query is created on the current thread's data connection but not opened; the grid stays
// without data until SetOlShareholderId is called.
TfrmOlSpbSecuritiesView::TfrmOlSpbSecuritiesView(QWidget* parent)
    : QFrame(parent), FListSec(std::make_unique<TKVBADOQuery>(ThreadDU().prior()))
{
    setObjectName(QStringLiteral("frmOlSpbSecuritiesView"));
    FListSec->SetReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Остатки по дополнительным местам хранения"), this);
    title->setObjectName(QStringLiteral("pnTitle"));
    layout->addWidget(title);
    grid = new TFiltereddxDBGrid(this);
    grid->setObjectName(QStringLiteral("grdSpbSecurities"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    layout->addWidget(grid, 1);
}

TfrmOlSpbSecuritiesView::~TfrmOlSpbSecuritiesView()
{
    // FListSec is destroyed with the members, before the QWidget base deletes the child grid, so
    // the grid must let go of the query first.
    grid->SetDataSet(nullptr);
}

// Runs the query again even for the same id, which makes it usable as a refresh after saving. Only
// blocked quantities of category 'SPB' are listed; a shareholder without any gives an empty grid.
// The registrar is joined from the left, so a place whose code matches no registrar still keeps
// its row.
void TfrmOlSpbSecuritiesView::SetOlShareholderId(int id)
{
    FOlShareholderId = id;
    // The grid is detached before the query closes and attached again at the end, so it never
    // works on a set that is being reopened.
    grid->SetDataSet(nullptr);
    FListSec->Close();
    // The storage places of the balances as saved; a place without a name of
    // its own is named after its registrar.
    ReopenParamQuery(*FListSec,
                     QStringLiteral("select bl.ol_blocked_id, sb.proprietary_security_code as sec_code, "
                                    "bl.spb_code as spb_code,\n"
                                    "  case when bl.spb_name is null then qr.short_name else bl.spb_name end "
                                    "as spb_short_name,\n"
                                    "  bl.blocked_quantity as quantity\n"
                                    "from ol_shareholders sh\n"
                                    "join ol_sec_balances sb on sb.ol_shareholder_id = sh.ol_shareholder_id\n"
                                    "join ol_blocked bl on sb.ol_sec_balance_id = bl.ol_sec_balance_id\n"
                                    "left join q_registrators qr on bl.spb_code = qr.person_code\n"
                                    "where sh.ol_shareholder_id = :P0 and bl.blocked_category = 'SPB'\n"
                                    "order by bl.ol_blocked_id"),
                     {id});
    const std::pair<const char*, const char*> columns[] = {{"sec_code", "Код ц.б."},
                                                           {"spb_code", "Код места хранения"},
                                                           {"spb_short_name", "Наименование места хранения"},
                                                           {"quantity", "Количество"}};
    // Labels and visibility are set while the grid is detached, so the columns are ready when it
    // receives the set. Fields are looked up again here because the query has just been reopened.
    for (const auto& [column, caption] : columns)
        if (TField* field = FListSec->FindField(QLatin1String(column)))
            field->SetDisplayLabel(QString::fromUtf8(caption));
    if (TField* key = FListSec->FindField(QStringLiteral("ol_blocked_id")))
        key->SetVisible(false);
    grid->SetDataSet(FListSec.get());
}
