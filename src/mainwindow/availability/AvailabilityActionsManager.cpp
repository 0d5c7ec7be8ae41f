/*
 * Decides which document commands are enabled for the current selection. An ordered list of rules
 * is written into a table with one cell for each combination of kind, status, keep status and
 * amount, a cell being a bitset of commands. RefreshActions has the reader turn document ids into
 * states, intersects the cells of those states and passes the result to the action list.
 * Initialize has to run before the first refresh, since until then every cell is empty and every
 * command is refused. Without an action list, a refresh changes nothing.
 */
#include "mainwindow/availability/AvailabilityActionsManager.h"

#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "mainwindow/actions/ActionList.h"

#include <QAction>
#include <QStringList>

namespace {

using S = TDocStatus;

// Takes the left operand by value, so joining two sets inside a rule leaves the shared constants
// as they were.
std::vector<TDocTypeExt> operator+(std::vector<TDocTypeExt> a, const std::vector<TDocTypeExt>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Works on a copy of the set, and a kind that isn't in it changes nothing. The result must not
// become empty, because AddRule reads an empty set as every kind.
std::vector<TDocTypeExt> Without(std::vector<TDocTypeExt> kinds, TDocTypeExt kind)
{
    std::erase(kinds, kind);
    return kinds;
}

// These kinds get deletion while in dksWork and its undoing while in dksDel, and no other rule
// uses the set.
const std::vector<TDocTypeExt> EDITABLE = {
    dteOrder, dtePattern, dteRepozit2Pattern, dteSubscrList, dteAgreement, dteStnd, dteVarselDoc, dteVarselMark,
    dteRegisterOfShareholders, dteRepozitDoc, dteExtractForFK, dteAnketaFATCA, dteIsoOrderDocument,
    dteIsoUneditableOrderDocument, dteIsoUneditableOrderDocumentWithAdd, dteTranzitWOForm};
// The kinds that go through the edit, check and sign steps. It differs from EDITABLE: the two
// pattern kinds are absent, while dteFiles and dteRedemptionDoc are present.
const std::vector<TDocTypeExt> PROCESSED = {
    dteOrder, dteFiles, dteSubscrList, dteAgreement, dteStnd, dteVarselDoc, dteVarselMark, dteRedemptionDoc,
    dteRegisterOfShareholders, dteRepozitDoc, dteExtractForFK, dteAnketaFATCA, dteIsoOrderDocument,
    dteIsoUneditableOrderDocument, dteIsoUneditableOrderDocumentWithAdd, dteTranzitWOForm};
// Kinds that can be marked as printed or not printed. Several at once may be marked in any status,
// a single one only in the statuses its two rules list.
const std::vector<TDocTypeExt> REPORTS = {
    dteReport, dteInfoLetter, dteOwnerListRequest, dteNotice, dteNPTI, dteReestrReport, dteInfoLetterRepo,
    dteInfoLetterBesp, dteBulletinInfo, dteTaxDisclosureNotification, dteReportWithFormEdit, dteReportDocumentList};
const std::vector<TDocTypeExt> ORDERS = {dteOrder, dteIsoOrderDocument, dteIsoUneditableOrderDocument,
                                         dteIsoUneditableOrderDocumentWithAdd};
// A set of one kind, so that its block of rules reads like the others.
const std::vector<TDocTypeExt> FMQ = {dteFMQDoc};

constexpr bool ON = true;
constexpr bool OFF = false;
// These four sets stay empty on purpose: AddRule expands an empty set to every value of its type.
// Putting an element into one would narrow each rule that uses it.
const std::vector<TDocTypeExt> allKinds;
const std::vector<TDocStatus> allStatuses;
const std::vector<TDocKeepStatus> allKeeps;
const std::vector<TAmmountDoc> allAmounts;
const std::vector<TAmmountDoc> one = {adOne};
const std::vector<TAmmountDoc> many = {adMany};
const std::vector<TDocKeepStatus> work = {dksWork};
const std::vector<TDocKeepStatus> del = {dksDel};

// Lists every command by position, for the opening rule that switches the whole table off.
std::vector<TZELTActions> AllActions()
{
    std::vector<TZELTActions> actions;
    for (std::size_t a = 0; a < ZELTActionCount; ++a)
        actions.push_back(TZELTActions(a));
    return actions;
}

} // namespace

// Order decides the outcome, so a rule that takes something away must stand after the one that
// grants it. For a single dteReport, uaOpenDoc is first switched on for all kinds and then off by
// the next rule; swapped, it would stay on. The list is built on the first call from the constants
// above, so that call must not come from another source file's static initialiser.
const std::vector<TAvailabilityRule>& AvailabilityRules()
{
    static const std::vector<TAvailabilityRule> rules = {
        {OFF, allKinds, allStatuses, allKeeps, allAmounts, AllActions()},
        {ON, allKinds, allStatuses, allKeeps, allAmounts, {uaPrintDoc}},
        {ON, allKinds, allStatuses, work, allAmounts, {uaMoveToArchive}},
        {ON, allKinds, allStatuses, {dksArchive}, allAmounts, {uaDeleteDoc, uaUndoArchive}},
        {ON, allKinds, allStatuses, allKeeps, one, {uaOpenDoc, uaSaveToFile, uaPreviewDoc}},
        {OFF, {dteReport, dteReportDocumentList}, allStatuses, allKeeps, one, {uaOpenDoc}},
        {ON, EDITABLE, allStatuses, work, allAmounts, {uaDeleteDoc}},
        {ON, EDITABLE, allStatuses, del, allAmounts, {uaUndoDeletetion}},
        {ON, PROCESSED, {S::dsEdit}, work, one, {uaEditDone, uaProcessingDone}},
        {ON, PROCESSED, {S::dsCheck}, work, one, {uaCheckDone, uaRollback, uaProcessingDone}},
        {ON, PROCESSED, {S::dsSign}, work, one, {uaSignDoc, uaRollback, uaProcessingDone}},
        {ON, PROCESSED + std::vector<TDocTypeExt>{dteVarselReport}, {S::dsCheck, S::dsSign, S::dsSend}, work, one, {uaRollback}},
        {ON, Without(PROCESSED, dteRepozitDoc), {S::dsSign}, work, many, {uaSignDoc}},
        {ON, PROCESSED, {S::dsEdit, S::dsCheck, S::dsSign}, work, many, {uaRollback, uaProcessingDone}},
        {ON, ORDERS, {S::dsWConf, S::dsWebDeliveredKVB}, work, one, {uaConfirmExec, uaConfirmNotExec}},
        {ON, ORDERS, {S::dsDeliver}, work, one, {uaConfirmExec, uaConfirmNotExec, uaCancelOrder}},
        {ON, ORDERS, {S::dsAccept, S::dsQuitted, S::dsNQuitted}, {dksArchive, dksWork}, one, {uaCancelOrder}},
        {ON, {dteOrder, dtePattern, dteRepozit2Pattern, dteRegisterOfShareholders, dteRepozitDoc, dteIsoOrderDocument},
         allStatuses, allKeeps, one, {uaSyntaxCheck, uaCopyToNewDoc}},
        {OFF, {dtePattern, dteRepozit2Pattern}, allStatuses, allKeeps, allAmounts, {uaPrintDoc, uaMoveToArchive}},
        {ON, REPORTS, allStatuses, allKeeps, many, {uaMarkAsPrinted, uaMarkAsNotPrinted}},
        {ON, REPORTS + std::vector<TDocTypeExt>{dteFiles}, {S::dsPRCSD, S::dsListMatch, S::dsListMismatch}, allKeeps, one,
         {uaMarkAsNotPrinted}},
        {ON, REPORTS + std::vector<TDocTypeExt>{dteFiles}, {S::dsRCVD, S::dsListMatch, S::dsListMismatch}, allKeeps, one,
         {uaMarkAsPrinted}},
        {ON, {dteReport, dteReportWithFormEdit, dteReportDocumentList}, allStatuses, allKeeps, one, {uaReportToOrder}},
        {ON, {dteIsoTranzitAdmiDocument}, allStatuses, allKeeps, one, {uaIsoTranzitToIsoTranzitAdmi}},
        {ON, {dteStnd, dteExtractForFK, dteAnketaFATCA}, allStatuses, allKeeps, one, {uaSyntaxCheck}},
        {OFF, {dteStnd}, allStatuses, allKeeps, allAmounts, {uaPrintDoc, uaPreviewDoc}},
        {ON, {dteRegisterOfShareholders}, allStatuses, allKeeps, one, {uaSyntaxCheck}},
        {ON, {dteSubscrList, dteAgreement, dteVarselDoc, dteRedemptionDoc, dteExtractForFK}, allStatuses, allKeeps, one,
         {uaSyntaxCheck, uaCopyToNewDoc}},
        {ON, {dteVarselMark}, allStatuses, allKeeps, one, {uaSyntaxCheck}},
        {ON, {dteSubscrList, dteAgreement}, {S::dsReceived}, work, one, {uaAgreeAgrement, uaEditAgrement}},
        {ON, {dteSubscrList, dteAgreement}, {S::dsAgreed, S::dsTINPROGRESS}, work, one, {uaAgreementSettletd}},
        {ON, {dteAgreement}, {S::dsAgreed}, work, one, {uaCreateAgrOrder}},
        {ON, {dteReportDocumentList}, allStatuses, allKeeps, one, {uaRecheckDocumentList}},
        {OFF, {dteOLCorpActions, dteAnketaFATCA}, allStatuses, allKeeps, allAmounts, {uaPrintDoc, uaSaveToFile, uaPreviewDoc}},
        {ON, {dteOLCorpActions}, allStatuses, work, allAmounts, {uaDeleteDoc}},
        {ON, {dteOLCorpActions}, allStatuses, del, allAmounts, {uaUndoDeletetion}},
        {ON, FMQ, allStatuses, allKeeps, one, {uaPrintDoc, uaSyntaxCheck, uaCopyToNewDoc, uaPreviewDoc}},
        {ON, FMQ, allStatuses, work, allAmounts, {uaDeleteDoc}},
        {ON, FMQ, allStatuses, del, allAmounts, {uaUndoDeletetion}},
        {ON, FMQ, {S::dsEdit}, work, one, {uaEditDone, uaProcessingDone}},
        {ON, FMQ, {S::dsCheck}, work, one, {uaCheckDone, uaRollback, uaProcessingDone}},
        {ON, FMQ, {S::dsSign}, work, one, {uaSignDoc, uaRollback, uaProcessingDone}},
        {ON, FMQ, {S::dsCheck, S::dsSign, S::dsSend}, work, one, {uaRollback}},
        {ON, FMQ, {S::dsReceived}, work, one, {uaAcceptDepo, uaCancelDepo}},
        {ON, allKinds, allStatuses, allKeeps, allAmounts, {uaMarkDocRead, uaMarkDocUnRead}},
        {ON, {dteStnd}, {S::dsReceived, S::dsRECEIVEDERR, S::dsAcceptanced}, work, one, {uaAgreedTrzt}},
        {ON, {dteVarselReport}, {S::dsReceived}, allKeeps, one, {uaSendAdviceRegister}},
        {OFF, {dteReestrReport}, allStatuses, allKeeps, allAmounts, {uaPrintDoc, uaPreviewDoc}},
        {ON, {dteStnd}, {S::dsPMError}, allKeeps, allAmounts, {uaProcessPostmanOrderPackage}},
        {OFF, {dteRepozitRS012}, allStatuses, allKeeps, allAmounts, {uaPrintDoc, uaPreviewDoc}},
        {OFF, {dteRepozitAnketa, dteRepozit2Anketa}, allStatuses, allKeeps, allAmounts,
         {uaPrintDoc, uaSaveToFile, uaPreviewDoc}},
        {ON, allKinds, allStatuses, del, allAmounts, {uaEraseDoc}},
        {ON, {dteIsoUneditableOrderDocumentWithAdd}, {S::dsEdit}, work, one, {uaAddAttachment}},
        {ON, {dteReport, dteNPTI, dteReportWithFormEdit}, allStatuses, allKeeps, allAmounts, {uaExportToXML}},
    };
    return rules;
}

// For orders the kind is looked up twice: first with the order type, to see whether it gives one
// of the four kinds below, then with whatever ended up in sub. Any other order keeps sub empty and
// is classed by its document type alone, so a new order kind that needs its subtype must be added
// to the inner switch.
TDocStateExt DocStateOfRow(const QString& docType, const QString& docStatus, const QString& keepStatus,
                           const QString& orderTypeId, const QString& outForm)
{
    QString sub;
    switch (DocTypeFromCode(docType)) {
    case dtOrder:
        switch (GetDocTypeExtByCode(docType, orderTypeId)) {
        case dteIsoOrderDocument:
        case dteIdentVerifRequestDocument:
        case dteIsoUneditableOrderDocument:
        case dteIsoUneditableOrderDocumentWithAdd:
            sub = orderTypeId;
            break;
        default:
            break;
        }
        break;
    case dtReport:
        sub = outForm;
        break;
    case dtTranzit:
    case dtRepozit:
    case dtRepozit2:
        sub = orderTypeId;
        break;
    default:
        break;
    }
    return {GetDocTypeExtByCode(docType, sub), DocStatusFromCode(docStatus), DocKeepStatusFromCode(keepStatus)};
}

// The states come back in whatever order the database yields them, not in the order of the ids,
// and an id given twice still matches its row once. Callers therefore can't pair a state with an
// id by position.
std::vector<TDocStateExt> ReadDocStates(const TIntArray& docIds)
{
    std::vector<TDocStateExt> states;
    // An empty list would produce "in ()", which is not valid SQL.
    if (docIds.isEmpty())
        return states;
    // The ids are integers of the program's own: joined as they are, one statement for the whole selection.
    QStringList ids;
    for (int id : docIds)
        ids << QString::number(id);
    TPooledQuery pooled;
    // Both joins are outer so that a document with no order descriptor or no report row still
    // yields a state. An inner join would drop it, and the selection would be judged without it.
    TKVBQuery& q = pooled.Open(QStringLiteral("select\r\n  d.doc_type,\r\n  d.doc_status,\r\n  d.keep_status,\r\n"
                                              "  od.order_type_id,\r\n  r.out_form\r\nfrom\r\n  doc_order_desc d\r\n"
                                              "  left outer join order_descriptors od on d.order_desc_id = od.order_desc_id\r\n"
                                              "  left outer join reports r on d.doc_id = r.doc_id\r\nwhere\r\n"
                                              "  d.doc_id in (%1)")
                                   .arg(ids.join(QStringLiteral(", "))),
                               {});
    for (q.First(); !q.Eof(); q.Next())
        states.push_back(DocStateOfRow(q.FBNS(QStringLiteral("doc_type")), q.FBNS(QStringLiteral("doc_status")),
                                       q.FBNS(QStringLiteral("keep_status")), q.FBNS(QStringLiteral("order_type_id")),
                                       q.FBNS(QStringLiteral("out_form"))));
    return states;
}

// Sizes the table for every combination, the final 2 standing for adOne and adMany. The new
// bitsets are all zero.
TAvailabilityActionsManager::TAvailabilityActionsManager(TDocStatesReader reader) : FReader(std::move(reader))
{
    FColumnsOfConditions.resize(DocTypeExtCount * DocStatusCount * DocKeepStatusCount * 2);
}

// Maps the four values to a position as digits of a mixed-radix number. If there were 10 statuses
// and 4 keep statuses, kind 2, status 3, keep 1 and adMany would give ((2 * 10 + 3) * 4 + 1) * 2 +
// 1 = 187. Each value must be below its count, or the position falls into another cell or past the
// end. The constructor's size uses the same factors and has to change with them.
std::size_t TAvailabilityActionsManager::Index(TDocTypeExt kind, TDocStatus status, TDocKeepStatus keep, TAmmountDoc amount)
{
    return ((std::size_t(kind) * DocStatusCount + std::size_t(status)) * DocKeepStatusCount + std::size_t(keep)) * 2 +
           std::size_t(amount);
}

// Sets or clears the rule's commands in each matching cell and leaves the other bits alone, which
// is how rules build on one another.
void TAvailabilityActionsManager::AddRule(const TAvailabilityRule& rule)
{
    // Returns the set itself, or the values 0 to count - 1 when it is empty. This relies on the
    // enumerations being numbered from zero without gaps.
    auto each = []<typename T>(const std::vector<T>& set, std::size_t count) {
        std::vector<T> values = set;
        if (values.empty())
            for (std::size_t i = 0; i < count; ++i)
                values.push_back(T(i));
        return values;
    };
    for (TDocTypeExt kind : each(rule.kinds, DocTypeExtCount))
        for (TDocStatus status : each(rule.statuses, DocStatusCount))
            for (TDocKeepStatus keep : each(rule.keeps, DocKeepStatusCount))
                for (TAmmountDoc amount : each(rule.amounts, std::size_t(2)))
                    for (TZELTActions action : each(rule.actions, ZELTActionCount))
                        FColumnsOfConditions[Index(kind, status, keep, amount)].set(action, rule.value);
}

void TAvailabilityActionsManager::Initialize()
{
    // Clearing first makes a repeated call give the same table as the first one.
    for (auto& cell : FColumnsOfConditions)
        cell.reset();
    for (const TAvailabilityRule& rule : AvailabilityRules())
        AddRule(rule);
}

// Looks up one command in one cell, without the combining over several documents that Allowed
// does.
bool TAvailabilityActionsManager::Cell(const TDocStateExt& state, TAmmountDoc amount, TZELTActions action) const
{
    return FColumnsOfConditions[Index(state.kind, state.status, state.keep, amount)].test(action);
}

// A command survives only if every state's cell has it. A dteOrder and a dteRepozitDoc, both in
// dsSign and dksWork, keep uaRollback and uaProcessingDone but lose uaSignDoc, which the rule for
// several documents withholds from dteRepozitDoc.
std::bitset<ZELTActionCount> TAvailabilityActionsManager::Allowed(const std::vector<TDocStateExt>& states) const
{
    std::bitset<ZELTActionCount> allowed;
    // Without this return the full set below would never be reduced, and an empty selection would
    // allow everything.
    if (states.empty())
        return allowed;
    // Counts the states found, not the ids selected: if one of two selected documents no longer
    // exists, the other is judged as a single one.
    const TAmmountDoc amount = states.size() > 1 ? adMany : adOne;
    allowed.set();
    for (const TDocStateExt& state : states)
        allowed &= FColumnsOfConditions[Index(state.kind, state.status, state.keep, amount)];
    return allowed;
}

void TAvailabilityActionsManager::RefreshActions(const TIntArray& docIds)
{
    const std::bitset<ZELTActionCount> allowed = Allowed(FReader(docIds));
    if (!FActionList)
        return;
    for (const TActionList::TItem& item : FActionList->Items()) {
        // Actions of other categories keep their state. The range check also protects the bit
        // lookup: tag 1 is bit 0, the highest tag is bit ZELTActionCount - 1, and test() throws
        // beyond that.
        if (item.def->category != catDocRelated || item.def->tag <= 0 || std::size_t(item.def->tag) > ZELTActionCount)
            continue;
        TActionList::SetEnabled(item, allowed.test(std::size_t(item.def->tag - 1)));
    }
}
