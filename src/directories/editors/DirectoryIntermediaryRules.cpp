/*
 * Holds the decisions and texts of the intermediary editor apart from its window. Most of the
 * functions work on plain strings passed in by the form; the uniqueness test reads a dataset, and
 * the deponent test queries the database. Codes are compared with blanks at the ends removed.
 */
#include "directories/editors/DirectoryIntermediaryRules.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"

#include <QSqlQuery>

TDeponentChoice ChooseDeponent(bool found, const QString& intmCode, const QString& depoCode)
{
    if (!found)
        return TDeponentChoice::Unknown;
    if (intmCode.trimmed().isEmpty())
        return TDeponentChoice::Fill;
    // The comparison minds letter case: "ab1" against "AB1" leads to the question, while "AB1 "
    // against "AB1" keeps the data.
    return intmCode.trimmed() == depoCode.trimmed() ? TDeponentChoice::Keep : TDeponentChoice::Ask;
}

QString ReplaceIntermediaryCodeQuestion(const QString& intmCode, const QString& depoCode)
{
    return QStringLiteral("Вы хотите обновить Код посредника \"%1\", значением \"%2\"?").arg(intmCode, depoCode);
}

int IntermediaryInnMaxLength(const QString& personKind)
{
    return personKind.trimmed() == QLatin1String("J") ? 10 : 12;
}

// Both findings can come together: code "A1" that is no deponent's, with deponent code "B2", gives
// the warning and then the error. An empty code gives none, and an empty deponent code rules out
// the error.
QList<TIntermediaryFinding> IntermediaryFindings(const QString& intmCode, const QString& intmName,
                                                 const QString& depoCode, bool codeIsDeponent)
{
    QList<TIntermediaryFinding> findings;
    const QString code = intmCode.trimmed();
    const QString depo = depoCode.trimmed();
    if (!code.isEmpty() && !codeIsDeponent)
        findings.append({etWarning,
                         QStringLiteral("Посредник \"%1 - %2\" с таким кодом не зарегистрирован в КВБ")
                             .arg(code, intmName.trimmed()),
                         true, false});
    if (!code.isEmpty() && !depo.isEmpty() && code != depo)
        findings.append({etError, QStringLiteral("При указании кода КВБ, код КВБ должен соответствовать коду посредника"),
                         true, true});
    return findings;
}

QString IntermediaryKeyErrorText(const QString& intmCode)
{
    return QStringLiteral("Посредник с таким кодом \"%1\" в системе присутствует").arg(intmCode);
}

QString IntermediaryValidText(const QString& keyRefusal, const QString& intmCode, const QString& codeCaption)
{
    QString text = keyRefusal;
    // The required-field text goes in front of the refusal. With an empty code and no refusal the
    // result is that text followed by "\r"; with a code present the refusal is returned unchanged.
    if (intmCode.trimmed().isEmpty())
        text = QStringLiteral("Обязательное поле «%1» должно быть заполнено").arg(codeCaption) + QStringLiteral("\r") +
               text;
    return text;
}

bool IntermediaryCodeIsUnique(TDataSet& intermediaries)
{
    const TField* codeField = intermediaries.FindField(QStringLiteral("intm_code"));
    // Without the field or an open dataset there is nothing to compare, which counts as unique.
    if (!codeField || !intermediaries.Active())
        return true;
    const QString code = codeField->AsString().trimmed();
    if (code.isEmpty())
        return true;
    // The rows are compared as they are, the current one with what is typed
    // into it, so that nothing needs posting and no code is put into a filter.
    TDataSetClone clone(intermediaries);
    const TBookmark current = intermediaries.GetBookmark();
    const int column = clone.FieldByName(QStringLiteral("intm_code")).Index();
    for (int row = 0; row < clone.RecordCount(); ++row) {
        // The current row is recognised by its bookmark, as otherwise it would match itself and no
        // code would ever be unique.
        if (clone.BookmarkAt(row) == current || clone.IsNullAt(row, column))
            continue;
        if (clone.ValueAt(row, column).toString().trimmed().compare(code, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool IsDeponentCode(const QSqlDatabase& db, const QString& code)
{
    if (code.trimmed().isEmpty() || !db.isValid())
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select 1 from q_deponents where person_code = :p0"));
    query.bindValue(QStringLiteral(":p0"), code.trimmed());
    // A query that fails answers false, the same as a code that was not found, so callers cannot
    // tell the two apart.
    return query.exec() && query.next();
}
