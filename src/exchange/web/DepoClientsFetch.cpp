/*
 * Loads the list of clients from the web service and replaces deponent_clients with it.
 * FetchDepoClients asks the callback for page after page, and each page's XML is parsed and
 * inserted into a temporary table of the connection. Once the last page is in, one transaction
 * empties the permanent table and refills it by a single insert from the temporary one. The calls
 * must therefore stay on one connection, as another would not see the temporary table.
 */
#include "exchange/web/DepoClientsFetch.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"

#include <QDateTime>

namespace {

QString ElementName_DepoClientsFetch(const xmlNode* node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

// Every client element of a page: "depoClntDtls" inside "depoClntDtls".
void CollectClients_DepoClientsFetch(xmlNode* node, QList<xmlNode*>& clients)
{
    // Only a "depoClntDtls" directly inside another one is a client. The outer one has a parent of
    // a different name, so it is searched rather than collected; a collected client is not
    // searched further.
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (ElementName_DepoClientsFetch(child) == QLatin1String("depoClntDtls") && node->type == XML_ELEMENT_NODE
            && ElementName_DepoClientsFetch(node) == QLatin1String("depoClntDtls"))
            clients << child;
        else
            CollectClients_DepoClientsFetch(child, clients);
    }
}

void InsertPage_DepoClientsFetch(const QString& xml)
{
    TXMLDocHelper doc;
    doc.SetValidateOnParse(false);
    doc.LoadFromString(xml);
    // A page that does not parse raises the parser's reason before any of its clients is inserted,
    // and the permanent table is still untouched then.
    if (!doc.LoadWithoutErrors())
        throw Exception(doc.ParseError().Reason);
    QList<xmlNode*> clients;
    CollectClients_DepoClientsFetch(doc.Root(), clients);
    // Both helpers read relative to the given client element, so a value is not picked up from its
    // neighbour.
    const auto text = [&doc](xmlNode* client, const char* name) {
        return ReadNodeText(doc, QString::fromLatin1(name), 0, client);
    };
    const auto date = [&doc](xmlNode* client, const char* name) {
        return ReadNodeDate(doc, QString::fromLatin1(name), client);
    };
    // Columns, placeholders, values and types below match by position, 17 of each; a new column
    // has to be added at the same place in all four lists.
    for (xmlNode* client : clients) {
        const QString type = text(client, "prsnTp");
        // The code is stored as received beside its display name: "1" and "2" get a name, while a
        // code such as "3" is kept with an empty one.
        const QString typeName = type == QLatin1String("1")   ? QStringLiteral("Юр. лицо")
                                 : type == QLatin1String("2") ? QStringLiteral("Физ. лицо")
                                                              : QString();
        // Every value is bound: the service's texts never become SQL.
        ExecParamSQL(QStringLiteral("insert into \"#depo_clients\" (kvbcode, name, longname, inn, prsntp, prsntpname, "
                                    "cntry, ogrn, regdt, ordercrdt, orderlstdt, w8txregdt, w8txexpdt, w9txregdt, "
                                    "w9txexpdt, chapt3stat, chapt4stat) values (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, "
                                    ":P8, :P9, :P10, :P11, :P12, :P13, :P14, :P15, :P16)"),
                     {text(client, "kvbCode"), text(client, "name"), text(client, "longName"), text(client, "inn"), type,
                      typeName, text(client, "cntry"), text(client, "ogrn"), date(client, "regDt"),
                      date(client, "orderCrDt"), date(client, "orderLstDt"), date(client, "w8txRegDt"),
                      date(client, "w8txExpDt"), date(client, "w9txRegDt"), date(client, "w9txExpDt"),
                      text(client, "chapt3Stat"), text(client, "chapt4Stat")},
                     {ftString, ftString, ftString, ftString, ftString, ftString, ftString, ftString, ftDate, ftDate,
                      ftDate, ftDate, ftDate, ftDate, ftDate, ftString, ftString});
    }
}

// The stored person kind of each rule, as an expression over prsntp.
QString PersonKindSql_DepoClientsFetch(TPersonKindRule rule)
{
    // The rules part only on other codes: for "3" the first stores null and the second INDV. A
    // missing code behaves the same way, because a comparison with null is not true and falls to
    // the else branch.
    switch (rule) {
    case TPersonKindRule::LeglIndvOrNone:
        return QStringLiteral("case prsntp when '1' then 'LEGL' when '2' then 'INDV' else null end");
    case TPersonKindRule::LeglElseIndv:
        return QStringLiteral("case when prsntp = '1' then 'LEGL' else 'INDV' end");
    }
    return QStringLiteral("null");
}

} // namespace

void PrepareDepoClientsTable()
{
    ExecuteSQL(QStringLiteral(
        "create temporary table if not exists \"#depo_clients\" (kvbcode varchar(12), name varchar(120), "
        "longname varchar(254), inn varchar(12), prsntp varchar(10), prsntpname varchar(10), cntry varchar(20), "
        "ogrn varchar(20), regdt timestamp(3), ordercrdt timestamp(3), orderlstdt timestamp(3), w8txregdt timestamp(3), "
        "w8txexpdt timestamp(3), w9txregdt timestamp(3), w9txexpdt timestamp(3), chapt3stat varchar(100), "
        "chapt4stat varchar(100))"));
    // The temporary table outlives a fetch on the same connection, so rows of an earlier one must
    // go or they would be counted and copied again.
    ExecuteSQL(QStringLiteral("delete from \"#depo_clients\""));
}

int FetchDepoClients(const TDepoClientsPage& page, TPersonKindRule rule)
{
    PrepareDepoClientsTable();
    bool lastPage = false;
    // The callback sets lastPage while its argument is being evaluated, so the last page is still
    // inserted before the loop ends. It has to set the flag at some point, as nothing else but an
    // exception stops the loop.
    for (int number = 1; !lastPage; ++number)
        InsertPage_DepoClientsFetch(page(number, lastPage));
    // Delete and insert stand or fall together, so a failed insert brings the old list back. In
    // PostgreSQL now() is the transaction's start time, which gives all rows the same
    // request_date.
    InThreadTransaction([rule] {
        ExecuteSQL(QStringLiteral("delete from deponent_clients"));
        ExecuteSQL(QStringLiteral("insert into deponent_clients (code, short_name, f_or_p, country_code, client_date, "
                                  "anket_reg_date, anket_change_date, w8tx_reg_date, w8tx_end_date, request_date) "
                                  "select kvbcode, name, ")
                   + PersonKindSql_DepoClientsFetch(rule)
                   + QStringLiteral(", cntry, regdt, ordercrdt, orderlstdt, w8txregdt, w8txexpdt, now() "
                                    "from \"#depo_clients\""));
    });
    // Counted from the temporary table, which still holds what was just copied.
    return GetValue(QStringLiteral("select count(*) from \"#depo_clients\"")).toInt();
}
