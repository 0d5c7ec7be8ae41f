/*
 * Gathers the texts, value rules and small database steps used when editing depositors, their depo
 * accounts and account sections. The text and rule functions work on plain values and touch no
 * data. The functions given a QSqlDatabase run their own query on that connection, and
 * DeleteMatchingRows works through the dataset passed to it.
 */
#include "directories/editors/DirectoryItemClientRules.h"

#include "core/data/DataSet.h"
#include "core/data/KVBADOQuery.h"
#include "core/data/KVBBatchQuery.h"
#include "editing/checks/CheckMessages.h"

const QString sClrClientCodeCaption = QStringLiteral("Код клиента участника клиринга");
const QString sChoosePersonKindTitle = QStringLiteral("Выберите один из перечисленных вариантов");
const QString sAccountSectionsNeedCode =
    QStringLiteral("Для заполнения справочника разделов счета депо\rнеобходимо заполнить поле «Счет депо»");
const QString sSectionPayAccountsNeedCode =
    QStringLiteral("Для заполнения справочника Банковские счета для ППП\rнеобходимо заполнить поле «Раздел счета депо»");
const QString sSubSectionOnlyFromList =
    QStringLiteral("Можно добавить только элемент из справочника \"Разделы КРВХ\".");

TDeponentMode DeponentModeOf(const QString& isClient)
{
    // Only an exact "Y" selects the client wording; an empty value or a lower-case "y" gives the
    // depositor's.
    if (isClient == QLatin1String("Y"))
        return {true, QStringLiteral("Клиент (инвестор)"), QStringLiteral("Код клиента (инвестора)"),
                QStringLiteral("Анкета клиента (инвестора) ...")};
    return {false, QStringLiteral("Депонент"), QStringLiteral("Код депонента"), QStringLiteral("Анкета депонента ...")};
}

QString DeponentKeyErrorText(const QString& personCode)
{
    return QStringLiteral("Значение депозитарного кода «%1»\rуже присутсвует в справочнике.\rУкажите другой "
                          "депозитарный код")
        .arg(personCode);
}

QString DeponentValidText(const QString& personCode, const QString& codeCaption, bool keyUnique, bool clrTicked,
                          const QString& clrCode)
{
    QString text;
    // A blank code is reported as missing whatever keyUnique says; uniqueness matters only once
    // there is a code.
    if (personCode.trimmed().isEmpty())
        text = RequiredFieldMessage(codeCaption);
    else if (!keyUnique)
        text = DeponentKeyErrorText(personCode) + QStringLiteral("\r");
    if (clrTicked && clrCode.trimmed().isEmpty())
        text = RequiredFieldMessage(sClrClientCodeCaption);
    return text;
}

QStringList PersonKindVariants()
{
    return {QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")};
}

// The index is a position in PersonKindVariants, so the two must keep the same order: 0 is "J", 1
// is "I". Any other index, such as -1, gives an empty string, which callers can tell from a
// choice.
QString PersonKindOfChoice(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("J");
    case 1:
        return QStringLiteral("I");
    default:
        return QString();
    }
}

TAnketType AnketKindOfPerson(const QString& fOrP)
{
    // Everything except "J", an empty value included, is taken as a natural person.
    return fOrP == QLatin1String("J") ? atJuri : atPhys;
}

bool ManagingAttorneyAllowed(const QString& accountType)
{
    // Surrounding blanks are ignored but letter case is not: "S " passes, "s" does not.
    return accountType.trimmed() == QLatin1String("S");
}

QString AccountSectionsParentValue(const QString& personCode, const QString& accountCode)
{
    // The codes are joined from the outermost level inwards: person "P1" and account "A1" give
    // "P1;A1", and the function below appends the section as a third part.
    return personCode + QLatin1Char(';') + accountCode;
}

QString SectionPayAccountsParentValue(const QString& personCode, const QString& accountCode,
                                      const QString& sectionCode)
{
    return personCode + QLatin1Char(';') + accountCode + QLatin1Char(';') + sectionCode;
}

int DeleteMatchingRows(TDataSet& rows, const QString& fields, const QVariantList& values)
{
    // A search on one field takes the bare value, a search on several takes the list, whose order
    // must match the names in fields.
    const QVariant key = values.size() == 1 ? values.first() : QVariant(values);
    int deleted = 0;
    // Codes are compared without regard to case, as the database does.
    while (rows.Locate(fields, key, loCaseInsensitive)) {
        // The row just found is removed, so the next Locate can only find another one, and the
        // loop ends when none is left. Three matches return 3; no match returns 0 and deletes
        // nothing.
        rows.Delete();
        ++deleted;
    }
    return deleted;
}

QString ClientSelfCodeOfPerson(const QSqlDatabase& db, const QVariant& personId)
{
    TKVBADOQuery q(db);
    q.SetSQLText(QStringLiteral("select self_code from q_clients where person_id = :id"));
    bool numeric = false;
    const qlonglong id = personId.toLongLong(&numeric);
    // Text such as "12" converts and goes on; "abc" or an invalid variant returns an empty code
    // before the query is opened.
    if (!numeric)
        return QString();
    q.ParamByName(QStringLiteral("id")).Value = id;
    q.Open();
    return q.IsEmpty() ? QString() : q.FBNS(QStringLiteral("self_code"));
}

QVariant ClientPersonIdOfSelfCode(const QSqlDatabase& db, const QString& selfCode)
{
    TKVBADOQuery q(db);
    q.SetSQLText(QStringLiteral("select person_id, short_name from q_clients where self_code = :code"));
    q.ParamByName(QStringLiteral("code")).Value = selfCode;
    q.Open();
    // An invalid variant means that no client has this code. If several rows match, the person of
    // the first is returned.
    return q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("person_id")).Value();
}

void LinkKRVHSection(const QSqlDatabase& db, const QString& personId, const QString& ownCode,
                     const QString& accountCode, const QString& sectionCode)
{
    TKVBADOQuery q(db);
    q.SetSQLText(QStringLiteral("update sections set person_id_krvh = :person_id where (person_code = :person_code) "
                                "and (account_code = :account_code) and (section_code = :section_code)"));
    bool numeric = false;
    const qlonglong id = personId.trimmed().toLongLong(&numeric);
    // An id that is empty or not a number is bound as an invalid variant, so the section is
    // written without a person instead of being skipped; " 15 " is trimmed and bound as 15.
    q.ParamByName(QStringLiteral("person_id")).Value = numeric ? QVariant(id) : QVariant();
    q.ParamByName(QStringLiteral("person_code")).Value = ownCode;
    q.ParamByName(QStringLiteral("account_code")).Value = accountCode;
    q.ParamByName(QStringLiteral("section_code")).Value = sectionCode;
    // A failure must not spoil a transaction the caller has open.
    TBatchTransaction transaction(db);
    // Commit is reached only when the update has not thrown. The section is identified by person,
    // account and section code together, and no matching section means no row is changed.
    q.ExecSQL();
    transaction.Commit();
}
