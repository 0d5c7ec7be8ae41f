// Version 83: the depository's current name in the reference texts. Every
// text is an update of a row that is there; a missing row is not made. The
// version is stamped last, so a run that fails here redoes all of them.
#include "updatelib/VersionStep.h"

#include "StepSupport.h"
#include "updatelib/SchemaProbes.h"
#include "updatelib/UpdateContext.h"

namespace {

void run(const QString& sql)
{
    ExecuteStatement(sql);
}

QString lit_v83(const char* text)
{
    return StepLiteral(text);
}

} // namespace

ZELT_VERSION_STEP(83)
{
    // The three values are put in by one arg call, in a single pass. The row is found by its old
    // pay_name, which the same statement replaces, so a repeated run matches nothing.
    run(QStringLiteral("update clearing_organizations set pay_name = %1, bank_name = %2 where pay_name = %3")
            .arg(lit_v83("Небанковская кредитная организация закрытое акционерное общество \"Орванта\""), lit_v83("НКО ЗАО КВБ"),
                 lit_v83("ЗАО \"Орванта\"")));
    run(QStringLiteral("update control set description = %1 where varname = 'KVB_KEYS'").arg(lit_v83("Крипто ключи КВБ")));
    run(QStringLiteral("update distribution_centers set name = %1 where distribution_center = 'KVB'").arg(lit_v83("КВБ")));

    // Each pair holds the new caption first and the present one second. The row is found by its
    // exact caption, so one that was worded differently stays as it is, and a second run finds
    // nothing to change.
    const char* captions[][2] = {
        {"Вирел. Сделки с ценными бумагами", "Вирел КВБ. Сделки с ценными бумагами"},
        {"Марвет. Документооборот регистратора", "Марвет КВБ. Документооборот регистратора"},
    };
    for (const auto& c : captions)
        run(QStringLiteral("update doc_categories set caption = %1 where caption = %2").arg(lit_v83(c[0]), lit_v83(c[1])));

    // The relation code is relation_type in this database; a database that
    // carries it under its older name doc_file_rel_type is served too.
    const QString relKey = ColumnExists(QStringLiteral("df_rel_types"), QStringLiteral("doc_file_rel_type"))
                               ? QStringLiteral("doc_file_rel_type")
                               : QStringLiteral("relation_type");
    const char* relTypes[][2] = {{"Файл с рег. номерами от КВБ", "ANS_ORDER"}, {"Файлы в КВБ", "FILES"}};
    // relKey goes in bare because it is a column name, while the description and the code are
    // quoted as literals.
    for (const auto& r : relTypes)
        run(QStringLiteral("update df_rel_types set description = %1 where %2 = %3").arg(lit_v83(r[0]), relKey, lit_v83(r[1])));

    // The two %s in the second text are meant to be stored. QString::arg replaces only a percent
    // sign followed by a digit, so they reach the table unchanged.
    const char* display[][2] = {{"Минуя счет НКО ЗАО КВБ", "1"},
                                {"Минуя счет НКО ЗАО КВБ, уведомление № %s от %s", "2"},
                                {"Через счет НКО ЗАО КВБ", "4"}};
    for (const auto& d : display)
        run(QStringLiteral("update display_values set display_value = %1 where group_id = 'OL' and field_name = 'profit_typ' "
                           "and field_value = %2")
                .arg(lit_v83(d[0]), lit_v83(d[1])));

    // Category and field together are the key of a row in doc_list_columns, and caption is the new
    // value of its column_name.
    struct ListColumn {
        int category;
        const char* field;
        const char* caption;
    };
    // The same field appears under several categories, and each has a row of its own. A new
    // wording for reference, for example, has to be entered for 8, 91, 96, 97, 92 and 98 alike.
    const ListColumn columns[] = {
        {1, "info_text", "Состояние документа"},
        {8, "reference", "Референс КД (КВБ)"},
        {8, "transf_pro_desc", "Перечисление через счет НКО ЗАО КВБ"},
        {91, "reference", "Референс КД (КВБ)"},   {91, "reg_date", "Дата регистрации"}, {91, "reg_num", "Рег. №"},
        {96, "reference", "Референс КД (КВБ)"},   {96, "reg_date", "Дата регистрации"}, {96, "reg_num", "Рег. №"},
        {97, "reference", "Референс КД (КВБ)"},   {97, "reg_date", "Дата регистрации"}, {97, "reg_num", "Рег. №"},
        {92, "reference", "Референс КД (КВБ)"},
        {98, "reference", "Референс КД (КВБ)"},
        {98, "transf_pro_desc", "Перечисление через счет НКО ЗАО КВБ"},
    };
    // The values are filled one after another, so a caption containing a marker such as %2 would
    // be altered by the next arg call. The category is a number and goes in without quotes.
    for (const ListColumn& c : columns)
        run(QStringLiteral("update doc_list_columns set column_name = %1 where doc_category_id = %2 and field_name = %3")
                .arg(lit_v83(c.caption))
                .arg(c.category)
                .arg(lit_v83(c.field)));

    // The text comes first and the status code second, so the code is what the where clause
    // compares.
    const char* statuses[][2] = {{"Доставлено в КВБ", "DELIVEREDKVB"},
                                 {"Отправлен в КВБ", "SENT"},
                                 {"Переслано КВБ получателю", "TACCEPT"},
                                 {"Отправлено в КВБ для получателя", "TWCONF"}};
    for (const auto& s : statuses)
        run(QStringLiteral("update doc_status set description = %1 where doc_status = %2").arg(lit_v83(s[0]), lit_v83(s[1])));
    run(QStringLiteral("update o_rep_forms set description = %1 where rep_form = 'S'").arg(lit_v83("Зарегистрированный в КВБ список")));
    // Descriptors 147 and 148 hold this reference under different field names, so they need
    // separate statements for the same caption.
    run(QStringLiteral("update order_checks set caption = %1 where order_desc_id = 147 and field_name = "
                       "'corporate_action_reference_KVB'")
            .arg(lit_v83("Референс КД (КВБ)")));
    run(QStringLiteral("update order_checks set caption = %1 where order_desc_id = 148 and field_name = 'REFERENCE'")
            .arg(lit_v83("Референс КД (КВБ)")));
    run(QStringLiteral("update person_types set description = %1 where person_type = 1").arg(lit_v83("Депоненты КВБ")));

    const char* transfer = "ПФ 'Передаточное распоряжение' редакция КВБ";
    const char* information = "ПФ 'Распоряжение на предоставление информации' редакция КВБ";
    // Each pair is a descriptor and a print form. Form 67, which version 80 captions with other
    // texts, is not listed and so keeps them.
    const int forms[][2] = {{126, 48}, {139, 52}, {139, 55}, {139, 57}, {139, 66},
                            {127, 48}, {140, 52}, {140, 55}, {140, 57}, {140, 66}};
    // The descriptor alone picks the text: 126 and 139 take the transfer caption, the others the
    // information caption. The pair {127, 48}, for example, gets the information text.
    for (const auto& f : forms)
        run(QStringLiteral("update rpt_rel_od set caption = %1 where order_desc_id = %2 and print_form_id = %3")
                .arg(lit_v83(f[0] == 126 || f[0] == 139 ? transfer : information))
                .arg(f[0])
                .arg(f[1]));
    run(QStringLiteral("update serv_places set description = %1 where serv_place = 'M'").arg(lit_v83("Москва (КВБ)")));
    run(QStringLiteral("update xml_schema_types set description = %1 where schema_type = 'KVB'")
            .arg(lit_v83("формат внутренних документов КВБ")));
    SetSchemaVersion(QStringLiteral("83"), true);
}
