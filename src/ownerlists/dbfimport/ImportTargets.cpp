/*
 * Holds the one table of staging fields that can be bound, and answers questions about it by
 * walking it from the top. The security classes are kept separately and are also built into the
 * description of sec_class, so a class added to that list appears in the text the user sees. The
 * lists are built on first use and handed out by reference, while the lookups return new strings.
 */
#include "ownerlists/dbfimport/ImportTargets.h"

#include <vector>

// The list is a static inside the function, so it is ready whenever ImportTargets needs it for its
// own first call, whichever of the two is asked for first.
const QStringList& ImportSecurityClasses()
{
    static const QStringList classes{QStringLiteral("SHAR"), QStringLiteral("BOND"), QStringLiteral("MFUN"),
                                     QStringLiteral("RDRP")};
    return classes;
}

// The order of the entries is the order of the lines from ImportFieldDescriptions. Each name
// points to a string literal, which lives as long as the program, so the entries may be copied
// freely. The description of sec_class is joined when the table is built and ends in
// "(SHAR|BOND|MFUN|RDRP)".
const std::vector<TImportTarget>& ImportTargets()
{
    static const std::vector<TImportTarget> targets{
        {"OwnerID", QStringLiteral("Код владельца")},
        {"INN", QStringLiteral("ИНН получателя платежа")},
        {"Type", QStringLiteral("Тип владельца")},
        {"Ident_NO", QStringLiteral("Идент. номер для банк. рекв.")},
        {"Birthday", QStringLiteral("Дата рождения")},
        {"PCOUNTRY", QStringLiteral("Страна")},
        {"Country", QStringLiteral("Гражданство")},
        {"Adres", QStringLiteral("Адрес")},
        {"JAdres", QStringLiteral("Юридический адрес")},
        {"JIndeks", QStringLiteral("Индекс юр. адреса")},
        {"Indeks", QStringLiteral("Индекс")},
        {"TAX_TYPE", QStringLiteral("Налоговая категория")},
        {"Name", QStringLiteral("ФИО / Наименование ")},
        {"Ser", QStringLiteral("Серия")},
        {"NNDoc", QStringLiteral("Номер")},
        {"Where1", QStringLiteral("Дата выдачи")},
        {"Where2", QStringLiteral("Кем выдан")},
        {"Reg_place", QStringLiteral("Место выдачи документов")},
        {"Docum", QStringLiteral("Вид документа")},
        {"OGRNDOC", QStringLiteral("Признак ОГРН")},
        {"Phone", QStringLiteral("Телефон")},
        {"BANK_NAME", QStringLiteral("Банк")},
        {"BENEFIC", QStringLiteral("Получатель денежных средств")},
        {"BENEF_INN", QStringLiteral("ИНН получателя платежа")},
        {"CORR_ACC", QStringLiteral("Корр. счет")},
        {"Bank_ACC", QStringLiteral("Расч. счет")},
        {"BANK_BIK", QStringLiteral("БИК Банка")},
        {"Bank_Town", QStringLiteral("Город банка")},
        {"OPER_ACC", QStringLiteral("Лицевой счет в отделении банка")},
        {"AUTH_INF", QStringLiteral("Основание для получения дохода")},
        {"OPER_NAME", QStringLiteral("Наименование отделения банка")},
        {"SECURITYID", QStringLiteral("Код бумаги")},
        {"QUANTITY", QStringLiteral("Количество")},
        {"PLEDGE", QStringLiteral("Обремененность обязательствами")},
        {"DEPO_TYPE", QStringLiteral("Тип счета депо")},
        {"FIRMID", QStringLiteral("Инициатор поручения")},
        {"FIXDATE", QStringLiteral("Дата фиксации")},
        {"TAX_EXEMPT", QStringLiteral("Признак наличия налоговых льгот")},
        {"TAX_DOC", QStringLiteral("Наименование типа документа")},
        {"currency_c", QStringLiteral("Код валюты/Currency")},
        {"ow_acc_n1", QStringLiteral("Получатель-Наименование/Name 1")},
        {"ow_acc_n2", QStringLiteral("Получатель-Наименование/Name 2")},
        {"ow_addr1", QStringLiteral("Получатель-Адрес/Address 1")},
        {"ow_addr2", QStringLiteral("Получатель-Адрес/Address 2")},
        {"ow_acc", QStringLiteral("Получатель-Номер счета/Ассоunt")},
        {"ow_swift", QStringLiteral("Получатель-Код SWIFT(BIC/BEI)")},
        {"ow_bn_n1", QStringLiteral("Банк получателя-Наименование/Name 1")},
        {"ow_bn_n2", QStringLiteral("Банк получателя-Наименование/Name 2")},
        {"ow_bn_a1", QStringLiteral("Банк получателя-Адрес/Address 1")},
        {"ow_bn_a2", QStringLiteral("Банк получателя-Адрес/Address 2")},
        {"ow_b_swift", QStringLiteral("Банк получателя-Код SWIFT/BIC")},
        {"bank_acc_c", QStringLiteral("Банк получателя-Номер счета/Account")},
        {"md_bn_n1", QStringLiteral("Банк корреспондент-Наименование/Name 1")},
        {"md_bn_n2", QStringLiteral("Банк корреспондент-Наименование/Name 2")},
        {"md_bn_a1", QStringLiteral("Банк корреспондент-Адрес/Address 1")},
        {"md_bn_a2", QStringLiteral("Банк корреспондент-Адрес/Address 2")},
        {"md_b_swift", QStringLiteral("Банк корреспондент-Код SWIFT/BIC")},
        {"add_info", QStringLiteral("Дополнительная информация")},
        {"sec_class", QStringLiteral("Тип ценной бумаги (") + ImportSecurityClasses().join(QLatin1Char('|')) +
                          QLatin1Char(')')},
        {"sec_cat", QStringLiteral("Категория ценной бумаги, только для акций (ORDN|PREF)")},
        {"reg_num", QStringLiteral("Регистрационный номер")},
        {"reg_date", QStringLiteral("Дата регистрации")},
    };
    return targets;
}

// The first line, for example, is "OwnerID=Код владельца". No name in the table contains "=", so
// the first one in a line ends the name.
QStringList ImportFieldDescriptions()
{
    QStringList lines;
    for (const TImportTarget& target : ImportTargets())
        lines << QLatin1String(target.name) + QLatin1Char('=') + target.description;
    return lines;
}

// The table mixes upper and lower case ("OwnerID", "BANK_BIK", "ow_acc"), so the comparison
// ignores it: "ownerid" finds "Код владельца". The whole name has to match; "ow_acc" does not stop
// at "ow_acc_n1".
QString ImportFieldDescription(const QString& name)
{
    for (const TImportTarget& target : ImportTargets())
        if (name.compare(QLatin1String(target.name), Qt::CaseInsensitive) == 0)
            return target.description;
    return {};
}
