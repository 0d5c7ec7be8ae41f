/*
 * Supplies print forms with what the document's XML does not hold itself. Fixed tables map a
 * document type to the paths of its amounts, and the writers pass those paths on to have the words
 * added to the file in place. Names are looked up in the database by the codes found in the XML
 * and set as attributes on the same nodes. Two further writers produce whole files: one groups
 * dictionary rows into elements, the other takes a stored covering letter and extends it with
 * sides, signers and a transfer agent. The path helpers at the top serve the name lookups.
 */
#include "documents/manager/PrintFormData.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/text/StrUtils.h"
#include "documents/files/StoredFiles.h"
#include "documents/ports/WorkingDays.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLFileUtils.h"

#include <libxml/tree.h>

#include <QMap>

#include <memory>

namespace {

// One row of the table below: the order types that share the same set of amount paths.
struct TOrderAmounts
{
    QStringList Types;
    QList<TAmountPath> Paths;
};

// The search stops at the first row that holds the type, so a type belongs in one row only; in a
// second row its paths would never be reached. Types are compared exactly, which is why 18/GET and
// 18/4 can lead to different paths. These paths begin with the Document element, unlike the
// transit paths further down.
const QList<TOrderAmounts> kOrderAmounts = {
    {{"10", "16", "16/1"}, {{"Document/MF010/securities/security/security_q", 3}}},
    {{"18/GET"}, {{"Document/MF18G/sum_required", 4}, {"Document/MF18G/securities/security/security_q", 3}}},
    {{"18/Y", "18/Z", "18/4", "18/5", "18/54"}, {{"Document/MF018/securities/security/security_q", 3}}},
    {{"19/4", "19/5"},
     {{"Document/MF190/pay_sum", 4}, {"Document/MF190/cash_amount", 3},
      {"Document/MF190/securities/security/security_q", 3}}},
    {{"20", "20/2"}, {{"Document/MF020/securities/security/security_q", 3}}},
    {{"85"}, {{"Document/MF030/securities/security/security_q", 3}}},
    {{"35", "35/1", "35/2", "37"}, {{"Document/MF035/security_q", 3}}},
    {{"36", "36/2", "36/35", "38", "38/1"}, {{"Document/MF036/security_q", 3}}},
};

// The transit counterpart carries no words format per path, because its writer uses format 3 for
// the whole list.
struct TTransitAmounts
{
    QStringList Types;
    QStringList Paths;
};

// The same rule holds here: the first row containing the type wins. A type with amounts in several
// branches, such as 5CUST03, lists each branch separately, since a path describes one fixed chain
// of elements.
const QList<TTransitAmounts> kTransitAmounts = {
    {{"4RESTR01", "4RESTR39"}, {"transaction/quantity/units", "transaction/settlement_amount/amount"}},
    {{"4RESTR02"},
     {"statement/quantity/units", "confirmation/transaction/quantity/units",
      "confirmation/transaction/settlement_amount/amount"}},
    {{"5RESTR03"}, {"security_balance/total/units", "security_balance/blocked/quantity/units"}},
    {{"5RESTR04"},
     {"security_transactions/opening_balance/units", "security_transactions/closing_balance/units",
      "security_transactions/transactions/transaction/quantity/units",
      "security_transactions/transactions/transaction/settlement_amount/amount"}},
    {{"5RESTR05"},
     {"transaction_processing/transaction/quantity/units", "transaction_processing/transaction/settlement_amount/amount"}},
    {{"5RESTR06"},
     {"rejected_transaction/transaction_processing/transaction/quantity/units",
      "rejected_transaction/transaction_processing/transaction/settlement_amount/amount"}},
    {{"5RESTR09"},
     {"registered_shareholders/security_balance/total/units",
      "registered_shareholders/security_balance/blocked/quantity/units"}},
    {{"4CUST01", "4CUST10"}, {"transaction/quantity/units"}},
    {{"5CUST03", "5CUST04", "5CUST06"},
     {"security_balance/security/nominal_value/amount", "security_balance/total/units",
      "security_balance/blocked/quantity/units", "security_transactions/transactions/transaction/quantity/units",
      "security_transactions/transactions/transaction/settlement_amount/amount",
      "security_transactions/transactions/processing_info/quantity/units",
      "security_transactions/security/nominal_value/quantity/units", "security_transactions/opening_balance/units",
      "security_transactions/closing_balance/units",
      "rejected_transaction/transaction_processing/transaction/quantity/units",
      "rejected_transaction/transaction_processing/settlement_amount/amount",
      "rejected_transaction/transaction_processing/processing_info/quantity/units",
      "rejected_transaction/transaction_processing/transaction/settlement_amount/amount"}},
    {{"3FMQ01", "3FMQ02"}, {"statement/quantity/units"}},
    {{"3FMQ03", "3FMQ04"},
     {"transaction/quantity/units", "transaction/settlement_amount/amount", "trade_info/deal_price/amount"}},
    {{"3FMQ05", "3FMQ07", "3FMQ09"}, {"transaction_processing/transaction/quantity/units"}},
    {{"3FMQ06"}, {"rejected_transaction/transaction_processing/transaction/quantity/units"}},
    {{"3FMQ08"},
     {"security_balance/total/units", "sub_account_balance/security_balance/total/units",
      "sub_account_balance/security_balance/blocked/quantity/units"}},
    {{"3FMQ10"}, {"list_of_accounts/security_balance/total/units"}},
};

QString NodeName(xmlNodePtr node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

QString NodeText(xmlNodePtr node)
{
    // libxml2 returns a newly allocated copy that the caller must release with xmlFree, so the
    // text is converted to a QString first. For an element the content includes the text of its
    // descendants.
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

// Every element at the path below the root, each path element one child level.
QList<xmlNodePtr> ElementsAt(xmlNodePtr root, const QString& path)
{
    // The search goes down one level per path element and keeps all matches, in document order.
    // For securities/security/scnd_part with two security elements of one part each, the levels
    // hold 1, 2 and then 2 nodes. A null root yields an empty list.
    QList<xmlNodePtr> level = {root};
    for (const QString& name : path.split(QLatin1Char('/'))) {
        QList<xmlNodePtr> next;
        for (xmlNodePtr parent : level)
            for (xmlNodePtr child = parent ? parent->children : nullptr; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE && NodeName(child) == name)
                    next << child;
        // Once a level is empty the remaining names find nothing either, so a broken path ends as
        // an empty list and not as an error.
        level = next;
    }
    return level;
}

xmlNodePtr FirstAt(xmlNodePtr root, const QString& path)
{
    // Takes the first match in document order, or null when the path leads nowhere; callers must
    // test the result before reading the node.
    const QList<xmlNodePtr> found = ElementsAt(root, path);
    return found.isEmpty() ? nullptr : found.first();
}

// The value of the first row of the statement (the code bound), empty without one.
QVariant Lookup(const QString& sql, const QString& code)
{
    return GetParamValue(sql, {code});
}

// Sets the name on each node at the path by looking up the node's own text as a person code. The
// column becomes part of the statement text, so it has to be a fixed name from the code, while the
// person code is bound. One query runs per node, even when codes repeat.
void AddPersonName(TXMLDocHelper& xml, xmlNodePtr root, const QString& path, const QString& column,
                   const QString& missing, bool onlyFound)
{
    for (xmlNodePtr node : ElementsAt(root, path)) {
        const QVariant name = Lookup(QStringLiteral("select %1 from persons where person_code = :P0").arg(column),
                                     NodeText(node).trimmed());
        // An unknown code is handled in two ways: with onlyFound the node stays without the
        // attribute, otherwise it gets the replacement text, which may be empty.
        if (name.isNull() && onlyFound)
            continue;
        xml.AddAttribute(node, QStringLiteral("name"), name.isNull() ? missing : name.toString());
    }
}

// Control characters blanked; the DOM escapes the rest itself.
QString CleanText(const QString& text)
{
    return XmlUnescape(XmlTextClean(text, false));
}

} // namespace

QList<TAmountPath> OrderAmountPaths(const QString& orderType)
{
    // An unlisted type falls through to the empty list, which the writer below treats as nothing
    // to do.
    for (const TOrderAmounts& row : kOrderAmounts)
        if (row.Types.contains(orderType))
            return row.Paths;
    return {};
}

QStringList TransitAmountPaths(const QString& orderType)
{
    for (const TTransitAmounts& row : kTransitAmounts)
        if (row.Types.contains(orderType))
            return row.Paths;
    return {};
}

// Groups the paths by words format, since one call handles one format. For 19/4 the map holds
// format 3 with cash_amount and security_q and format 4 with pay_sum, which makes two calls,
// format 3 first.
void AddOrderAmountsInWords(const QString& fileName, const QString& orderType)
{
    // The paths of one words format go together.
    QMap<int, QStringList> byFormat;
    for (const TAmountPath& path : OrderAmountPaths(orderType))
        byFormat[path.WordsFormat] << QString::fromUtf8(path.Path);
    // Source and target are the same file, so the second call starts from the result of the first
    // and the additions of both formats end up together.
    for (auto it = byFormat.cbegin(); it != byFormat.cend(); ++it)
        AddAmountsInWords(fileName, fileName, it.value(), it.key());
}

void AddTransitAmountsInWords(const QString& fileName, const QString& orderType)
{
    const QStringList paths = TransitAmountPaths(orderType);
    // A type without paths leaves the file untouched, because no call is made at all.
    if (!paths.isEmpty())
        AddAmountsInWords(fileName, fileName, paths, 3);
}

// Changes only the tree in memory; saving it is left to the caller. Each document type has its own
// branch, and other types pass through unchanged. The branches differ in what an unknown code
// leaves behind: -1 for the debtor of a 2200, an empty name for the sides of a 2201, and no
// attribute for the buyers of a 2204.
void AddPrintNames(TXMLDocHelper& xml, const QString& orderType)
{
    xmlNodePtr root = xml.Root();
    const QString type = orderType.toUpper();
    if (type == QLatin1String("2200")) {
        AddPersonName(xml, root, QStringLiteral("debtor/code"), QStringLiteral("name"), QStringLiteral("-1"), false);
        // Every letter_code gets the attribute, with a text for code 5 and an empty value for the
        // others, so a form can rely on its presence.
        for (xmlNodePtr letter : ElementsAt(root, QStringLiteral("letter_code")))
            xml.AddAttribute(letter, QStringLiteral("name"),
                             NodeText(letter).trimmed() == QLatin1String("5")
                                 ? QStringLiteral("индивидуальные заявки Покупателей")
                                 : QString());
        // Only the first security code is looked up. When the view has no row for it, neither
        // attribute is added.
        if (xmlNodePtr security = FirstAt(root, QStringLiteral("credi_sec/kvb_code"))) {
            const std::unique_ptr<TKVBQuery> found = OpenParamQuery(
                QStringLiteral("select short_name, state_regi from v_securities where security_c = :P0"),
                {NodeText(security).trimmed()});
            if (!found->IsEmpty()) {
                xml.AddAttribute(security, QStringLiteral("name"), CleanText(found->FBNS(QStringLiteral("short_name"))));
                xml.AddAttribute(security, QStringLiteral("state_regi"),
                                 CleanText(found->FBNS(QStringLiteral("state_regi"))));
            }
        }
    } else if (type == QLatin1String("2201")) {
        for (const char* path : {"seller/dep_code", "buyer/dep_code"})
            AddPersonName(xml, root, QString::fromUtf8(path), QStringLiteral("name"), QString(), false);
        QDate date;
        // The date element takes precedence, and datetime is read only when no date element
        // exists. From 2024-03-05 10:15:00 just the day 2024-03-05 is kept. Text in another format
        // gives an invalid date, and the date attribute is then left out below.
        if (xmlNodePtr node = FirstAt(root, QStringLiteral("header/doc_date/date")))
            date = QDate::fromString(NodeText(node).trimmed(), QStringLiteral("yyyy-MM-dd"));
        else if (xmlNodePtr node = FirstAt(root, QStringLiteral("header/doc_date/datetime")))
            date = QDateTime::fromString(NodeText(node).trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss")).date();
        if (date.isValid()) {
            // The day depends only on the document date, so it is worked out once and given to
            // every second part.
            const QString second = WorkingDays().NextWorkingDay(date).toString(QStringLiteral("yyyy-MM-dd"));
            for (xmlNodePtr part : ElementsAt(root, QStringLiteral("securities/security/scnd_part")))
                xml.AddAttribute(part, QStringLiteral("scnd_part_date"), second);
        }
    } else if (type == QLatin1String("2204")) {
        // The last argument skips codes without a person, so a missing attribute here means that
        // the lookup found nothing.
        AddPersonName(xml, root, QStringLiteral("buyer_limits/buyer_limit/buyer_code"), QStringLiteral("short_name"),
                      QString(), true);
    }
}

void WriteDictsXML(const QString& fileName, const QString& schemaType, const QString& version)
{
    // Both values are needed for the versioned view. With only one of them the general view is
    // read and nothing is bound, which has to match the parameter list passed with the query.
    const bool ofVersion = !schemaType.isEmpty() && !version.isEmpty();
    const QString dictionaries =
        ofVersion ? QStringLiteral("select partad_dict_id as field_name, partad_code as field_value, partad_name as "
                                   "display_value from v_partad_dicts_version where in_use = 'Y' and base_kvb_code = 'N' "
                                   "and schema_type = :P0 and version = :P1 ")
                  : QStringLiteral("select partad_dict_id as field_name, partad_code as field_value, partad_name as "
                                   "display_value from v_partad_dicts where in_use = 'Y' and base_kvb_code = 'N' ");
    // The column names come from the first select, so the later ones need no aliases. Union drops
    // identical rows, and the ordering by field_name keeps the rows of one dictionary together,
    // which the loop below depends on.
    const QString sql =
        dictionaries
        + QStringLiteral("union select 'COUNTRIES' as field_name, country_code as field_value, short_name as display_value "
                         "from countries "
                         "union select 'RRPD', code, description from depo_reregistration_dtls_code "
                         "union select 'PLST', code, description from depo_place_of_settlement_type "
                         "union select 'INPR', code, description from depo_initiating_party_role "
                         "union select 'STTT', code, description from depo_settlement_transaction_type "
                         "order by field_name");
    const std::unique_ptr<TKVBQuery> rows =
        OpenParamQuery(sql, ofVersion ? QVariantList{schemaType, version} : QVariantList{});
    TXMLDocHelper xml;
    xml.PrepareBlank(QStringLiteral("zelt_dicts"));
    xmlNodePtr dict = nullptr;
    QString current;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString name = rows->FBNS(QStringLiteral("field_name"));
        // A new element starts whenever the name changes, so rows named COUNTRIES, COUNTRIES, INPR
        // give two elements with two items and one. The test for null opens the first element even
        // if its name is empty. Without the ordering in the query a dictionary would be split over
        // several elements.
        if (!dict || name != current) {
            dict = xml.AppendChild(xml.Root(), QStringLiteral("dict"));
            xml.AddAttribute(dict, QStringLiteral("name"), name.toUpper());
            // The name is remembered as read, not in upper case, because the next row is compared
            // in its raw form.
            current = name;
        }
        xmlNodePtr item = xml.AppendChild(dict, QStringLiteral("item"), rows->FBNS(QStringLiteral("display_value")));
        xml.AddAttribute(item, QStringLiteral("name"), rows->FBNS(QStringLiteral("field_value")));
    }
    xml.SaveToFile(fileName, true);
}

bool WriteCoveringLetterXML(int docId, const QString& fileName)
{
    // The highest file id stands for the newest letter. Without a letter max gives null, which
    // converts to 0 and ends the method before the file is written.
    const int letter = GetParamValue(QStringLiteral("select max(file_id) from doc_file where relation_type in "
                                                    "('CVR_LET', 'CVR_L_IN') and doc_id = :P0"),
                                     {docId})
                           .toInt();
    if (letter < 1)
        return false;
    // The stored letter goes to the target file first; it is then loaded from there, extended and
    // saved over itself. A failure in between can therefore leave the plain letter under that
    // name.
    SaveStoredFile(letter, fileName, true, true);
    // Both sign queries share this part, including :P0 for the document, so each of them must bind
    // the document id first.
    const QString signsOf = QStringLiteral(
        "from tranzit_docs td join tranzit_files_dtl tfd on td.tranzit_doc_id = tfd.tranzit_doc_id "
        "join imp_files_signs ifs on tfd.file_id = ifs.file_id where td.doc_id = :P0 and td.is_current = 'Y' ");
    QList<QPair<QString, QString>> signers;
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select ifs.surname, ifs.organization_name ") + signsOf + QStringLiteral("and ifs.person_code is null"),
        {docId});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString surname = rows->FBNS(QStringLiteral("surname"));
        const QString organization = rows->FBNS(QStringLiteral("organization_name"));
        // Signers are kept once per surname, in order of first appearance, with the organization
        // of the last row read. Rows A/X, B/Y, A/Z give A with Z, then B with Y.
        auto same = std::find_if(signers.begin(), signers.end(), [&](const auto& s) { return s.first == surname; });
        if (same != signers.end())
            same->second = organization;
        else
            signers << qMakePair(surname, organization);
    }
    // This sign is picked by its person code and negative number, whereas the signers above have
    // no person code. Without such a sign the key is an empty string.
    const QString depositoryKey =
        GetParamValue(QStringLiteral("select ifs.key_id ") + signsOf
                          + QStringLiteral("and ifs.sign_no < 0 and ifs.person_code = :P1"),
                      {docId, QStringLiteral("KVB000000000")})
            .toString();
    // The left joins keep the row when one side has no matching contragent, so the name of the
    // other side is still available.
    const std::unique_ptr<TKVBQuery> sides = OpenParamQuery(
        QStringLiteral("select tc1.name as originator_name, tc2.name as receipient_name from tranzit_docs td "
                       "left join tranzit_contragents tc1 on td.originator_code = tc1.person_code "
                       "left join tranzit_contragents tc2 on td.recipient_code = tc2.person_code "
                       "where td.doc_id = :P0 and td.is_current = 'Y'"),
        {docId});
    TXMLDocHelper xml;
    // The setting concerns parsing, so it has to come before the load.
    xml.SetValidateOnParse(false);
    xml.LoadFromFile(fileName, true);
    xmlNodePtr root = xml.Root();
    if (xmlNodePtr originator = xml.NodeByName(root, QStringLiteral("ORIGINATOR/CONTRAGENT"))) {
        xml.AddAttribute(originator, QStringLiteral("name"), sides->FBNS(QStringLiteral("originator_name")));
        // The first signer appears twice, as attributes of the originator and as the first CERT,
        // while the others appear only as CERT elements. Without signers neither the attributes
        // nor CERTS are added.
        if (!signers.isEmpty()) {
            xml.AddAttribute(originator, QStringLiteral("surname"), signers.first().first);
            xml.AddAttribute(originator, QStringLiteral("organization_name"), signers.first().second);
            xmlNodePtr certs = xml.AppendChild(originator, QStringLiteral("CERTS"));
            for (const auto& signer : signers) {
                xmlNodePtr cert = xml.AppendChild(certs, QStringLiteral("CERT"));
                xml.AppendChild(cert, QStringLiteral("SURNAME"), signer.first);
                xml.AppendChild(cert, QStringLiteral("ORGANIZATION_NAME"), signer.second);
            }
        }
    }
    if (xmlNodePtr recipient = xml.NodeByName(root, QStringLiteral("RECIPIENT/CONTRAGENT")))
        xml.AddAttribute(recipient, QStringLiteral("name"), sides->FBNS(QStringLiteral("receipient_name")));
    xmlNodePtr doc = xml.NodeByName(root, QStringLiteral("DOC"), 0, true);
    // The agent block is added only when the attribute is exactly YES; a letter without a DOC
    // element goes on to be saved without it.
    if (doc && xml.AttrText(doc, QStringLiteral("TRANSFER_AGENT_CONTRACT")) == QLatin1String("YES")) {
        xmlNodePtr agent = xml.AppendChild(xml.AppendChild(root, QStringLiteral("TRANSFER_AGENT")),
                                           QStringLiteral("CONTRAGENT"));
        // The same code selects the sign in the key query above, so the two must be changed
        // together, or the key would belong to another person.
        xml.AppendChild(agent, QStringLiteral("CONTRAGENT_CODE"), QStringLiteral("KVB000000000"));
        xml.AppendChild(xml.AppendChild(xml.AppendChild(agent, QStringLiteral("CERTS")), QStringLiteral("CERT")),
                        QStringLiteral("KEY_ID"), depositoryKey);
    }
    xml.SaveToFile(fileName, true);
    return true;
}
