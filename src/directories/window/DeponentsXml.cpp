/*
 * Builds the deponents' XML by walking nested queries: deponents, then each one's accounts, then
 * an account's sections, then a section's bank accounts. Each level opens its own dataset with the
 * codes read one level up and hands the XML node it created down as the parent for the next.
 * Container elements are created before it is known whether they will have content, and the empty
 * ones are dropped in one pass just before saving.
 */
#include "directories/window/DeponentsXml.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "xml/XMLDocHelper.h"

#include <QDateTime>
#include <QString>

namespace {

QVariant Value(const TDataSet& query, const char* field)
{
    return query.FieldByName(QString::fromLatin1(field)).Value();
}

QString Text_DeponentsXml(const TDataSet& query, const char* field)
{
    return query.FieldByName(QString::fromLatin1(field)).AsString();
}

// The rows are looked up by person, account and section together, so the person code is carried
// down from the top loop although the account already names the section. The bank_accounts element
// exists even when the query returns nothing, and RemoveEmptyNodes clears it later.
void AppendBankAccounts(TXMLDocHelper& xml, xmlNodePtr section, const QString& person, const QString& account,
                        const QString& sectionCode)
{
    xmlNodePtr bankAccounts = xml.AppendChild(section, QStringLiteral("bank_accounts"));
    const auto rows = OpenParamQuery(QStringLiteral("select number, currency, bic, owner_code\r\n"
                                                    "from pay_order_accounts\r\n"
                                                    "where person_code = :P0\r\n"
                                                    "  and account_code = :P1\r\n"
                                                    "  and section_code = :P2"),
                                     {person, account, sectionCode});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        xmlNodePtr item = xml.AppendChild(bankAccounts, QStringLiteral("bank_account_dtls"));
        xml.AppendChild(item, QStringLiteral("account_num"), Value(*rows, "number"));
        xml.AppendChild(item, QStringLiteral("currency"), Value(*rows, "currency"));
        xml.AppendChild(item, QStringLiteral("BIC"), Value(*rows, "bic"));
        xml.AppendChild(item, QStringLiteral("account_holder"), Value(*rows, "owner_code"));
    }
}

// Expects the account dataset to stand on the record to write and does not move it, as the
// caller's loop does that. The account code is taken as text once, for the sections query and for
// the bank accounts below each section.
void AppendAccount(TXMLDocHelper& xml, xmlNodePtr client, const QString& person, const TDataSet& account)
{
    xmlNodePtr node = xml.AppendChild(client, QStringLiteral("account_dtls"));
    const QString accountCode = Text_DeponentsXml(account, "account_code");
    xml.AppendChild(node, QStringLiteral("account_type"), Value(account, "account_type"));
    xml.AppendChild(node, QStringLiteral("account_id"), Value(account, "account_code"));
    xmlNodePtr sections = xml.AppendChild(node, QStringLiteral("sections"));
    const auto rows = OpenParamQuery(
        QStringLiteral("select section_type, section_code, section_id from sections where account_code = :P0"),
        {accountCode});
    for (rows->First(); !rows->Eof(); rows->Next()) {
        xmlNodePtr section = xml.AppendChild(sections, QStringLiteral("section_dtls"));
        xml.AppendChild(section, QStringLiteral("sec_type"), Value(*rows, "section_type"));
        xml.AppendChild(section, QStringLiteral("sec_c"), Value(*rows, "section_code"));
        xml.AppendChild(section, QStringLiteral("sec_id"), Value(*rows, "section_id"));
        AppendBankAccounts(xml, section, person, accountCode, Text_DeponentsXml(*rows, "section_code"));
    }
    xmlNodePtr document = xml.AppendChild(node, QStringLiteral("account_document"));
    xml.AppendChild(document, QStringLiteral("doc_name"), Value(account, "AGR_NAME"));
    xml.AppendChild(document, QStringLiteral("doc_num"), Value(account, "AGR_NUM"));
    const TField& date = account.FieldByName(QStringLiteral("AGR_DATE"));
    // The doc_date element is created inside the condition, so an account with no agreement date
    // gets no element instead of a meaningless date.
    if (!date.IsNull())
        xml.SetISODate(xml.AppendChild(document, QStringLiteral("doc_date")), date.AsDateTime().date());
}

} // namespace

bool DeponentsXmlExportAllowed()
{
    // The join counts deponent and account pairs, so one deponent with three accounts gives 3; the
    // test needs no more than whether the count is above zero.
    return GetParamValue(QStringLiteral("select count(*) from q_deponents d join accounts a on d.person_code = "
                                        "a.person_code"),
                         {})
               .toLongLong()
           > 0;
}

void WriteDeponentsXml(const QString& fileName)
{
    TXMLDocHelper xml;
    xml.PrepareBlank(QStringLiteral("CLIENTS_KVB"));
    xmlNodePtr root = xml.Root();
    const auto deponents = OpenParamQuery(QStringLiteral("select person_c\r\nfrom q_deponents"), {});
    for (deponents->First(); !deponents->Eof(); deponents->Next()) {
        const QString person = Text_DeponentsXml(*deponents, "person_c");
        const auto accounts = OpenParamQuery(QStringLiteral("select account_type, account_code, AGR_NAME, AGR_DATE, "
                                                            "AGR_NUM\r\nfrom accounts where person_code = :P0"),
                                             {person});
        // This check comes before the client node is created, because client_kvb also gets a code
        // and would therefore not be an empty element to remove.
        if (accounts->IsEmpty())
            continue;
        xmlNodePtr client = xml.AppendChild(root, QStringLiteral("client_kvb"));
        xml.AppendChild(client, QStringLiteral("code"), person);
        for (accounts->First(); !accounts->Eof(); accounts->Next())
            AppendAccount(xml, client, person, *accounts);
    }
    // Has to run after the whole tree is built and before the save, since sections, bank_accounts
    // and fields with no value are appended without checks.
    xml.RemoveEmptyNodes();
    xml.SaveToFile(fileName, true);
}
