/*
 * Gives the rules and lookups of the registered person block as free functions that keep no state
 * between calls. Caption, disabled particulars and the name rule are worked out from the arguments
 * alone, while the Open functions pass bound values to OpenParamQuery and hand the resulting query
 * to the caller, who owns it. The name rule rests on the emptiness test, so a field added to that
 * test also changes when a name is demanded.
 */
#include "editing/frames/PgAuthorizationDocRules.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"

QString PersonBlockCaption(const QString& jrdlCode, const QString& indlCode)
{
    // One matching code is enough, and the transferring side is tested first: "IDJL2" together
    // with "IDIL1" gives the transferring caption.
    if (jrdlCode == QLatin1String("IDJL1") || indlCode == QLatin1String("IDIL1"))
        return QStringLiteral(" Зарегистрированное лицо, передающее ценные бумаги ");
    if (jrdlCode == QLatin1String("IDJL2") || indlCode == QLatin1String("IDIL2"))
        return QStringLiteral(" Лицо, на счет которого должны быть зачислены ценные бумаги ");
    return {};
}

std::vector<std::pair<QString, QString>> PersonKindDisabledFields(bool legalEntity)
{
    if (legalEntity)
        return {{QStringLiteral("nationality"), QStringLiteral("Гражданство")},
                {QStringLiteral("birthtday"), QStringLiteral("Дата рождения")},
                {QStringLiteral("place_of_birth"), QStringLiteral("Место рождения")},
                {QStringLiteral("gender"), QStringLiteral("Пол")}};
    return {{QStringLiteral("iin"), QStringLiteral("ИИН")},
            {QStringLiteral("okpo"), QStringLiteral("ОКПО")},
            {QStringLiteral("kpp"), QStringLiteral("КПП")},
            {QStringLiteral("okved"), QStringLiteral("ОКВЭД")}};
}

QStringList PersonKindRuledFields()
{
    // The union of both lists in PersonKindDisabledFields, four fields from each; a field added
    // there belongs here too.
    return {QStringLiteral("iin"),         QStringLiteral("okpo"),      QStringLiteral("kpp"),
            QStringLiteral("okved"),       QStringLiteral("nationality"), QStringLiteral("birthtday"),
            QStringLiteral("place_of_birth"), QStringLiteral("gender")};
}

bool PersonBlockIsEmpty(const TPersonBlockValues& v)
{
    // Values are trimmed first, so a country of "  " still counts as empty. The person's code and
    // name are not among the values and cannot make the block filled.
    for (const QString* value : {&v.inn, &v.okpo, &v.kpp, &v.okved, &v.nationality, &v.birthday, &v.placeOfBirth,
                                 &v.ssn, &v.gender, &v.country, &v.index, &v.address, &v.kladr})
        if (!value->trimmed().isEmpty())
            return false;
    return true;
}

bool PersonNameRequired(const TPersonBlockValues& values, bool personBlockIsRequired)
{
    return personBlockIsRequired || !PersonBlockIsEmpty(values);
}

std::unique_ptr<TKVBQuery> OpenPersonRegDocsRCI(int personDtlId)
{
    return OpenParamQuery(QStringLiteral("select * from person_reg_docs where person_id = :P0 and person_type = 'RCI'"),
                          {personDtlId}, {ftInteger});
}

std::unique_ptr<TKVBQuery> OpenContragentRegDocs(const QString& personCode)
{
    // The inner join yields one row per document with the same OGRN repeated; a counterparty
    // without "DR" documents yields no row, hence no OGRN either.
    return OpenParamQuery(
        QStringLiteral("select person_id, person_type, doc_type, doc_num, doc_ser, doc_date, org, doc_place, "
                       "doc_type_name, c.ogrn from contragents c, person_reg_docs prd where c.person_code = :P0 "
                       "and prd.person_type = 'DR' and c.contragent_id = prd.person_id "),
        {personCode});
}

std::unique_ptr<TKVBQuery> OpenContragentParticulars(const QString& personCode)
{
    return OpenParamQuery(QStringLiteral("select c.f_or_p, c.inn, c.country_code, c.postal_index, c.postal_address, "
                                         "name from contragents c where c.person_code = :P0 "),
                          {personCode});
}
