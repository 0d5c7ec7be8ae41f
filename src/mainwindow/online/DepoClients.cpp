#include "mainwindow/online/DepoClients.h"

#include "core/data/DBLib.h"
#include "core/data/ZeltTrans.h"
#include "mainwindow/ports/OnlineInformation.h"
#include "xml/XMLDocHelper.h"
#include "xml/XMLPathUtils.h"
#include "xml/XmlNames.h"

const QString kDepoClientsSelect = QStringLiteral(
    "select dc.*, c.short_name as cntry_desc from \"#depo_clients\" dc left outer join countries c on c.country_code = dc.cntry");

void PrepareDepoClientsTable()
{
    ExecuteSQL(QStringLiteral(
        "create temporary table if not exists \"#depo_clients\" (kvbcode varchar(12), name varchar(120), "
        "longname varchar(254), inn varchar(12), prsntp varchar(10), prsntpname varchar(10), cntry varchar(20), "
        "ogrn varchar(20), regdt timestamp(3), ordercrdt timestamp(3), orderlstdt timestamp(3), w8txregdt timestamp(3), "
        "w8txexpdt timestamp(3), w9txregdt timestamp(3), w9txexpdt timestamp(3), chapt3stat varchar(100), "
        "chapt4stat varchar(100))"));
    ExecuteSQL(QStringLiteral("delete from \"#depo_clients\""));
}

namespace {

// Every client element of a page: "depoClntDtls" inside "depoClntDtls".
void CollectClients(xmlNode* node, QList<xmlNode*>& clients)
{
    for (xmlNode* child = FirstChildElement(node); child; child = NextElement(child)) {
        if (NodeName(child) == QLatin1String("depoClntDtls") && node->type == XML_ELEMENT_NODE
            && NodeName(node) == QLatin1String("depoClntDtls"))
            clients << child;
        else
            CollectClients(child, clients);
    }
}

void InsertPage(const QString& xml)
{
    TXMLDocHelper doc;
    doc.SetValidateOnParse(false);
    doc.LoadFromString(xml);
    if (!doc.LoadWithoutErrors())
        throw Exception(doc.ParseError().Reason);
    QList<xmlNode*> clients;
    CollectClients(doc.Root(), clients);
    const auto text = [&doc](xmlNode* client, const char* name) {
        return ReadNodeText(doc, QString::fromLatin1(name), 0, client);
    };
    const auto date = [&doc](xmlNode* client, const char* name) {
        return ReadNodeDate(doc, QString::fromLatin1(name), client);
    };
    for (xmlNode* client : clients) {
        const QString type = text(client, "prsnTp");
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

} // namespace

int FetchDepoClients(IOnlineInformation& service, const QString& clientCode)
{
    PrepareDepoClientsTable();
    bool lastPage = false;
    for (int page = 1; !lastPage; ++page)
        InsertPage(service.GetDepoClients(clientCode, page, lastPage));
    InThreadTransaction([] {
        ExecuteSQL(QStringLiteral("delete from deponent_clients"));
        ExecuteSQL(QStringLiteral(
            "insert into deponent_clients (code, short_name, f_or_p, country_code, client_date, anket_reg_date, "
            "anket_change_date, w8tx_reg_date, w8tx_end_date, request_date) select kvbcode, name, case prsntp when '1' "
            "then 'LEGL' when '2' then 'INDV' else null end, cntry, regdt, ordercrdt, orderlstdt, w8txregdt, w8txexpdt, "
            "now() from \"#depo_clients\""));
    });
    return GetValue(QStringLiteral("select count(*) from \"#depo_clients\"")).toInt();
}

QString DepoClientsConditions(const TDepoClientsFilter& filter, QVariantList& values)
{
    QString sql;
    const auto param = [&values](const QVariant& value) {
        values << value;
        return QStringLiteral(":f%1").arg(values.size() - 1);
    };
    const std::pair<const char*, const QString*> contains[] = {
        {"kvbcode", &filter.Code}, {"name", &filter.Name}, {"ogrn", &filter.Ogrn}, {"inn", &filter.Inn},
        {"cntry", &filter.Country}};
    for (const auto& [column, value] : contains)
        if (!value->trimmed().isEmpty())
            sql += QStringLiteral("and dc.%1 like '%' || %2 || '%' ").arg(QLatin1String(column), param(value->trimmed()));
    if (!filter.PersonType.isEmpty())
        sql += QStringLiteral("and dc.prsntp = %1 ").arg(param(filter.PersonType));
    for (const TClientDateBounds& range : filter.Dates) {
        const QString column = QStringLiteral("dc.") + range.Column.toLower();
        if (range.From.isValid() && range.To.isValid())
            sql += QStringLiteral("and %1 between %2 and %3 ").arg(column, param(range.From), param(range.To));
        else if (range.From.isValid())
            sql += QStringLiteral("and %1 >= %2 ").arg(column, param(range.From));
        else if (range.To.isValid())
            sql += QStringLiteral("and %1 <= %2 ").arg(column, param(range.To));
    }
    return sql;
}
