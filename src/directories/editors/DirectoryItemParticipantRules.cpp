/*
 * Answers the editors' questions from plain field values, without touching a widget or a dataset:
 * may a button open, what is still missing, which message to show, how to find a written row
 * again. ParticipantIsClient is the shared test for a client, and ParticipantRequiredData relies
 * on it to decide whether the INN matters. The functions keep no state, so they can be called in
 * any order.
 */
#include "directories/editors/DirectoryItemParticipantRules.h"

#include <QVariantList>

const QString sRegistratorCodeWarning = QStringLiteral("Вы должны заполнить поле \"Код регистратора\"!");
const QString sParticipantCodeWarning = QStringLiteral("Введите депозитарный код");
const QString sParticipantInnWarning = QStringLiteral("Введите код клиента");
const QString sParticipantSaveQuestion =
    QStringLiteral("Для продолжения необходимо сохранить ранее внесенные изменения. Сохранить?");
const QString sParticipantNotFoundAfterSave = QStringLiteral("Не нашел добавляемую запись после записи в БД");
const QString sParticipantTypeParticipant = QStringLiteral("D");
const QString sParticipantTypeClient = QStringLiteral("C");

bool RegistratorTaDetailEnabled(const QString& taAgreement)
{
    const QString flag = taAgreement.trimmed();
    // The comparison is case-sensitive and made after trimming: " N " closes the details, while
    // "Y" opens them.
    return !flag.isEmpty() && flag != QLatin1String("N");
}

QString RegistratorKeyErrorText(const QString& code)
{
    return QStringLiteral("Запись с таким кодом регистратора «%1»\rуже присутсвует в справочнике.\rУкажите другой код.")
        .arg(code);
}

bool ParticipantIsClient(const QString& contragentType)
{
    return contragentType.trimmed() == sParticipantTypeClient;
}

QString ParticipantTypeOrDefault(const QString& contragentType)
{
    // A type of spaces alone also becomes "D"; a filled one is returned untrimmed, which
    // ParticipantIsClient tolerates because it trims for itself.
    return contragentType.trimmed().isEmpty() ? sParticipantTypeParticipant : contragentType;
}

TParticipantCheck ParticipantRequiredData(const QString& personCode, const QString& contragentType,
                                          const QString& inn)
{
    // The code is tested first, so a client lacking both values is told about the code, and about
    // the INN on the next attempt.
    if (personCode.trimmed().isEmpty())
        return {TParticipantLack::Code, sParticipantCodeWarning};
    if (ParticipantIsClient(contragentType) && inn.trimmed().isEmpty())
        return {TParticipantLack::Inn, sParticipantInnWarning};
    return {};
}

TParticipantLocateKey ParticipantLocateKey(const QVariant& trztContragentId, const QString& personCode,
                                           const QString& inn)
{
    // Both tests are needed: a QVariant can be valid and still hold NULL, and such a key must fall
    // through to the code and INN.
    if (trztContragentId.isValid() && !trztContragentId.isNull())
        return {QStringLiteral("trzt_contragent_id"), trztContragentId};
    // The directory stores an empty text as NULL.
    const QVariant innValue = inn.isEmpty() ? QVariant() : QVariant(inn);
    // The values stand in the order of the field names joined by the semicolon.
    return {QStringLiteral("person_code;inn"), QVariantList{personCode, innValue}};
}
