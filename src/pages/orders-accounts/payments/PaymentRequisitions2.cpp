/*
 * Edits one set of bank requisites in a dialog and checks it, on screen or without showing the
 * dialog. A frame exists for each kind of set; the one that fits is shown and bound to the sets,
 * while the lines frame works on the securities. Both entry functions filter the securities down
 * to the set, pass in the kind and destination, bind the datasets last because binding reads those
 * two, and put the filter back at the end. For the shown dialog, an edit object opened beforehand
 * is confirmed or cancelled once the dialog is gone.
 */
#include "pages/orders-accounts/payments/PaymentRequisitions2.h"

#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/RecordUtils.h"
#include "core/settings/ParamStores.h"
#include "directories/requisites/CurrencyReq2.h"
#include "directories/requisites/PaymentReqSetEdit.h"
#include "directories/requisites/RubleRequisitions3.h"
#include "editing/CheckToDestination.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/controls/kvbEditReadOnly.h"
#include "editing/frames/AddInfo2.h"
#include "editing/frames/CliringRequisition.h"
#include "editing/frames/DeregistrationRequisition.h"
#include "editing/frames/PayReqSec2.h"
#include "editing/ports/HelpFiles.h"
#include "pages/orders-accounts/payments/PaymentReqForm2Rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPalette>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <set>
#include <tuple>

namespace {

const QString kReadOnlyMark_PaymentReqForm2 = QStringLiteral(" [Только просмотр]");
const QString kPayReqId_PaymentReqForm2 = QStringLiteral("pay_req_id");

// A missing, closed or empty dataset and an unknown field all read as empty text, so the checks
// can compare values without testing for these cases first. Trimming makes a padded code equal to
// the bare one.
QString RowText(const TDataSet* rows, const char* field)
{
    if (!rows || !rows->Active() || rows->IsEmpty())
        return QString();
    const TField* found = rows->FindField(QString::fromLatin1(field));
    return found ? found->AsString().trimmed() : QString();
}

void PaintDestinationName(QLineEdit& edit, bool known)
{
    QPalette palette = edit.palette();
    QFont font = edit.font();
    if (known) {
        // A fresh palette drops the red and yellow left by an unknown destination; of the font
        // only the weight is reset.
        palette = QPalette();
        font.setBold(false);
    } else {
        palette.setColor(QPalette::Base, Qt::red);
        palette.setColor(QPalette::Text, Qt::yellow);
        font.setBold(true);
    }
    edit.setPalette(palette);
    edit.setFont(font);
}

// The lines of the set as they stand in the filtered securities.
struct TPayReqForm2Line
{
    QString security, account, group, issuer;
};

// Walks the whole dataset and copies out the lines of one set, then returns the cursor to where it
// stood, so a grid on the same data keeps its row. The id is compared here as well, so the result
// is right even when the dataset is not filtered to the set.
std::vector<TPayReqForm2Line> SetLines(TDataSet& securities, int payReqId)
{
    std::vector<TPayReqForm2Line> lines;
    if (!securities.Active())
        return lines;
    // An empty dataset has no row to mark; the restore below is skipped for it.
    const TBookmark place = securities.IsEmpty() ? TBookmark() : securities.GetBookmark();
    for (securities.First(); !securities.Eof(); securities.Next())
        if (securities.FieldByName(kPayReqId_PaymentReqForm2).AsInteger() == payReqId)
            lines.push_back({RowText(&securities, "security_c"), RowText(&securities, "depo_acc_c"),
                             RowText(&securities, "sec_type_07"), RowText(&securities, "issuer_code")});
    if (!securities.IsEmpty() && securities.BookmarkValid(place))
        securities.GotoBookmark(place);
    return lines;
}

} // namespace

// Builds every frame once, stacked in the body, and leaves it to SetRequisitionType to show those
// that belong to the kind. The frames are children of the body, which deletes them.
TPaymentReqForm2::TPaymentReqForm2(QWidget* parent) : TfrmBaseDialog(parent)
{
    setObjectName(QStringLiteral("PaymentReqForm2"));
    pnDestination = new QWidget(pnBody);
    pnDestination->setObjectName(QStringLiteral("pnDestination"));
    auto* destination = new QHBoxLayout(pnDestination);
    destination->addWidget(new QLabel(QStringLiteral("Назначение"), pnDestination));
    edDestination = new QLineEdit(pnDestination);
    edDestination->setObjectName(QStringLiteral("edDestination"));
    edDestination->setReadOnly(true);
    edDestination->setMaximumWidth(60);
    edDestinationName = new QLineEdit(pnDestination);
    edDestinationName->setObjectName(QStringLiteral("edDestinationName"));
    edDestinationName->setReadOnly(true);
    destination->addWidget(edDestination);
    destination->addWidget(edDestinationName, 1);
    Body()->addWidget(pnDestination);

    frmPayReqSec = new TfrmPayReqSec2(pnBody);
    frmPayReqSec->setObjectName(QStringLiteral("frmPayReqSec"));
    Body()->addWidget(frmPayReqSec);

    pnSelectReqFromDir = new QWidget(pnBody);
    pnSelectReqFromDir->setObjectName(QStringLiteral("pnSelectReqFromDir"));
    auto* select = new QHBoxLayout(pnSelectReqFromDir);
    btPastFromDict = new QPushButton(QStringLiteral("Выбрать платежные реквизиты из справочника"), pnSelectReqFromDir);
    btPastFromDict->setObjectName(QStringLiteral("btPastFromDict"));
    btPastFromDict->setToolTip(btPastFromDict->text() + QStringLiteral(" \"Участники расчетов\""));
    ceSelectReqFromDir = new TCodeEdit(pnSelectReqFromDir);
    ceSelectReqFromDir->setObjectName(QStringLiteral("ceSelectReqFromDir"));
    // The lookup field stays hidden: it carries the query and opens the selection window, while
    // the user presses the button.
    ceSelectReqFromDir->hide();
    select->addWidget(btPastFromDict);
    select->addStretch();
    Body()->addWidget(pnSelectReqFromDir);

    frmRubleReq = new TfrmRubleRequisitions3(pnBody);
    frmRubleReq->setObjectName(QStringLiteral("frmRubleReq"));
    FrmCurrencyReq = new TfrmCurrencyReq2(pnBody);
    FrmCurrencyReq->setObjectName(QStringLiteral("FrmCurrencyReq"));
    frmCliringRequisition = new TfrmCliringRequisition(pnBody);
    frmCliringRequisition->setObjectName(QStringLiteral("frmCliringRequisition"));
    frmDeregistrationRequisition = new TfrmDeregistrationRequisition(pnBody);
    frmDeregistrationRequisition->setObjectName(QStringLiteral("frmDeregistrationRequisition"));
    frmAddInfo = new TfrmAddInfo2(pnBody);
    frmAddInfo->setObjectName(QStringLiteral("frmAddInfo"));
    for (QWidget* frame : {static_cast<QWidget*>(frmRubleReq), static_cast<QWidget*>(FrmCurrencyReq),
                           static_cast<QWidget*>(frmCliringRequisition),
                           static_cast<QWidget*>(frmDeregistrationRequisition), static_cast<QWidget*>(frmAddInfo)})
        Body()->addWidget(frame);

    connect(btPastFromDict, &QPushButton::clicked, this, [this] { TakeFromDirectory(); });
    if (frmRubleReq->edBankBIC)
        connect(frmRubleReq->edBankBIC, &QLineEdit::editingFinished, this, [this] { RubleBikExit(); });
    SetHelpIndex(QStringLiteral("BANK_REQV"));
    // Must follow the creation of the frames, as it changes the visibility of each. Starting as a
    // ruble set gives the dialog a valid kind until the caller names its own.
    SetRequisitionType(bptRuble);
    Prepare();
}

TPaymentReqForm2::~TPaymentReqForm2() = default;

// Shows what the kind needs and hides the rest: lines for ruble and currency sets, additional
// information for all but deregistration. It can be called again to switch the kind, but the data
// is attached by Bind to the frame of the kind current at that time.
void TPaymentReqForm2::SetRequisitionType(TBankPropType kind)
{
    FRequisitionType = kind;
    const bool lines = kind == bptRuble || kind == bptCurrency;
    frmPayReqSec->setVisible(lines);
    pnSelectReqFromDir->setVisible(lines && !FReadOnly);
    frmRubleReq->setVisible(kind == bptRuble);
    FrmCurrencyReq->setVisible(kind == bptCurrency);
    frmCliringRequisition->setVisible(kind == bptCliring);
    frmDeregistrationRequisition->setVisible(kind == bptDeregistration);
    frmAddInfo->setVisible(kind != bptDeregistration);
    // The bare caption is kept apart from the title, so the read-only mark is not added twice
    // whichever of this method and SetReadOnly runs last.
    FCaption = PaymentReqForm2Caption(kind);
    setWindowTitle(FReadOnly ? FCaption + kReadOnlyMark_PaymentReqForm2 : FCaption);
    adjustSize();
}

// Looks up the name of the destination, limits the currencies offered and the length of the memo.
// The code is kept for Bind, which hands it to the frames, and for the check.
void TPaymentReqForm2::SetDestination(const QString& code)
{
    FDestination = code.trimmed();
    frmAddInfo->SetDestination(FDestination);
    frmAddInfo->setVisible(FRequisitionType != bptDeregistration);
    edDestination->setText(FDestination);
    const QVariant name =
        GetParamValue(QStringLiteral("select destination_name from o_dest_types where dest_type_id = :p0"),
                      {FDestination});
    // A null name means that the directory has no such row. The warning then takes the place of
    // the name, and the currency lookup is left as it was.
    FDestinationKnown = !name.isNull();
    edDestinationName->setText(FDestinationKnown ? name.toString() : PaymentReqForm2UnknownDestination());
    PaintDestinationName(*edDestinationName, FDestinationKnown);
    if (FDestinationKnown) {
        const bool both = CheckerForDestination(FDestination).AllowCurrency() == cacBoth;
        const QString sql = PaymentReqForm2CurrencySql(FDestination, both);
        // The values must fit the query: the one for both kinds has no :p0, so its list is empty.
        FrmCurrencyReq->ceCurrencyCode->SetBoundLookup(sql, both ? std::vector<QVariant>{}
                                                                 : std::vector<QVariant>{FDestination});
    }
    // Each call with a limit adds a handler of its own, so the destination is set once per dialog,
    // as both entry functions do.
    if (const int limit = PaymentReqForm2AddInfoLimit(FDestination); limit > 0 && frmAddInfo->Memo)
        connect(frmAddInfo->Memo, &QPlainTextEdit::textChanged, this, [this, limit] {
            QPlainTextEdit* memo = frmAddInfo->Memo;
            if (memo->toPlainText().size() > limit) {
                // Setting the text raises textChanged again, so the memo is silenced while it is
                // trimmed. With a limit of 210, a pasted text of 215 characters keeps its first
                // 210, and the cursor moves to the end so that typing goes on there.
                const QSignalBlocker quiet(memo);
                memo->setPlainText(memo->toPlainText().left(limit));
                memo->moveCursor(QTextCursor::End);
            }
        });
}

// Marks the title, switches off the confirming button and locks all the frames, hidden ones
// included, so a later change of kind shows a locked frame too. Passing false returns early:
// frames locked before stay locked.
void TPaymentReqForm2::SetReadOnly(bool value)
{
    FReadOnly = value;
    setWindowTitle(value ? FCaption + kReadOnlyMark_PaymentReqForm2 : FCaption);
    SetEnabledOk(!value);
    if (!value)
        return;
    for (TFrameBaseTypeF* frame :
         {static_cast<TFrameBaseTypeF*>(frmPayReqSec), static_cast<TFrameBaseTypeF*>(frmRubleReq),
          static_cast<TFrameBaseTypeF*>(FrmCurrencyReq), static_cast<TFrameBaseTypeF*>(frmCliringRequisition),
          static_cast<TFrameBaseTypeF*>(frmDeregistrationRequisition), static_cast<TFrameBaseTypeF*>(frmAddInfo)})
        frame->SetFrameReadOnly(true);
    // These two have a read-only switch of their own besides the common one.
    frmPayReqSec->SetReadOnly(true);
    frmAddInfo->SetReadOnly(true);
    // SetRequisitionType tests the read-only state as well, so the button stays hidden when the
    // kind is set afterwards.
    pnSelectReqFromDir->hide();
}

// Callers use the result without a null test, which holds while the kind is one of the four
// listed. A new kind must get its frame here before it can be bound or checked.
TframeCustomBankRequisition* TPaymentReqForm2::KindFrame() const
{
    switch (FRequisitionType) {
    case bptRuble:
        return frmRubleReq;
    case bptCurrency:
        return FrmCurrencyReq;
    case bptCliring:
        return frmCliringRequisition;
    case bptDeregistration:
        return frmDeregistrationRequisition;
    }
    return nullptr;
}

// Keeps pointers to both datasets; they belong to the caller and must outlive the dialog's use of
// them. Kind, destination and read-only state have to be set before, and for a clearing set the
// anketa code too if its account lookup is to use it, because all of them are read here.
void TPaymentReqForm2::Bind(TDataSet& sets, TDataSet& securities, int docId, int payReqId, int payReqSecId)
{
    FDSPayReq = &sets;
    FDSPayReqSec = &securities;
    FDocId = docId;
    FPayReqId = payReqId;
    frmAddInfo->SetDataSet(&sets);
    FrmCurrencyReq->SetOrder07Destination(FDestination);
    frmCliringRequisition->SetDestination(FDestination);
    frmDeregistrationRequisition->SetDestination(FDestination);
    // Of the four kind frames only the current one gets the data; the hidden ones stay unbound.
    KindFrame()->SetDataSet(&sets);
    // Locked once more now that the frame has its dataset, since SetReadOnly ran before there was
    // one.
    if (FReadOnly) {
        KindFrame()->SetFrameReadOnly(true);
        KindFrame()->MarkEdits();
    }
    frmPayReqSec->OpenFrameDataSet(&securities, docId, payReqId);
    frmPayReqSec->SetReadOnly(FReadOnly);
    frmPayReqSec->SetPayReqSecId(payReqSecId);
    frmPayReqSec->SetOrder07Destination(FDestination);
    frmPayReqSec->SetRubleRequisitions(FRequisitionType == bptRuble);
    if (FRequisitionType == bptCliring)
        PrepareClearingLookups();
}

// Completes what depends on the final kind and destination: the help topic replaces the general
// one set in the constructor, and the directory button gets its query.
void TPaymentReqForm2::FormShow()
{
    TfrmBaseDialog::FormShow();
    SetHelpIndex(PaymentReqForm2HelpTopic(FRequisitionType));
    // Among clearing sets only those of 14 and 17 keep the help button.
    if (FRequisitionType == bptCliring && FDestination != QLatin1String("14") && FDestination != QLatin1String("17"))
        btHelp->hide();
    PrepareDirectoryLookup();
}

// Joins the messages of the frames, the kind's own first, then the lines and the additional
// information. Clearing and deregistration frames are not asked. An empty result means that none
// of the frames asked returned a text.
QString TPaymentReqForm2::ValidCheck()
{
    QString text;
    if (FRequisitionType == bptCurrency)
        text = FrmCurrencyReq->ValidCheck();
    else if (FRequisitionType == bptRuble)
        text = frmRubleReq->ValidCheck();
    return text + frmPayReqSec->ValidCheck() + frmAddInfo->ValidCheck();
}

void TPaymentReqForm2::FixChanges()
{
    frmAddInfo->FixChanges();
}

// Sets the query and column titles behind the directory button. Clearing and deregistration sets
// have none, 09 chooses a settlement centre, and the other destinations choose requisites stored
// for a participant.
void TPaymentReqForm2::PrepareDirectoryLookup()
{
    if (FRequisitionType != bptRuble && FRequisitionType != bptCurrency)
        return;
    if (FDestination == QLatin1String("09")) {
        ceSelectReqFromDir->SetBoundLookup(QStringLiteral("select * from settlements_centres"), {});
        ceSelectReqFromDir->Columns = QStringList{QStringLiteral("Название банка"), QStringLiteral("Город Банка получателя"),
                                       QStringLiteral("БИК"), QStringLiteral("Счет № (корреспондентский)")};
        btPastFromDict->setText(QStringLiteral("Выбрать РЦ из справочника"));
        // The settlement centre's bank is the directory's: typed no more.
        for (QLineEdit* edit : {static_cast<QLineEdit*>(frmRubleReq->edBankName),
                                static_cast<QLineEdit*>(frmRubleReq->edBankCity),
                                static_cast<QLineEdit*>(frmRubleReq->edBankCorr)})
            if (edit)
                edit->setReadOnly(true);
        // The user can no longer type in these three fields, so the frame drops its checks of them
        // as well.
        frmRubleReq->DeleteChecksOfFields({QStringLiteral("bank_name"), QStringLiteral("bank_city"),
                                           QStringLiteral("bank_corr")});
        return;
    }
    // The letter is matched against prop_curr, so a ruble set is offered ruble requisites and a
    // currency set currency ones.
    const QString kind = FRequisitionType == bptRuble ? QStringLiteral("R") : QStringLiteral("C");
    QString sql = QStringLiteral(
        "select bp.*, case when bp.prop_curr = 'R' then bank_name else (ow_bn_n1 || ' ' || ow_bn_n2) end as bank_nm "
        "from trzt_contragents as tc inner join bank_props as bp on (tc.trzt_contragent_id = bp.person_id and "
        "bp.person_type = 'DO') where prop_curr = :p0");
    std::vector<QVariant> values{kind};
    // The values follow the numbers of the placeholders: the kind is :p0, and a person code
    // becomes :p1 and narrows the choice to that participant. Without a code the requisites of all
    // participants are offered.
    if (!FPersonCode.isEmpty()) {
        sql += QStringLiteral(" and tc.person_code = :p1");
        values.push_back(FPersonCode);
    }
    ceSelectReqFromDir->SetBoundLookup(sql, values);
    ceSelectReqFromDir->Columns = QStringList{QStringLiteral("Название банка"), QStringLiteral("Код реквизитов"),
                                   QStringLiteral("Код валюты"), QStringLiteral("BIC"), QStringLiteral("Счет")};
}

// Fills the choice of depo accounts. For 14 it covers accounts whose person is found in q_contrag,
// with the left join keeping those whose type has no description; for other destinations it covers
// the accounts of the person given by the anketa code.
void TPaymentReqForm2::PrepareClearingLookups()
{
    if (FDestination == QLatin1String("14")) {
        frmCliringRequisition->CEDepoAcc->SetBoundLookup(
            QStringLiteral("select a.account_code, at.description, qc.short_name from accounts a join q_contrag qc on "
                           "qc.person_code = a.person_code left join account_types at on a.account_type = "
                           "at.account_type"),
            {});
    } else {
        frmCliringRequisition->CEDepoAcc->SetBoundLookup(
            QStringLiteral("select * from accounts where person_code = :p0"), {FAnketaCode});
    }
}

// Lets TakeFromDirectory know whether a choice would replace data already entered.
bool TPaymentReqForm2::KindFrameEmpty() const
{
    return KindFrame()->IsBlockEmpty();
}

// Copies a directory row into the current set by column name, passing over columns that the set
// lacks. The set keeps its own pay_req_id, doc_id and prop_curr, since the row's values would tie
// it to another set, document or kind. The caller can name one more column to leave alone.
void TPaymentReqForm2::CopyRowIntoSet(const TDataSet& row, const QString& skip)
{
    if (!FDSPayReq)
        return;
    // Fields can be written only while the dataset is being edited; one already inserting or
    // editing keeps its state.
    if (FDSPayReq->State() == dsBrowse)
        FDSPayReq->Edit();
    for (const QString& name : row.FieldNames()) {
        if (name.compare(skip, Qt::CaseInsensitive) == 0
            || name.compare(kPayReqId_PaymentReqForm2, Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("doc_id"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("prop_curr"), Qt::CaseInsensitive) == 0)
            continue;
        // The value is passed on without a test, so an empty column of the row also replaces what
        // the set held.
        if (TField* field = FDSPayReq->FindField(name))
            field->SetValue(row.FieldByName(name).Value());
    }
}

void TPaymentReqForm2::TakeFromDirectory()
{
    ceSelectReqFromDir->GetInfoWithDialog();
    TDataSet* chosen = ceSelectReqFromDir->DictionarySQL();
    // The question stands last, so it is asked only when a row was really chosen and the frame
    // already holds data. Declining leaves the set as it was.
    if (ceSelectReqFromDir->Found() && chosen && chosen->Active() && !chosen->IsEmpty()
        && (KindFrameEmpty()
            || MsgYesNo(QStringLiteral("Данные, введенные вручную, при выборе реквизитов из cправочника не "
                                       "сохранятся.\rПродолжить?"),
                        this)))
        CopyRowIntoSet(*chosen);
    // Cleared whatever the outcome, so the next press starts without the code of this choice.
    ceSelectReqFromDir->SetText(QString());
}

// For 09, leaving the BIC field fills in the other bank fields from the settlement centre with
// that BIC. An empty or unknown BIC changes nothing, so what was entered by hand stays.
void TPaymentReqForm2::RubleBikExit()
{
    if (FDestination != QLatin1String("09") || FReadOnly || !frmRubleReq->edBankBIC)
        return;
    const QString bik = frmRubleReq->edBankBIC->text().trimmed();
    if (bik.isEmpty())
        return;
    auto centre = OpenParamQuery(QStringLiteral("select * from settlements_centres where bank_bic = :p0"), {bik});
    if (centre->IsEmpty())
        return;
    // The BIC is left out, being the key of the search and already typed by the user.
    CopyRowIntoSet(*centre, QStringLiteral("bank_bic"));
}

// Adds findings to the shared error list and returns false if any step failed. A failure does not
// stop the later steps, so the user sees several errors at once; only the lines' own check in step
// 4 waits for a good result so far. Bind must come first, because the kind's frame, the set's
// fields and its lines are taken from the datasets given there.
bool TPaymentReqForm2::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    TCheckerToDest& rules = CheckerForDestination(FDestination);
    QWidget* grid = frmPayReqSec->grdPaymentReq;
    bool result = true;
    // 1. The destination's payment rule, the base dialog's check, the additional information.
    const bool lines = FRequisitionType == bptRuble || FRequisitionType == bptCurrency;
    if (lines && FDSPayReqSec && !rules.CheckPayment(*FDSPayReqSec, grid))
        result = false;
    if (FRequisitionType != bptDeregistration && !frmAddInfo->SyntaxCheck())
        result = false;
    // Taken once as copies: the steps below count and compare these lines without moving the
    // cursor again.
    const std::vector<TPayReqForm2Line> setLines =
        FDSPayReqSec ? SetLines(*FDSPayReqSec, FPayReqId) : std::vector<TPayReqForm2Line>{};
    // 2. One security to a set, and lines unique by account, group and issuer.
    if (setLines.size() > 1) {
        TCheckUsual security = cuCan;
        rules.GetFieldCheckStateOut(QStringLiteral("security_c"), security);
        // Unless the destination's rule excludes the security code, all lines must carry the same
        // one. Comparing with the first line is enough, an empty code differs from a filled one,
        // and the break gives one message however many lines differ.
        if (security != cuNo)
            for (const TPayReqForm2Line& line : setLines)
                if (line.security != setLines.front().security) {
                    checker.AddErrorInList(etError, PaymentReqForm2OneSecurityText(), -1, grid);
                    result = false;
                    break;
                }
        // Insertion fails at the first repeated key. Of the lines (A, G, 1), (A, G, 2) and (A, G,
        // 1) the third is refused, while a different issuer alone makes a line unique. The
        // security code is not part of the key.
        if (rules.UniqueProperty() == cupUniqueAcc) {
            std::set<std::tuple<QString, QString, QString>> seen;
            for (const TPayReqForm2Line& line : setLines)
                if (!seen.insert({line.account, line.group, line.issuer}).second) {
                    checker.AddErrorInList(etError, PaymentReqForm2UniqueLinesText(), -1, grid);
                    result = false;
                    break;
                }
        }
    }
    // 3. The kind's frame.
    if (!KindFrame()->SyntaxCheck())
        result = false;
    // 4. The lines of a ruble or currency set.
    if (lines) {
        // A set that fails an earlier step and also has no lines therefore gets no message about
        // the missing lines yet.
        if (!result) {
            // The lines are weighed once everything before them passed.
        } else if (setLines.empty()) {
            // Currency and ruble requisites sit in different columns. Joining each pair names
            // whichever is filled, without asking for the kind: an empty ow_b_swift followed by a
            // BIC gives just the BIC.
            checker.AddErrorInList(
                etError,
                PaymentReqForm2NoLinesText(RowText(FDSPayReq, "ow_b_swift") + RowText(FDSPayReq, "bank_bic"),
                                           RowText(FDSPayReq, "ow_acc") + RowText(FDSPayReq, "pay_accoun")),
                -1, grid);
            result = false;
        } else if (!frmPayReqSec->SyntaxCheck()) {
            result = false;
        }
    }
    // 5. "08" takes one line.
    if (FDestination == QLatin1String("08") && setLines.size() > 1) {
        checker.AddErrorInList(etError, PaymentReqForm2OneLineText(FDestination), -1, grid);
        result = false;
    }
    // 6. The currency of the set.
    const QString currency = RowText(FDSPayReq, "currency_c");
    // The two findings exclude each other, so a rouble in a currency set outside 10 gives one
    // message, not two. The general rule is not applied to 06, to deregistration or to a
    // destination whose rule answers caClr, and a ruble set asks it with an empty currency.
    if (FRequisitionType == bptCurrency && currency.compare(QLatin1String("RUB"), Qt::CaseInsensitive) == 0
        && FDestination != QLatin1String("10")) {
        checker.AddErrorInList(etError, PaymentReqForm2RubleCurrencyText(), -1, FrmCurrencyReq->ceCurrencyCode);
        result = false;
    } else if (FDestination != QLatin1String("06") && FRequisitionType != bptDeregistration
               && rules.AllowCurrency() != caClr
               && !IsCurrencyAllowedForDestination(FDestination, FRequisitionType == bptRuble,
                                                   FRequisitionType == bptRuble ? QString() : currency)) {
        checker.AddErrorInList(etError, PaymentReqForm2CurrencyNotAllowedText(FDestination, currency), -1,
                               FRequisitionType == bptCurrency ? static_cast<QWidget*>(FrmCurrencyReq->ceCurrencyCode)
                                                               : static_cast<QWidget*>(frmRubleReq));
        result = false;
    }
    // 7. "09": the payee's account opens with a balance account in use.
    if (FDestination == QLatin1String("09") && FRequisitionType == bptRuble) {
        // The balance account is the first five characters: 40702810900000000001 is tested, and
        // shown in the message, as 40702.
        const QString account5 = RowText(FDSPayReq, "pay_accoun").left(5);
        if (!IsBalanceAccount(account5)) {
            checker.AddErrorInList(etError, PaymentReqForm2BalanceAccountText(account5), -1,
                                   frmRubleReq->edPayAccoun);
            result = false;
        }
    }
    // 8. "10": the currency agrees with the account, and one line to an account.
    if (FDestination == QLatin1String("10") && FRequisitionType == bptCurrency) {
        // An empty currency is not looked up; like one unknown to the directory it gives an empty
        // code, which disagrees with any account of six or more characters. A currency with code
        // 840 agrees with an account that begins 40702840.
        const QString code =
            currency.isEmpty()
                ? QString()
                : GetParamValue(QStringLiteral("select central_bank_code from currencies where currency_code = :p0"),
                                {currency})
                      .toString();
        if (!PaymentReqForm2CurrencyMatchesAccount(code, RowText(FDSPayReq, "ow_acc"))) {
            checker.AddErrorInList(etError, PaymentReqForm2AccountCurrencyText(), -1, FrmCurrencyReq->ceCurrencyCode);
            result = false;
        }
        if (setLines.size() > 1) {
            checker.AddErrorInList(etError, PaymentReqForm2OneAccountPerCurrencyText(), -1, grid);
            result = false;
        }
    }
    return result;
}

// Runs the dialog on one set and returns whether it was accepted. The flag and the line number are
// both read and written: the flag can turn true but is not reset, and the number can only grow. A
// read-only dialog changes neither.
bool ShowPaymentReqForm2(TBankPropType kind, int payReqId, TDataSet& sets, const QString& anketaCode,
                         TParamStore& params, bool& modified, int& payReqSecId, TDataSet& securities, QWidget* parent)
{
    const int docId = params.GetPBNI(QStringLiteral("DocId"));
    const bool readOnly = params.GetPBNB(QStringLiteral("ReadOnly"));
    // The dialog shows only the set's own lines.
    const QString filter = securities.Filter();
    const bool filtered = securities.Filtered();
    securities.SetFilter(QStringLiteral("pay_req_id = %1").arg(payReqId));
    securities.SetFiltered(true);
    // Opened once the filter is in place and before the dialog can write to the datasets, so that
    // Confirm or Cancel settles what happened in between.
    TPaymentReqSetEdit opening(sets, securities, docId, payReqId, payReqSecId);
    bool confirmed = false;
    {
        // The block ends the dialog before the edit is settled, so its frames are no longer
        // attached to the datasets by then.
        TPaymentReqForm2 dialog(parent);
        // The read-only state goes first because the kind's title and directory button depend on
        // it; binding goes last because it reads what the other calls set.
        dialog.SetReadOnly(readOnly);
        dialog.SetRequisitionType(kind);
        dialog.SetDestination(params.GetPBNS(QStringLiteral("Destination")));
        dialog.SetPersonCode(params.GetPBNS(QStringLiteral("Initiator")));
        dialog.SetAnketaCode(anketaCode);
        dialog.Bind(sets, securities, docId, payReqId, payReqSecId);
        confirmed = dialog.exec() == QDialog::Accepted;
        if (confirmed && !readOnly) {
            // Taken before Confirm, while the datasets still show their state. An insert or edit
            // still open counts as a change even if no field is reported as modified.
            modified = modified || sets.Modified() || dialog.frmPayReqSec->Modified() || securities.Modified()
                       || sets.State() == dsInsert || sets.State() == dsEdit;
            payReqSecId = std::max(payReqSecId, dialog.frmPayReqSec->PayReqSecId());
        }
    }
    if (confirmed && !readOnly)
        opening.Confirm();
    else if (!confirmed)
        opening.Cancel();
    // Restored after Confirm or Cancel, which thus still work on the lines of this set alone.
    securities.SetFilter(filter);
    securities.SetFiltered(filtered);
    return confirmed;
}

// Runs the same check on a dialog that is not shown. The messages go to the shared error list and
// the result tells only whether the set passed. The sets must stand on the record to be checked,
// since its fields are read from the current row; payReqId selects just the lines.
bool CheckPaymentReqForm2(TBankPropType kind, const QString& destination, int docId, TDataSet& securities,
                          TDataSet& sets, int payReqId)
{
    const QString filter = securities.Filter();
    const bool filtered = securities.Filtered();
    securities.SetFilter(QStringLiteral("pay_req_id = %1").arg(payReqId));
    securities.SetFiltered(true);
    bool passed = false;
    {
        TPaymentReqForm2 dialog;
        dialog.SetRequisitionType(kind);
        dialog.SetDestination(destination);
        dialog.Bind(sets, securities, docId, payReqId, 0);
        passed = dialog.SyntaxCheck();
    }
    // By now the dialog is gone, so its frames do not see the lines of other sets come back.
    securities.SetFilter(filter);
    securities.SetFiltered(filtered);
    return passed;
}
