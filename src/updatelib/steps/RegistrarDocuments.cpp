#include "updatelib/steps/RegistrarDocuments.h"

#include "updatelib/SchemaProbes.h"
#include "updatelib/SqlNames.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/steps/RegistrationPatterns.h"
#include "updatelib/steps/RegistrationSetSupport.h"
#include "updatelib/steps/StepSupport.h"
#include "updatelib/steps/TransitRegistrationHelpers.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

const char kNotWrittenYet_RegistrarDocuments[] = "@NOT_WRITTEN_YET@";

void widen_RegistrarDocuments(const char* table, const char* column, int length)
{
    ChangeNVarCharColumnLength(QString::fromUtf8(table), QString::fromUtf8(column), length, true);
}

void addColumnGuarded(const char* table, const char* definition)
{
    const QString t = QString::fromUtf8(table);
    const QString d = QString::fromUtf8(definition);
    RunGuarded([&] { AddColumn(t, d); });
}

void dropColumnGuarded(const char* table, const char* column)
{
    const QString t = QString::fromUtf8(table);
    const QString c = QString::fromUtf8(column);
    RunGuarded([&] { DropColumn(t, c); });
}

// The bodies and detail rows of the registrar documents. A table kept from an
// earlier run keeps its rows and gets what it lacks.
void createRegistrarTables()
{
    ExecuteIfNotExists(QStringLiteral(
        "create table pg_InstToDeliver (tranzit_doc_id integer not null, issuer_name varchar(255), "
        "issuer_code varchar(12), issue_code varchar(12), security_type varchar(4), nominal_value double precision, "
        "nom_currency_code varchar(3), state_reg_num varchar(20), state_reg_date timestamp(3), quantity integer, "
        "deal_currency_code varchar(3), deal_amount double precision, based_type varchar(2), "
        "based_type_str varchar(254), based_num varchar(16), based_date timestamp(3), "
        "constraint pg_InstToDeliver$PrimaryKey primary key (tranzit_doc_id))"));
    addColumnGuarded("pg_InstToDeliver", "issue_code varchar(12)");
    widen_RegistrarDocuments("pg_InstToDeliver", "issuer_name", 255);
    widen_RegistrarDocuments("pg_InstToDeliver", "based_type_str", 254);

    ExecuteIfNotExists(QStringLiteral(
        "create table pg_person_dtl_info (tranzit_doc_id integer not null, person_type varchar(1) not null, "
        "person_code varchar(12), account_number varchar(35), owner_type varchar(5), person_name varchar(255), "
        "depo_account varchar(17), firm_or_person varchar(6), reg_org varchar(120), reg_num varchar(20), "
        "date_of_incorporation timestamp(3), date_of_registration timestamp(3), reg_doc_type varchar(120), "
        "doc_type varchar(2), doc_part varchar(35), doc_num varchar(15), who_r_out varchar(35), rat_o_date timestamp(3), "
        "constraint pg_person_dtl_info$PrimaryKey primary key (tranzit_doc_id, person_type))"));
    dropColumnGuarded("pg_person_dtl_info", "doc_type_str");
    dropColumnGuarded("pg_person_dtl_info", "reg_doc_part");
    widen_RegistrarDocuments("pg_person_dtl_info", "doc_part", 35);
    widen_RegistrarDocuments("pg_person_dtl_info", "person_name", 255);
    widen_RegistrarDocuments("pg_person_dtl_info", "who_r_out", 160);

    ExecuteIfNotExists(QStringLiteral(
        "create table pg_client_info (tranzit_doc_id integer not null, client_type varchar(1) not null, "
        "client_id integer not null, agreement_num varchar(15), account varchar(35), client_code varchar(12), "
        "client_name varchar(255), "
        "constraint pg_client_info$PrimaryKey primary key (tranzit_doc_id, client_type, client_id))"));
    addColumnGuarded("pg_client_info", "client_code varchar(12)");
    widen_RegistrarDocuments("pg_client_info", "client_name", 255);

    ExecuteIfNotExists(QStringLiteral(
        "create table pg_ReqForStatement (tranzit_doc_id integer not null, rep_form varchar(1), "
        "issuer_name varchar(255), issuer_code varchar(12), balance_date timestamp(3), start_date timestamp(3), "
        "end_date timestamp(3), security_type varchar(4), nominal_value double precision, nom_currency_code varchar(3), "
        "state_reg_num varchar(20), state_reg_date timestamp(3), issue_code varchar(12), counterparty varchar(255), "
        "based_on varchar(16), accept_date timestamp(3), quantity integer, instr_to_deliver_id varchar(15), "
        "constraint pg_ReqForStatement$PrimaryKey primary key (tranzit_doc_id))"));
    addColumnGuarded("pg_ReqForStatement", "counterparty_code varchar(12)");
    widen_RegistrarDocuments("pg_ReqForStatement", "counterparty", 255);
}

void registerPersons()
{
    InsertRowUnlessPresent(QStringLiteral("person_types"), {QStringLiteral("person_type"), QStringLiteral("description")},
                           {QStringLiteral("5"), SqlLiteral(QStringLiteral("Регистраторы"))}, 1);
    AddColumn(QStringLiteral("PERSONS"), QStringLiteral("SEDPARTICIPANT varchar(1) default 'Y'"));
    ExecuteTolerant(QStringLiteral("Create view q_entrustors_own as SELECT p.* FROM persons p, q_own_code q "
                                   "WHERE Is_Entrustor='Y' or p.person_code = q.own_code"));
    ExecuteIfNotExists(QStringLiteral(
        "create table ContragentAccounts (person_code varchar(12) not null, security_c varchar(12), "
        "account_code varchar(35), account_type varchar(5), "
        "constraint ContragentAccounts$PrimaryKey primary key (person_code))"));
    ExecuteTolerant(QStringLiteral("Create view q_ContragentAccounts as Select * FROM ContragentAccounts"));
}

void addDisplayValue(const QString& group, const QString& value, const QString& text)
{
    InsertRowUnlessPresent(QStringLiteral("display_values"),
                           {QStringLiteral("group_id"), QStringLiteral("field_name"), QStringLiteral("field_value"),
                            QStringLiteral("display_value")},
                           {SqlLiteral(group), SqlLiteral(group), SqlLiteral(value), SqlLiteral(text)}, 3);
}

struct DisplayValue
{
    const char* group;
    const char* value;
    const char* text;
};

const DisplayValue kDisplayValues[] = {
    {"account_type", "01", "Счета владельца"},
    {"account_type", "02", "Счет номинального держателя"},
    {"account_type", "03", "Счет ДУ"},
    {"account_type", "05", "Эмиссионный счет эмитента (для размещения ЦБ)"},
    {"account_type", "06", "Счет эмитента (для выкупа-погашения ЦБ)"},
    {"account_type", "07", "Счет ЦБ неустановленных лиц"},
    {"based_type", "01", "Договор купли-продажи"},
    {"based_type", "02", "Договор передачи в номинальное держание"},
    {"based_type", "03", "Договор вывода из номинального держания"},
    {"based_type", "04", "Договор мены"},
    {"based_type", "05", "Договор дарения"},
    {"based_type", "06", "Договор наследования"},
    {"based_type", "00", "Прочее"},
    {"based_type", "07", "Договор счета депо"},
    {"based_type", "08", "Договор доверительного управления"},
    {"promise_type", "COLI", "Принято в залог"},
    {"promise_type", "COLO", "Передано в залог"},
    {"promise_type", "BLOK", "Заблокировано"},
};

void registerDisplayValues()
{
    ExecuteStatement(QStringLiteral("delete from display_values where group_id = 'account_type' and field_name = 'account_type'"));
    for (const DisplayValue& v : kDisplayValues)
        addDisplayValue(QString::fromUtf8(v.group), QString::fromUtf8(v.value), QString::fromUtf8(v.text));
}

// The longest value of a text column, 0 for an empty table.
int longestValue(const QString& table, const QString& column)
{
    return QueryInt(QStringLiteral("select coalesce(max(length(%1)), 0) from %2").arg(SqlName(column), SqlName(table)));
}

// The report forms' descriptions are held to 90 characters, in place: the
// rows, their key and the codes' comparison without regard to case stay. A
// table that holds a longer description keeps its width, so no text is cut.
void renewReportForms()
{
    const QString table = QStringLiteral("o_rep_forms");
    const QString column = QStringLiteral("description");
    if (longestValue(table, column) <= 90) {
        SetNVarCharColumnLength(table, column, 90, true);
        SetNVarCharColumnLength(table, column, 90, false);
    }

    ExecuteStatement(QStringLiteral("delete from o_rep_forms where order_type = '4RESTR02'"));
    const char* const forms[] = {"Выписка из реестра", "Справка об операциях проведенных по счету",
                                 "Уведомление о проведении операции", "Справка о наличии на счете ценных бумаг"};
    for (int i = 0; i < 4; ++i)
        ExecuteStatement(QStringLiteral("insert into o_rep_forms (rep_form, order_type, description) values ('%1', '4RESTR02', %2)")
                             .arg(i + 1)
                             .arg(SqlLiteral(QString::fromUtf8(forms[i]))));
}

void extendContragents()
{
    // Each column on its own: one that is there already does not keep the
    // others out.
    const char* const columns[] = {
        "f_or_p varchar(1)",      "DOCUM_TYPE varchar(1)",     "DOCUM_SER varchar(35)",
        "DOCUM_NUM varchar(15)",  "WHO_R_OUT varchar(160)",    "RAT_O_DATE timestamp(3)",
        "REGISTR_NUM varchar(20)", "REGIST_DAT timestamp(3)",  "REGIST_ORG varchar(120)",
        "INCORPORATION_DAT timestamp(3)",
    };
    for (const char* column : columns)
        addColumnGuarded("contragents", column);
    widen_RegistrarDocuments("contragents", "docum_ser", 35);
    widen_RegistrarDocuments("contragents", "who_r_out", 160);
}

struct Code
{
    const char* type;
    const char* name;
    int descriptor;
    const char* body;
};

const Code kCodes[] = {
    {"4RESTR01", "Передаточное распоряжение", 88, "pg_InstToDeliver"},
    {"4RESTR02", "Распоряжение на предоставление информации", 89, "pg_ReqForStatement"},
    {"5RESTR03", "Выписка из реестра", 90, ""},
    {"5RESTR04", "Справка по операциям за период", 91, ""},
    {"5RESTR05", "Уведомление о проведении операции", 92, ""},
    {"5RESTR06", "Уведомление (отчет) об отказе в проведении операции", 93, ""},
    {"5RESTR07", "'Счет' и 'Счет фактура'", 94, ""},
    {"4RESTR08", "'Список владельцев' и 'Дивидендная ведомость'", 95, ""},
};

void registerFormats()
{
    const QString active = FlagLiteral(QStringLiteral("order_descriptors"), QStringLiteral("isactive"), true);
    for (const Code& c : kCodes)
        AddOrderCode(QString::fromUtf8(c.type), QString::fromUtf8(c.name), 0, QStringLiteral("TRANZIT"), false);
    for (const Code& c : kCodes)
        InsertRowUnlessPresent(QStringLiteral("order_descriptors"),
                               {QStringLiteral("order_desc_id"), QStringLiteral("order_type_id"), QStringLiteral("template_id"),
                                QStringLiteral("print_form_id"), QStringLiteral("editor_version"),
                                QStringLiteral("isactive"), QStringLiteral("body_table")},
                               {QString::number(c.descriptor), SqlLiteral(QString::fromUtf8(c.type)), QStringLiteral("18"),
                                QStringLiteral("999"), QStringLiteral("1"), active, SqlLiteral(QString::fromUtf8(c.body))},
                               1);
    AddOrderPage(88, QStringLiteral("trz_stnd"), 0);
    AddOrderPage(88, QStringLiteral("Pg_InstToDeliver"), 1);
    AddOrderPage(89, QStringLiteral("trz_stnd"), 0);
    AddOrderPage(89, QStringLiteral("Pg_ReqForStatement"), 1);
}

// The selects feeding the templates: the detail rows of a document's transit row.
QString personSql(const char* personType)
{
    return QStringLiteral("select pi.* from tranzit_docs td inner join pg_person_dtl_info pi on "
                          "td.tranzit_doc_id=pi.tranzit_doc_id where td.doc_id=%d and pi.person_type='%1'")
        .arg(QLatin1String(personType));
}

QString clientSql(const char* clientType)
{
    return QStringLiteral("select ci.* from tranzit_docs td inner join pg_client_info ci on "
                          "td.tranzit_doc_id=ci.tranzit_doc_id where td.doc_id=%d and ci.client_type='%1' "
                          "order by ci.client_id")
        .arg(QLatin1String(clientType));
}

const char kXml4RESTR01[] =
    "select d.doc_num as doc_num, d.doc_date, pg.*, pi.*, ci.* from (((documents as d inner join tranzit_docs as td on "
    "d.doc_id=td.doc_id) inner join pg_InstToDeliver as pg on td.tranzit_doc_id=pg.tranzit_doc_id) inner join "
    "pg_person_dtl_info as pi on td.tranzit_doc_id=pi.tranzit_doc_id) left join pg_client_info as ci on "
    "td.tranzit_doc_id=ci.tranzit_doc_id where td.doc_id=%d";

const char kXml4RESTR02[] =
    "select d.doc_num, d.doc_date, pg.* from (documents as d inner join tranzit_docs as td on d.doc_id=td.doc_id) "
    "inner join pg_ReqForStatement as pg on td.tranzit_doc_id=pg.tranzit_doc_id where td.doc_id=%d";

struct Template_RegistrarDocuments
{
    const char* name;
    const char* sqlId;
    const char* text;
};

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";

// In the order they are stored; the two roots begin with the XML declaration.
const Template_RegistrarDocuments kTemplates[] = {
    {"instruction_to_deliver", "",
     "<instruction_to_deliver version=\"1\"><#TEMPLATE name=HEADER node=header relationship=CHILD><#TEMPLATE "
     "name=PG_SENDER><#TEMPLATE name=PG_RECEIVER><#TEMPLATE name=PG_SENDER_CLIENT><#TEMPLATE "
     "name=PG_RECEIVER_CLIENT><#TEMPLATE name=PG_DELIVER_INFO node=deliver_info relationship=CHILD "
     "table=pg_InstToDeliver><#TEMPLATE name=PG_BASED_ON node=based_on relationship=CHILD><comments></comments>"
     "</instruction_to_deliver>"},
    {"PG_SENDER", "xmlpgSender",
     "<sender><#TEMPLATE name=PG_PERSON_DTL_INFO node=sender filter=\"person_type==S\" relationship=CHILD "
     "table=pg_person_dtl_info></sender>"},
    {"PG_RECEIVER", "xmlpgReceiv",
     "<receiver><#TEMPLATE name=PG_PERSON_DTL_INFO node=receiver filter=\"person_type==R\" relationship=CHILD "
     "table=pg_person_dtl_info></receiver>"},
    {"PG_PERSON_DTL_INFO", "",
     "<#TEMPLATE name=4RESTR01_AN node=account_number relationship=CHILD filter=\"account_number!=\" "
     "prevfilter=TRUE><#owner_type tag=account_type><#person_name tag=name><#depo_account "
     "tag=depo_contract><#firm_or_person><#TEMPLATE name=PG_PERSON_REG_DTL prevfilter=TRUE>"},
    {"4RESTR01_AN", "",
     "<account_number><#TEMPLATE name=4RESTR01_AN_AID node=AcctID relationship=CHILD prevfilter=TRUE>"
     "</account_number>"},
    {"4RESTR01_AN_AID", "", "<AcctID><#account_number tag=Id></AcctID>"},
    {"PG_PERSON_REG_DTL", "",
     "<#TEMPLATE name=PG_PERSON_REG filter=\"firm_or_person==firm\" prevfilter=TRUE node=registration_details "
     "relationship=CHILD><#TEMPLATE name=PG_PERSON_DOC filter=\"firm_or_person==person\" prevfilter=TRUE "
     "node=document relationship=CHILD>"},
    {"PG_PERSON_REG", "",
     "<registration_details><#reg_org><#reg_num><#date_of_incorporation type=DATE><#date_of_registration "
     "type=DATE><#doc_part tag=reg_doc_part><#reg_doc_type></registration_details>"},
    {"PG_PERSON_DOC", "",
     "<document><#reg_doc_type tag=doc_type attribute=Code fieldname=doc_type><#doc_part><#doc_num><#who_r_out>"
     "<#rat_o_date type=DATE></document>"},
    {"PG_SENDER_CLIENT", "xmlpgSendCli",
     "<sender_client_info><#TEMPLATE name=PG_CLIENT_INFO node=sender_client_info filter=\"client_type==S\" "
     "relationship=CHILD table=pg_client_info key=client_id></sender_client_info>"},
    {"PG_RECEIVER_CLIENT", "xmlpgReceCli",
     "<receiver_client_info><#TEMPLATE name=PG_CLIENT_INFO node=receiver_client_info filter=\"client_type==R\" "
     "relationship=CHILD table=pg_client_info key=client_id></receiver_client_info>"},
    {"PG_CLIENT_INFO", "",
     "<#agreement_num><#TEMPLATE name=PG_ACCOUNT node=account relationship=CHILD><#client_name tag=name><#TEMPLATE "
     "name=PG_SUB_CLIENT_INFO prevfilter=TRUE nexttoend=TRUE node=client_info relationship=CHILD>"},
    {"PG_SUB_CLIENT_INFO", "",
     "<client_info><#TEMPLATE name=PG_CLIENT_INFO prevfilter=TRUE table=pg_client_info key=client_id></client_info>"},
    {"PG_ACCOUNT", "", "<account><#TEMPLATE name=PG_ACCTID node=AcctID relationship=CHILD wherekeys=TRUE></account>"},
    {"PG_ACCTID", "", "<AcctID><#account tag=Id></AcctID>"},
    {"PG_DELIVER_INFO", "xmlpgDeliver",
     "<deliver_info><#issuer_name tag=issuer><#TEMPLATE name=PG_SECURITY node=security relationship=CHILD><#quantity "
     "type=NUMBER><#deal_amount type=NUMBER attribute=Ccy fieldname=deal_currency_code></deliver_info>"},
    {"PG_SECURITY", "",
     "<security><#security_type><#nominal_value type=NUMBER attribute=Ccy fieldname=nom_currency_code>"
     "<#state_reg_num><#state_reg_date type=DATE></security>"},
    {"PG_BASED_ON", "",
     "<based_on><#based_type_str tag=based_type attribute=Code fieldname=based_type><#based_num><#based_date "
     "type=DATE></based_on>"},
    {"request_for_statement", "",
     "<request_for_statement version=\"1\"><#TEMPLATE name=HEADER node=header relationship=CHILD><#TEMPLATE "
     "name=PG_DEPONENT><#TEMPLATE name=PG_STATEMENT node=statement_type relationship=CHILD><comments></comments>"
     "</request_for_statement>"},
    {"PG_DEPONENT", "xmlpgDeponen",
     "<deponent><#TEMPLATE name=PG_PERSON_DTL_INFO node=deponent filter=\"person_type==D\" relationship=CHILD "
     "table=pg_person_dtl_info></deponent>"},
    {"PG_STATEMENT", "xml4RESTR02",
     "<statement_type><#TEMPLATE name=PG_RQ1 filter=\"rep_form==1\" node=statement_of_holdings relationship=CHILD "
     "table=pg_ReqForStatement><#TEMPLATE name=PG_RQ2 filter=\"rep_form==2\" node=statement_of_transactions "
     "relationship=CHILD table=pg_ReqForStatement><#TEMPLATE name=PG_RQ3 filter=\"rep_form==3\" node=confirmation "
     "relationship=CHILD table=pg_ReqForStatement><#TEMPLATE name=PG_RQ4 filter=\"rep_form==4\" "
     "node=statement_of_availability relationship=CHILD table=pg_ReqForStatement></statement_type>"},
    {"PG_RQ1", "",
     "<statement_of_holdings><#issuer_name tag=issuer><#balance_date type=DATE></statement_of_holdings>"},
    {"PG_RQ2", "",
     "<statement_of_transactions><#issuer_name tag=issuer><#start_date type=DATE><#end_date type=DATE>"
     "</statement_of_transactions>"},
    {"PG_RQ3", "",
     "<confirmation><#issuer_name tag=issuer><#TEMPLATE name=PG_SECURITY node=security relationship=CHILD>"
     "<#counterparty><#based_on><#TEMPLATE name=4RESTR02_AD node=accept_date relationship=CHILD><#quantity "
     "type=NUMBER><#instr_to_deliver_id></confirmation>"},
    {"4RESTR02_AD", "", "<accept_date><#accept_date type=DATE tag=Dt></accept_date>"},
    {"PG_RQ4", "",
     "<statement_of_availability><#issuer_name tag=issuer><#balance_date type=DATE><#TEMPLATE name=PG_SECURITY "
     "node=security relationship=CHILD><#quantity type=NUMBER></statement_of_availability>"},
    {"statement_of_holdings", "", ""},
    {"statement_of_transactions", "", ""},
    {"confirmation", "", ""},
    {"register_of_shareholders", "", ""},
    {"invoice", "", ""},
    {"statement_of_rejected_transaction", "", ""},
};

void storeTemplates_RegistrarDocuments()
{
    UpsertSqlText(QStringLiteral("xmlpgSender"), personSql("S"));
    UpsertSqlText(QStringLiteral("xmlpgReceiv"), personSql("R"));
    UpsertSqlText(QStringLiteral("xmlpgDeponen"), personSql("D"));
    UpsertSqlText(QStringLiteral("xmlpgSendCli"), clientSql("S"));
    UpsertSqlText(QStringLiteral("xmlpgReceCli"), clientSql("R"));
    UpsertSqlText(QStringLiteral("xmlpgDeliver"),
                  QStringLiteral("select de.* from tranzit_docs td inner join pg_InstToDeliver de on "
                                 "td.tranzit_doc_id=de.tranzit_doc_id where td.doc_id=%d"));
    UpsertSqlText(QStringLiteral("xml4RESTR01"), QString::fromUtf8(kXml4RESTR01));
    UpsertSqlText(QStringLiteral("xml4RESTR02"), QString::fromUtf8(kXml4RESTR02));

    for (const Template_RegistrarDocuments& t : kTemplates) {
        const QString name = QString::fromUtf8(t.name);
        QString text = QString::fromUtf8(t.text);
        if (name == QLatin1String("instruction_to_deliver") || name == QLatin1String("request_for_statement"))
            text.prepend(QString::fromUtf8(kXmlDeclaration));
        UpsertXmlTemplate(name, text, 1, QString::fromUtf8(t.sqlId));
    }

    const struct
    {
        const char* name;
        int descriptor;
    } bindings[] = {
        {"instruction_to_deliver", 88}, {"request_for_statement", 89},
        {"statement_of_holdings", 90},  {"statement_of_transactions", 91},
        {"confirmation", 92},           {"statement_of_rejected_transaction", 93},
        {"invoice", 94},                {"register_of_shareholders", 95},
    };
    for (const auto& b : bindings)
        SetDescriptorXmlTemplateV1(QString::fromUtf8(b.name), b.descriptor);

    AddSqlLink(88, QStringLiteral("xml4RESTR01"), QStringLiteral("XML"), 0);
    AddSqlLink(89, QStringLiteral("xml4RESTR02"), QStringLiteral("XML"), 0);
}

void registerPrintForms()
{
    const struct
    {
        int form;
        const char* type;
    } forms[] = {{27, "4RESTR02"}, {28, "4RESTR01"}, {29, "5RESTR05"}, {37, "5RESTR03"}, {38, "5RESTR04"}, {39, "5RESTR06"}};
    for (const auto& f : forms) {
        InsertRowUnlessPresent(QStringLiteral("rpt_templates"), {QStringLiteral("print_form_id")}, {QString::number(f.form)}, 1);
        ExecuteStatement(QStringLiteral("update order_descriptors set print_form_id = %1 where order_type_id = %2 and order_desc_id<100")
                             .arg(f.form)
                             .arg(SqlLiteral(QString::fromUtf8(f.type))));
    }
}

// The import and export bookkeeping of the registrar documents. Tables kept
// from an earlier run keep their rows.
void createExchangeTables()
{
    ExecuteIfNotExists(QStringLiteral("create table pg_imports (doc_id integer not null, folder_name varchar(255))"));
    ExecuteIfNotExists(QStringLiteral("create unique index pk_pg_imports on pg_imports (doc_id)"));
    ExecuteIfNotExists(QStringLiteral("create table pg_exports (doc_id integer not null, file_id integer, "
                                      "mes_type varchar(12) not null, status varchar(1) not null)"));
    ExecuteIfNotExists(QStringLiteral("create unique index pk_pg_exports on pg_exports (doc_id, mes_type)"));
}

// The list query of a registrar category: the documents of the listed types
// at work, through their current transit row.
QString categorySql(const QStringList& types)
{
    QStringList literals;
    for (const QString& t : types)
        literals << SqlLiteral(t);
    return QStringLiteral("select d.doc_id, d.doc_date, d.doc_status, d.doc_num, t.CONTRAGENT_CODE, "
                          "t.RECIPIENT_DELIV_TIME, ds.description, od.order_type_id, oc.order_name "
                          "from documents d inner join tranzit_docs t on t.doc_id = d.doc_id "
                          "inner join order_descriptors od on od.order_desc_id = t.order_desc_id "
                          "inner join doc_status ds on ds.doc_status = d.doc_status "
                          "inner join order_codes oc on oc.order_type_id = od.order_type_id "
                          "where d.doc_type = 'TRANZIT' and od.order_type_id in (%1) "
                          "and t.is_current = 'Y'")
        .arg(literals.join(QStringLiteral(", ")));
}

void registerCategories()
{
    const struct
    {
        int id;
        int parent;
        const char* caption;
        int sort;
        QStringList types;
    } categories[] = {
        {60, 50, "Марвет КВБ. Документооборот регистратора", 80,
         {QStringLiteral("4RESTR01"), QStringLiteral("4RESTR02"), QStringLiteral("5RESTR03"), QStringLiteral("5RESTR04"),
          QStringLiteral("5RESTR05"), QStringLiteral("5RESTR06"), QStringLiteral("5RESTR07"), QStringLiteral("4RESTR08")}},
        {63, 60, "Распоряжения", 90, {QStringLiteral("4RESTR01"), QStringLiteral("4RESTR02")}},
        {64, 60, "Отчеты", 100,
         {QStringLiteral("5RESTR03"), QStringLiteral("5RESTR04"), QStringLiteral("5RESTR05"), QStringLiteral("5RESTR06"),
          QStringLiteral("5RESTR07")}},
    };
    for (const auto& c : categories) {
        InsertRowUnlessPresent(QStringLiteral("doc_categories"),
                               {QStringLiteral("doc_category_id"), QStringLiteral("parent_category_id"),
                                QStringLiteral("caption"), QStringLiteral("sql_str"), QStringLiteral("sort_order"),
                                QStringLiteral("doc_type")},
                               {QString::number(c.id), QString::number(c.parent), SqlLiteral(QString::fromUtf8(c.caption)),
                                SqlLiteral(categorySql(c.types)), QString::number(c.sort), SqlLiteral(QStringLiteral("TRANZIT"))},
                               1);
        AddTransitDocListColumnsWithType(c.id);
    }
}

struct Check_RegistrarDocuments
{
    int descriptor;
    const char* variant;
    const char* field;
    const char* caption;
};

const Check_RegistrarDocuments kChecks_RegistrarDocuments[] = {
    {88, "1", "issuer_code", "Код эмитента"},
    {88, "1", "issue_code", "Код ЦБ"},
    {88, "1", "quantity", "Количество ЦБ"},
    {88, "1", "r_person_code", "Код получателя"},
    {88, "1", "s_person_code", "Код отправителя"},
    {88, "1", "r_owner_type", "Тип счета получателя"},
    {88, "1", "s_owner_type", "Тип счета отправителя"},
    {88, "1", "based_type", "Вид договора"},
    {88, "1", "based_num", "Номер договора"},
    {89, "1", "d_person_code", "Код зарегистрированного лица"},
    {89, "1", "d_owner_type", "Тип счета зарегистрированного лица"},
    {89, "1", "balance_date", "Дата на конец опердня"},
    {89, "2", "d_person_code", "Код зарегистрированного лица"},
    {89, "2", "d_owner_type", "Тип счета зарегистрированного лица"},
    {89, "2", "start_date", "Дата начала периода"},
    {89, "2", "end_date", "Дата конца периода"},
    {89, "3", "d_person_code", "Код зарегистрированного лица"},
    {89, "3", "d_owner_type", "Тип счета зарегистрированного лица"},
    {89, "3", "counterparty", "Контрагента по сделке"},
    {89, "3", "issuer_code", "Код эмитента"},
    {89, "3", "issue_code", "Код ЦБ"},
    {89, "3", "quantity", "Количество ЦБ"},
    {89, "4", "d_person_code", "Код зарегистрированного лица"},
    {89, "4", "d_owner_type", "Тип счета зарегистрированного лица"},
    {89, "4", "issuer_code", "Код эмитента"},
    {89, "4", "balance_date", "Дата на конец опердня"},
    {89, "4", "issue_code", "Код ЦБ"},
    {89, "4", "quantity", "Количество ЦБ"},
};

void registerChecks()
{
    const QString required = FlagLiteral(QStringLiteral("order_checks"), QStringLiteral("required"), true);
    for (const Check_RegistrarDocuments& c : kChecks_RegistrarDocuments)
        InsertRowUnlessPresent(QStringLiteral("order_checks"),
                               {QStringLiteral("ORDER_DESC_ID"), QStringLiteral("VARIANT"), QStringLiteral("FIELD_NAME"),
                                QStringLiteral("REQUIRED"), QStringLiteral("LENGTH"), QStringLiteral("CAPTION")},
                               {QString::number(c.descriptor), SqlLiteral(QString::fromUtf8(c.variant)),
                                SqlLiteral(QString::fromUtf8(c.field)), required, QStringLiteral("0"),
                                SqlLiteral(QString::fromUtf8(c.caption))},
                               3);
    const QString notWritten = QString::fromUtf8(kNotWrittenYet_RegistrarDocuments);
    UpsertSqlText(QStringLiteral("4RESTR01_chk"), notWritten);
    UpsertSqlText(QStringLiteral("4RESTR02_chk"), notWritten, QStringLiteral("rep_form"));
    AddSqlLink(88, QStringLiteral("4RESTR01_chk"), QStringLiteral("CHK"), 0);
    AddSqlLink(89, QStringLiteral("4RESTR02_chk"), QStringLiteral("CHK"), 0);
}

void extendSecurities()
{
    addColumnGuarded("securities", "security_type varchar(4)");
    addColumnGuarded("securities", "state_reg_date timestamp(3)");
    dropColumnGuarded("securities", "issuer_category");
    addDisplayValue(QStringLiteral("security_type"), QStringLiteral("ORDN"), QStringLiteral("Обыкновенные"));
    addDisplayValue(QStringLiteral("security_type"), QStringLiteral("PREF"), QStringLiteral("Привилегированные"));
}

void addStatus(const QString& status, const QString& description)
{
    InsertRowUnlessPresent(QStringLiteral("doc_status"),
                           {QStringLiteral("doc_status"), QStringLiteral("description"), QStringLiteral("filtered")},
                           {SqlLiteral(status), SqlLiteral(description), QStringLiteral("1")}, 1);
}

// The participants of the transit exchange and the requisite paths the checks
// of transit XML documents look for.
void registerTransitParticipants()
{
    ExecuteIfNotExists(QStringLiteral("create table tranzit_contragents (person_code varchar(12) not null, certificates text, "
                                      "accounts text, constraint tranzit_contragents$PrimaryKey primary key (person_code))"));
    const char* const columns[] = {"name varchar(254)",         "check_type_name varchar(1)", "ogrn varchar(13)",
                                   "person_type varchar(4)",    "check_type_doc varchar(1)",
                                   "tranzit_contragent_id integer", "owner_type varchar(8)"};
    for (const char* column : columns)
        AddColumn(QStringLiteral("tranzit_contragents"), QString::fromUtf8(column));
    dropColumnGuarded("tranzit_contragents", "inn");
    AllowZeroLengthForTable(QStringLiteral("tranzit_contragents"));
    ExecuteIfNotExists(QStringLiteral("create table tc_rel_prd (tranzit_contragents_id integer not null, person_doc_id integer not null, "
                                      "constraint tc_rel_prd$PrimaryKey primary key (tranzit_contragents_id, person_doc_id))"));
    ExecuteIfNotExists(QStringLiteral("create table tranzit_check_reqv (check_reqv_id integer generated by default as identity, "
                                      "root_name varchar(140), reqv_path varchar(254), "
                                      "constraint tranzit_check_reqv$PrimaryKey primary key (check_reqv_id))"));
    ExecuteStatement(QStringLiteral("delete from tranzit_check_reqv"));
    const char* const roots[] = {"instruction_to_deliver", "request_for_statement", "statement_of_holdings",
                                 "statement_of_transactions", "statement_of_confirmed_transaction"};
    for (const char* root : roots)
        ExecuteStatement(QStringLiteral("insert into tranzit_check_reqv (root_name) values (%1)")
                             .arg(SqlLiteral(QString::fromUtf8(root).toUpper())));
}

} // namespace

void RegisterRegistrarDocuments()
{
    createRegistrarTables();
    registerPersons();
    registerDisplayValues();
    renewReportForms();
    extendContragents();
    registerFormats();
    storeTemplates_RegistrarDocuments();
    registerPrintForms();

    ExecuteTolerant(QStringLiteral("drop view v_tranzit_certs"));
    ExecuteStatement(QStringLiteral("create view v_tranzit_certs as SELECT tfd.tranzit_doc_id, ifs.key_id FROM tranzit_files_dtl tfd "
                                    "left outer join imp_files_signs ifs ON tfd.file_id = ifs.file_id WHERE ifs.person_code is null"));

    const QString notWritten = QString::fromUtf8(kNotWrittenYet_RegistrarDocuments);
    UpsertSqlText(QStringLiteral("report_4R02"), notWritten);
    UpsertSqlText(QStringLiteral("report_4R01"), notWritten);
    AddSqlLink(89, QStringLiteral("report_4R02"), QStringLiteral("RPT"), 0);
    AddSqlLink(88, QStringLiteral("report_4R01"), QStringLiteral("RPT"), 0);

    createExchangeTables();
    registerCategories();
    registerChecks();
    AllowZeroLengthForTable(QStringLiteral("pg_InstToDeliver"));
    AllowZeroLengthForTable(QStringLiteral("pg_ReqForStatement"));
    extendSecurities();
    addStatus(QStringLiteral("RECPR"), QStringLiteral("Получено от отправителя и распечатано"));
    registerTransitParticipants();

    for (const char* column : {"store_in_kvb varchar(1)", "encrypted varchar(1)", "delivery_timed_out varchar(1)",
                               "max_delivery_time timestamp(3)"})
        AddColumn(QStringLiteral("tranzit_files_dtl"), QString::fromUtf8(column));

    addStatus(QStringLiteral("RECEIVEDERR"), QStringLiteral("Получено с ошибками"));
    addStatus(QStringLiteral("DELIVERERR"), QStringLiteral("Доставлено с ошибками"));
    InsertRowUnlessPresent(QStringLiteral("doc_types"),
                           {QStringLiteral("doc_type"), QStringLiteral("description"), QStringLiteral("filtered")},
                           {SqlLiteral(QStringLiteral("TRZTERR")), SqlLiteral(QStringLiteral("Неудачный прием транзитного пакета")),
                            QStringLiteral("0")},
                           1);
}
