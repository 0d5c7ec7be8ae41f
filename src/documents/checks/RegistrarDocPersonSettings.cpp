/*
 * Loads what the directory of transit participants holds for one person code and judges a
 * document's person data against it. The constructor runs the queries, so an object that exists is
 * fully loaded, or marks that no participant was found. CheckPersonRequisitions first asks
 * HasCheckSettings whether there is anything to compare, then PersonPasses whether the data fit.
 * It turns the outcome into exactly one result.
 */
#include "documents/checks/RegistrarDocPersonSettings.h"

#include "core/Exceptions.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "documents/checks/RegistrarDocErrorList.h"

namespace {

// The stored codes of the ways of checking, in the order of their codes 0, 1, 2, 3.
const TNameCheckingType kNameCheckingTypes[] = {nctNoChecking, nctExactly, nctCaseInsensitive, nctSubstring};
// The stored code is the index into this array, so reordering the entries would change the meaning
// of stored settings.
const TRegDocsCheckingType kRegDocsCheckingTypes[] = {dctNoChecking, dctExactly, dctNotLessThanListed,
                                                      dctAnyOfListed};

// The way of checking stored as a one-character code (NULL reads as 0); a code
// that names none raises the field's error with the stored text and the participant.
template <typename T, std::size_t N>
T DecodeCheckingType(const QString& stored, const T (&types)[N], const char* caption, const char* column,
                     const QString& personCode)
{
    const QString text = stored.trimmed();
    bool ok = true;
    // An empty text skips toInt, which would report failure for it, and counts as code 0.
    const int code = text.isEmpty() ? 0 : text.toInt(&ok);
    // The upper bound is the array's own length: with four name types " 3 " is trimmed and gives
    // nctSubstring, while "4", "-1" and "x" raise.
    if (!ok || code < 0 || code >= int(N))
        throw Exception(QStringLiteral("Неверное значение поля \"%1\"\r\n(tranzit_contragents::%2) - \"%3\" для "
                                       "участника \"%4\"")
                            .arg(QString::fromUtf8(caption), QString::fromLatin1(column), text, personCode));
    return types[code];
}

} // namespace

TPersonCheckSettings::TPersonCheckSettings(const QString& APersonCode, const QString& ACheckingFlagName,
                                           bool ACheckOwnOrg)
    : FPersonCode(APersonCode), FCheckingFlagName(ACheckingFlagName), FCheckOwnOrg(ACheckOwnOrg)
{
    // A bad stored code raises out of the constructor, so no half-loaded settings object is left
    // to use.
    Load();
}

void TPersonCheckSettings::Load()
{
    // The participant code comes from a received document: it is bound, never pasted into the text.
    TPooledQuery pooled;
    TKVBQuery& person = pooled.Open(QStringLiteral("select check_type_name, check_type_doc, name, ogrn,\r\n"
                                                   "tranzit_contragent_id\r\nfrom tranzit_contragents\r\n"
                                                   "where person_code = :P0"),
                                    {FPersonCode});
    person.First();
    // An unknown participant is not an error here: FCheckSettingsFound stays false, and the check
    // later ends in a warning.
    if (person.Eof())
        return;
    FCheckSettingsFound = true;
    FNameCheckingType = DecodeCheckingType(person.FBNS(QStringLiteral("check_type_name")), kNameCheckingTypes,
                                           "Способ проверки наименования участника транзита", "check_type_name",
                                           FPersonCode);
    FNameCheckingSample = person.FBNS(QStringLiteral("name"));
    FOGRN = person.FBNS(QStringLiteral("ogrn"));
    // This id, not the person code, is what the registration documents below are stored under.
    FTranzitContragentId = person.FBNI(QStringLiteral("tranzit_contragent_id"));
    FRegDocsCheckingType = DecodeCheckingType(person.FBNS(QStringLiteral("check_type_doc")), kRegDocsCheckingTypes,
                                              "Варианты проверки информации о документах", "check_type_doc",
                                              FPersonCode);

    TKVBQuery& docs = pooled.Open(QStringLiteral("select doc_type, doc_num, doc_ser, doc_date\r\nfrom person_reg_docs\r\n"
                                                 "where person_id = :P0\r\n  and person_type = 'DC'"),
                                  {FTranzitContragentId});
    // Fields go in the order type, number, series, date, the same order in which the checker fills
    // the document's own list.
    for (docs.First(); !docs.Eof(); docs.Next())
        FRegDocs.Add({docs.FBNS(QStringLiteral("doc_type")), docs.FBNS(QStringLiteral("doc_num")),
                      docs.FBNS(QStringLiteral("doc_ser")), docs.FBND(QStringLiteral("doc_date"))});

    // The accounts are found by the person code again, joined through the participant's id.
    TKVBQuery& accounts = pooled.Open(
        QStringLiteral("select tca.account_code from tranzit_contragents tc inner join tranzit_contragent_accounts tca "
                       "on tc.tranzit_contragent_id=tca.tranzit_contragent_id where tc.person_code = :P0"),
        {FPersonCode});
    for (accounts.First(); !accounts.Eof(); accounts.Next())
        FFacialAccounts << accounts.FBNS(QStringLiteral("account_code"));
}

bool TPersonCheckSettings::HasCheckSettings() const
{
    // Without a participant the fields below hold nothing loaded, so they are not consulted.
    if (!FCheckSettingsFound)
        return false;
    // A name or document sample counts only when its way of checking is switched on; OGRN and
    // accounts have no such switch and count as soon as they are filled. A name with code 0 and
    // nothing else filled therefore means there is nothing to check.
    return (FNameCheckingType != nctNoChecking && !FNameCheckingSample.isEmpty()) || !FOGRN.isEmpty()
           || (FRegDocsCheckingType != dctNoChecking && !FRegDocs.IsEmpty()) || !FFacialAccounts.isEmpty();
}

bool TPersonCheckSettings::NamePasses(const QString& AName) const
{
    switch (FNameCheckingType) {
    case nctExactly:
        return AName == FNameCheckingSample;
    case nctCaseInsensitive:
        return AName.compare(FNameCheckingSample, Qt::CaseInsensitive) == 0;
    case nctSubstring:
        // The received name must contain the sample, not the reverse: sample "Bank" accepts "First
        // BANK Ltd", but sample "First Bank" does not accept "Bank". Lowering both sides makes the
        // case irrelevant.
        return AName.toLower().contains(FNameCheckingSample.toLower());
    case nctNoChecking:
        return true;
    }
    // Reached only by a value outside the enum's four, which DecodeCheckingType does not produce.
    return true;
}

bool TPersonCheckSettings::PersonPasses(const QString& AName, const QString& AnOGRN, const QString& AFacialAccount,
                                        TRegDocs& ARegDocs)
{
    // The criteria below are joined by "and": the first that fails decides. A criterion the
    // directory leaves empty is skipped, so a participant with only an OGRN is judged by that
    // alone.
    if (!FCheckSettingsFound)
        return true;
    if (!FNameCheckingSample.isEmpty() && !NamePasses(AName))
        return false;
    // The comparison is exact, and a document without an OGRN fails when the directory holds one.
    if (!FOGRN.isEmpty() && FOGRN != AnOGRN)
        return false;
    if (!FRegDocs.IsEmpty() && !FRegDocs.IsEqualTo(ARegDocs, FRegDocsCheckingType))
        return false;
    // One matching account is enough, in any case of letters: with "A1" and "B2" listed, "b2"
    // passes. The account is not compared when checking the own organisation.
    if (!FCheckOwnOrg && !FFacialAccounts.isEmpty() && !FFacialAccounts.contains(AFacialAccount, Qt::CaseInsensitive))
        return false;
    return true;
}

std::unique_ptr<TRegistrarDocErrors> TPersonCheckSettings::CheckPersonRequisitions(const QString& AName,
                                                                                   const QString& AnOGRN,
                                                                                   const QString& AFacialAccount,
                                                                                   TRegDocs& ARegDocs)
{
    auto result = std::make_unique<TRegistrarDocErrors>();
    // This must come first: with nothing to compare PersonPasses would answer true, and an
    // unchecked document would look like a passed one.
    if (!HasCheckSettings()) {
        // The three-argument arg() replaces all markers in one pass, so a "%2" inside the person
        // code is left as text.
        result->Add(QStringLiteral("Для «%1» не заполнены поля справочника «Участники транзита», участвующие в "
                                   "проверке «%2». Проверка правильности предоставленной информации о «%3» не "
                                   "производилась")
                        .arg(FPersonCode, FCheckingFlagName, FPersonCode),
                    rdeWarning, ctRecepient);
    } else if (PersonPasses(AName, AnOGRN, AFacialAccount, ARegDocs)) {
        // A pass is recorded too, with an empty message, so the list has one item while its
        // overall status is rdeNoError.
        result->Add(QString(), rdeNoError, ctRecepient);
    } else if (FCheckOwnOrg) {
        // A mismatch with the own organisation is only a warning; a sender's mismatch below is an
        // error.
        result->Add(QStringLiteral("Получен документ, не относящийся к Вашей организации"), rdeWarning, ctRecepient);
    } else {
        QString message = QStringLiteral("Отправитель «%1» не является зарегистрированным лицом").arg(FPersonCode);
        // The account is named only when the document gave one, which avoids empty quotation marks
        // in the message.
        if (!AFacialAccount.isEmpty())
            message += QStringLiteral(" по счету «") + AFacialAccount + QStringLiteral("»");
        result->Add(message, rdeError, ctRecepient);
    }
    return result;
}
