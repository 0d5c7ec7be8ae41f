/*
 * Checks values against the securities directory and reports a mismatch to the shared error list.
 * CheckSecurityCodes first finds out which of its three values the directory knows, then asks
 * whether one row holds all the known ones together.
 */
#include "editing/FieldValueChecks.h"

#include "core/data/DBLib.h"
#include "editing/OrderSyntaxChecker.h"

#include <QVariant>

namespace {

// True when the value is a filled value of the column (one of the securities
// columns named in code, never a caller's text).
bool KnownInSecurities(const char* column, const QString& value)
{
    // An empty value counts as unknown without a query.
    if (value.isEmpty())
        return false;
    return GetParamValue(QStringLiteral("select count(*) from securities where %1 = :P0").arg(QLatin1String(column)),
                         {value})
               .toInt()
        > 0;
}

} // namespace

bool IsValidSectionCode(const QString& sectionCode)
{
    return sectionCode.size() == 17;
}

bool CheckSecurityCodes(const QString& securityCode, const QString& groupCode, const QString& issuerCode,
                        QWidget* groupControl, QWidget* responsibleControl)
{
    const bool code = KnownInSecurities("security_c", securityCode);
    const bool group = KnownInSecurities("sec_type_07", groupCode);
    const bool issuer = KnownInSecurities("issuer_code", issuerCode);
    // A code alone, or an issuer alone, has nothing to be compared with and passes. A known group
    // satisfies both halves by itself and goes on to the query.
    if (!(code || group) || !(group || issuer))
        return true;

    QString sql = QStringLiteral("select count(*) from securities where 1 = 1");
    QVariantList values;
    const auto condition = [&](bool given, const char* column, const QString& value) {
        if (!given)
            return;
        // The placeholder number is the count of values bound so far, so names and list positions
        // stay in step when a value is skipped: with only group and issuer known, they become :P0
        // and :P1.
        sql += QStringLiteral(" and %1 = :P%2").arg(QLatin1String(column)).arg(values.size());
        values << value;
    };
    condition(code, "security_c", securityCode);
    condition(group, "sec_type_07", groupCode);
    condition(issuer, "issuer_code", issuerCode);
    if (GetParamValue(sql, values).toInt() > 0)
        return true;

    if (code && group && issuer) {
        OrderSyntaxChecker().AddErrorInList(
            etError,
            QStringLiteral("В полях \"Код ценной бумаги\", \"Группа ц/б для выплаты доходов\", \"Эмитент\" введены "
                           "несоответствующие друг другу значения"),
            kNoPage, responsibleControl);
    } else {
        // Two of the three are known here. Code and issuer name the code against the issuer, group
        // and issuer the group against the issuer, code and group the group against the code.
        OrderSyntaxChecker().AddErrorInList(
            etError,
            QStringLiteral("\"%1\" не соответствует указанному \"%2\"")
                .arg(group ? QStringLiteral("Группа ц/б для выплаты доходов") : QStringLiteral("Код ценной бумаги"),
                     issuer ? QStringLiteral("Эмитенту") : QStringLiteral("Коду ценной бумаги")),
            kNoPage, group ? groupControl : responsibleControl);
    }
    return false;
}
