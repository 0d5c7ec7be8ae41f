/*
 * Works out what a shareholder's row values mean for his questionnaire: which kind of person he
 * is, what extra text a transit document carries about him, and which fields conflict with his tax
 * status. The functions keep no changing state and touch no data set or widget, so the caller
 * passes the values in and shows or stores the result. Each error is paired with the name of its
 * field, which lets the caller point at the right control. An empty error list or an empty
 * additional text means there is nothing to report.
 */
#include "ownerlists/editor/AnketaRules.h"

#include "directories/items/OwnerAnketRules.h"

namespace {

const QString kIndv = QStringLiteral("INDV");
const QString kLegl = QStringLiteral("LEGL");

QString TextInfo(const QString& text)
{
    return QStringLiteral("<text_info>") + CDataSection(text) + QStringLiteral("</text_info>");
}

QString ResidentForbids(const char* caption)
{
    return QStringLiteral("Для резидента (поле \"Статусу налогоплательщика\"=1) не допускается заполнение поля \"%1\"")
        .arg(QString::fromUtf8(caption));
}

} // namespace

const QList<TIndividualType>& IndividualTypes()
{
    // Built once on the first call and kept for the whole run, so the returned reference stays
    // valid.
    static const QList<TIndividualType> types = {
        {"INDV", "Физическое лицо"},
        {"INBM", "Индивидуальный предприниматель"},
        {"NTRY", "Нотариус"},
        {"OTHR", "Иное физ. лицо, получившее лицензию"},
    };
    return types;
}

QString IndividualTypeName(const QString& code)
{
    for (const TIndividualType& type : IndividualTypes())
        if (code == QLatin1String(type.code))
            return QString::fromUtf8(type.name);
    return QString();
}

// "INDV" with "NTRY" gives "MIXD"; "INDV" with an empty or "INDV" type stays "INDV"; "LEGL" stays
// "LEGL" whatever the type holds.
QString OwnerListPersonKind(const QString& individualOrEntity, const QString& individualType)
{
    const QString kind = individualOrEntity.trimmed();
    const QString type = individualType.trimmed();
    if (kind == kIndv && !type.isEmpty() && type != kIndv)
        return QStringLiteral("MIXD");
    return kind;
}

QString OwnerListRegDocType(const QString& personKind)
{
    // Compares without trimming, unlike OwnerListPersonKind, so pass that function's result here:
    // " LEGL" with a space would come out as "MIXD".
    return personKind == kLegl || personKind == kIndv ? personKind : QStringLiteral("MIXD");
}

QString CDataSection(const QString& text)
{
    QString body = text;
    // "a]]>b" ends up as two sections holding "a]]" and ">b", which a parser joins back into the
    // original text.
    body.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + body + QStringLiteral("]]>");
}

QString AnketaAddInfoText(const QString& shDtlCode, const QString& name, const QString& individualOrEntity,
                          const QString& individualType, const QList<TAnketaRegDoc>& docs)
{
    QString text;
    // Exactly 255 characters pass; 256 are told. This part applies to legal entities too, so it
    // precedes the return below.
    if (name.size() > 255)
        text += TextInfo(QStringLiteral("Наименование клиента %1 превышает 255 знаков \"%2\"").arg(shDtlCode, name));
    if (individualOrEntity.trimmed() != kIndv)
        return text;
    TAnketaRegDoc shown;
    bool legalEntityDoc = false;
    // Copying before the test makes the last document the fallback. With a legal entity's type
    // second of three, the loop stops there and shows the second; with none, it shows the third.
    for (const TAnketaRegDoc& doc : docs) {
        shown = doc;
        if (doc.legalEntityType) {
            legalEntityDoc = true;
            break;
        }
    }
    const QString type = individualType.trimmed();
    if (type != kIndv || legalEntityDoc)
        text += TextInfo(QStringLiteral("Клиент %1 является %2, имеющий документ %3 номер %4, зарегистрированный %5 %6")
                             .arg(shDtlCode, IndividualTypeName(type), shown.type, shown.number, shown.org,
                                  shown.date));
    return text;
}

bool IndividualTypeChangeNeedsQuestion(const QString& storedType, const QString& newType, bool hasLegalEntityDocs)
{
    return newType == kIndv && storedType != kIndv && hasLegalEntityDocs;
}

QList<TAnketaError> IndividualAnketaErrors(const QString& taxStatusCode, const QString& iin, const QDate& birthday,
                                           const QDate& today)
{
    QList<TAnketaError> errors;
    if (taxStatusCode.trimmed() == QLatin1String("1") && !iin.trimmed().isEmpty())
        errors.append({QStringLiteral("iin"), ResidentForbids("ИИН")});
    const QString birth = BirthDateError(birthday, today);
    if (!birth.isEmpty())
        errors.append({QStringLiteral("birthday"), birth});
    return errors;
}

QList<TAnketaError> LegalEntityAnketaErrors(const QString& taxStatusCode, const QString& nonresidentType,
                                            const QString& iin)
{
    QList<TAnketaError> errors;
    if (taxStatusCode.trimmed() != QLatin1String("1"))
        return errors;
    if (!nonresidentType.trimmed().isEmpty())
        errors.append({QStringLiteral("nonresident_type"), ResidentForbids("Тип нерезидента")});
    if (!iin.trimmed().isEmpty())
        errors.append({QStringLiteral("iin"), ResidentForbids("ИИН")});
    return errors;
}

// The value compared and the field blamed both follow from individualOrEntity, so the error lands
// on the field that was actually read. At most one error is returned.
QList<TAnketaError> ResidencyErrors(const QString& individualOrEntity, const QString& taxStatusCode,
                                    const QString& nationality, const QString& country,
                                    const QString& nonresidentType)
{
    const bool individual = individualOrEntity.trimmed() == kIndv;
    const QString text =
        TaxResidencyError(taxStatusCode, ResidencyCountry(individualOrEntity, country, nationality), nonresidentType);
    if (text.isEmpty())
        return {};
    return {{individual ? QStringLiteral("nationality") : QStringLiteral("country"), text}};
}
