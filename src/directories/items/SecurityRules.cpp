/*
 * Holds the security editor's rules as free functions from field texts to warnings, flags or
 * lengths, and a class that prepares the extra rows of a new security. In the class, AddIssuer and
 * EnsureSelfDistributionCenter only query and remember, Write inserts what was remembered, and
 * CancelIssuers drops it. AddIssuer and Write both search through FindFreeCode: the first tests a
 * code with a query, the second with the insert itself. An SQL failure leaves any of these steps
 * as an exception from Run.
 */
#include "directories/items/SecurityRules.h"

#include "core/Exceptions.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

const QString sSecurityKeyFields = QStringLiteral("SECURITY_C;DC;STATE_REGI");
const QString sSecurityNewIssuerError =
    QStringLiteral("При добавление нового Эмитента произошла ошибка. Добавьте его в справочник вручную.");

namespace {

// Membership is tested character by character and with case, so lower-case letters, spaces and
// other punctuation are refused. "Ё" has to be listed like the rest.
const QString kStateRegiChars =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ-");

// Expects a prepared and bound query. A failed statement throws, so the callers read rows and
// counts without testing for an error.
void Run(QSqlQuery& q)
{
    if (!q.exec())
        throw Exception(q.lastError().text());
}

} // namespace

QString SecurityFirstStepWarning(const QString& issuerCode, const QString& newIssuerName, const QString& registrar,
                                 const QString& stateRegi)
{
    // Either an existing issuer's code or a new issuer's name is enough. Blanks count as empty
    // here and in the two checks below, and the first gap found ends the search.
    if (issuerCode.trimmed().isEmpty() && newIssuerName.trimmed().isEmpty())
        return QStringLiteral("Поле \"Эмитент\" должно быть заполнено!");
    if (registrar.trimmed().isEmpty())
        return QStringLiteral("Поле \"Регистратор\" должно быть заполнено!");
    if (stateRegi.trimmed().isEmpty())
        return QStringLiteral("Поле \"Рег. номер\" должно быть заполнено!");
    return QString();
}

TRandomSource DefaultRandomSource()
{
    return [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
}

// Calls tryTake once per candidate and stops at the first one accepted, so tryTake may itself do
// the taking, as the insert in Write does. A start of 9998 tries 9998, 9999, 1, 2 and so on. The
// number 0 comes up only as the start, and 10000 tries then reach each number from 0 to 9999 once.
QString FindFreeCode(const QString& prefix, const TRandomSource& random,
                     const std::function<bool(const QString& code)>& tryTake)
{
    int number = random(9999);
    for (int attempt = 0; attempt < 10000; ++attempt) {
        // Pads to four digits, 42 giving "0042". CodeNumber relies on this width when it reads the
        // last four characters back.
        const QString code = prefix + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
        if (tryTake(code))
            return code;
        number = number >= 9999 ? 1 : number + 1;
    }
    return QString();
}

// Compares the type exactly, without trimming. A type other than these three leaves all the flags
// false.
TSecurityIssueTypeRule SecurityIssueTypeRule(const QString& issueType)
{
    TSecurityIssueTypeRule rule;
    rule.categoryEditable = issueType == QLatin1String("SHAR");
    rule.stateRegiReadOnly = issueType == QLatin1String("MFUN");
    rule.poolNameEditable = issueType == QLatin1String("CPC");
    return rule;
}

int SecurityStateRegiMaxLength(const QString& dc) { return dc.trimmed() == QLatin1String("KVB") ? 20 : 35; }

// An empty number passes, since there is no character to refuse; asking for a value is left to
// other checks.
bool SecurityStateRegiValid(const QString& stateRegi)
{
    for (const QChar c : stateRegi)
        if (!kStateRegiChars.contains(c))
            return false;
    return true;
}

// The flags work in pairs. The integer part and the denominator each demand the other, so they are
// filled together or not at all. For the issuers the test is crossed: with both empty both are
// required, with one filled only that one is, and with both filled neither is, which means that
// each should be empty.
TSecurityCheckPlan SecurityCheckPlan(const QString& issueType, const QString& integerPart, const QString& denominator,
                                     const QString& existingIssuer, const QString& newIssuer)
{
    TSecurityCheckPlan plan;
    plan.depositoryRequired = issueType.trimmed() != QLatin1String("CPC");
    plan.denominatorRequired = !integerPart.trimmed().isEmpty();
    plan.integerPartRequired = !denominator.trimmed().isEmpty();
    plan.newIssuerRequired = existingIssuer.trimmed().isEmpty();
    plan.existingIssuerRequired = newIssuer.trimmed().isEmpty();
    return plan;
}

QStringList SecurityValueErrors(const TSecurityValues& values)
{
    // The errors are collected without stopping at the first, so the user sees all of them at
    // once.
    QStringList errors;
    const bool value = !values.faceValue.trimmed().isEmpty();
    const bool currency = !values.faceCurrency.trimmed().isEmpty();
    if (value && !currency)
        errors << QStringLiteral("Поле «Валюта» должно быть заполнено при заполнении поля «Номинал»");
    if (currency && !value)
        errors << QStringLiteral("Поле «Номинал» должно быть заполнено при заполнении поля «Валюта»");
    // An empty number is skipped here; SecurityFirstStepWarning is what asks for it.
    if (!values.stateRegi.isEmpty() && !SecurityStateRegiValid(values.stateRegi))
        errors << QStringLiteral("Поле «Рег. номер» содержит буквы нижнего регистра");
    if (values.issueType == QLatin1String("CPC") && values.poolName.trimmed().isEmpty())
        errors << QStringLiteral(
            "Поле «Наименование имущественного пула» должно быть заполнено, если вид ценной бумаги «CPC»");
    return errors;
}

QString SecurityValidCheckText(const QString& baseText, const QString& securityCode, const QString& integerPartCode,
                               const QString& denominator, const QString& integerPartCaption,
                               const QString& denominatorCaption)
{
    QString text = baseText;
    // The text so far goes in as %1, so each message is appended to the earlier ones. The
    // two-argument arg() fills both places in one pass, so a "%2" inside the base text stays as it
    // is.
    if (securityCode == integerPartCode)
        text = QStringLiteral("%1Поле \"%2\" заполнено неправильно. Бумага не может ссылаться сама на себя.\r")
                   .arg(text, integerPartCaption);
    if (!integerPartCode.isEmpty()) {
        bool ok = false;
        const QString trimmed = denominator.trimmed();
        // A blank denominator counts as 0 and fails the test below. Text that is no number also
        // gives 0, with ok left false.
        const double number = trimmed.isEmpty() ? 0 : trimmed.toDouble(&ok);
        // Written as "not greater than zero" so that a parsed "nan" is refused too; "number <= 0"
        // would let it through.
        if (!(number > 0) || (!trimmed.isEmpty() && !ok))
            text = QStringLiteral(
                       "%1Для дробных ЦБ поле \"%2\" должно обязательно заполняться и быть положительным целым числом.\r")
                       .arg(text, denominatorCaption);
    }
    return text;
}

QString SecurityDenominatorDigits(const QString& typed)
{
    QString digits;
    // Compares with the ASCII digits, so digits of other scripts are dropped as well: "12a 3"
    // becomes "123".
    for (const QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// An empty function is replaced by the default source, so AddIssuer can call FRandom without
// testing it.
TSecurityFirstStepRows::TSecurityFirstStepRows(QSqlDatabase db, TRandomSource random)
    : FDb(std::move(db)), FRandom(random ? std::move(random) : DefaultRandomSource())
{
}

namespace {

// The number of a generated code ("ISSR0042": 42).
int CodeNumber(const QString& code) { return code.right(4).toInt(); }

} // namespace

QString TSecurityFirstStepRows::AddIssuer(const QString& name)
{
    // The code is only looked up, not reserved, so it is a proposal until Write inserts it. The
    // comparison ignores case, as the one in Write does.
    const QString code = FindFreeCode(QStringLiteral("ISSR"), FRandom, [this](const QString& candidate) {
        QSqlQuery taken(FDb);
        taken.prepare(QStringLiteral("select 1 from issuers where upper(person_code) = upper(?)"));
        taken.addBindValue(candidate);
        Run(taken);
        return !taken.next();
    });
    // A new proposal replaces the earlier one, so at most one issuer is kept, and none when no
    // code was free.
    FInsIssuerCode.clear();
    FIssuerName.clear();
    if (!code.isEmpty()) {
        FInsIssuerCode << code;
        FIssuerName = name;
    }
    return code;
}

bool TSecurityFirstStepRows::EnsureSelfDistributionCenter(const QString& ownCode)
{
    QSqlQuery exists(FDb);
    exists.prepare(QStringLiteral("select 1 from distribution_centers where distribution_center = 'SLF'"));
    Run(exists);
    FSelfCentre = !exists.next();
    FOwnCode = ownCode;
    // The database is asked for its own code only when the centre is missing and the caller gave
    // none. Without a row the code stays empty.
    if (FSelfCentre && FOwnCode.isEmpty()) {
        QSqlQuery own(FDb);
        own.prepare(QStringLiteral("select own_code from q_own_code"));
        Run(own);
        FOwnCode = own.next() ? own.value(0).toString().trimmed() : QString();
    }
    return FSelfCentre;
}

QString TSecurityFirstStepRows::Write()
{
    QString written;
    if (!FInsIssuerCode.isEmpty()) {
        // The search restarts from the proposed number, so the proposed code is tried first:
        // "ISSR0042" gives 42, then "ISSR0042" again, and "ISSR0043" only if that one is taken.
        const int start = CodeNumber(FInsIssuerCode.first());
        written = FindFreeCode(QStringLiteral("ISSR"), [start](int) { return start; }, [this](const QString& candidate) {
            // The issuers have no unique key on the code: a lock on the code,
            // held to the end of the transaction, keeps two workstations from
            // writing it at once, and the insert itself answers whether the
            // code is still free.
            QSqlQuery lock(FDb);
            // The lock lasts only as long as the transaction. Outside an open one it would be
            // released as soon as this statement ended, before the insert.
            lock.prepare(QStringLiteral("select pg_advisory_xact_lock(hashtext('issuers.person_code:' || upper(?)))"));
            lock.addBindValue(candidate);
            Run(lock);
            QSqlQuery insert(FDb);
            // The select yields one row when the code is free and none when it is held, so a taken
            // code is not an SQL error and does not abort the transaction.
            insert.prepare(QStringLiteral("insert into issuers (person_code, short_name) select ?, ? "
                                          "where not exists (select 1 from issuers where upper(person_code) = upper(?))"));
            insert.addBindValue(candidate);
            insert.addBindValue(FIssuerName);
            insert.addBindValue(candidate);
            Run(insert);
            // No row inserted means that the code is taken, and FindFreeCode goes on to the next
            // number.
            return insert.numRowsAffected() == 1;
        });
    }
    if (FSelfCentre) {
        QSqlQuery name(FDb);
        name.prepare(QStringLiteral("select short_name from q_deponents where person_code = ?"));
        name.addBindValue(FOwnCode);
        Run(name);
        const QString shortName = name.next() ? name.value(0).toString() : QString();
        QSqlQuery insert(FDb);
        // The centre was looked for earlier, in EnsureSelfDistributionCenter. If another
        // workstation has added it since, the conflict clause keeps that row and the transaction
        // goes on.
        insert.prepare(QStringLiteral("insert into distribution_centers (distribution_center, person_code, name) "
                                      "values ('SLF', ?, ?) on conflict (distribution_center) do nothing"));
        insert.addBindValue(FOwnCode);
        insert.addBindValue(shortName);
        Run(insert);
    }
    // What was kept is still kept after writing, so Pending does not change here; CancelIssuers is
    // what resets it.
    return written;
}

// FOwnCode may keep its value: Write reads it only when FSelfCentre is set, and
// EnsureSelfDistributionCenter assigns both together.
void TSecurityFirstStepRows::CancelIssuers()
{
    FInsIssuerCode.clear();
    FIssuerName.clear();
    FSelfCentre = false;
}
