/*
 * Keeps a RATED credit deal in step with the transit documents and letters received for it.
 * ProcessReceiveDoc drives the work: it marks overdue deals, lets ProcessDocument find the deal by
 * reference, read the document into the fields, save the deal and link the document, and then
 * moves the status on. Save does not store whether the participant is debtor or creditor; that is
 * worked out from the linked settlement agreement when a stored deal is loaded, and contracts
 * cannot be read without it. FDocId ties the steps together: -1 means no deal yet, and Save then
 * creates one.
 */
#include "transit/creditdeals/CrediDeal.h"

#include "core/Clock.h"
#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "documents/links/DocLinks.h"
#include "documents/lookups/DocFormatLookups.h"
#include "documents/manager/DocManager.h"
#include "documents/manager/NewDocExpiry.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/DocumentRows.h"
#include "transit/creditdeals/CrediDealFiles.h"
#include "transit/creditdeals/CrediDealLetters.h"
#include "xml/HtmlMeta.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const QString kOrganizerDefault = QStringLiteral("KVB000MOS000");

QString OrganizerCode()
{
    return GetControlVar(QStringLiteral("SYS"), QStringLiteral("ORGANIZER_CODE"), QString(), true, kOrganizerDefault);
}

// The current credit letter of the reference: its doc_id, number and date; doc_id -1 when none.
struct TCrediLetter
{
    int docId = -1;
    QString number;
    QDateTime date;
};

// Only the first row is taken, so when several current letters carry the reference, the one with
// the smallest doc_id wins.
TCrediLetter CrediLetterOf(const QString& reference)
{
    const std::unique_ptr<TKVBQuery> q =
        OpenParamQuery(QStringLiteral("select d.doc_id, d.doc_num, d.doc_date from documents d "
                                      "join tranzit_docs td on td.doc_id = d.doc_id "
                                      "join rc_credi_letter cl on cl.tranzit_doc_id = td.tranzit_doc_id "
                                      "where td.is_current = 'Y' and cl.reference = :P0 order by d.doc_id"),
                       {reference});
    if (q->Eof())
        return {};
    return {q->FieldByName(QStringLiteral("doc_id")).AsInteger(), q->FieldByName(QStringLiteral("doc_num")).AsString(),
            q->FieldByName(QStringLiteral("doc_date")).AsDateTime()};
}

// The ids of the deal's linked current transit documents of the type, with the condition added.
QList<int> LinkedTranzits(int dealId, const QString& type, const QString& condition = QString(),
                          const QVariantList& extra = {})
{
    // The deal id and the type take :P0 and :P1, so placeholders in an added condition must start
    // at :P2, in the order of extra. The ids come back ascending, which ReadSettlementAgreement
    // relies on when a later agreement overrides an earlier one.
    QVariantList values{dealId, type};
    values << extra;
    const std::unique_ptr<TKVBQuery> q =
        OpenParamQuery(QStringLiteral("select td.doc_id from doc_doc dd "
                                      "join documents d on d.doc_id = dd.doc2_id "
                                      "join tranzit_docs td on td.doc_id = d.doc_id "
                                      "join order_descriptors od on od.order_desc_id = td.order_desc_id "
                                      "where dd.doc1_id = :P0 and dd.relation_type = 'CRDL_DOC' "
                                      "and td.is_current = 'Y' and od.order_type_id = :P1 ")
                           + condition + QStringLiteral(" order by td.doc_id"),
                       values);
    QList<int> ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldByName(QStringLiteral("doc_id")).AsInteger();
    return ids;
}

// An amount of the agreement, "." its decimal point.
double Amount(const QString& text)
{
    bool ok = false;
    // The C locale keeps the result independent of the machine's regional settings. A blank text
    // does not convert either, so a missing amount raises instead of counting as zero.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw Exception(QStringLiteral("Не удалось определить суммы обязательств в Соглашение об урегулировании по 1й "
                                       "части РЕПО! (%1)")
                            .arg(QStringLiteral("'%1' is not a valid floating point value").arg(text)));
    return value;
}

// Makes quantities comparable as text: "10,5 " and "10.5" become equal, while "10.5" and "10.50"
// still differ. The parameter is a copy, so the caller's string keeps its form.
QString NormalizedQuantity(QString text)
{
    return text.replace(QLatin1Char(','), QLatin1Char('.')).trimmed();
}

// Calls nest: ProcessReceiveDoc opens one around ProcessDocument and CheckCrediDealStatus, which
// open their own, and ProcessDocument calls itself from inside its block.
void InTransaction(const std::function<void()>& work)
{
    InThreadTransaction(work);
}

} // namespace

TCrediDeal::TCrediDeal() = default;

TCrediDeal::TCrediDeal(int docId)
{
    Load(docId);
}

// Passing -1 blanks the object, so that data of an earlier deal cannot leak into the next one; any
// other id reads the stored RATED deal, then its securities, then its agreement.
void TCrediDeal::Load(int docId)
{
    FDocId = docId;
    FDebiSecurityList.clear();
    if (docId == -1) {
        FDeponentFlag = dfNone;
        FCrediDealStatus = cdsUnknown;
        FReference.clear();
        FCrediLetterDocNum.clear();
        FCrediLetterDocDate = QDateTime();
        for (QString* s : {&FDebtorCode, &FDebtorAccountCode, &FDebtorSectionCode, &FCreditorCode,
                           &FCreditorAccountCode, &FCreditorSectionCode, &FCrediSecCode, &FCrediSecQty,
                           &FCLIStateCode, &FCLIStateName, &FDebBaseAcc, &FDebBaseSec, &FCredCollateralAcc,
                           &FCredCollateralSec, &FDealPayCurr})
            s->clear();
        FDealPaySum = 0;
        return;
    }
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("select * from rc_credi_deal where credi_deal_type = 'RATED' and doc_id = :P0"), {docId},
        {ftInteger});
    if (q->Eof())
        return;
    auto text = [&](const char* name) { return q->FieldByName(QLatin1String(name)).AsString(); };
    FReference = text("reference");
    FCrediDealStatus = CrediDealStatusFromCode(text("status_code"));
    FCrediLetterDocNum = text("cl_doc_num");
    // A null date becomes an invalid QDateTime, the form that Save recognises as empty and leaves
    // unwritten.
    FCrediLetterDocDate = q->FieldByName(QStringLiteral("cl_doc_date")).IsNull()
                              ? QDateTime()
                              : q->FieldByName(QStringLiteral("cl_doc_date")).AsDateTime();
    FDebtorCode = text("debtor_code");
    FDebtorAccountCode = text("deb_account_code");
    FDebtorSectionCode = text("deb_section_code");
    FCreditorCode = text("creditor_code");
    FCreditorAccountCode = text("cred_account_code");
    FCreditorSectionCode = text("cred_section_code");
    FCrediSecCode = text("credi_sec_code");
    FCrediSecQty = text("credi_sec_qty");
    FCLIStateCode = text("cli_state_code");
    FCLIStateName = text("cli_state_name");
    FDebBaseAcc = text("deb_base_acc");
    FDebBaseSec = text("deb_base_sec");
    FCredCollateralAcc = text("cred_collateral_acc");
    FCredCollateralSec = text("cred_collateral_sec");
    const std::unique_ptr<TKVBQuery> s = OpenParamQuery(
        QStringLiteral("select security_code, quantity from rc_credi_deal_security where doc_id = :P0 order by 1"),
        {docId}, {ftInteger});
    for (s->First(); !s->Eof(); s->Next())
        FDebiSecurityList.emplace_back(s->FieldByName(QStringLiteral("security_code")).AsString(),
                                       s->FieldByName(QStringLiteral("quantity")).AsString());
    // Comes last because it finds the agreements through FDocId's links. It supplies the
    // participant's side and the payment sum and currency, none of which are among the columns
    // Save writes.
    ReadSettlementAgreement();
}

// The reference is set before the search because Save writes it into a newly created deal. Without
// a single match FDocId stays as it was, so a new deal follows only if the object was blank, as
// ProcessReceiveDoc makes it with Load(-1).
void TCrediDeal::LoadByReference(const QString& reference)
{
    FReference = reference;
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("select doc_id from rc_credi_deal where credi_deal_type = 'RATED' and reference = :P0"),
        {reference});
    // Two deals of one reference name none: a new deal is made for the document.
    if (q->RecordCount() == 1)
        Load(q->FieldByName(QStringLiteral("doc_id")).AsInteger());
}

// Works out the participant's side from the linked agreements (type 2202). With no agreement, or
// none with differing amounts, the flag stays dfNone, and ReadContract and most of the status
// steps then do nothing.
void TCrediDeal::ReadSettlementAgreement()
{
    FDeponentFlag = dfNone;
    TGarbageScope garbage(QStringLiteral("CREDI_DEAL_SDF"));
    QString debtor, creditor;
    for (const int agreement : LinkedTranzits(FDocId, QStringLiteral("2202"))) {
        const auto xml = ParsedDealDoc(agreement, garbage.Key(),
                                       QStringLiteral("Документ \"Соглашение об урегулировании\" имеет неизвестный фомат!"));
        const QString toSecond = DealText(*xml, QStringLiteral("payment/side_1_to_2"));
        const QString toFirst = DealText(*xml, QStringLiteral("payment/side_2_to_1"));
        // Equal amounts leave no payment difference, so such an agreement names no debtor here.
        // Among the others the last one read decides.
        if (SameCode(toSecond, toFirst))
            continue;
        debtor = DealText(*xml, QStringLiteral("side_2/dep_code"));
        creditor = DealText(*xml, QStringLiteral("side_1/dep_code"));
        FDealPayCurr = DealText(*xml, QStringLiteral("payment/curr"));
        // The sum is the net difference without its sign: 150 one way and 100 the other gives 50.
        FDealPaySum = std::fabs(Amount(toSecond) - Amount(toFirst));
    }
    // The isEmpty tests keep a side that no agreement named from being compared with the
    // participant's own code.
    const QString own = GetOwnCode();
    if (!debtor.isEmpty() && SameCode(own, debtor))
        FDeponentFlag = dfDebtor;
    else if (!creditor.isEmpty() && SameCode(own, creditor))
        FDeponentFlag = dfCreditor;
}

// Tells the two contracts of a deal apart by combining the participant's side in the deal with its
// role in the contract. A debtor who sells, or a creditor who buys, holds the collateral contract;
// a debtor who buys, or a creditor who sells, holds the settlement-asset contract. Each branch
// fills only its own accounts and securities, so the two contracts complete one deal between them.
void TCrediDeal::ReadContract(TXMLDocHelper& xml)
{
    // The side is unknown until an agreement with differing amounts is linked. The contract is
    // still saved as a link by ProcessDocument, which reads it again once the agreement arrives.
    if (FDeponentFlag == dfNone)
        return;
    const QString own = GetOwnCode();
    const bool ownSeller = SameCode(own, DealText(xml, QStringLiteral("seller/dep_code")));
    const bool ownBuyer = SameCode(own, DealText(xml, QStringLiteral("buyer/dep_code")));
    const bool debtor = FDeponentFlag == dfDebtor;
    if ((ownSeller && debtor) || (ownBuyer && !debtor)) {
        // The collateral contract: the debtor sells the collateral.
        FDebtorCode = DealText(xml, QStringLiteral("seller/dep_code"));
        FDebtorAccountCode = DealText(xml, QStringLiteral("seller/account"));
        FDebtorSectionCode = DealText(xml, QStringLiteral("seller/section"));
        FCredCollateralAcc = DealText(xml, QStringLiteral("buyer/account"));
        FCredCollateralSec = DealText(xml, QStringLiteral("buyer/section"));
        FCreditorCode = DealText(xml, QStringLiteral("buyer/dep_code"));
        // The list may hold rows brought in by Load; the contract replaces them, and
        // SaveSecurities later deletes stored rows that are no longer held.
        FDebiSecurityList.clear();
        if (const xmlNodePtr securities = xml.NodeByName(xml.Root(), QStringLiteral("securities")))
            for (xmlNodePtr s = securities->children; s; s = s->next)
                if (s->type == XML_ELEMENT_NODE && xmlStrcmp(s->name, BAD_CAST "security") == 0)
                    FDebiSecurityList.emplace_back(xml.GetText(s, QStringLiteral("dep_code")),
                                                   xml.GetText(s, QStringLiteral("qty")));
    } else if ((ownSeller && !debtor) || (ownBuyer && debtor)) {
        // The settlement-asset contract: the creditor sells the asset.
        FDebtorCode = DealText(xml, QStringLiteral("buyer/dep_code"));
        FCreditorCode = DealText(xml, QStringLiteral("seller/dep_code"));
        FCreditorAccountCode = DealText(xml, QStringLiteral("seller/account"));
        FCreditorSectionCode = DealText(xml, QStringLiteral("seller/section"));
        FDebBaseAcc = DealText(xml, QStringLiteral("buyer/account"));
        FDebBaseSec = DealText(xml, QStringLiteral("buyer/section"));
        // Unlike the collateral, which is a list, the asset is a single security kept in two plain
        // fields.
        FCrediSecCode = DealText(xml, QStringLiteral("securities/security/dep_code"));
        FCrediSecQty = DealText(xml, QStringLiteral("securities/security/qty"));
    } else {
        // Reached only when the participant is neither seller nor buyer of the contract.
        throw Exception(QStringLiteral("Не удалось определить тип договора РЕПО !"));
    }
}

// Finds or starts the deal a document belongs to, reads the document's data into it, then saves
// and links in one transaction. Fields the document does not carry keep the values loaded from the
// stored deal. For a letter, kind is not dtTranzit and the code is not looked at.
void TCrediDeal::ProcessDocument(int docId, TDocType kind, const QString& code)
{
    TGarbageScope garbage(kind == dtTranzit ? QStringLiteral("CREDI_DEAL_TRZT") : QStringLiteral("CREDI_DEAL_ILR"));
    TCrediLetter letter;
    if (kind == dtTranzit) {
        const auto xml = ParsedDealDoc(docId, garbage.Key(),
                                       QStringLiteral("Документ типа \"%1\" имеет неизвестный фомат!").arg(code));
        LoadByReference(DealText(*xml, QStringLiteral("operation_ref")));
        if (code == QLatin1String("2201")) {
            ReadContract(*xml);
        } else if (code == QLatin1String("2202")) {
            // With differing amounts side_2 is the debtor, as in ReadSettlementAgreement; with
            // equal ones side_1 is.
            const bool differ = !SameCode(DealText(*xml, QStringLiteral("payment/side_1_to_2")),
                                      DealText(*xml, QStringLiteral("payment/side_2_to_1")));
            FDebtorCode = DealText(*xml, differ ? QStringLiteral("side_2/dep_code") : QStringLiteral("side_1/dep_code"));
            FCreditorCode = DealText(*xml, differ ? QStringLiteral("side_1/dep_code") : QStringLiteral("side_2/dep_code"));
        }
    } else {
        const QString html = LetterFile(docId, garbage.Key());
        if (!html.isEmpty()) {
            const QString dealReference = ReadHtmlMetaValue(html, QStringLiteral("DEAL_REFERENCE")).trimmed();
            LoadByReference(dealReference);
            QString letterReference = ReadHtmlMetaValue(html, QStringLiteral("LETTER_REFERENCE")).trimmed();
            // A letter without its own LETTER_REFERENCE is taken to share the deal's reference, so
            // the credit letter is looked up under that.
            if (letterReference.isEmpty())
                letterReference = dealReference;
            letter = CrediLetterOf(letterReference);
            // An id of -1 means no credit letter was found; the number and date already in the
            // deal then stay.
            if (letter.docId > 0) {
                FCrediLetterDocNum = letter.number;
                FCrediLetterDocDate = letter.date;
            }
        }
    }
    InTransaction([&] {
        // Must precede the links: for a new deal it is Save that creates the document and sets
        // FDocId.
        Save();
        AddCrediDealLink(FDocId, docId);
        if (letter.docId > 0)
            AddCrediDealLink(FDocId, letter.docId);
        // Contracts received before the agreement are read again now that the sides are known.
        if (kind == dtTranzit && code == QLatin1String("2202") && !FDebtorCode.isEmpty() && !FCreditorCode.isEmpty()) {
            // Works only after the agreement has been linked above, since it looks for agreements
            // among the deal's links.
            ReadSettlementAgreement();
            // Each call loads the deal afresh by the contract's reference, so it builds on what
            // was just saved, including the fields the previous contract filled. It passes type
            // 2201, which does not enter this block, so the recursion ends after one level.
            for (const int contract : LinkedTranzits(FDocId, QStringLiteral("2201")))
                ProcessDocument(contract, dtTranzit, QStringLiteral("2201"));
        }
    });
}

// Updates the deal when FDocId names a stored one and otherwise creates its document and row. The
// names, values and types lists grow in step, because a value's position is also its placeholder
// number.
void TCrediDeal::Save()
{
    struct TColumn
    {
        const char* name;
        QVariant value; // a text, or a QDateTime
    };
    const std::vector<TColumn> columns{
        {"credi_deal_type", CrediDealTypeToCode(cdtRated)},
        {"cl_doc_num", FCrediLetterDocNum},
        {"cl_doc_date", FCrediLetterDocDate},
        {"debtor_code", FDebtorCode},
        {"deb_account_code", FDebtorAccountCode},
        {"deb_section_code", FDebtorSectionCode},
        {"creditor_code", FCreditorCode},
        {"cred_account_code", FCreditorAccountCode},
        {"cred_section_code", FCreditorSectionCode},
        {"credi_sec_code", FCrediSecCode},
        {"credi_sec_qty", FCrediSecQty},
        {"deb_base_acc", FDebBaseAcc},
        {"deb_base_sec", FDebBaseSec},
        {"cred_collateral_acc", FCredCollateralAcc},
        {"cred_collateral_sec", FCredCollateralSec},
        {"cli_state_code", FCLIStateCode},
        {"cli_state_name", FCLIStateName},
    };
    // An invalid date counts as empty, as does a text of blanks alone.
    auto empty = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDateTime ? !v.toDateTime().isValid() : v.toString().trimmed().isEmpty();
    };
    // The test on :P1 makes an unsaved deal, with FDocId -1, yield no row and so take the insert
    // branch.
    const std::unique_ptr<TKVBQuery> stored =
        OpenParamQuery(QStringLiteral("select cd.* from documents d join rc_credi_deal cd on cd.doc_id = d.doc_id "
                                      "where d.doc_type = 'CRDDEAL' and d.doc_id = :P0 and :P1 <> -1"),
                       {FDocId, FDocId}, {ftInteger, ftInteger});
    QStringList names;
    QVariantList values;
    QVector<TFieldType> types;
    auto add = [&](const QString& name, const QVariant& value) {
        names << name;
        values << value;
        // The bind type follows the type of the value, so doc_id and the other numbers must be
        // added as int, not as text.
        types << (value.typeId() == QMetaType::QDateTime ? ftDateTime : value.typeId() == QMetaType::Int ? ftInteger
                                                                                                         : ftString);
    };
    if (!stored->Eof()) {
        for (const TColumn& c : columns) {
            // An empty field never overwrites a stored value. A document that knows only part of
            // the deal therefore cannot erase the rest, but clearing a field in the object does
            // not clear its column either.
            if (empty(c.value))
                continue;
            TField& field = stored->FieldByName(QLatin1String(c.name));
            // Dates are compared by day alone, so a different time on the same day does not cause
            // a write.
            const bool differs =
                field.IsNull()
                || (c.value.typeId() == QMetaType::QDateTime ? field.AsDateTime().date() != c.value.toDateTime().date()
                                                              : !SameCode(field.AsString(), c.value.toString()));
            if (differs)
                add(QLatin1String(c.name), c.value);
        }
        // Added without a comparison, which also keeps the SET list from being empty when no other
        // column has changed.
        add(QStringLiteral("status_code"), CrediDealStatusToCode(FCrediDealStatus));
        FDocId = stored->FieldByName(QStringLiteral("doc_id")).AsInteger();
        QStringList assignments;
        for (int i = 0; i < names.size(); ++i)
            assignments << QStringLiteral("%1 = :P%2").arg(names.at(i)).arg(i);
        // The id goes last, after the assignments. With two changed columns and the status,
        // names.size() is 3: the assignments use :P0 to :P2 and the id :P3.
        values << FDocId;
        types << ftInteger;
        ExecParamSQL(QStringLiteral("update rc_credi_deal set %1 where doc_id = :P%2")
                         .arg(assignments.join(QStringLiteral(", ")))
                         .arg(names.size()),
                     values, types);
    } else {
        // A created deal starts as new, whatever status the object held before.
        FCrediDealStatus = cdsNew;
        const QString number = GetCounterList()->GetCounter(QStringLiteral("CREDIDEAL_NUM"));
        FDocId = CreateDocument(QDateTime(Today(), QTime(0, 0)), dtCrdDead, number, TDocStatus::dsEdit, false, false);
        for (const TColumn& c : columns)
            if (!empty(c.value))
                add(QLatin1String(c.name), c.value);
        add(QStringLiteral("doc_id"), FDocId);
        add(QStringLiteral("order_desc_id"), 315);
        add(QStringLiteral("doc_version_id"), 46);
        // The reference is written only here; the update branch leaves the stored one alone.
        add(QStringLiteral("reference"), FReference);
        add(QStringLiteral("status_code"), CrediDealStatusToCode(FCrediDealStatus));
        QStringList params;
        for (int i = 0; i < names.size(); ++i)
            params << QStringLiteral(":P%1").arg(i);
        ExecParamSQL(QStringLiteral("insert into rc_credi_deal (%1) values (%2)")
                         .arg(names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                     values, types);
    }
    // Runs after both branches because the security rows are keyed by FDocId, which the insert
    // branch has only just set.
    SaveSecurities();
}

// Brings the stored rows into line with the held list. If A 10 and B 5 are held while A 12 and C 7
// are stored, A is updated to 10, C is deleted and B is inserted. An empty list removes every
// stored row.
void TCrediDeal::SaveSecurities()
{
    bool changed = false;
    const std::unique_ptr<TKVBQuery> stored = OpenParamQuery(
        QStringLiteral("select security_code, quantity from rc_credi_deal_security where doc_id = :P0"), {FDocId},
        {ftInteger});
    for (stored->First(); !stored->Eof(); stored->Next()) {
        const QString code = stored->FieldByName(QStringLiteral("security_code")).AsString();
        const QString quantity = stored->FieldByName(QStringLiteral("quantity")).AsString();
        auto held = std::find_if(FDebiSecurityList.begin(), FDebiSecurityList.end(),
                                 [&](const TSecurity& s) { return SameCode(s.Code, code); });
        if (held != FDebiSecurityList.end()) {
            // Marks the security as already stored, so the second loop does not insert it again.
            held->FUpdateFlag = true;
            if (NormalizedQuantity(held->Quantity) != NormalizedQuantity(quantity)) {
                ExecParamSQL(QStringLiteral("update rc_credi_deal_security set quantity = :P0 "
                                            "where doc_id = :P1 and security_code = :P2"),
                             {NormalizedQuantity(held->Quantity), FDocId, code}, {ftString, ftInteger, ftString});
                changed = true;
            }
        } else {
            ExecParamSQL(QStringLiteral("delete from rc_credi_deal_security where doc_id = :P0 and security_code = :P1"),
                         {FDocId, code}, {ftInteger, ftString});
            changed = true;
        }
    }
    for (TSecurity& s : FDebiSecurityList) {
        if (!s.FUpdateFlag) {
            ExecParamSQL(QStringLiteral("insert into rc_credi_deal_security (doc_id, security_code, quantity) "
                                        "values (:P0, :P1, :P2)"),
                         {FDocId, s.Code, NormalizedQuantity(s.Quantity)}, {ftInteger, ftString, ftString});
            changed = true;
        }
        // Cleared for the next Save, which must match the list against the table from scratch.
        s.FUpdateFlag = false;
    }
    // The SEC_LIST text is rebuilt only after a real change. An example of it is "A (10), B (5)".
    if (!changed)
        return;
    QStringList items;
    for (const TSecurity& s : FDebiSecurityList)
        items << QStringLiteral("%1 (%2)").arg(s.Code, s.Quantity);
    AddDocsInfoProc(FDocId, QStringLiteral("SEC_LIST"), items.join(QStringLiteral(", ")), 0);
}

// Answers whether the deal's papers are complete: the participant is seller in one contract and
// buyer in another, and an agreement names it together with the other side. CheckCrediDealStatus
// needs this to form the deal.
bool TCrediDeal::BothContractsAndSides() const
{
    const QString own = GetOwnCode();
    QString filter;
    QVariantList extra;
    // A debtor counts documents sent by others, leaving out its own and the organizer's; a
    // creditor counts only those it sent itself. Documents with status RECEIVEDERR count for
    // neither.
    if (FDeponentFlag == dfDebtor) {
        filter = QStringLiteral("and d.doc_status <> 'RECEIVEDERR' and td.originator_code <> :P2 "
                                "and td.originator_code <> :P3");
        extra = {OrganizerCode(), own};
    } else {
        filter = QStringLiteral("and d.doc_status <> 'RECEIVEDERR' and td.originator_code = :P2");
        extra = {own};
    }
    TGarbageScope garbage(QStringLiteral("CREDI_DEAL_CDS"));
    bool seller = false, buyer = false;
    for (const int contract : LinkedTranzits(FDocId, QStringLiteral("2201"), filter, extra)) {
        const auto xml =
            ParsedDealDoc(contract, garbage.Key(), QStringLiteral("Документ \"Договор РЕПО\" имеет неизвестный фомат!"));
        // One contract sets at most one of the flags, so both are reached only with two contracts
        // of opposite roles.
        if (SameCode(own, DealText(*xml, QStringLiteral("seller/dep_code"))))
            seller = true;
        else if (SameCode(own, DealText(*xml, QStringLiteral("buyer/dep_code"))))
            buyer = true;
    }
    if (!seller || !buyer)
        return false;
    bool second = false, first = false;
    for (const int agreement : LinkedTranzits(FDocId, QStringLiteral("2202"), filter, extra)) {
        const auto xml = ParsedDealDoc(agreement, garbage.Key(),
                                       QStringLiteral("Документ \". Соглашение об урегулировании\" имеет неизвестный фомат!"));
        // The participant is one side of the agreement: the agreement has both
        // when the other side is named too.
        const QString sideOne = DealText(*xml, QStringLiteral("side_1/dep_code"));
        const QString sideTwo = DealText(*xml, QStringLiteral("side_2/dep_code"));
        if (SameCode(own, sideTwo)) {
            second = true;
            first = first || !sideOne.isEmpty();
        } else if (SameCode(own, sideOne)) {
            first = true;
            second = second || !sideTwo.isEmpty();
        }
    }
    return second && first;
}

// Works out the new status from letters and executed orders in a local variable, and only then
// stores it with the orders it calls for. The checks run in the order of the deal's life, so one
// call can pass through several stages.
void TCrediDeal::CheckCrediDealStatus()
{
    if (FDocId == -1)
        return;
    TCrediDealStatus status = FCrediDealStatus;
    bool becameForm = false, becamePartOne = false;
    const bool debtor = FDeponentFlag == dfDebtor;
    // A cancelling letter overrides any status, and none of the later conditions accepts
    // cdsCancel, so it ends the deal.
    if (HasRepoLetter(FDocId, QStringLiteral("DEAL_CNL")) || HasRepoLetter(FDocId, QStringLiteral("RK8")))
        status = cdsCancel;
    // A deal marked as delayed is no longer new or registered, so neither this letter nor complete
    // papers bring it back; here it can only be cancelled.
    if ((status == cdsNew || status == cdsRegistered) && HasRepoLetter(FDocId, QStringLiteral("DEAL_REG")))
        status = cdsRegistered;
    if (FDeponentFlag != dfNone) {
        if ((status == cdsNew || status == cdsRegistered) && BothContractsAndSides()) {
            status = cdsForm;
            becameForm = true;
        }
        // Part one is done when both transfers are: the asset from the creditor's account to
        // FDebBaseAcc, and the collateral from the debtor's account to FCredCollateralAcc. The
        // side picks the order codes: 16/3 and 16 for the debtor, 16/2 and 16/1 for the creditor.
        if (status == cdsForm
            && IsOrderExecuted(debtor ? QStringLiteral("16/3") : QStringLiteral("16/2"), FCreditorAccountCode,
                               FCreditorSectionCode, FDebBaseAcc, FDebBaseSec)
            && IsOrderExecuted(debtor ? QStringLiteral("16") : QStringLiteral("16/1"), FDebtorAccountCode,
                               FDebtorSectionCode, FCredCollateralAcc, FCredCollateralSec)) {
            status = cdsCompletePartOne;
            becamePartOne = true;
        }
        // Part two is not looked for in the same call that completes part one, whose
        // GenerateOrders(1) has yet to run. It needs the same two transfers with the accounts
        // reversed; an RK10 letter means default only while they are not both executed.
        if (status == cdsCompletePartOne && !becamePartOne) {
            if (IsOrderExecuted(debtor ? QStringLiteral("16") : QStringLiteral("16/1"), FDebBaseAcc, FDebBaseSec,
                                FCreditorAccountCode, FCreditorSectionCode)
                && IsOrderExecuted(debtor ? QStringLiteral("16/1") : QStringLiteral("16"), FCredCollateralAcc,
                                   FCredCollateralSec, FDebtorAccountCode, FDebtorSectionCode))
                status = cdsCompletePartTwo;
            else if (HasRepoLetter(FDocId, QStringLiteral("RK10")))
                status = cdsDefault;
        }
    }
    if (status == FCrediDealStatus && !becameForm && !becamePartOne)
        return;
    // The status and the orders that follow from it are stored together. When one call both forms
    // the deal and completes part one, both order sets are generated, 0 before 1.
    InTransaction([&] {
        FCrediDealStatus = status;
        Save();
        if (becameForm)
            GenerateOrders(0);
        if (becamePartOne)
            GenerateOrders(1);
    });
}

// Marks new and registered deals as delayed once the evening deadline of their latest linked
// contract or agreement has passed. With onlyThisDeal false it covers all such deals, and FDocId
// may then be -1.
void TCrediDeal::CheckDelayStatus(bool onlyThisDeal)
{
    if (onlyThisDeal && FDocId < 1)
        throw Exception(QStringLiteral("Ошибка! CheckDelayStatus - FDocId неопределен!"));
    // A :P0 of 0 switches the deal filter off. The inner joins leave out deals that have no
    // current contract or agreement linked, so those are not marked as delayed here.
    const std::unique_ptr<TKVBQuery> q = OpenParamQuery(
        QStringLiteral("select cd.doc_id, cd.creditor_code, max(d.doc_date) as max_doc_date from rc_credi_deal cd "
                       "join doc_doc dd on dd.doc1_id = cd.doc_id "
                       "join documents d on d.doc_id = dd.doc2_id "
                       "join tranzit_docs td on td.doc_id = d.doc_id "
                       "join order_descriptors od on od.order_desc_id = td.order_desc_id "
                       "where cd.status_code in ('NEW', 'REG') and cd.credi_deal_type = 'RATED' "
                       "and dd.relation_type = 'CRDL_DOC' and td.is_current = 'Y' "
                       "and od.order_type_id in ('2201', '2202') and (:P0 = 0 or cd.doc_id = :P1) "
                       "group by cd.doc_id, cd.creditor_code"),
        {onlyThisDeal ? 1 : 0, FDocId}, {ftInteger, ftInteger});
    const QString own = GetOwnCode();
    const QDateTime now = Clock::now();
    QList<int> late;
    for (q->First(); !q->Eof(); q->Next()) {
        const QDate day = q->FieldByName(QStringLiteral("max_doc_date")).AsDateTime().date();
        const bool ownCreditor = SameCode(q->FieldByName(QStringLiteral("creditor_code")).AsString(), own);
        // The creditor gets 15 minutes more. At 20:10 on the day of the latest document, a deal
        // where the participant is creditor is still in time, while any other is late. The exact
        // minute of the deadline still counts as in time.
        const QDateTime deadline(day, ownCreditor ? QTime(20, 15) : QTime(20, 0));
        if (now > deadline)
            late << q->FieldByName(QStringLiteral("doc_id")).AsInteger();
    }
    for (const int deal : late) {
        // The loaded deal goes through Save, so that the object and its row agree on the status;
        // the others need only their column changed.
        if (deal == FDocId) {
            FCrediDealStatus = cdsDelay;
            Save();
        } else {
            ExecParamSQL(QStringLiteral("update rc_credi_deal set status_code = 'DLY' where doc_id = :P0"), {deal},
                         {ftInteger});
        }
    }
}

// Entry point for a received document. Types and letter codes that do not concern a credit deal
// end it without a change, apart from the delay sweep, which runs for every document.
void TCrediDeal::ProcessReceiveDoc(int docId)
{
    Load(-1);
    // Must run before the new document is linked: its date could move a deal's latest document day
    // forward and hide a deadline already missed.
    CheckDelayStatus(false);
    const TDocType kind = GetDocType(docId);
    if (kind == dtTranzit) {
        const QString type = GetOrderTypeId(docId);
        if (type != QLatin1String("2201") && type != QLatin1String("2202"))
            return;
        InTransaction([&] {
            ProcessDocument(docId, dtTranzit, type);
            // Checks again with the new document linked, now for this deal alone. ProcessDocument
            // has set FDocId by then, as the call requires.
            CheckDelayStatus(true);
            // A deal just marked as delayed is not accepted. Acceptance comes before the status
            // check, which may move the deal out of these two states.
            if (FCrediDealStatus == cdsNew || FCrediDealStatus == cdsRegistered)
                DocManager().AcceptCrediDial(docId, GetRepoAcceptInfo);
            CheckCrediDealStatus();
        });
    } else if (kind == dtInfoLetterRepo) {
        const QString code = GetDocCode(docId);
        static const QStringList kDealLetters{QStringLiteral("RK15_1"), QStringLiteral("RK15_2"), QStringLiteral("RK10"),
                                              QStringLiteral("RK22"),   QStringLiteral("DEAL_CNL"), QStringLiteral("DEAL_REG")};
        if (!kDealLetters.contains(code))
            return;
        InTransaction([&] {
            ProcessDocument(docId, dtInfoLetterRepo, code);
            CheckDelayStatus(true);
            CheckCrediDealStatus();
        });
    }
}
