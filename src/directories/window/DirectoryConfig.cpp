/*
 * Describes the directories as data and derives from that data the SQL, filters and layout their
 * windows use. A fixed table holds one row per directory type, found by the type's number, and the
 * functions taking a row read its kind, source, flags and columns instead of testing for
 * particular directories, apart from a few write rules. Columns that the source does not supply
 * are added to the select as null placeholders. The last functions are independent helpers that
 * build a parent filter, place a nested window and turn column percentages into pixels.
 */
#include "directories/window/DirectoryConfig.h"

#include <algorithm>
#include <map>

namespace {


// The table's texts are Cyrillic, so the bytes have to be decoded as UTF-8; a Latin-1 conversion
// would garble the captions.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The trailing parameters have defaults, so a plain directory is described by its first seven
// values, while one with yes/no columns but no XML hint has to pass an empty hint to reach them.
// The vectors are taken by value and moved into the row.
TDirectoryConfig Row_DirectoryConfig(TDirectoryType type, const QString& caption, TDirectorySourceKind kind, const QString& source,
                     const QString& indexField, const QString& keyField, std::vector<TDirectoryColumnDef> columns,
                     unsigned extras = 0, const QString& xmlHint = QString(), std::vector<TYesNoColumnDef> yesNo = {})
{
    TDirectoryConfig row;
    row.type = type;
    row.caption = caption;
    row.kind = kind;
    row.source = source;
    row.indexField = indexField;
    row.keyField = keyField;
    row.columns = std::move(columns);
    row.extras = extras;
    row.xmlHint = xmlHint;
    row.yesNo = std::move(yesNo);
    return row;
}

// One row per type, in the order of the types.
std::vector<TDirectoryConfig> MakeTable()
{
    // DirectoryConfig uses the type's number as an index into this list, so the position of a row
    // matters more than the type written in it. Leaving a type out or adding a row in the wrong
    // place would give every later type its neighbour's configuration, and nothing here compares
    // the two.
    std::vector<TDirectoryConfig> rows;
    // Holds the place of a type that has no configuration, so that the rows after it keep their
    // index.
    const auto unknown = [&](TDirectoryType type) { rows.push_back(Row_DirectoryConfig(type, {}, dskUnknown, {}, {}, {}, {})); };
    // A plugin row carries no caption, source or columns, just flags and a hint, and
    // DirectorySelectText returns an empty text for it.
    const auto plugin = [&](TDirectoryType type, unsigned extras = 0, const char* xmlHint = "") {
        rows.push_back(Row_DirectoryConfig(type, {}, dskPlugin, {}, {}, {}, {}, extras, S(xmlHint)));
    };

    unknown(dtNone);
    // The issuer_short_name column is backed by the dxIssuerNames flag, which makes
    // DirectorySelectText add it to the select as a null varchar(254).
    rows.push_back(Row_DirectoryConfig(dtSecurities, S("Ценные бумаги"), dskTable, S("securities"), S("security_id"), S("security_id"),
                    {{S("SECURITY_C"), S("Код ц.б."), 20},
                     {S("state_regi"), S("Рег. номер / № реш. форм. имущ. пула"), 20},
                     {S("SHORT_NAME"), S("Краткое наименование/Индивидуальное обозначение ИСУ"), 40},
                     {S("rts_code"), S("Код РТС"), 10},
                     {S("isin_code"), S("ISIN"), 10},
                     {S("registrator_code"), S("Код Регистратора"), 20},
                     {S("type_nd"), S("Тип НД"), 20},
                     {S("date_begin_nd"), S("Дата вступления в силу типа НД"), 20},
                     {S("sec_type_07"), S("Группа ценных бумаг"), 10},
                     {S("issuer_code"), S("Код Эмитента/УК (для инв.паев)"), 20},
                     {S("issuer_short_name"), S("Наименование эмитента/УК (для инв.паев)"), 50},
                     {S("dc"), S("Центр распространения данных"), 10}},
                    dxTwoHeaderRows | dxIssuerNames));
    rows.push_back(Row_DirectoryConfig(dtCountries, S("Страны"), dskTable, S("Countries"), S("COUNTRY_CODE"), S("COUNTRY_CODE"),
                    {{S("COUNTRY_CODE"), S("Код страны (альфа 2)"), 20},
                     {S("country_code_a3"), S("Код страны (альфа 3)"), 20},
                     {S("country_code_num"), S("Цифровой код"), 20},
                     {S("SHORT_NAME"), S("Краткое наименование"), 40}}));
    rows.push_back(Row_DirectoryConfig(dtCurrencies, S("Валюты"), dskTable, S("Currencies"), S("CURRENCY_CODE"), S("CURRENCY_CODE"),
                    {{S("CURRENCY_CODE"), S("Код валюты"), 3},
                     {S("central_bank_code"), S("Цифровой код по ОКВ"), 3},
                     {S("NAME"), S("Наименование"), 60}}));
    rows.push_back(Row_DirectoryConfig(dtRegions, S("Регионы"), dskTable, S("Regions"), S("REGION_CODE"), S("REGION_CODE"),
                    {{S("REGION_CODE"), S("Код региона"), 20},
                     {S("COUNTRY_CODE"), S("Код страны"), 20},
                     {S("NAME"), S("Наименование"), 60}}));
    // The rows are ordered by PERSON_CODE but identified by person_id, which is why
    // DirectoryWriteKey has a case of its own for this type.
    rows.push_back(Row_DirectoryConfig(dtDeponents, S("Клиенты КВБ"), dskTable, S("q_deponents"), S("PERSON_CODE"), S("person_id"),
                    {{S("PERSON_CODE"), S("Код клиента"), 27},
                     {S("RTS_CODE"), S("Код РТС"), 20},
                     {S("SHORT_NAME"), S("Наименование"), 50},
                     {S("dc"), S("Центр распространения данных"), 10}},
                    dxDependedDir | dxXmlExport,
                    S("Выгрузка в формат xml данных контрагентов в КВБ из справочника: счетов, разделов, "
                      "банковских реквизитов для ППП")));
    // managing_attorney_lkp is the null column added for dxAttorneyLookup; the stored value behind
    // a new row is managing_attorney, which NewRowDefaults sets to N.
    rows.push_back(Row_DirectoryConfig(dtAccounts, S("Счета"), dskTable, S("accounts"), S("ACCOUNT_CODE"), S("ACCOUNT_CODE"),
                    {{S("ACCOUNT_TYPE"), S("Тип счета"), 10},
                     {S("ACCOUNT_CODE"), S("Счет"), 40},
                     {S("managing_attorney_lkp"), S("Управление Поверенным"), 20}},
                    dxDependedDir | dxAttorneyLookup));
    rows.push_back(Row_DirectoryConfig(dtSections, S("Разделы"), dskTable, S("sections"), S("SECTION_CODE"), S("SECTION_CODE"),
                    {{S("SECTION_TYPE"), S("Тип раздела"), 20},
                     {S("SECTION_CODE"), S("Раздел"), 40},
                     {S("section_id"), S("Идентификатор раздела"), 40}}));
    rows.push_back(Row_DirectoryConfig(dtBases, S("Наименование оснований"), dskSql, S("select * from Bases"), S("BASE"), S("BASE"),
                    {{S("BASE"), S("Основание"), 100}}));
    // The closing pair ties the displayed clr_client_member_calc to clr_client_member. The first
    // name is what DirectorySelectText adds to the select; the second is the column NewRowDefaults
    // fills with N for a new client.
    rows.push_back(Row_DirectoryConfig(dtClients, S("Клиенты и инвесторы"), dskTable, S("q_clients"), S("PERSON_ID"), S("PERSON_CODE"),
                    {{S("PERSON_CODE"), S("Код клиента (инвестора)"), 30},
                     {S("SHORT_NAME"), S("Наименование"), 70},
                     {S("clr_client_member_calc"), S("Клиент участника клиринга"), 30},
                     {S("Client_Law"), S("Код клиента участника клиринга"), 100}},
                    dxDependedDir, {},
                    {{S("clr_client_member_calc"), S("clr_client_member")}}));
    plugin(dtEntrustors);
    rows.push_back(Row_DirectoryConfig(dtKRVHSections, S("Разделы КРВХ"), dskTable, S("sections"), {}, S("SECTION_CODE"),
                    {{S("ACCOUNT_CODE"), S("Счёт"), 50}, {S("SECTION_CODE"), S("Раздел"), 50}},
                    dxHideEdit));
    // This statement has to begin with "select ", because the yes/no column is inserted right
    // after that word: the result starts "select cast(null as varchar(3)) as clc_period_calc, oc.*
    // from order_codes".
    rows.push_back(Row_DirectoryConfig(dtPeriods, S("Периоды исполнения поручений"), dskSql,
                    S("select oc.* from order_codes oc inner join order_descriptors od on oc.order_type_id = "
                      "od.order_type_id where oc.doc_type = 'ORDER' and od.isactive = 'Y'and oc.in_use = 'Y'order by "
                      "oc.order_type_id"),
                    S("order_type_id"), S("order_type_id"),
                    {{S("order_type_id"), S("Код типа поручения"), 15},
                     {S("order_name"), S("Название типа поручения"), 50},
                     {S("period"), S("Период исп.(дней)"), 12},
                     {S("hde_def_period"), S("Рек. период исп."), 12},
                     {S("hde_max_period"), S("Макс. период исп."), 12},
                     {S("clc_period_calc"), S("Вычисляемый период исполнения"), 30}},
                    dxTwoHeaderRows | dxNameColumn40 | dxHideAdd | dxHideDel, {},
                    {{S("clc_period_calc"), S("f_calc_exec_period")}}));
    unknown(dtOwnSections);
    plugin(dtContragents, dxXmlExport,
           "Выгрузка в формат xml всех контрагентов в реестрах/депозитариях из справочника");
    rows.push_back(Row_DirectoryConfig(dtTrztAgreement, S("Тексты генеральных соглашений"), dskSql,
                    S("select * from tranzit_agrement_text "), S("agrement_code"), S("agrement_code"),
                    {{S("agrement_code"), S("Код"), 30}, {S("name"), S("Наименование"), 70}},
                    dxAlwaysReadOnly));
    rows.push_back(Row_DirectoryConfig(dtTrztContragents, S("Участники расчетов"), dskTable, S("trzt_contragents"), S("person_code"), {},
                    {{S("person_code"), S("Код депонента"), 30},
                     {S("inn"), S("ИНН / др. код"), 20},
                     {S("short_name"), S("Наименование"), 50}},
                    dxPartialLoad));
    rows.push_back(Row_DirectoryConfig(dtKVB_BankProps, S("Платежные реквизиты КВБ"), dskTable, S("clearing_organizations"),
                    S("proper_cod"), S("proper_cod"),
                    {{S("proper_cod"), S("Код"), 15},
                     {S("currency_c"), S("Валюта"), 15},
                     {S("bank_name"), S("Название банка"), 40},
                     {S("pay_accoun"), S("Номер счета"), 30}},
                    dxAddRequisites));
    // The item editor gives the statement of its rows.
    rows.push_back(Row_DirectoryConfig(dtBankProps, S("Платежные реквизиты"), dskSql, {}, {}, S("bank_prop_id"),
                    {{S("bank_nm"), S("Название банка"), 60},
                     {S("proper_cod"), S("Код реквизитов"), 30},
                     {S("currency_code"), S("Код валюты"), 10},
                     {S("bic"), S("BIC"), 20},
                     {S("account"), S("Счет"), 20}},
                    dxAddRequisites | dxCopy));
    rows.push_back(Row_DirectoryConfig(dtTransform, S("Преобразование форматов"), dskTable, S("transforms"), S("transform_id"),
                    S("transform_id"), {{S("description"), S("Наименование преобразования"), 100}}));
    // Three displayed columns are yes/no placeholders over stored flags. Reading goes through
    // q_registrators, whereas DirectoryWriteTable names persons as the table to write.
    rows.push_back(Row_DirectoryConfig(dtRegistrators, S("Регистраторы"), dskTable, S("q_registrators"), S("person_code"),
                    S("PERSON_CODE"),
                    {{S("PERSON_CODE"), S("Код регистратора"), 30},
                     {S("SHORT_NAME"), S("Наименование"), 70},
                     {S("Agr_of_sign_calc"), S("Участник Соглашения об ЭП"), 30},
                     {S("ta_agreement_calc"), S("ТА договор с КВБ"), 30},
                     {S("via_tacalc"), S("Через трансфер-агента"), 30}},
                    dxDependedDir, {},
                    {{S("ta_agreement_calc"), S("ta_agreement")},
                     {S("via_tacalc"), S("via_ta")},
                     {S("Agr_of_sign_calc"), S("Agr_of_sign")}}));
    rows.push_back(Row_DirectoryConfig(dtIssuers, S("Эмитенты"), dskTable, S("issuers"), S("PERSON_CODE"), S("PERSON_CODE"),
                    {{S("PERSON_CODE"), S("Код эмитента"), 30}, {S("SHORT_NAME"), S("Наименование"), 70}},
                    dxDependedDir));
    // The kind dskNone keeps the type's place in the table and gives no select text, as for the
    // unknown and plugin rows.
    rows.push_back(Row_DirectoryConfig(dtContragentAccounts, {}, dskNone, {}, {}, {}, {}));
    rows.push_back(Row_DirectoryConfig(dtSecurityRegistrator, S("Ценные бумаги"), dskTable, S("Securities"), S("SECURITY_C"),
                    S("SECURITY_C"),
                    {{S("SECURITY_C"), S("Код выпуска"), 20},
                     {S("SHORT_NAME"), S("Наименование"), 60},
                     {S("rts_code"), S("Код РТС"), 20}},
                    dxViewOnly));
    plugin(dtTranzitContragents, dxCertRequest);
    plugin(dtOwnerList, dxOwnerList);
    rows.push_back(Row_DirectoryConfig(dtDistributionCenters, S("Центры распространения данных"), dskTable, S("distribution_centers"),
                    S("distribution_center"), S("distribution_center"),
                    {{S("distribution_center"), S("Код"), 3},
                     {S("person_code"), S("Депозитарный код"), 12},
                     {S("NAME"), S("Наименование"), 64}}));
    unknown(dtXSDTemplates);
    // The two clc_ columns come from the yes/no pairs and are placed before the star, so the
    // statement runs as "select cast(...) as clc_central_contrag, cast(...) as clc_cliring_org, *
    // from rpz_clients".
    rows.push_back(Row_DirectoryConfig(dtRpzClients, S("Клиенты репозитария"), dskSql,
                    S("select * from rpz_clients where in_use = 'Y' order by rpztr_code"), S("rpztr_code"),
                    S("rpztr_code"),
                    {{S("rpztr_code"), S("Репозитарный код "), 20},
                     {S("kvb_code"), S("Депозитарный код"), 20},
                     {S("short_name"), S("Сокращенное наименование/Ф.И.О."), 60},
                     {S("clc_central_contrag"), S("Центральный котрагент"), 20},
                     {S("clc_cliring_org"), S("Клиринговая организация"), 20},
                     {S("rpztr_code_action"), S("Назначение"), 60}},
                    dxHideAdd | dxHideDel, {},
                    {{S("clc_central_contrag"), S("is_ccp")}, {S("clc_cliring_org"), S("is_clearingorg")}}));
    rows.push_back(Row_DirectoryConfig(dtPayOrderAccounts, S("Банковские счета для ППП"), dskTable, S("pay_order_accounts"), S("number"),
                    S("NUMBER"),
                    {{S("NUMBER"), S("Номер"), 40},
                     {S("CURRENCY"), S("Валюта"), 20},
                     {S("BIC"), S("БИК банка"), 40},
                     {S("OWNER_CODE"), S("Код владельца"), 40}}));
    rows.push_back(Row_DirectoryConfig(dtIntermediaries, S("Посредники"), dskTable, S("intermediaries"), S("intm_name"), S("intm_name"),
                    {{S("intm_code"), S("Код Посредника"), 12},
                     {S("intm_depo_code"), S("Код депонента КВБ"), 12},
                     {S("intm_name"), S("Наименование"), 120},
                     {S("intm_ogrn"), S("ОГРН"), 35},
                     {S("intm_inn"), S("ИНН"), 12}}));
    return rows;
}

// Accepts surrounding blanks and a sign, so " 12 " and "-3" pass; an empty text, "1.5" and a
// number beyond 64 bits do not.
bool IsWholeNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

// Doubles inner apostrophes so that the value stays one SQL literal: O'Neil becomes 'O''Neil'. The
// replacement works on a copy because QString::replace changes the string it is called on.
QString Quoted(const QString& value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

const TDirectoryConfig& DirectoryConfig(TDirectoryType type)
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for callers that hold on to it.
    static const std::vector<TDirectoryConfig> table = MakeTable();
    // A number outside the table gets the first row, that of dtNone, so the caller always receives
    // a row and needs no null check.
    if (type < 0 || type >= int(table.size()))
        return table.front();
    return table[size_t(type)];
}

std::vector<std::pair<QString, QString>> NewRowDefaults(TDirectoryType type)
{
    // A type missing from this map has no defaults, and its new row gets an empty list. The flags
    // is_deponent, is_client and is_registrator mark the new record as belonging to the directory
    // it was added in.
    static const std::map<TDirectoryType, std::vector<std::pair<QString, QString>>> defaults = {
        {dtDeponents, {{S("is_deponent"), S("Y")}, {S("dc"), S("KVB")}}},
        {dtAccounts, {{S("managing_attorney"), S("N")}}},
        {dtClients, {{S("is_client"), S("Y")}, {S("clr_client_member"), S("N")}}},
        {dtBankProps, {{S("person_type"), S("DO")}}},
        {dtRegistrators,
         {{S("is_registrator"), S("Y")},
          {S("via_ta"), S("Y")},
          {S("Agr_of_sign"), S("N")},
          {S("ta_agreement"), S("N")},
          {S("SEDPARTICIPANT"), S("N")}}},
    };
    const auto it = defaults.find(type);
    return it == defaults.end() ? std::vector<std::pair<QString, QString>>{} : it->second;
}

// Gathers the placeholder columns first and then joins them to the source in one of two ways:
// after the star for a table, in front of the statement's own columns for a type with its own SQL.
QString DirectorySelectText(const TDirectoryConfig& config)
{
    // The other kinds have no rows to select, so an empty text tells the caller there is no
    // statement.
    if (config.kind != dskTable && config.kind != dskSql)
        return {};
    QStringList added;
    // The typed cast gives the null column a definite type and width in the result; a bare null
    // would leave that to the database.
    for (const TYesNoColumnDef& column : config.yesNo)
        added << QStringLiteral("cast(null as varchar(3)) as %1").arg(column.field);
    if (config.Has(dxAttorneyLookup))
        added << QStringLiteral("cast(null as varchar(100)) as managing_attorney_lkp");
    if (config.Has(dxIssuerNames))
        added << QStringLiteral("cast(null as varchar(254)) as issuer_short_name");
    // For the accounts row this gives "select *, cast(null as varchar(100)) as
    // managing_attorney_lkp from accounts"; with nothing added it is simply "select * from" and
    // the source.
    if (config.kind == dskTable)
        return (QStringList(QStringLiteral("select *")) + added).join(QStringLiteral(", ")) + QStringLiteral(" from ")
               + config.source;
    // A statement of the type's own gets the added columns in front of its own.
    static const QString select = QStringLiteral("select ");
    // A statement that does not begin with "select " is returned as it is, without the added
    // columns, since the place to insert them is not known. An empty source, as in the dtBankProps
    // row, also leaves here unchanged.
    if (added.isEmpty() || !config.source.startsWith(select, Qt::CaseInsensitive))
        return config.source;
    // Inserting at the front avoids having to find where the statement's own column list ends. The
    // rest is cut by the length of the prefix, so the statement's keyword may be in any letter
    // case.
    return select + added.join(QStringLiteral(", ")) + QStringLiteral(", ") + config.source.mid(select.size());
}

QString DirectoryWriteKey(const TDirectoryConfig& config)
{
    // The views of persons have no key of their own; every other source's
    // index field is unique where the source has no unique index.
    switch (config.type) {
    // For deponents this differs from the index field, PERSON_CODE, so sorting by code does not
    // change which column identifies the row being written.
    case dtDeponents:
    case dtClients:
        return QStringLiteral("person_id");
    case dtRegistrators:
        return QStringLiteral("person_code");
    default:
        // May be empty: the dtBankProps and dtKRVHSections rows, for instance, have no index
        // field.
        return config.indexField;
    }
}

QString DirectoryWriteTable(const TDirectoryConfig& config)
{
    // An empty name means that no separate table is given for writing; of all the types,
    // registrators alone get one.
    return config.type == dtRegistrators ? QStringLiteral("persons") : QString();
}

// Pairs fields and values by position and joins them with "and". With fields "a;b", values "5;x"
// and vtInteger the result is "(a=5) and (b='x')". The value type applies to the first field
// alone; the later ones are compared as quoted text, even when they look like numbers.
QString ParentFilterText(const QString& fields, const QString& values, TValType valueType)
{
    const QStringList names = fields.split(QLatin1Char(';'));
    const QStringList parts = values.split(QLatin1Char(';'));
    QString filter;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i).trimmed();
        // Using value() instead of at() gives an empty text when there are fewer values than
        // fields, so the missing one is compared with ''. Values beyond the last field are
        // ignored.
        const QString value = parts.value(i);
        if (i == 0) {
            // An integer field still gets a quoted value when the text is not a whole number, so
            // arbitrary text is not put into the filter unquoted. The number itself is trimmed, as
            // the check tolerates blanks around it.
            const bool bare = valueType == vtInteger && IsWholeNumber(value);
            filter = QStringLiteral("(") + name + QStringLiteral("=") + (bare ? value.trimmed() : Quoted(value))
                     + QStringLiteral(")");
        } else {
            filter += QStringLiteral(" and (") + name + QStringLiteral("=") + Quoted(value) + QStringLiteral(")");
        }
    }
    return filter;
}

// Shifts the new window from its opener by a fiftieth of the screen, so that the opener's edge
// stays visible: on a 1920 by 1080 screen that is 38 pixels right and 21 down. The result is then
// held within the screen.
QPoint NestedWindowPosition(const QRect& opener, const QRect& screen, const QSize& size)
{
    int x = opener.left() + screen.width() / 50;
    int y = opener.top() + screen.height() / 50;
    // The right limit is applied first and the left one last, so a window wider than the screen
    // starts at the left edge and keeps its beginning visible.
    x = std::max(screen.left(), std::min(x, screen.left() + screen.width() - size.width()));
    // Keeps 40 pixels free below the window. On a 1080 pixel screen starting at 0, a window 600
    // high may start no lower than 440, so an opener at 500, shifted to 521, gives 440.
    const int lowest = screen.top() + screen.height() - 40 - size.height();
    // As with the horizontal position, the top limit wins when the window is too tall to fit.
    y = std::max(screen.top(), std::min(y, lowest));
    return {x, y};
}

// Turns a column's percentage of the usable width into pixels, rounding up. A width of 333 at 10
// percent gives (3330 + 99) / 100 = 34. Because each column is rounded on its own, a set adding up
// to 100 percent can be slightly wider than the space: 30 and 70 percent of 333 give 100 and 234,
// one pixel too many.
int DirectoryColumnPixels(int usableWidth, int widthPercent)
{
    // A column without a positive percentage gets width 0, whatever space there is.
    if (widthPercent <= 0)
        return 0;
    // A negative usable width counts as zero, and the added 99 then still divides down to 0.
    return (std::max(0, usableWidth) * widthPercent + 99) / 100;
}
