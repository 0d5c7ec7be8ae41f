/*
 * Serves a family of depository orders with one page class, whose behaviour is switched by the
 * TOrder19Kind kept in its rules object. Control events first narrow the lookups that depend on
 * the changed value and then rebuild the checks that follow the values; the syntax check rebuilds
 * them once more before cross-checking blocks, bank codes, second part, pool and UTI. Besides the
 * body row the page holds security lines and base documents, which are opened, saved, cancelled
 * and closed together with it. A failed save puts those two back to their pending state.
 */
#include "pages/orders-operations/Order19Page.h"

#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/settings/ParamStores.h"
#include "documents/reference/ParticipantLookups.h"
#include "editing/checks/CheckTypes.h"
#include "editing/checks/FieldChecks.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/FilteredGrid.h"
#include "editing/forms/PageRowList.h"
#include "editing/frames/OrderDocBases.h"
#include "editing/frames/SecList.h"
#include "pages/orders-operations/CreditingOrderRules.h"
#include "pages/orders-operations/ObligationOrderRules.h"
#include "pages/orders-operations/Order19Rules.h"

#include <QComboBox>
#include <QToolButton>

#include <map>
#include <tuple>

namespace {

const QString kDocBasesSql_Order19Page = QStringLiteral("select * from order_doc_bases where doc_id = :doc_id");
// In the queries below the :p parameters follow the order of the value lists given to them:
// client, then account, then section. A change of order here must be made in the Narrow functions
// too.
const QString kAccountsSql_Order19Page = QStringLiteral("select * from accounts where person_code = :p0");
const QString kSectionsSql_Order19Page =
    QStringLiteral("select * from sections where person_code = :p0 and account_code = :p1");
const QString kIdentifiersSql_Order19Page = QStringLiteral(
    "select *, account_code || ' / ' || section_code section_id_name from sections where person_code = :p0 ");
const QString kMoneyAccountsSql = QStringLiteral(
    "select * from pay_order_accounts where (person_code = :p0) and (account_code = :p1) and (section_code = :p2)");
// Count runs this kind of query: a single number in the first field of a single row.
const QString kLAccountSql = QStringLiteral(
    "select count(*) from accounts where account_code = :p0 and account_type = 'L'");
const QString kIncomeRefundSql = QStringLiteral("select count(*) from income_refunds where code = :p0");

const QString kIdentifierCaption_Order19Page = QStringLiteral("Идентификатор раздела");
const QString kClearingClientCaption = QStringLiteral("Клиент участника клиринга");
// The carriage return and line feed are in the set, so a text of several lines passes.
const QString kIntMethChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz .,-()/'+:?\r\n");
// Letters and digits alone; a space or a hyphen is refused, unlike in the set above.
const QString kEconomicActivityChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// The collateral-management parameters that a general agreement other than
// "NONE" and "UKNW" takes out of the user's hands, with their captions.
const std::pair<const char*, const char*> kCollateralFields[] = {
    {"threshold", "Максимальный \r\nпроцент отклонения"},
    {"without_suo", "Без оказания услуг СУО"},
    {"shift_term_dt", "Возможность кредитора \r\nпотребовать досрочного \r\nисполнения"},
    {"keep_bad_sec", "Сохранение бумаги в \r\nсделке при исключении \r\nиз корзины"},
    {"income_refund_code", "Вариант возврата доходов"},
    {"reuse", "С реюзом"},
    {"economic_activity_code", "Вид эк. деятельности"},
};

// The controls and columns of one block.
struct TBlock
{
    // The first four names are controls, looked up on the page to read texts and to attach errors.
    const char* client;
    const char* account;
    const char* section;
    const char* identifier;
    // The last three are body columns, the names under which checks are added and deleted.
    const char* accountColumn;
    const char* sectionColumn;
    const char* identifierColumn;
};
// Both constants are filled by position, so a field added to TBlock must be added here in the same
// place. Code that takes a TBlock then works for either side.
const TBlock kSenderBlock{"ceCLIENTS", "CEDepoOut", "CESchetOut", "SectionIdentCodeEdit",
                          "DEP_ACC_C", "SEC_C",     "section_id"};
const TBlock kReceiverBlock{"ceCLIENTR", "CEDepoIn", "CESchetIn", "CorSectionIdentCodeEdit",
                            "CORR_ACC_C", "CORR_SEC_C", "corr_sec_id"};

// Meant for control and column names, which are plain ASCII; the Cyrillic captions go through
// fromUtf8, as Latin-1 would garble them.
QString Latin(const char* text)
{
    return QString::fromLatin1(text);
}

// The caption of a field of the description: what the checks name.
QString CaptionOf(const TfrmDescribedPage& page, const char* control)
{
    // A control that this kind's description lacks gives an empty caption, not a failure.
    const TFieldDesc* field = page.Description().Field(Latin(control));
    return field ? QString::fromUtf8(field->caption) : QString();
}

// Runs a counting query with one bound value. The query is a reference obtained from the pooled
// object, so that object has to live until the number has been read.
int Count(const QString& sql, const QString& value)
{
    TPooledQuery pooled;
    TKVBQuery& query = pooled.Open(sql, {value});
    return query.IsEmpty() ? 0 : query.Fields(0).AsInteger();
}

class TOrder19PageRules final : public IPageRules
{
public:
    // The kind is copied, so the caller's object may go away after the rules are made.
    explicit TOrder19PageRules(const TOrder19Kind& kind) : m_kind(kind) {}

    const TOrder19Kind& Kind() const { return m_kind; }

    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& page = static_cast<TfrmOrder19BaseView&>(described);
        if (event == TControlEvent::CodeChosen) {
            // A code chosen by other means than the dialog or the fast search copies no bank code.
            // In either case the event ends here and leaves the checks as they are.
            if (circumstances == ccAfterDialog || circumstances == ccDueToFastFind) {
                if (control == QLatin1String("edSenAcc"))
                    page.CopyMoneyAccountBic(true);
                if (control == QLatin1String("edRecAcc"))
                    page.CopyMoneyAccountBic(false);
            }
            return;
        }
        // The currency is filled in before the checks are rebuilt below, so that they weigh the
        // amount together with its new currency.
        if (event == TControlEvent::Left && control == QLatin1String("CashAmountEdit"))
            CopyDealCurrency(page);
        // A text typed into its edit tells the page when the user leaves it:
        // the rules that weigh the deal number, the reference, the rates and
        // the package against each other follow it.
        if (event == TControlEvent::Left && !page.OpeningBody()) {
            // Rebuilds just the checks that depend on values, not the page's whole set.
            ChecksDeclared(page);
            page.MarkEdits();
            return;
        }
        // A Left event that arrives while the body is being opened also ends here.
        if (event != TControlEvent::Changed)
            return;
        if (control == QLatin1String("ceCLIENTS")) {
            // The lookups cross over: the receiving money account is sought by the sender's
            // client, account and section, so each change in the sender's block narrows edRecAcc,
            // and each change in the receiver's block narrows edSenAcc.
            page.UpdateRecAccLookup();
            page.UpdateSenderAccountLookup();
            page.UpdateSenderSectionLookup();
        } else if (control == QLatin1String("CEDepoOut")) {
            page.UpdateRecAccLookup();
            // Sections depend on the client and the account together, so a new account narrows
            // them even though the client stays.
            page.UpdateSenderSectionLookup();
        } else if (control == QLatin1String("CESchetOut")) {
            page.UpdateRecAccLookup();
        } else if (control == QLatin1String("ceCLIENTR")) {
            page.UpdateSenAccLookup();
            page.UpdateReceiverAccountLookup();
            page.UpdateReceiverSectionLookup();
        } else if (control == QLatin1String("CEDepoIn")) {
            page.UpdateSenAccLookup();
            page.UpdateReceiverSectionLookup();
        } else if (control == QLatin1String("CESchetIn")) {
            page.UpdateSenAccLookup();
        }
        // The body being read shows its values one by one: the checks wait for all.
        if (page.OpeningBody())
            return;
        // The place of trade sets how many base documents are needed, so the minimum is renewed
        // before the checks.
        if (control == QLatin1String("cePlaceTrade"))
            page.SetDocBasesMinimum();
        ChecksDeclared(page);
        page.MarkEdits();
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        // The routines called here delete the checks on their own columns before adding new ones,
        // so they can run after any event. Their column sets do not overlap, so none of them
        // undoes another's work.
        auto& page = static_cast<TfrmOrder19BaseView&>(described);
        page.SetSenderAccountChecks();
        page.SetReceiverAccountChecks();
        page.SetClearingClientCheck();
        page.SetSecondPartChecks();
        if (m_kind.uti)
            page.SetUtiChecks();
    }

    void Defaulted(TfrmDescribedPage& described) const override
    {
        // The default is given just to kinds that ask for it; the same flag later relaxes the
        // demand for a termination date in SetSecondPartChecks.
        if (m_kind.shiftTermDefault)
            described.SetFieldDefault(QStringLiteral("shift_term_dt"), kOrder194ShiftTermDefault);
    }

    void PageEntered(TfrmDescribedPage& described) const override { ClosePriority(described); }

    // While the row is read, Changed events narrow the lookups with blocks that may be half
    // filled. Everything is narrowed again here from the complete row, and the minimum of base
    // documents is set before the checks.
    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrder19BaseView&>(described);
        page.UpdateSenderAccountLookup();
        page.UpdateSenderSectionLookup();
        page.UpdateReceiverAccountLookup();
        page.UpdateReceiverSectionLookup();
        page.UpdateRecAccLookup();
        page.UpdateSenAccLookup();
        page.SetDocBasesMinimum();
        if (m_kind.uti && page.frmSecList)
            page.frmSecList->SetPriceTypesPriorityVisible(true);
        page.SetChecks();
        // Closing the priority comes last, after SetChecks, so that nothing done earlier in this
        // method can leave it open.
        ClosePriority(page);
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmOrder19BaseView&>(described).CheckOrder();
    }

private:
    // The receiving side's pool leaves its priority to the other side.
    void ClosePriority(TfrmDescribedPage& page) const
    {
        // A kind without the flag leaves the control's state untouched, and a description without
        // cbPriority is tolerated.
        if (!m_kind.priorityClosed)
            return;
        if (QWidget* priority = page.Control(QStringLiteral("cbPriority")))
            priority->setEnabled(false);
    }

    // An amount typed with its currency empty takes the deal's currency.
    static void CopyDealCurrency(TfrmOrder19BaseView& page)
    {
        // Nothing is copied when the description has no such edit or the body cannot be changed.
        auto* currency = page.Control<TDBCodeEdit>(QStringLiteral("CashCurrEdit"));
        if (!currency || !page.CanEditBody())
            return;
        const QString copied = Order19CashCurrency(page.Text("CashAmountEdit"), currency->Text(), page.Text("CECurrency"));
        // The edit is set only when the answer differs, which avoids a needless change of the row.
        if (copied != currency->Text())
            currency->SetText(copied);
    }

    // Read by the page as well, through TfrmOrder19BaseView::Kind.
    TOrder19Kind m_kind;
};

// One rules object per kind, made once and kept for the program's life.
using TKindKey = std::tuple<int, bool, bool, int, bool, bool, bool, bool>;

} // namespace

const IPageRules& Order19PageRules(const TOrder19Kind& kind)
{
    static std::map<TKindKey, TOrder19PageRules> rules;
    // Two kinds with equal keys share one rules object. A field added to TOrder19Kind that the
    // rules or the page depend on must join this key, or a page could receive the rules of another
    // kind.
    const TKindKey key{kind.clearing,         kind.senderRequired, kind.identifiers,    kind.secondPart,
                       kind.shiftTermDefault, kind.pool,           kind.priorityClosed, kind.uti};
    auto found = rules.find(key);
    if (found == rules.end())
        found = rules.emplace(key, TOrder19PageRules(kind)).first;
    // References into a std::map stay valid when further entries are inserted, so descriptions may
    // hold on to the one returned here.
    return found->second;
}

TfrmOrder19BaseView::TfrmOrder19BaseView(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The base document frame is dereferenced just below, so it must exist in the description of
    // each kind that uses this class.
    frmOrderDocBases = Control<TfrmOrderDocBases>(QStringLiteral("frmOrderDocBases"));
    frmSecList = Control<TfrmSecList>(QStringLiteral("frmSecList"));
    FDocBases = std::make_unique<TPageRowList>(*frmOrderDocBases, QStringLiteral("Order19DocBases"),
                                               QStringLiteral("order_doc_base_id"), kDocBasesSql_Order19Page);
}

TfrmOrder19BaseView::~TfrmOrder19BaseView()
{
    // Closing the body shows every control empty; the rules must not hear of it.
    Unhook();
    // In a destructor the virtual call stops at this class, so this CloseData runs while FDocBases
    // is still alive. An exception must not get out, or the program would end.
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

const TOrder19Kind& TfrmOrder19BaseView::Kind() const
{
    // The cast is unchecked: the description's rules must have come from Order19PageRules.
    return static_cast<const TOrder19PageRules*>(Description().rules)->Kind();
}

QString TfrmOrder19BaseView::OrderType() const
{
    // Without a parameter store the type is empty text, which matches none of the order types
    // compared in this code.
    return DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString();
}

// Gives the trimmed text of a control, or empty text when this kind's description has no such
// control. This lets the shared checks ask for fields that a kind does not show.
QString TfrmOrder19BaseView::Text(const char* control) const
{
    QWidget* edit = Control(Latin(control));
    return edit ? GetTextFromComponent(edit).trimmed() : QString();
}

TKVBBatchQuery& TfrmOrder19BaseView::DocBases() const
{
    return FDocBases->Rows();
}

std::vector<TOrder19DocBase> TfrmOrder19BaseView::DocBaseRows() const
{
    std::vector<TOrder19DocBase> rows;
    TKVBBatchQuery& bases = DocBases();
    // Base documents that are not open yet count as none.
    if (!bases.Active())
        return rows;
    // The walk moves the query's cursor, which the grid shares. Controls are detached during the
    // walk, and the user's row is restored before they are attached again, so the selection does
    // not jump.
    const TBookmark kept = bases.GetBookmark();
    bases.DisableControls();
    for (bases.First(); !bases.Eof(); bases.Next())
        rows.push_back({bases.FieldByName(QStringLiteral("kvb_code")).AsString(),
                        bases.FieldByName(QStringLiteral("partad_code")).AsString(),
                        bases.FieldByName(QStringLiteral("ddoc_date")).AsDateTime().date()});
    // A bookmark that no longer points to a row is left alone.
    if (bases.BookmarkValid(kept))
        bases.GotoBookmark(kept);
    bases.EnableControls();
    return rows;
}

// --- lookups ---

namespace {

// Limits the account lookup of one side to its client, and the section identifiers with it, since
// they are stored per client too. Either edit may be missing from the description.
void NarrowAccounts(TfrmOrder19BaseView& page, const TBlock& block)
{
    const QString client = page.Text(block.client);
    if (auto* account = page.Control<TDBCodeEdit>(Latin(block.account))) {
        account->SetBoundLookup(kAccountsSql_Order19Page, {client});
        account->CaptionDialog = QStringLiteral("Счета депонента %1").arg(client);
    }
    if (auto* identifier = page.Control<TDBCodeEdit>(Latin(block.identifier)))
        identifier->SetBoundLookup(kIdentifiersSql_Order19Page, {client});
}

void NarrowSections(TfrmOrder19BaseView& page, const TBlock& block)
{
    const QString client = page.Text(block.client);
    const QString account = page.Text(block.account);
    // The dialog's caption repeats the client and account that the list was narrowed by.
    if (auto* section = page.Control<TDBCodeEdit>(Latin(block.section))) {
        section->SetBoundLookup(kSectionsSql_Order19Page, {client, account});
        section->CaptionDialog = QStringLiteral("Разделы депонента %1, на счете %2").arg(client, account);
    }
}

// Ties one money account edit to all three values of a block. The caller pairs the edit with the
// block, and the pairing is crosswise: edRecAcc goes with the sender's block, edSenAcc with the
// receiver's.
void NarrowMoneyAccounts(TfrmOrder19BaseView& page, const TBlock& block, const char* moneyAccount)
{
    auto* edit = page.Control<TDBCodeEdit>(Latin(moneyAccount));
    if (!edit)
        return;
    const QString section = page.Text(block.section);
    edit->SetBoundLookup(kMoneyAccountsSql, {page.Text(block.client), page.Text(block.account), section});
    edit->CaptionDialog = section;
}

} // namespace

void TfrmOrder19BaseView::UpdateSenderAccountLookup()
{
    NarrowAccounts(*this, kSenderBlock);
}

void TfrmOrder19BaseView::UpdateSenderSectionLookup()
{
    NarrowSections(*this, kSenderBlock);
}

void TfrmOrder19BaseView::UpdateReceiverAccountLookup()
{
    NarrowAccounts(*this, kReceiverBlock);
}

void TfrmOrder19BaseView::UpdateReceiverSectionLookup()
{
    NarrowSections(*this, kReceiverBlock);
}

void TfrmOrder19BaseView::UpdateRecAccLookup()
{
    NarrowMoneyAccounts(*this, kSenderBlock, "edRecAcc");
}

void TfrmOrder19BaseView::UpdateSenAccLookup()
{
    NarrowMoneyAccounts(*this, kReceiverBlock, "edSenAcc");
}

// After a money account has been picked from its dictionary, the bank code of the same dictionary
// row is copied into the body. The flag names the money side, so true means edSenAcc and sen_bic,
// although that edit is looked up by the receiver's block.
void TfrmOrder19BaseView::CopyMoneyAccountBic(bool sender)
{
    auto* edit = Control<TDBCodeEdit>(sender ? QStringLiteral("edSenAcc") : QStringLiteral("edRecAcc"));
    TDataSet* dictionary = edit ? edit->DictionarySQL() : nullptr;
    // An empty edit, a dictionary that is closed or without rows, and a body that cannot be edited
    // leave the bank code as it was.
    if (!dictionary || !dictionary->Active() || dictionary->IsEmpty() || edit->Text().isEmpty() || !CanEditBody())
        return;
    const TField* number = dictionary->FindField(QStringLiteral("number"));
    const TField* bic = dictionary->FindField(QStringLiteral("bic"));
    // The dictionary may stand on another row than the account in the edit; without this
    // comparison the bank code of a different account could be written.
    if (!number || !bic || number->AsString().trimmed() != edit->Text())
        return;
    tblOrder().FieldByName(sender ? QStringLiteral("sen_bic") : QStringLiteral("rec_bic")).SetAsString(bic->AsString());
}

// --- checks that follow the values ---

void TfrmOrder19BaseView::SetBlockChecks(bool sender)
{
    const TBlock& block = sender ? kSenderBlock : kReceiverBlock;
    const QString identifierColumn = Latin(block.identifierColumn);
    const QString accountColumn = Latin(block.accountColumn);
    const QString sectionColumn = Latin(block.sectionColumn);
    // The checks are built from nothing on each pass, so one that no longer applies disappears.
    DeleteChecksOfFields({identifierColumn, accountColumn, sectionColumn});
    // The rule is told just whether the account and the identifier are filled, as they are two
    // ways to name the same side. CheckBlock asks the same function for a conflict, so the marks
    // and the errors agree.
    const TOrder19SideChecks checks = Order19SideChecks(!Text(block.account).isEmpty(), !Text(block.identifier).isEmpty());
    if (checks.identifierDisabled)
        AddDisabledCheck(identifierColumn, kIdentifierCaption_Order19Page);
    if (checks.sectionRequired)
        AddRequiredCheck(sectionColumn, QStringLiteral("Раздел счета депо"));
    if (checks.sectionDisabled)
        AddDisabledCheck(sectionColumn, QStringLiteral("Раздел счета депо"));
    if (checks.accountDisabled)
        AddDisabledCheck(accountColumn, QStringLiteral("Счет депо"));
    // The numerals check does not depend on the other fields, but the deletion above removes it
    // too, so it is added back on each pass.
    AddOnlyNumeralsCheck(identifierColumn, kIdentifierCaption_Order19Page);
}

void TfrmOrder19BaseView::SetSenderAccountChecks()
{
    // Kinds with section identifiers accept either an identifier or an account with its section,
    // which SetBlockChecks weighs. The others have plain required fields.
    if (Kind().identifiers) {
        SetBlockChecks(true);
        return;
    }
    DeleteChecksOfFields({QStringLiteral("DEP_ACC_C"), QStringLiteral("SEC_C")});
    // When the sender is not required, the two columns are left without these checks.
    if (Kind().senderRequired) {
        AddRequiredCheck(QStringLiteral("DEP_ACC_C"), QStringLiteral("Номер счета депо отправителя"));
        AddRequiredCheck(QStringLiteral("SEC_C"), QStringLiteral("Раздел счета депо отправителя"));
    }
}

void TfrmOrder19BaseView::SetReceiverAccountChecks()
{
    if (Kind().identifiers) {
        SetBlockChecks(false);
        return;
    }
    // Unlike the sender's fields, the receiver's account and section are required whatever
    // senderRequired says.
    DeleteChecksOfFields({QStringLiteral("CORR_ACC_C"), QStringLiteral("CORR_SEC_C")});
    AddRequiredCheck(QStringLiteral("CORR_ACC_C"), QStringLiteral("Счет депо"));
    AddRequiredCheck(QStringLiteral("CORR_SEC_C"), QStringLiteral("Раздел счета депо"));
    if (Kind().secondPart == TOrder19Kind::SecondPart) {
        AddRequiredCheck(QStringLiteral("CORR_ACC_C"), QStringLiteral("Номер счета депо получателя"));
        AddRequiredCheck(QStringLiteral("CORR_SEC_C"), QStringLiteral("Раздел счета депо получателя"));
    }
}

// Works out which side's account decides, then demands the clearing client when that account is of
// type L. Kinds without clearing leave before any check is touched.
void TfrmOrder19BaseView::SetClearingClientCheck()
{
    bool sender = false;
    switch (Kind().clearing) {
    case TOrder19Kind::ClearingNone:
        return;
    case TOrder19Kind::ClearingSender:
        sender = true;
        break;
    case TOrder19Kind::ClearingReceiver:
        break;
    case TOrder19Kind::ClearingByOrderType: {
        const QString type = OrderType();
        if (type != QLatin1String("19/4") && type != QLatin1String("19/5"))
            return;
        // For type 19/4 the sender's CEDepoOut is looked at, for 19/5 the receiver's CEDepoIn;
        // another type has already returned.
        sender = type == QLatin1String("19/4");
        break;
    }
    }
    const QString column = QStringLiteral("clr_client_code");
    DeleteChecksOfFields({column});
    const QString account = Text(sender ? kSenderBlock.account : kReceiverBlock.account);
    // The accounts table is queried only for a filled account, but then again on each pass,
    // because the answer is not kept.
    if (!account.isEmpty() && Count(kLAccountSql, account) > 0)
        AddRequiredCheck(column, kClearingClientCaption);
}

// Collects the second part's texts, lets Order19SecondPartChecks decide what they demand of each
// other, and turns the answers into checks. Kinds without a second part return at once.
void TfrmOrder19BaseView::SetSecondPartChecks()
{
    const TOrder19Kind::TSecondPart part = Kind().secondPart;
    if (part == TOrder19Kind::NoSecondPart)
        return;
    const bool merged = part == TOrder19Kind::MergedSecondPart;
    // The texts come from the controls, and a field missing from this kind's form reads as empty.
    TOrder19SecondPart values;
    values.cashAmount = Text("CashAmountEdit");
    values.cashCurr = Text("CashCurrEdit");
    values.annuRate = Text("AnnuRateEdit");
    values.baseRate = Text("BaseRateEdit");
    values.spreadRate = Text("SpreadRateEdit");
    values.dealNum = Text("edDealNum");
    values.exposureNum = Text("ExposureNumDBEdit");
    values.packReference = Text("PackReferenceDBEdit");
    values.packOrderCount = Text("PackOrderCountDBEdit");
    values.obligationType = Text("ObligationTypeDBCodeEdit");
    // Counts the base documents coded GENA: the rows GENA, BYSA and GENA give 2.
    for (const TOrder19DocBase& row : DocBaseRows())
        values.genaDocuments += row.kvbCode.trimmed() == QLatin1String("GENA") ? 1 : 0;
    const TOrder19SecondPartChecks checks = Order19SecondPartChecks(values, merged);

    // The list has to cover the columns that may get a check below. One left out would collect
    // another check on each pass and keep those that no longer apply.
    QStringList columns{QStringLiteral("obligation_type"), QStringLiteral("termntn_dt"), QStringLiteral("annu_rate"),
                        QStringLiteral("deal_num"), QStringLiteral("exposure_num"), QStringLiteral("pack_reference"),
                        QStringLiteral("pack_order_count")};
    // A merged second part has rate columns to reset, the other kind has the cash columns.
    columns << (merged ? QStringList{QStringLiteral("base_rate"), QStringLiteral("spread_rate")}
                       : QStringList{QStringLiteral("cash_amount"), QStringLiteral("cash_curr")});
    for (const auto& [column, caption] : kCollateralFields)
        columns << Latin(column);
    DeleteChecksOfFields(columns);

    // This check is added whatever the values are, again because the deletion has just removed it.
    AddCheck(QStringLiteral("obligation_type"), CaptionOf(*this, "ObligationTypeDBCodeEdit"), ctCodeEditFound);
    // The termination date may stay empty in one case: the kind has a default for the shift term
    // and no exposure number is given. Once an exposure number such as 15 is entered, the date is
    // required there as well.
    if (!Kind().shiftTermDefault || !values.exposureNum.isEmpty())
        AddRequiredCheck(QStringLiteral("termntn_dt"), CaptionOf(*this, "TermntnDtDBDateEdit"));
    if (checks.cashAmountRequired)
        AddRequiredCheck(QStringLiteral("cash_amount"), CaptionOf(*this, "CashAmountEdit"));
    if (checks.annuRateRequired)
        AddRequiredCheck(QStringLiteral("annu_rate"), CaptionOf(*this, "AnnuRateEdit"));
    if (checks.cashCurrRequired)
        AddRequiredCheck(QStringLiteral("cash_curr"), CaptionOf(*this, "CashCurrEdit"));
    if (checks.indicatorRequired) {
        AddRequiredCheck(QStringLiteral("base_rate"), CaptionOf(*this, "BaseRateEdit"));
        AddRequiredCheck(QStringLiteral("spread_rate"), CaptionOf(*this, "SpreadRateEdit"));
    }
    if (checks.dealNumRequired)
        AddRequiredCheck(QStringLiteral("deal_num"), QStringLiteral("Сделка №"));
    // Kinds with a UTI do not demand the exposure number, even when the rule for the second part
    // asks for it.
    if (checks.exposureNumRequired && !Kind().uti)
        AddRequiredCheck(QStringLiteral("exposure_num"), CaptionOf(*this, "ExposureNumDBEdit"));
    if (checks.packRequired) {
        AddRequiredCheck(QStringLiteral("pack_reference"), QStringLiteral("Пакет №"));
        AddRequiredCheck(QStringLiteral("pack_order_count"), QStringLiteral("Порядковый номер \r\nпоручения в пакете"));
    }
    // A read-only order skips this loop.
    if (checks.collateralDisabled && !OrderReadOnly())
        for (const auto& [column, caption] : kCollateralFields)
            AddDisabledCheck(Latin(column), QString::fromUtf8(caption));
    if (checks.economicActivityRequired)
        AddRequiredCheck(QStringLiteral("economic_activity_code"), QStringLiteral("Вид эк. деятельности"));
}

void TfrmOrder19BaseView::SetDocBasesMinimum()
{
    // Runs when the body is opened and when the place of trade changes, so the frame's minimum
    // follows the value on screen.
    frmOrderDocBases->SetMinEntries(Order19DocBasesMinimum(Text("cePlaceTrade")));
}

TQuantityRestriction TfrmOrder19BaseView::GetSecQuantityRestriction() const
{
    // Orders with a second part open their security lines without the not-negative restriction.
    return Kind().secondPart == TOrder19Kind::NoSecondPart ? qrNotNegative : qrAll;
}

QDate TfrmOrder19BaseView::FormationDate() const
{
    // Without a parameter store this is a null QDate, so the rule that receives it must cope with
    // an invalid date.
    return DocParamStore ? DocParamStore->GetPBND(QStringLiteral("DocDate")) : QDate();
}

void TfrmOrder19BaseView::CheckDocBases()
{
    QWidget* grid = frmOrderDocBases->GetGrid();
    // Kinds without a second part have their documents weighed against the place of trade and give
    // at most one error. The others are weighed against the obligation type and the formation date
    // and can give several.
    if (Kind().secondPart == TOrder19Kind::NoSecondPart) {
        const QString error = Order19BysaError(Text("cePlaceTrade"), DocBaseRows());
        if (!error.isEmpty())
            AddError(error, grid);
        return;
    }
    for (const QString& error : Order19GenaErrors(DocBaseRows(), Text("ObligationTypeDBCodeEdit"), FormationDate()))
        AddError(error, grid);
}

// --- the check ---

namespace {

// The edit's text, when it has characters beyond those allowed, is reported under the caption.
void CheckChars(TfrmOrder19BaseView& page, const char* control, const QString& caption,
                const QString& allowed = kOrder19CodeChars)
{
    // A control that this kind lacks is skipped, so shared code can name fields that are present
    // only in some kinds.
    if (!page.Has(Latin(control)))
        return;
    if (!Order19TextAllowed(page.Text(control), allowed))
        page.AddError(Order19InvalidCharsMessage(caption), page.Control(Latin(control)));
}

} // namespace

void TfrmOrder19BaseView::CheckBlock(bool sender)
{
    const TBlock& block = sender ? kSenderBlock : kReceiverBlock;
    QWidget* identifier = Control(Latin(block.identifier));
    QWidget* account = Control(Latin(block.account));
    QWidget* section = Control(Latin(block.section));
    const QString identifierText = Text(block.identifier);
    const QString accountText = Text(block.account);
    // A side with nothing filled in gets one error covering its three controls, and the conflict
    // test is skipped.
    if (Order19SideEmpty(identifierText, accountText, Text(block.section))) {
        AddErrorForControls(SectionIdentMissingMessage(), {identifier, account, section});
        return;
    }
    // With an account and an identifier both filled, the rule decides whether they clash; a clash
    // is reported on both edits, since either could be the one to clear.
    if (Order19SideChecks(!accountText.isEmpty(), !identifierText.isEmpty()).conflict) {
        AddError(Order19DisabledMessage(kIdentifierCaption_Order19Page), identifier);
        AddError(Order19DisabledMessage(QStringLiteral("Счет депо")), account);
    }
}

void TfrmOrder19BaseView::CheckSecondPart()
{
    const bool merged = Kind().secondPart == TOrder19Kind::MergedSecondPart;
    CheckChars(*this, "ExposureNumDBEdit", CaptionOf(*this, "ExposureNumDBEdit"));
    // The comparison of the cash currency with the deal currency belongs to kinds that are not
    // merged.
    if (!merged) {
        const QString error = Order19CurrenciesError(Text("CashAmountEdit"), Text("CashCurrEdit"), Text("CECurrency"));
        if (!error.isEmpty())
            AddErrorForControls(error, {Control(QStringLiteral("CashCurrEdit")), Control(QStringLiteral("CECurrency"))});
    }
    // The date is read from the body as a date value, not from the edit's text. An empty one is
    // passed over here, as demanding it is left to the checks of SetSecondPartChecks.
    const TField* term = tblOrder().Active() ? tblOrder().FindField(QStringLiteral("termntn_dt")) : nullptr;
    if (term && !term->IsNull()) {
        // The term is compared with the current day, so the same order can give another result on
        // a later day.
        const QString error = Order19TermError(term->AsDateTime().date(), QDate::currentDate());
        if (!error.isEmpty())
            AddError(error, Control(QStringLiteral("TermntnDtDBDateEdit")));
    }
    const QString threshold =
        Order19ThresholdError(Text("ThresholdEdit"), CaptionOf(*this, "ThresholdEdit"));
    if (!threshold.isEmpty())
        AddError(threshold, Control(QStringLiteral("ThresholdEdit")));
    const QString obligation = Order19ObligationTypeError(Text("ObligationTypeDBCodeEdit"));
    if (!obligation.isEmpty())
        AddError(obligation, Control(QStringLiteral("ObligationTypeDBCodeEdit")));
    const QString refund = Text("IncomeRefundEdit");
    // An empty refund code is accepted without a query; a filled one must be found in the
    // reference table.
    if (!refund.isEmpty() && Count(kIncomeRefundSql, refund) == 0)
        AddError(Order19IncomeRefundMessage(refund), Control(QStringLiteral("IncomeRefundEdit")));
    CheckChars(*this, "PackReferenceDBEdit", QStringLiteral("Пакет №"));
    // The set holds digits alone, so a sign, a point or an inner space in a package number is an
    // error.
    CheckChars(*this, "PackOrderNumDBEdit", CaptionOf(*this, "PackOrderNumDBEdit"), QStringLiteral("0123456789"));
    CheckChars(*this, "PackOrderCountDBEdit", CaptionOf(*this, "PackOrderCountDBEdit"), QStringLiteral("0123456789"));
    CheckChars(*this, "EconomicActivityEdit", CaptionOf(*this, "EconomicActivityEdit"), kEconomicActivityChars);
    if (!merged)
        return;
    CheckChars(*this, "IntMethEdit", CaptionOf(*this, "IntMethEdit"), kIntMethChars);
    // CheckOrder skips the blocks for a merged second part because they are checked here; dropping
    // one of the two conditions would report them twice or not at all.
    CheckBlock(true);
    CheckBlock(false);
    const QString either =
        Order19RateEitherOrError(Text("AnnuRateEdit"), Text("BaseRateEdit"), Text("SpreadRateEdit"),
                                 CaptionOf(*this, "AnnuRateEdit"), CaptionOf(*this, "BaseRateEdit"),
                                 CaptionOf(*this, "SpreadRateEdit"));
    // The three rates are alternatives, so one error marks all their edits.
    if (!either.isEmpty())
        AddErrorForControls(either, {Control(QStringLiteral("AnnuRateEdit")), Control(QStringLiteral("BaseRateEdit")),
                                     Control(QStringLiteral("SpreadRateEdit"))});
}

// Goes through the page from its common fields to the parts that some kinds add. The steps do not
// stop one another, so the user sees the errors of one run together.
void TfrmOrder19BaseView::CheckOrder()
{
    CheckChars(*this, "ceContragent", QStringLiteral("Контрагент"));
    frmOrderDocBases->SyntaxCheck();
    // A BIK asks for a personal account of twenty digits on its side.
    for (const auto& [bic, account] : {std::pair{"edSenBic", "edSenAcc"}, std::pair{"edRecBic", "edRecAcc"}}) {
        const QString error = Order19AccountError(Text(bic), Text(account));
        if (!error.isEmpty())
            AddError(error, Control(Latin(account)));
    }
    for (const auto& [bic, caption] :
         {std::pair{"edSenBic", "БИК/BIC Банка отправителя"}, std::pair{"edRecBic", "БИК/BIC Банка получателя"}}) {
        const QString error = Order19BicError(Text(bic), QString::fromUtf8(caption));
        if (!error.isEmpty())
            AddError(error, Control(Latin(bic)));
    }
    // This test needs both banks' codes at once, and its error is shown at the deal type.
    const QString settlement = Order19SettlementTypeError(Text("edSenBic"), Text("edRecBic"), Text("cbDealType"));
    if (!settlement.isEmpty())
        AddError(settlement, Control(QStringLiteral("cbDealType")));
    CheckDepoAccountEdit(Control(QStringLiteral("CEDepoOut")));
    CheckDepoAccountEdit(Control(QStringLiteral("CEDepoIn")));
    CheckSectionEdit(Control(QStringLiteral("CESchetOut")));
    CheckSectionEdit(Control(QStringLiteral("CESchetIn")));
    CheckChars(*this, "CESchetOut", QStringLiteral("Раздел счета депо"));
    CheckChars(*this, "CESchetIn", QStringLiteral("Раздел счета депо"));
    const QString client = Text("ceClrClient");
    // The client is looked up only when its characters are allowed, so a malformed code brings one
    // message, not two.
    if (Order19TextAllowed(client)) {
        if (!client.isEmpty() && !IsClearingClientWithLaw(client))
            AddError(QStringLiteral("Клиент не является клиентом участника клиринга"),
                     Control(QStringLiteral("ceClrClient")));
    } else {
        AddError(Order19InvalidCharsMessage(kClearingClientCaption), Control(QStringLiteral("ceClrClient")));
    }
    CheckChars(*this, "cePlaceTrade", QStringLiteral("Место заключения сделки"));
    CheckChars(*this, "edDealNum", QStringLiteral("Сделка №"));
    CheckDocBases();
    // The blocks of a merged second part are left to CheckSecondPart.
    if (Kind().identifiers && Kind().secondPart != TOrder19Kind::MergedSecondPart) {
        CheckBlock(true);
        CheckBlock(false);
    }
    if (Kind().secondPart != TOrder19Kind::NoSecondPart)
        CheckSecondPart();
    if (Kind().pool)
        CheckPool();
    if (Kind().uti)
        CheckUti();
}

// Which UTI fields are required depends on what is already filled in the group, so the four texts
// are weighed together.
void TfrmOrder19BaseView::SetUtiChecks()
{
    const QStringList columns{QStringLiteral("uti"), QStringLiteral("uti_gen_code"), QStringLiteral("uti_gen_lei"),
                              QStringLiteral("uti_gen_name")};
    DeleteChecksOfFields(columns);
    const TDealUtiRequired required =
        DealUtiRequired({Text("edUti"), Text("edUtiGenCode"), Text("edUtiGenLei"), Text("edUtiGenName")});
    // The columns, flags and edits are parallel lists matched by index: position 2 is uti_gen_lei,
    // genLei and edUtiGenLei. They must keep the same order and length, and the loop's 4 must
    // change with them.
    const bool flags[] = {required.uti, required.genCode, required.genLei, required.genName};
    const char* const edits[] = {"edUti", "edUtiGenCode", "edUtiGenLei", "edUtiGenName"};
    for (int i = 0; i < 4; ++i)
        if (flags[i])
            AddRequiredCheck(columns[i], CaptionOf(*this, edits[i]));
}

void TfrmOrder19BaseView::CheckPool()
{
    auto* type = Control<QComboBox>(QStringLiteral("cbPoolType"));
    // A description without the combo box gives an empty pool type.
    const TDealPool pool{Text("edPoolReference"), type ? type->currentText().trimmed() : QString(),
                         Text("edPoolOrderNum"), Text("edPoolOrderCount")};
    // Translates the column names found in the pool errors into controls.
    const std::map<QString, const char*> edits{{QStringLiteral("pool_reference"), "edPoolReference"},
                                               {QStringLiteral("pool_type"), "cbPoolType"},
                                               {QStringLiteral("pool_order_num"), "edPoolOrderNum"},
                                               {QStringLiteral("pool_order_count"), "edPoolOrderCount"}};
    for (const TObligationError& error : DealPoolErrors(pool)) {
        QList<QWidget*> controls;
        // The at call throws for a column missing from the map, so a column newly reported by
        // DealPoolErrors needs an entry above.
        for (const QString& column : error.columns)
            controls << Control(Latin(edits.at(column)));
        AddErrorForControls(error.text, controls);
    }
}

void TfrmOrder19BaseView::CheckUti()
{
    const QString lei = Text("edUtiGenLei");
    // An empty LEI is no error here; whether it must be filled is decided in SetUtiChecks.
    if (lei.isEmpty())
        return;
    const QString error = CheckLei(lei);
    if (!error.isEmpty())
        AddError(error, Control(QStringLiteral("edUtiGenLei")));
}

TErrorType TfrmOrder19BaseView::SyntaxCheck(int ADocID)
{
    // The checks that follow the values weigh them as they are now.
    SetChecks();
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    checker.RememberErrorIndex();
    try {
        TfrmDescribedPage::SyntaxCheck(ADocID);
    } catch (...) {
        checker.ForgetErrorIndex();
        throw;
    }
    checker.ChangePageIndex(PageIndex);
    checker.ForgetErrorIndex();
    // The answer is read from the checker and the base class's return value is dropped. By then
    // the errors have been moved to this page and the remembered index released.
    return checker.CheckResult();
}

bool TfrmOrder19BaseView::CheckTabular(TListError&)
{
    // Only etError fails the tabular part; a lesser result lets it pass. The list parameter is not
    // used, as the frame reports for itself.
    return frmSecList->SyntaxCheck(PageIndex, QStringLiteral("1")) != etError;
}

// --- the frames ---

void TfrmOrder19BaseView::OpenFrames(int ADocID)
{
    // The read-only state is asked once and applied to the base documents and to the security
    // lines alike.
    const bool readOnly = OrderReadOnly();
    FDocBases->Open(ADocID, readOnly);
    frmSecList->OpenSecList(ADocID, slNormal, QStringLiteral("N"), GetSecQuantityRestriction());
    if (readOnly)
        frmSecList->ReadOnlyMode();
    // The default is given when the control exists, has not been hidden and the column still needs
    // a value. Unlike a test of isVisible, isHidden does not count a control as hidden merely
    // because its window is not shown yet.
    if (Has(QStringLiteral("cbBlockSecurities")) && !Control(QStringLiteral("cbBlockSecurities"))->isHidden()
        && NeedDefaultValue(QStringLiteral("reserv_money")))
        SetFieldDefault(QStringLiteral("reserv_money"), QStringLiteral("N"));
    // An order 19/0 looks up the receiving money account among the sender's
    // payment accounts, an order 19/1 the sending one among the receiver's;
    // the others type both by hand.
    const QString type = OrderType();
    // For type 19/1 the sending account's table is usable and the receiving one's is not; for 19/0
    // it is the other way round. For 19/4, or with the type unknown, both are read-only.
    if (auto* edit = Control<TDBCodeEdit>(QStringLiteral("edSenAcc")))
        edit->SetTableReadOnly(type != QLatin1String("19/1"));
    if (auto* edit = Control<TDBCodeEdit>(QStringLiteral("edRecAcc")))
        edit->SetTableReadOnly(type != QLatin1String("19/0"));
}

void TfrmOrder19BaseView::UpdateEdit()
{
    // The lines, the base documents, then the body: one save of the window.
    // The window puts the body back when the save fails; the lines and the
    // base documents are put back here, so that what was written before the
    // failure is still the user's pending change once the transaction has
    // taken it back.
    std::vector<TKVBBatchQuery*> details;
    // Only queries that are open take part; a closed one has no pending rows to keep.
    if (frmSecList->tblSecList().Active())
        details.push_back(&frmSecList->tblSecList());
    if (DocBases().Active())
        details.push_back(&DocBases());
    // The pending rows and both modified flags are taken before the first write, because after it
    // they may no longer show what the user had changed.
    TBatchState pending(details);
    const bool linesModified = frmSecList->IsModified();
    const bool basesModified = FDocBases->Modified();
    try {
        if (frmSecList->tblSecList().Active())
            frmSecList->Store();
        FDocBases->Save();
        TfrmDescribedPage::UpdateEdit();
    } catch (...) {
        // The rows go back first and the flags after them, so that IsModified again reports the
        // unsaved work. The exception then goes on to the caller.
        pending.Restore();
        frmSecList->SetModified(linesModified);
        frmOrderDocBases->SetModified(basesModified);
        throw;
    }
}

void TfrmOrder19BaseView::CancelEdit()
{
    // Pending line changes are dropped only when the query is open, but the flag is cleared either
    // way.
    if (frmSecList->tblSecList().Active())
        frmSecList->tblSecList().CancelBatch();
    frmSecList->SetModified(false);
    FDocBases->Cancel();
    // The body is cancelled last, after the lines and the base documents.
    TfrmDescribedPage::CancelEdit();
}

void TfrmOrder19BaseView::CloseData()
{
    // The frame and the row list are tested for null because closing may be asked of a page that
    // lacks them. The body is closed after its details.
    if (frmSecList && frmSecList->tblSecList().Active())
        frmSecList->tblSecList().Close();
    if (FDocBases)
        FDocBases->Close();
    TfrmDescribedPage::CloseData();
}

bool TfrmOrder19BaseView::IsModified()
{
    // Joins the three parts that UpdateEdit saves. A part added to the save has to be added here
    // too, or its changes alone would not count as unsaved.
    return TfrmDescribedPage::IsModified() || frmSecList->IsModified() || FDocBases->Modified();
}
