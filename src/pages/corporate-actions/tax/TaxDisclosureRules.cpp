/*
 * Turns the depository's stored XML into plain values, and a notice into a new order.
 * StoredReportXml takes the report out of a zipped stored file, LoadStoredXml decodes it into a
 * helper, and ReadTaxNotice or ReadDisclosureReport copies the fields out. TTaxReportAccounts
 * gathers the balance lines of the notices given to it and answers lookups from them, falling back
 * to the database directories. InsertTaxOrder writes a notice's fields into a new order in one
 * transaction. TransformBulletin is separate from that path: it renders a meeting bulletin to text
 * with a stylesheet.
 */
#include "pages/corporate-actions/tax/TaxDisclosureRules.h"

#include "core/Clock.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/files/ZipComponent.h"
#include "core/files/ZipUtils.h"
#include "core/locks/CounterList.h"
#include "core/text/Bcd.h"
#include "core/text/MiscUtil.h"
#include "documents/files/StoredFiles.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rows/ChangeLog.h"
#include "documents/rows/DocumentRows.h"
#include "editing/window/OrderEditorFactory.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlNames.h"
#include "xml/XslTransform.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <libxml/HTMLtree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <memory>

namespace {

// InsertTaxOrder writes this into deposit_c of the orders it makes.
const QString kDepositoryCode = QStringLiteral("KVB000000000");
// InsertTaxOrder looks up the order descriptor by this type; the descriptor's id goes into
// order_desc_id.
const QString kTaxOrderType = QStringLiteral("65/2");

// The name of the statement's parameter at that position, as the values list
// binds it.
QString Parameter_TaxDisclosureRules(qsizetype position)
{
    // Position 0 gives ":p0". The lookups pass values.size() just before appending a value, so the
    // number in the name equals that value's index in the list.
    return QStringLiteral(":p%1").arg(position);
}

// The element's children of the local name, in document order.
QList<xmlNodePtr> ChildrenNamed(xmlNodePtr parent, const char* name)
{
    // A null parent gives an empty list, so the result of FindNodeByPath can be passed in
    // unchecked. libxml keeps the prefix apart from the name, so the namespace plays no part in
    // the match.
    QList<xmlNodePtr> children;
    for (xmlNodePtr child = parent ? FirstChildElement(parent) : nullptr; child; child = NextElement(child))
        if (xmlStrEqual(child->name, reinterpret_cast<const xmlChar*>(name)))
            children << child;
    return children;
}

// The element's text as a date; null when absent or not a date.
QDate DateAt(TXMLDocHelper& xml, const QString& path, xmlNodePtr base)
{
    const QString text = ReadNodeText(xml, path, 0, base).trimmed();
    if (text.isEmpty())
        return QDate();
    // Text that IsoXmlToDate rejects with an exception is treated like a missing date, so one
    // malformed field does not abort the reading of the whole notice.
    try {
        return IsoXmlToDate(text);
    } catch (const std::exception&) {
        return QDate();
    }
}

// A quantity text as a decimal; unreadable or empty: 0.
TBcd Quantity(const QString& text)
{
    QString plain = text;
    // Spaces are dropped and a comma becomes a point, so "1 250,5" is parsed as "1250.5".
    plain.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const TBcd value = TBcd::fromString(plain, &ok);
    return ok ? value : TBcd();
}

QString Resource(const QString& name)
{
    // The ":/" prefix addresses resources compiled into the program. InitStylesheets has to run
    // before this, as both stylesheet functions see to, or the open fails and the exception below
    // is thrown.
    QFile file(QStringLiteral(":/corporate-actions/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не найдена встроенная таблица стилей %1").arg(name));
    return QString::fromUtf8(file.readAll());
}

// Every element and attribute below the node taken out of its namespace.
void DropNamespaces(xmlNodePtr node)
{
    // The loop covers the siblings and the recursion the children, so a call on the root reaches
    // the whole tree. Only the ns pointers are cleared, in place; the namespace declarations stay
    // on their elements and are freed with the document.
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        node->ns = nullptr;
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            attribute->ns = nullptr;
        DropNamespaces(node->children);
    }
}

} // namespace

// The stylesheets are resources of this static library: registered before first use.
static void InitStylesheets()
{
    // A linker may leave out a static library's resource initialiser when nothing refers to it,
    // and this macro is that reference. Qt does not allow it inside a namespace, so the function
    // has to stay outside the anonymous one above.
    Q_INIT_RESOURCE(bulletin_stylesheets);
}

// --- the depository's stored XML ---

QString TaxDelimitedItem(const QString& text, int index, QChar delimiter, int maximum)
{
    // Because empty items are kept, positions stay fixed: "A//B" split at "/" has an empty item 1
    // and "B" as item 2. An index outside the list gives an empty string instead of failing.
    const QStringList items = text.split(delimiter);
    if (index < 0 || index >= items.size())
        return QString();
    return maximum > 0 ? items.at(index).left(maximum) : items.at(index);
}

QByteArray StoredReportXml(int docId, const QString& relation)
{
    // Only the first row is read, so the ordering decides which file is used: the one with the
    // lowest file_id. The join leaves out links whose file has no row in files.
    const std::unique_ptr<TKVBQuery> files =
        relation.isEmpty()
            ? OpenParamQuery(QStringLiteral("select df.file_id from doc_file df join files f on df.file_id = f.file_id "
                                            "where df.doc_id = :P0 order by df.file_id"),
                             {docId}, {ftInteger})
            : OpenParamQuery(QStringLiteral("select df.file_id from doc_file df join files f on df.file_id = f.file_id "
                                            "where df.doc_id = :P0 and df.relation_type = :P1 order by df.file_id"),
                             {docId, relation}, {ftInteger, ftString});
    if (files->Eof())
        return QByteArray();
    const int fileId = files->FBNI(QStringLiteral("file_id"));
    // QTemporaryDir removes the folder and its contents when it goes out of scope, so the unpacked
    // copy disappears on every return and every exception below. The name is appended directly to
    // StoreTempDir(), which must therefore end in a separator for the folder to lie inside it.
    QTemporaryDir folder(StoreTempDir() + QStringLiteral("taxrep-XXXXXX"));
    if (!folder.isValid())
        throw Exception(QStringLiteral("Не удалось создать временную папку в %1").arg(StoreTempDir()));
    const QString archive = folder.filePath(QStringLiteral("~~rep0.zip"));
    SaveStoredFile(fileId, archive, true, false);
    QFile body(archive);
    // A file that cannot be opened gives an empty result, just like a document without a report,
    // whereas a failure to create the folder throws.
    if (!body.open(QIODevice::ReadOnly))
        return QByteArray();
    TZipComponent& zip = GetZipComponent();
    // GetZipComponent hands out a reference to an existing component, so anything left from an
    // earlier archive is cleared before the new bytes go in, and this archive is cleared again
    // before returning.
    zip.ClearZip();
    zip.SetArchiveBytes(body.readAll());
    try {
        zip.ReadZip();
    } catch (const EZipError&) {
        // A body that is no archive holds no report.
        zip.ClearZip();
        return QByteArray();
    }
    QByteArray xml;
    for (int i = 0; i < zip.Count(); ++i) {
        // The comparison is exact, including letter case and any folder prefix. When no entry
        // matches, xml stays empty and that is what the caller gets.
        if (zip.FullName(i) != QLatin1String("repxml.xml"))
            continue;
        QBuffer entry(&xml);
        entry.open(QIODevice::WriteOnly);
        zip.UnZipToStream(entry, zip.FullName(i));
        break;
    }
    zip.ClearZip();
    return xml;
}

void LoadStoredXml(TXMLDocHelper& xml, const QByteArray& bytes)
{
    // Empty input leaves the helper untouched, so a document it already holds stays loaded.
    if (bytes.isEmpty())
        return;
    // The declaration stands at the very start, so the first 256 bytes are enough to find the
    // encoding. Latin-1 maps every byte to a character, which lets them be read before the
    // encoding is known; the full body is then decoded with it.
    xml.LoadFromString(DecodeXmlBytes(bytes, DeclaredEncoding(QString::fromLatin1(bytes.left(256)))));
}

// --- the notice ---

TTaxNotice ReadTaxNotice(TXMLDocHelper& xml)
{
    TTaxNotice notice;
    if (!xml.Root())
        return notice;
    xmlNodePtr n = FindNodeByPath(xml, QStringLiteral("Document/GS642"));
    // The identifier lies in the header, outside Document/GS642, so it is read before the test on
    // n. A message without that element still yields its identifier, with the other fields empty.
    notice.messageId = ReadNodeText(xml, QStringLiteral("AppHdr/BizMsgIdr"));
    if (!n)
        return notice;
    const auto text = [&](const char* path, xmlNodePtr base) { return ReadNodeText(xml, QLatin1String(path), 0, base); };
    notice.actionType = text("CorpActnGnlInf/EvtTp/Cd", n);
    notice.actionDesc = text("CorpActnGnlInf/EvtTp/Desc", n);
    notice.internalReference = text("CorpActnGnlInf/CorpActnEvtId", n);
    notice.externalReference = text("CorpActnGnlInf/OffclCorpActnEvtId", n);
    const QVariant closing = ReadNodeUTCDateTime(xml, QStringLiteral("CorpActnOptnDtls/DtDtls/RspnDdln/DtTm"), n);
    if (closing.isValid()) {
        // Date and time are carried over as they stand: 15:00 in UTC is shown as 15:00, with no
        // shift to the local zone.
        const QDateTime utc = closing.toDateTime();
        notice.closingDate = TaxDateTimeText(QDateTime(utc.date(), utc.time()));
    }
    if (xmlNodePtr d = FindNodeByPath(xml, QStringLiteral("CorpActnDtls"), n)) {
        notice.fixationDate = DateAt(xml, QStringLiteral("DtDtls/RcrdDt/Dt"), d);
        notice.format = text("CertfctnTp/Cd", d);
        notice.formatDesc = text("CertfctnTp/Desc", d);
        notice.profitKind = text("IncmTp/Desc", d);
    }
    // The heading speaks of the record date: it shows the one the fixation date shows.
    notice.balanceHeading =
        QStringLiteral("Актуальные остатки по ценной бумаге на %1").arg(TaxDateText(notice.fixationDate));
    notice.currencyCode = text("CorpActnOptnDtls/CcyOptn", n);
    if (xmlNodePtr u = FindNodeByPath(xml, QStringLiteral("CorpActnGnlInf/UndrlygScty"), n)) {
        notice.isin = text("FinInstrmId/ISIN", u);
        // The description packs several values separated by "#", of which items 0 and 3 are used:
        // "AAA#x#y#Name" gives the code "AAA" and the name "Name". A description with fewer than
        // four items leaves the name empty.
        const QString description = text("FinInstrmId/Desc", u);
        notice.securityCode = TaxDelimitedItem(description, 0, QLatin1Char('#'));
        notice.securityName = TaxDelimitedItem(description, 3, QLatin1Char('#'));
    }
    for (xmlNodePtr line : ChildrenNamed(FindNodeByPath(xml, QStringLiteral("AcctDtls"), n), "AcctsListAndBalDtls")) {
        // "ACC1/x/SEC1" gives the account "ACC1" and the section "SEC1"; the middle item is not
        // used. The limits of 12 and 17 characters equal the varchar widths in AccountLookup and
        // SectionLookup, so change them together.
        const QString account = text("SfkpgAcct", line);
        notice.balances << TTaxBalanceLine{TaxDelimitedItem(account, 0, QLatin1Char('/'), 12),
                                           TaxDelimitedItem(account, 2, QLatin1Char('/'), 17),
                                           text("Bal/TtlElgblBal", line)};
    }
    for (xmlNodePtr event : ChildrenNamed(n, "EvtsLkg")) {
        notice.linkedActions << TTaxLinkedAction{text("EvtId/LkdCorpActnId", event), text("EvtTp/Cd", event),
                                                 text("EvtTp/Desc", event)};
        // The first linked event with a readable payment date decides. An event without one leaves
        // the field empty, so the next event is tried; once it is set, later dates are ignored.
        if (notice.planingDate.isEmpty())
            notice.planingDate = TaxDateText(DateAt(xml, QStringLiteral("CorpActnDtls/DtDtls/PmtDt"), event));
    }
    return notice;
}

QString TaxNoticeCaption(const QString& messageId)
{
    return QStringLiteral("Налоговое раскрытие. Номер уведомления %1").arg(messageId);
}

QString TaxDateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QString TaxDateTimeText(const QDateTime& moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
}

// --- the registered disclosures ---

QStringList TRegisteredDisclosure::Columns() const
{
    return {id, individual, countryCode, countryName, owner, article, point, subpoint, count, rate, errorCode, errorDesc};
}

QString BeneficiaryKindText(const QString& code)
{
    if (code == QLatin1String("310"))
        return QStringLiteral("Юридическое лицо");
    if (code == QLatin1String("214"))
        return QStringLiteral("Физическое лицо");
    return code;
}

TTaxDisclosureAccount ReadDisclosureReport(TXMLDocHelper& xml)
{
    TTaxDisclosureAccount account;
    xmlNodePtr report = xml.Root() ? FindNodeByPath(xml, QStringLiteral("Document/GS652")) : nullptr;
    if (!report)
        return account;
    const auto text = [&](const char* path, xmlNodePtr base) { return ReadNodeText(xml, QLatin1String(path), 0, base); };
    xmlNodePtr details = FindNodeByPath(xml, QStringLiteral("AcctDtls"), report);
    const QString safekeeping = text("SfkpgAcct", details);
    // The middle item is dropped: "ACC1/x/SEC1" becomes "ACC1/SEC1", and "ACC1" alone stays "ACC1"
    // with no trailing slash. Unlike in ReadTaxNotice, the lengths are not cut here.
    account.code = TaxDelimitedItem(safekeeping, 0, QLatin1Char('/'));
    const QString section = TaxDelimitedItem(safekeeping, 2, QLatin1Char('/'));
    if (!section.isEmpty())
        account.code += QLatin1Char('/') + section;
    account.undisclosedCount = text("Bal/NotElgblBal/Unit", details);
    for (xmlNodePtr tax : ChildrenNamed(report, "TaxId")) {
        TRegisteredDisclosure disclosure;
        disclosure.id = text("Id", tax);
        // The code is replaced by its display text at this point, so the field can no longer be
        // compared with "310" or "214".
        disclosure.individual = BeneficiaryKindText(text("BnfTp", tax));
        disclosure.countryCode = text("TaxCtry/Ctry", tax);
        disclosure.countryName = text("TaxCtry/Desc", tax);
        disclosure.owner = text("BnfclOwnrDtls/OwnrId", tax);
        disclosure.article = text("RqrmtLaw/ArtcId", tax);
        disclosure.point = text("RqrmtLaw/PntId", tax);
        disclosure.subpoint = text("RqrmtLaw/SubprgrphId", tax);
        disclosure.count = text("SctiesQty/Unit", tax);
        disclosure.rate = text("ReqdTaxtnRate", tax);
        disclosure.errorCode = text("Err/Code", tax);
        disclosure.errorDesc = text("Err/Desc", tax);
        account.disclosures << disclosure;
    }
    return account;
}

QString DisclosureReportStatus(TXMLDocHelper& xml)
{
    return xml.Root() ? ReadNodeText(xml, QStringLiteral("Document/GS652/PrcgSts/AddtlInf")) : QString();
}

std::optional<int> NewestDisclosureReport(const QString& internalReference)
{
    // The highest doc_id counts as the newest, and only that row is read. A document whose
    // keep_status is null fails the <> comparison and is left out along with the archived ones.
    const std::unique_ptr<TKVBQuery> reports = OpenParamQuery(
        QStringLiteral("select r.doc_id from reports r join documents d on d.doc_id = r.doc_id "
                       "join tax_disclosure_reports t on t.doc_id = r.doc_id where t.reference = :P0 "
                       "and d.keep_status <> 'ARCHIVE' and r.out_form = 'GS652' order by r.doc_id desc"),
        {internalReference}, {ftString});
    if (reports->Eof())
        return std::nullopt;
    return reports->FBNI(QStringLiteral("doc_id"));
}

QList<int> TaxNoticeReports(const QString& internalReference, const QString& requestNumber)
{
    // The case expression puts the matching number ahead of the id order: with ids 10, 12 and 15,
    // where 12 carries the requested number, the result is 12, 15, 10. The order matters when the
    // notices go to AddNotice, which keeps the first balance it sees.
    const std::unique_ptr<TKVBQuery> reports = OpenParamQuery(
        QStringLiteral("select r.doc_id from reports r join documents d on d.doc_id = r.doc_id "
                       "join tax_disclosure_reports t on t.doc_id = r.doc_id where t.reference = :P0 "
                       "and d.keep_status <> 'ARCHIVE' and r.out_form = 'GS642' "
                       "order by case when d.doc_num = :P1 then 0 else 1 end, r.doc_id desc"),
        {internalReference, requestNumber}, {ftString, ftString});
    QList<int> ids;
    for (; !reports->Eof(); reports->Next())
        ids << reports->FBNI(QStringLiteral("doc_id"));
    return ids;
}

// --- the order's accounts ---

const TTaxReportSection* TTaxReportAccount::Section(const QString& sectionCode) const
{
    // The result points into the list itself, as it does in Account below. Changing the list can
    // invalidate the pointer, so use it at once and do not store it.
    for (const TTaxReportSection& section : sections)
        if (section.code == sectionCode)
            return &section;
    return nullptr;
}

const TTaxReportAccount* TTaxReportAccounts::Account(const QString& code) const
{
    for (const TTaxReportAccount& account : FAccounts)
        if (account.code == code)
            return &account;
    return nullptr;
}

void TTaxReportAccounts::AddNotice(TXMLDocHelper& xml)
{
    if (!xml.Root())
        return;
    for (const TTaxBalanceLine& line : ReadTaxNotice(xml).balances) {
        auto known = std::find_if(FAccounts.begin(), FAccounts.end(),
                                  [&](const TTaxReportAccount& account) { return account.code == line.account; });
        if (known == FAccounts.end()) {
            FAccounts << TTaxReportAccount{line.account, {}};
            // Appending may move the list's storage and invalidate the old iterator, so it is
            // taken afresh from the end, where the new account now stands.
            known = FAccounts.end() - 1;
        }
        // The first balance for a section stays: if one notice gives 100 and a later one 90 for
        // the same account and section, 100 is kept. A line without a section item is stored under
        // an empty section code.
        if (!known->Section(line.section))
            known->sections << TTaxReportSection{line.section, line.balance};
    }
}

QString TTaxReportAccounts::FirstSection() const
{
    // first() requires a non-empty list, so both lists are tested before it is called.
    return FAccounts.isEmpty() || FAccounts.first().sections.isEmpty() ? QString()
                                                                         : FAccounts.first().sections.first().code;
}

std::optional<QString> TTaxReportAccounts::Balance(const QString& account, const QString& section) const
{
    const TTaxReportAccount* known = Account(account);
    const TTaxReportSection* line = known ? known->Section(section) : nullptr;
    // No value means the pair is unknown, while a known section with a blank balance returns an
    // empty string; callers can tell the two apart.
    if (!line)
        return std::nullopt;
    return line->count;
}

QString TTaxReportAccounts::AccountLookup(const QString& deponent, QList<QVariant>& values) const
{
    // Parameter names are numbered from the size of this list, so it has to start empty.
    values.clear();
    if (FAccounts.isEmpty()) {
        // The deponent is bound twice because the statement uses it twice: an empty one makes the
        // first condition true for every row, otherwise person_code decides.
        values << deponent << deponent;
        return QStringLiteral("select * from accounts where cast(:p0 as varchar) = '' or person_code = :p1");
    }
    // Accounts A and B give two one-row selects joined by "union all", using :p0 and :p1, with the
    // values A and B in that order. The codes are bound and never written into the SQL text.
    QStringList selects;
    for (const TTaxReportAccount& account : FAccounts) {
        selects << QStringLiteral("select cast(%1 as varchar(12)) as account_code").arg(Parameter_TaxDisclosureRules(values.size()));
        values << account.code;
    }
    return selects.join(QStringLiteral(" union all "));
}

QString TTaxReportAccounts::SectionLookup(const QString& account, QList<QVariant>& values) const
{
    values.clear();
    const TTaxReportAccount* known = Account(account);
    // An account the notices did not mention gets its sections from the directory, even when other
    // accounts are known from notices.
    if (!known || known->sections.isEmpty()) {
        values << account;
        return QStringLiteral("select * from sections where account_code = :p0");
    }
    QStringList selects;
    for (const TTaxReportSection& section : known->sections) {
        selects << QStringLiteral("select cast(%1 as varchar(17)) as section_code").arg(Parameter_TaxDisclosureRules(values.size()));
        values << section.code;
    }
    return selects.join(QStringLiteral(" union all "));
}

bool TaxSectionRequired(const QString& sectionCode)
{
    if (sectionCode.isEmpty())
        return false;
    // For the section "AB123" only the type "AB" is looked up. An empty code is answered above
    // without a query.
    return GetParamValue(QStringLiteral("select count(*) from rmm_sec_type_group where type_code = :P0 and "
                                        "type_group_code in ('CAAR', 'LACPSUB')"),
                         {sectionCode.left(2)}, {ftString})
               .toInt() > 0;
}

// --- the order's checks ---

bool TaxBalanceMatches(const QString& undisclosed, const QStringList& units, const QString& balance)
{
    // Decimal arithmetic keeps the equality exact. For example, 100 undisclosed with units "250"
    // and "1 650" makes 2000 and matches the balance "2000". If all the texts are empty, both
    // sides are 0 and match.
    TBcd total = Quantity(undisclosed);
    for (const QString& unit : units)
        total += Quantity(unit);
    return total == Quantity(balance);
}

QString TaxBalanceMessage()
{
    return QStringLiteral("Количество ценных бумаг, указанных в раскрытии, не соответствует количеству на "
                          "счете/субсчете (разделе) депо.");
}

QString TaxWithdrawnSecurityMessage(const QString& securityCode)
{
    return QStringLiteral("Данная ценная бумага %1 снята с обслуживания.").arg(securityCode);
}

QString TaxSectionMessage()
{
    return QStringLiteral("Поле «Раздел/субсчет депо» не заполнено либо заполнено некорректно");
}

bool TaxSecurityWithdrawn(const QString& securityCode)
{
    // Only the flag "N", in either letter case and with surrounding blanks ignored, counts as
    // withdrawn. Any other text, an empty one included, does not.
    return GetParamValue(QStringLiteral("select isactive from securities where security_c = :P0"), {securityCode},
                         {ftString})
               .toString()
               .trimmed()
               .compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
}

// --- the order made from the notice ---

QDateTime TaxOrderExpiry(const QDateTime& created)
{
    // This is 1439 minutes, or 86340 seconds, one minute short of a full day: an order created at
    // 10:00 normally expires at 09:59 the next day.
    return created.addSecs((23 * 60 + 59) * 60);
}

int InsertTaxOrder(const TTaxNotice& notice, const QString& noticeNumber)
{
    int docId = 0;
    InThreadTransaction([&] {
        // The clock is read once, so the document, its creation and execution times and the expiry
        // all start from the same moment.
        const QDateTime now = Clock::now();
        const QString number = GetCounterList()->GetCounter(QStringLiteral("ORDER_NUM"));
        docId = CreateDocument(now, dtOrder, number, TDocStatus::dsEdit, false, true);
        // The descriptor is looked up inside the transaction, so an exception here also undoes the
        // document created just above.
        const int descriptor = OrderEditorFactoryRegistry().GetOrderDescrID(kTaxOrderType);
        // The column list, the values and the field types run in parallel by position in both
        // inserts; a column added to one must be added to all three at the same place.
        ExecParamSQL(QStringLiteral("insert into orders (doc_id, deposit_c, contrag_c, contr_d_id, createdate, "
                                    "execute_dt, expirat_dt, order_desc_id, created_by) values (:P0, :P1, :P2, :P3, "
                                    ":P4, :P5, :P6, :P7, :P8)"),
                     {docId, kDepositoryCode, GetOwnCode(), number, now, now, TaxOrderExpiry(now), descriptor,
                      LoggedInUserId()},
                     {ftInteger, ftString, ftString, ftString, ftDateTime, ftDateTime, ftDateTime, ftInteger,
                      ftInteger});
        // A missing fixation date is bound as a null value. A present one is bound as the start of
        // that day, because the parameter is a date and time.
        ExecParamSQL(QStringLiteral("insert into tax_orders (doc_id, internal_reference, external_reference, "
                                    "action_type, action_name, fixation_date, format, isin, security_code, "
                                    "notification_doc_num) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9)"),
                     {docId, notice.internalReference, notice.externalReference, notice.actionType, notice.actionDesc,
                      notice.fixationDate.isValid() ? QVariant(notice.fixationDate.startOfDay()) : QVariant(),
                      notice.format, notice.isin, notice.securityCode, noticeNumber},
                     {ftInteger, ftString, ftString, ftString, ftString, ftDateTime, ftString, ftString, ftString,
                      ftString});
    });
    // This is reached only when the transaction call returns normally, so an insert that throws
    // leaves no log entry.
    AddChangeLog(docId, LoggedInUserId(), QLatin1String(ChangeLogEvent::CreateDoc));
    return docId;
}

// --- the meeting bulletin ---

QString BulletinSecuritiesStylesheet()
{
    InitStylesheets();
    return Resource(QStringLiteral("BulletinSecurities.xsl"));
}

QString BulletinQuestionsStylesheet()
{
    InitStylesheets();
    return Resource(QStringLiteral("BulletinQuestions.xsl"));
}

QString TransformBulletin(xmlDocPtr bulletin, const QString& stylesheet)
{
    if (!bulletin || !xmlDocGetRootElement(bulletin))
        return QString();
    const TXslStylesheet transformation(stylesheet);
    // The stylesheets name the elements without a namespace, as the bulletin
    // lists them; the depository puts its Document in a namespace.
    const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> input(xmlCopyDoc(bulletin, 1), xmlFreeDoc);
    // The namespaces are stripped from a deep copy, so the caller's bulletin keeps its own.
    DropNamespaces(xmlDocGetRootElement(input.get()));
    xmlDocPtr result = transformation.Transform(input.get());
    // The stylesheets declare windows-1251 output while the view reads text:
    // the result is written out as UTF-8 whatever they declare.
    xmlOutputBufferPtr output = xmlAllocOutputBuffer(nullptr);
    // An HTML result goes through the HTML serialiser, which writes tags such as br the way HTML
    // expects. Other results are dumped from the root element, so no XML declaration is written.
    if (result->type == XML_HTML_DOCUMENT_NODE)
        htmlDocContentDumpFormatOutput(output, result, "UTF-8", 0);
    else
        xmlNodeDumpOutput(output, result, xmlDocGetRootElement(result), 0, 0, "UTF-8");
    xmlOutputBufferFlush(output);
    // The content pointer belongs to the output buffer, so the text has to be copied into html
    // before the buffer is closed.
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(xmlOutputBufferGetContent(output)),
                                           qsizetype(xmlOutputBufferGetSize(output)));
    xmlOutputBufferClose(output);
    xmlFreeDoc(result);
    return html;
}

QString BulletinDeadlineText(const QDateTime& deadline)
{
    return deadline.isValid() ? TaxDateTimeText(deadline) : QString();
}
