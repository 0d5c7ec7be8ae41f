/*
 * Works out limits, lookup queries and captions from the arguments alone, without touching a
 * dataset or a widget. The registrar's person type, passed as its text code, selects the
 * dictionary, the dialog caption and the row limit.
 */
#include "editing/frames/FfmListRules.h"

#include "core/text/FormatText.h"

namespace {

const QString kIndv_FfmListRules = QStringLiteral("INDV");
const QString kLegl_FfmListRules = QStringLiteral("LEGL");

} // namespace

QString FieldTooLongError(const QString& value, const QString& caption, int maxLength)
{
    // A value exactly at the limit passes: with maxLength 25, 25 characters return an empty string
    // and 26 return the message.
    if (value.size() <= maxLength)
        return QString();
    return FormatText(QStringLiteral("Введенное значение поля \"%s\" превышает максимально допустимые %d символов."),
                      {caption, maxLength});
}

TIssuerCodingRule IssuerCodingRule(const QString& organisation, const QString& scheme)
{
    // The order follows the struct's members: an organisation "X" with an empty scheme gives
    // {true, false}, closing the scheme. Two filled values close both.
    return TIssuerCodingRule{!organisation.isEmpty(), !scheme.isEmpty()};
}

TBoundSql RegDocTypeLookup(const QString& registrarType, const QString& version)
{
    // The values are listed in the order of :p0 and :p1, so the dictionary must stay before the
    // version.
    return TBoundSql{QStringLiteral("select\r\n  partad_code as code,\r\n  partad_name as name\r\nfrom\r\n  partad_dicts\r\n"
                                    "where\r\n  partad_dict_id = :p0\r\n  and version = :p1"),
                     {registrarType, version}};
}

QString RegDocTypeDialogCaption(const QString& registrarType)
{
    if (registrarType == kLegl_FfmListRules)
        return QStringLiteral("Типы документов о регистрации юр. лица");
    if (registrarType == kIndv_FfmListRules)
        return QStringLiteral("Типы документов о регистрации физ. лица");
    return QString();
}

int RegDocMaxEntries(const QString& registrarType)
{
    // Only "INDV" is limited, to one document; an empty or unknown type gets 0 like "LEGL".
    return registrarType == kIndv_FfmListRules ? 1 : 0;
}

TBoundSql PhoneTypeLookup(const QString& version)
{
    return TBoundSql{QStringLiteral("select\r\n  partad_code as code,\r\n  partad_name as name\r\nfrom\r\n  partad_dicts\r\n"
                                    "where\r\n  partad_dict_id = 'PHNE'\r\n  and version = :p0"),
                     {version}};
}
