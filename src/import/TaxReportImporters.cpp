/*
 * Stores ISO XML messages about tax disclosure as rows of tax_disclosure_reports and carries their
 * outcome over to the related orders. For the first importer a table of XML paths per form drives
 * one common insert, so the forms differ mainly in their path sets and in how the security code
 * and account are cut from the text. After the insert the form decides the next step: a
 * notification document is created, tax orders are linked, or the status of an instruction's order
 * is updated. The second importer handles one further kind with fixed paths and no order step.
 * Dates pass through a shared reader and are then stored as local moments, local days or UTC
 * wall-clock times, depending on the column.
 */
#include "import/TaxReportImporters.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/text/MiscUtil.h"
#include "core/text/StrUtils.h"
#include "core/text/XsdDateTime.h"
#include "documents/rows/DocumentRows.h"
#include "unloaders/iso/ISOLookups.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"
#include "xml/XmlNames.h"

#include <QDate>
#include <QDateTime>
#include <QVariant>

#include <memory>

namespace {

// These numbers are compared with the result of ISOFormCodeToReportKind, so both sides must agree.
// The first five must also stay contiguous, because IsMyReportKind tests them as a range.
constexpr std::uint8_t kindGS651 = 15;
constexpr std::uint8_t kindGS642 = 16;
constexpr std::uint8_t kindGS652 = 17;
constexpr std::uint8_t kindCA342 = 18;
constexpr std::uint8_t kindCA343 = 19;
constexpr std::uint8_t kindCA313 = 20;

// Where one form keeps the values of its tax-disclosure row. An empty path is
// not read; the fixation date, format and profit kind are found below the
// base element.
struct TTaxNodeSet {
    // The defaults are empty strings and not null pointers, so a set can leave a path out and the
    // readers still get valid text. The sets below use designated initializers, which must follow
    // the order of these members.
    const char* ActionType = "";
    const char* ActionTypeName = "";
    const char* Reference = "";
    const char* ExternalReference = "";
    const char* SecurityDescription = "";
    const char* SecurityCode = "";
    const char* Isin = "";
    const char* Issuer = "";
    const char* BaseElement = "";
    const char* FixationDate = "";
    const char* Format = "";
    const char* ProfitKind = "";
    const char* PaymentDate = "";
    const char* Account = "";
    const char* Currency = "";
    const char* ClosingDate = "";
    const char* AccountOwner = "";
    const char* TotalBalance = "";
    const char* ProcessingStatus = "";
};

// The confirmation names no action type, format, profit kind or currency, so those columns get no
// value from it. The payment date here is the posting date of the cash movement.
const TTaxNodeSet& NodeSetGS651()
{
    static const TTaxNodeSet set{
        .Reference = "Document/CorpActnMvmntConf/CorpActnGnlInf/CorpActnEvtId",
        .ExternalReference = "Document/CorpActnMvmntConf/CorpActnGnlInf/OffclCorpActnEvtId",
        .SecurityDescription = "Document/CorpActnMvmntConf/CorpActnGnlInf/FinInstrmId/Desc",
        .Isin = "Document/CorpActnMvmntConf/CorpActnGnlInf/FinInstrmId/ISIN",
        .Issuer = "Document/CorpActnMvmntConf/SplmtryData/Envlp/XtnsnDt/Issr/Id/NmAndAdr/Nm",
        .BaseElement = "Document/CorpActnMvmntConf/CorpActnDtls",
        .FixationDate = "DtDtls/RcrdDt/Dt/Dt",
        .PaymentDate = "Document/CorpActnMvmntConf/CorpActnConfDtls/CshMvmntDtls/DtDtls/PstngDt/Dt",
        .Account = "Document/CorpActnMvmntConf/AcctDtls/SfkpgAcct",
    };
    return set;
}

// Serves twice: for the report's row and, through InsertTaxDisclosureNotification, for the
// notification's row. A path changed here changes both.
const TTaxNodeSet& NodeSetGS642()
{
    static const TTaxNodeSet set{
        .ActionType = "Document/GS642/CorpActnGnlInf/EvtTp/Cd",
        .ActionTypeName = "Document/GS642/CorpActnGnlInf/EvtTp/Desc",
        .Reference = "Document/GS642/CorpActnGnlInf/CorpActnEvtId",
        .ExternalReference = "Document/GS642/CorpActnGnlInf/OffclCorpActnEvtId",
        .SecurityDescription = "Document/GS642/CorpActnGnlInf/UndrlygScty/FinInstrmId/Desc",
        .Isin = "Document/GS642/CorpActnGnlInf/UndrlygScty/FinInstrmId/ISIN",
        .Issuer = "Document/GS642/InfAgt/PrtryId/Issr",
        .BaseElement = "Document/GS642/CorpActnDtls",
        .FixationDate = "DtDtls/RcrdDt/Dt",
        .Format = "CertfctnTp/Cd",
        .ProfitKind = "IncmTp/Desc",
        .PaymentDate = "Document/GS642/EvtsLkg/CorpActnDtls/DtDtls/PmtDt/Dt",
        .Account = "Document/GS642/AcctDtls/AcctsListAndBalDtls/SfkpgAcct",
        .Currency = "Document/GS642/CorpActnOptnDtls/CcyOptn",
        .ClosingDate = "Document/GS642/CorpActnOptnDtls/DtDtls/RspnDdln/DtTm",
        .AccountOwner = "Document/GS642/AcctDtls/AcctsListAndBalDtls/AcctOwnr/PrtryId/Id",
        .TotalBalance = "Document/GS642/TtlBal/Unit",
    };
    return set;
}

// The base element is the account block, unlike GS642 where it is the action's details. That is
// why the fixation date is "RcrdDt/Dt" here and "DtDtls/RcrdDt/Dt" there.
const TTaxNodeSet& NodeSetGS652()
{
    static const TTaxNodeSet set{
        .ActionType = "Document/GS652/CorpActnGnlInf/EvtTp/Cd",
        .ActionTypeName = "Document/GS652/CorpActnGnlInf/EvtTp/Desc",
        .Reference = "Document/GS652/CorpActnGnlInf/CorpActnEvtId",
        .ExternalReference = "Document/GS652/CorpActnGnlInf/OffclCorpActnEvtId",
        .SecurityDescription = "Document/GS652/CorpActnGnlInf/UndrlygScty/FinInstrmId/Desc",
        .Isin = "Document/GS652/CorpActnGnlInf/UndrlygScty/FinInstrmId/ISIN",
        .Issuer = "Document/GS652/InfAgt/PrtryId/Issr",
        .BaseElement = "Document/GS652/AcctDtls",
        .FixationDate = "RcrdDt/Dt",
        .Format = "CertfctnTp/Cd",
        .ProfitKind = "IncmTp/Desc",
        .PaymentDate = "Document/GS652/EvtsLkg/CorpActnDtls/DtDtls/PmtDt/Dt",
        .Account = "Document/GS652/AcctDtls/SfkpgAcct",
        .Currency = "Document/GS652/CorpActnOptnDtls/CcyOptn",
        .ClosingDate = "Document/GS652/CorpActnOptnDtls/DtDtls/RspnDdln/DtTm",
        .ProcessingStatus = "Document/GS652/PrcgSts/AddtlInf",
    };
    return set;
}

// Has no base element, so fixation date, format and profit kind stay empty. The security code has
// an element of its own and is not cut out of a description.
const TTaxNodeSet& NodeSetCA342()
{
    static const TTaxNodeSet set{
        .ActionType = "Document/CorpActnInstrStsAdvc/CorpActnGnlInf/EvtTp/Cd",
        .Reference = "Document/CorpActnInstrStsAdvc/CorpActnGnlInf/CorpActnEvtId",
        .ExternalReference = "Document/CorpActnInstrStsAdvc/CorpActnGnlInf/OffclCorpActnEvtId",
        .SecurityCode = "Document/CorpActnInstrStsAdvc/CorpActnInstr/FinInstrmId/OthrId/Id",
        .Isin = "Document/CorpActnInstrStsAdvc/CorpActnInstr/FinInstrmId/ISIN",
        .Account = "Document/CorpActnInstrStsAdvc/CorpActnInstr/SfkpgAcct",
    };
    return set;
}

// Gives neither a description nor a separate security code, so the ISIN alone identifies the
// security. The payment date comes from the supplementary data.
const TTaxNodeSet& NodeSetCA343()
{
    static const TTaxNodeSet set{
        .ActionType = "Document/CorpActnInstrStsAdvc/CorpActnGnlInf/EvtTp/Cd",
        .Reference = "Document/CorpActnInstrStsAdvc/CorpActnGnlInf/CorpActnEvtId",
        .Isin = "Document/CorpActnInstrStsAdvc/CorpActnInstr/FinInstrmId/ISIN",
        .PaymentDate = "Document/CorpActnInstrStsAdvc/SplmtryData/Envlp/XtnsnDt/PmtDt",
        .Account = "Document/CorpActnInstrStsAdvc/CorpActnInstr/SfkpgAcct",
    };
    return set;
}

// A null result means the kind has no path set; the caller must test it before use.
const TTaxNodeSet* NodeSetOf(std::uint8_t kind)
{
    switch (kind) {
    case kindGS651: return &NodeSetGS651();
    case kindGS642: return &NodeSetGS642();
    case kindGS652: return &NodeSetGS652();
    case kindCA342: return &NodeSetCA342();
    case kindCA343: return &NodeSetCA343();
    default: return nullptr;
    }
}

// The maximum length passed by callers follows the column to be filled. It stays at 0 where the
// text is cut afterwards, as with the description and the account.
QString Text_TaxReportImporters(TXMLDocHelper& report, const char* path, int maxLength = 0, xmlNodePtr base = nullptr)
{
    return ReadNodeText(report, QLatin1String(path), maxLength, base);
}

// The moment an element gives, an xs:date as the start of its day, an
// xs:dateTime at its own time (local unless it names a zone); null when the
// element is absent or empty. A text of neither form raises EConvertError.
QDateTime Moment(TXMLDocHelper& report, const QString& path, xmlNodePtr base = nullptr)
{
    const QString text = ReadNodeText(report, path, 0, base).trimmed();
    if (text.isEmpty())
        return QDateTime();
    // The letter T separates the two forms: "2024-03-15" becomes local midnight of that day,
    // "2024-03-15T10:00:00Z" keeps its time and zone.
    if (!text.contains(QLatin1Char('T')))
        return IsoXmlToDate(text).startOfDay();
    return XsdTextToDateTime(text);
}

QVariant LocalMoment(TXMLDocHelper& report, const char* path, xmlNodePtr base = nullptr)
{
    const QDateTime moment = Moment(report, QLatin1String(path), base);
    // Converted to local time, so on a machine at UTC+3 "2024-03-15T22:00:00Z" is stored as 16
    // March, 01:00.
    return moment.isValid() ? QVariant(moment.toLocalTime()) : QVariant();
}

// The date of the element's moment, for the columns that keep a day only.
QVariant LocalDay(TXMLDocHelper& report, const char* path)
{
    const QDateTime moment = Moment(report, QLatin1String(path));
    // The day is taken after the conversion to local time, so a moment late in the UTC evening can
    // fall on the next day.
    return moment.isValid() ? QVariant(moment.toLocalTime().date()) : QVariant();
}

// The element's moment as the clock in UTC shows it, stored as that wall-clock time.
QVariant UtcWallClock(TXMLDocHelper& report, const char* path)
{
    const QDateTime moment = Moment(report, QLatin1String(path));
    if (!moment.isValid())
        return QVariant();
    const QDateTime utc = moment.toUTC();
    // Rebuilt from date and time without the UTC mark, so that binding does not shift it back to
    // local time: "2024-03-15T18:00:00+03:00" is stored as 15:00.
    return QVariant(QDateTime(utc.date(), utc.time()));
}

// Tests for the element itself, not its text, because the status elements it is used on speak by
// being there.
bool Exists(TXMLDocHelper& report, const char* path)
{
    return FindNodeByPath(report, QLatin1String(path)) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TTaxDisclosureReportImporter

QString TTaxDisclosureReportImporter::GetDocTypeName()
{
    return QStringLiteral("Отчет налоговые раскрытия");
}

bool TTaxDisclosureReportImporter::IsMyReportKind(std::uint8_t Kind)
{
    // Covers kinds 15 to 19; kind 20 is left to the importer for US securities.
    return Kind >= kindGS651 && Kind <= kindCA343;
}

QString TTaxDisclosureReportImporter::GetReportOrderType(std::uint8_t Kind)
{
    switch (Kind) {
    case kindGS642: return QStringLiteral("64/2");
    case kindGS652: return QStringLiteral("65/2");
    case kindCA342: return QStringLiteral("65/3");
    case kindCA343: return QStringLiteral("65/3N");
    // GS651 has no order type of its own here and falls to the base class.
    default: return TCorpActionNotifyImporter::GetReportOrderType(Kind);
    }
}

// Inserts the report's row first and then runs the step that belongs to the form. The row is
// therefore stored even when the message answers no known order.
void TTaxDisclosureReportImporter::ImportReportBody(TXMLDocHelper& Report, TFileList& Files, int DocId)
{
    const QString messageDefinition = MessageDefinition(Report);
    const QVariant created = CreationTime(Report);
    const std::uint8_t kind = ISOFormCodeToReportKind(FormCode(Report), QString());
    const TTaxNodeSet* nodes = NodeSetOf(kind);
    // A kind without a path set leaves the method before anything is written.
    if (!nodes)
        return;

    const QString description = Text_TaxReportImporters(Report, nodes->SecurityDescription);
    const QChar hash = QLatin1Char('#');
    // The description is a list separated by '#', counted from 0. From "AAA#BBB#CCC#DDD#EEE" the
    // type is "EEE" and the short name "DDD".
    const QString securityType = GetDelimitedItem(description, 4, 140, hash);
    QString securityCode;
    QString shortName;
    if (kind == kindGS651) {
        // In this form the code is item 2, "CCC" in the example above; the forms of the last
        // branch have it as item 0, "AAA".
        securityCode = GetDelimitedItem(description, 2, 35, hash);
        shortName = GetDelimitedItem(description, 3, 30, hash);
    } else if (kind == kindCA342) {
        // The short name stays empty, as this form has no description to take it from.
        securityCode = Text_TaxReportImporters(Report, nodes->SecurityCode, 35);
    } else {
        securityCode = GetDelimitedItem(description, 0, 35, hash);
        shortName = GetDelimitedItem(description, 3, 30, hash);
    }

    // Without its base element a form has no fixation date, format or profit kind.
    xmlNodePtr base = *nodes->BaseElement ? FindNodeByPath(Report, QLatin1String(nodes->BaseElement)) : nullptr;
    // The three paths are relative to the base element, so a null base must not reach the readers:
    // they would then search from their default starting point.
    const QVariant fixationDate = base ? LocalMoment(Report, nodes->FixationDate, base) : QVariant();
    const QString format = base ? Text_TaxReportImporters(Report, nodes->Format, 10, base) : QString();
    const QString profitKind = base ? Text_TaxReportImporters(Report, nodes->ProfitKind, 120, base) : QString();

    // The safekeeping account is "account/kind/section"; the confirmation
    // carries the account alone.
    const QString accountText = Text_TaxReportImporters(Report, nodes->Account);
    const QChar slash = QLatin1Char('/');
    // From "ABC123456789/1/SEC01" the account is "ABC123456789" and the section "SEC01"; the
    // middle part is not stored. The confirmation's text is not split, just limited to 12
    // characters, and its section stays empty.
    const QString account =
        kind == kindGS651 ? accountText.left(12) : GetDelimitedItem(accountText, 0, 12, slash);
    const QString section = kind == kindGS651 ? QString() : GetDelimitedItem(accountText, 2, 17, slash);

    // The amount is stored as text, so it is brought to one form with the program's decimal
    // separator before the insert.
    const QString totalBalance = NormalizeAmountText(Text_TaxReportImporters(Report, nodes->TotalBalance, 33), DecimalSeparator());

    // Column names, values and types are three parallel lists of 23 entries matched by position. A
    // new column has to be added at the same place in each, with a new parameter number.
    ExecParamSQL(
        QStringLiteral("insert into tax_disclosure_reports (doc_id, iso_report_type, notify_date, reference, "
                       "external_reference, security_type, isin, security_code, issuer, fixation_date, payment_date, "
                       "account_code, section, format, action_type, action_type_name, currency, profit_kind, "
                       "closing_date, security_short_name, account_owner, total_balance, prc_status) values (:P0, :P1, "
                       ":P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16, :P17, :P18, "
                       ":P19, :P20, :P21, :P22)"),
        {DocId, messageDefinition, created, Text_TaxReportImporters(Report, nodes->Reference, 35), Text_TaxReportImporters(Report, nodes->ExternalReference, 35),
         securityType, Text_TaxReportImporters(Report, nodes->Isin, 12), securityCode, Text_TaxReportImporters(Report, nodes->Issuer, 350), fixationDate,
         LocalDay(Report, nodes->PaymentDate), account, section, format, Text_TaxReportImporters(Report, nodes->ActionType, 4),
         Text_TaxReportImporters(Report, nodes->ActionTypeName, 254), Text_TaxReportImporters(Report, nodes->Currency, 3), profitKind,
         UtcWallClock(Report, nodes->ClosingDate), shortName, Text_TaxReportImporters(Report, nodes->AccountOwner, 35), totalBalance,
         Text_TaxReportImporters(Report, nodes->ProcessingStatus, 350)},
        {ftInteger, ftString, ftDateTime, ftString, ftString, ftString, ftString, ftString, ftString, ftDateTime,
         ftDate, ftString, ftString, ftString, ftString, ftString, ftString, ftString, ftDateTime, ftString, ftString,
         ftString, ftString});

    switch (kind) {
    case kindGS642:
        // The inner call runs first, because its result, the id of the new document, is the key of
        // the row that the outer call inserts.
        InsertTaxDisclosureNotification(Report, CreateTaxDisclosureNotification(Report, Files, DocId));
        break;
    case kindGS652:
        // Only the order's status and link change here; the row inserted above keeps the
        // processing text.
        LinkTaxOrders(Report, DocId);
        break;
    case kindCA342:
        UpdateInstructionStatus(Report, DocId, QStringLiteral("65/3"));
        break;
    case kindCA343:
        UpdateInstructionStatus(Report, DocId, QStringLiteral("65/3N"));
        break;
    default:
        break;
    }
}

// Creates the notification as a document separate from the report and ties the two together. The
// caller must then insert the tax_disclosure_notifications row, on which the archiving query below
// relies to find the notification when the same message comes again.
int TTaxDisclosureReportImporter::CreateTaxDisclosureNotification(TXMLDocHelper& Report, TFileList& Files,
                                                                  int ReportDocId)
{
    const QString messageId = MessageId(Report);
    // Archives notifications stored earlier under the same message number. It runs before the new
    // document is stored, so the query can meet earlier ones only.
    ArchiveDocuments(QStringLiteral("select d.doc_id from documents as d join tax_disclosure_notifications i on "
                                    "i.doc_id = d.doc_id where d.doc_num = :P0"),
                     {messageId});
    LogAction(QStringLiteral("imp_report"), true, QString());
    const int notificationId = StoreReceivedDocument(QStringLiteral("TAX_DISC"), CreationTime(Report), messageId,
                                                     Files.GetFileID(0), QStringLiteral("TAX_DISC"));
    // The report is doc1 and the notification doc2; the direction matters to whoever reads the
    // relation.
    ExecParamSQL(QStringLiteral("insert into doc_doc (doc1_id, doc2_id, relation_type) values (:P0, :P1, 'DOC_REP')"),
                 {ReportDocId, notificationId}, {ftInteger, ftInteger});
    return notificationId;
}

// Uses the GS642 paths directly, so it fits reports of that form alone. Without the base element
// the fixation date is NULL while the other columns are still filled.
void TTaxDisclosureReportImporter::InsertTaxDisclosureNotification(TXMLDocHelper& Report, int NotificationDocId)
{
    const TTaxNodeSet& nodes = NodeSetGS642();
    xmlNodePtr base = FindNodeByPath(Report, QLatin1String(nodes.BaseElement));
    ExecParamSQL(QStringLiteral("insert into tax_disclosure_notifications (doc_id, reference, action_type, "
                                "action_type_name, fixation_date) values (:P0, :P1, :P2, :P3, :P4)"),
                 {NotificationDocId, Text_TaxReportImporters(Report, nodes.Reference, 35), Text_TaxReportImporters(Report, nodes.ActionType, 4),
                  Text_TaxReportImporters(Report, nodes.ActionTypeName, 254),
                  base ? LocalMoment(Report, nodes.FixationDate, base) : QVariant()},
                 {ftInteger, ftString, ftString, ftString, ftDateTime});
}

void TTaxDisclosureReportImporter::LinkTaxOrders(TXMLDocHelper& Report, int ReportDocId)
{
    // The order is found by the number of the related message in the application header, not by
    // the number of this report.
    const QString orderNumber = ReadNodeText(Report, QStringLiteral("AppHdr/Rltd/BizMsgIdr"), 35);
    // A status that names no order answers none, not the orders still without a number.
    if (orderNumber.isEmpty())
        return;
    // Cut to four characters, the length of the code that is compared in the loop.
    const QString status = NodeText(SelectNode(Report, QStringLiteral("//GS652/PrcgSts/Sts"))).left(4);
    // In order of creation, so that of several orders the newest stays linked.
    const std::unique_ptr<TKVBQuery> orders =
        OpenParamQuery(QStringLiteral("select d.doc_id from documents d join tax_orders t on t.doc_id = d.doc_id "
                                      "where d.doc_num = :P0 order by d.doc_id"),
                       {orderNumber});
    for (; !orders->Eof(); orders->Next()) {
        const int orderId = orders->FBNI(QStringLiteral("doc_id"));
        // "INCO": the depository has the order but has not finished it.
        if (status != QLatin1String("INCO"))
            SetDocStatus(orderId, TDocStatus::dsExecute);
        // The link is made whatever the status says, so an order still in work also shows the
        // report that answered it.
        LinkReportToOrder(ReportDocId, orderId);
    }
}

// Finds the order of the given type by the instruction's number, links the report and then maps
// the status element to an order status. The elements are tried in the order rejected, accepted,
// pending, and the first one present decides.
void TTaxDisclosureReportImporter::UpdateInstructionStatus(TXMLDocHelper& Report, int ReportDocId,
                                                          const QString& OrderType)
{
    const QString instructionId = ReadNodeText(Report, QStringLiteral("CorpActnInstrStsAdvc/InstrId/Id"), 35);
    // An advice without the instruction's number answers no order, not one still without a number.
    if (instructionId.isEmpty())
        return;
    const int orderId = FindOrderDocId(instructionId, {OrderType});
    // A negative id means no such order; the report's row remains, without a link.
    if (orderId < 0)
        return;
    LinkReportToOrder(ReportDocId, orderId);
    // Read before any change, as the rules below depend on the status the order had when the
    // advice came.
    const TDocStatus current = GetDocStatus(orderId);
    const bool finished = current == TDocStatus::dsExecute || current == TDocStatus::dsNExecute;
    // A rejection is final and applies to an order already executed as well.
    if (Exists(Report, "CorpActnInstrStsAdvc/InstrPrcgSts/Rjctd"))
        SetDocStatus(orderId, TDocStatus::dsNExecute);
    else if (Exists(Report, "CorpActnInstrStsAdvc/InstrPrcgSts/AccptdForFrthrPrcg")) {
        // An acceptance does not revive a refused order, so a late one after a rejection changes
        // nothing.
        if (current != TDocStatus::dsNExecute)
            SetDocStatus(orderId, TDocStatus::dsExecute);
    } else if (Exists(Report, "CorpActnInstrStsAdvc/InstrPrcgSts/Pdg") && OrderType == QLatin1String("65/3") &&
               !finished)
        SetDocStatus(orderId, TDocStatus::dsAccToProc);
}

// ---------------------------------------------------------------------------
// TTaxUSDisclosureReportImporter

QString TTaxUSDisclosureReportImporter::GetDocTypeName()
{
    return QStringLiteral("Запрос посредника на налоговое раскрытие по US-бумагам");
}

bool TTaxUSDisclosureReportImporter::IsMyReportKind(std::uint8_t Kind)
{
    return Kind == kindCA313;
}

// Writes a single row and stops there: no order is searched for and no file is used. The row goes
// into the table that the other importer fills, but with columns of its own such as section_id and
// the option's number and type.
void TTaxUSDisclosureReportImporter::ImportReportBody(TXMLDocHelper& Report, TFileList&, int DocId)
{
    const QString messageDefinition = MessageDefinition(Report);
    // A short safekeeping account is a section id of its own; a long one is
    // "account/kind/section".
    const QString accountText = Text_TaxReportImporters(Report, "Document/CorpActnNtfctn/AcctDtls/AcctsListAndBalDtls/SfkpgAcct");
    const QChar slash = QLatin1Char('/');
    // The limit is 8 characters for the whole text: "AB123456" is stored as a section id, while
    // "ABC123456789/1/SEC01" leaves the section id empty.
    const QString sectionId = accountText.size() > 8 ? QString() : accountText;
    QString account = GetDelimitedItem(accountText, 0, 12, slash);
    // The same limit applied to the first item, so a short text kept as section id is not stored
    // as an account too.
    if (account.size() <= 8)
        account.clear();
    // A text without slashes has no item 2, so the section stays empty when a section id is given.
    const QString section = GetDelimitedItem(accountText, 2, 17, slash);

    // Here 14 columns, values and types are matched by position. The option's number and type come
    // last and have no counterpart in the other importer's insert.
    ExecParamSQL(
        QStringLiteral("insert into tax_disclosure_reports (doc_id, iso_report_type, notify_date, section_id, "
                       "account_code, section, account_euroclear, action_type, reference, fixation_date, "
                       "security_code, isin, option_number, option_type) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, "
                       ":P7, :P8, :P9, :P10, :P11, :P12, :P13)"),
        {DocId, messageDefinition, CreationTime(Report), sectionId, account, section,
         Text_TaxReportImporters(Report, "Document/CorpActnNtfctn/AcctDtls/AcctsListAndBalDtls/AcctOwnr/PrtryId/Id", 35),
         Text_TaxReportImporters(Report, "Document/CorpActnNtfctn/CorpActnGnlInf/EvtTp/Cd", 4),
         Text_TaxReportImporters(Report, "Document/CorpActnNtfctn/CorpActnGnlInf/CorpActnEvtId", 35),
         LocalMoment(Report, "Document/CorpActnNtfctn/CorpActnDtls/DtDtls/RcrdDt/Dt/Dt"),
         Text_TaxReportImporters(Report, "Document/CorpActnNtfctn/CorpActnGnlInf/UndrlygScty/FinInstrmId/OthrId/Id", 12),
         Text_TaxReportImporters(Report, "Document/CorpActnNtfctn/CorpActnGnlInf/UndrlygScty/FinInstrmId/ISIN", 12),
         Text_TaxReportImporters(Report, "Document/CorpActnNtfctn/CorpActnOptnDtls/OptnNb", 3),
         Text_TaxReportImporters(Report, "Document/CorpActnNtfctn/CorpActnOptnDtls/OptnTp/Cd", 4)},
        {ftInteger, ftString, ftDateTime, ftString, ftString, ftString, ftString, ftString, ftString, ftDateTime,
         ftString, ftString, ftString, ftString});
}
