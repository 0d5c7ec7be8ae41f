// The checks of a received registrar document: the person data read from its
// XML, the comparison of registration documents, and the person's settings
// in the directory of transit participants with the one result of a check.

#include "documents/checks/RegistrarDocChecks.h"
#include "documents/checks/RegistrarDocErrorList.h"
#include "documents/checks/RegistrarDocPersonSettings.h"
#include "xml/XMLDocHelper.h"

#include "EditingTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

namespace {

// Takes UTF-8 literals in the order type, number, series, date. A null QDate becomes a null
// QDateTime, so the entry has no date at all, while a given date is set to midnight, so that two
// entries of the same day hold equal values.
TRegDoc Doc(const char* type, const char* num, const char* ser = "", QDate date = {})
{
    return {QString::fromUtf8(type), QString::fromUtf8(num), QString::fromUtf8(ser),
            date.isNull() ? QDateTime() : QDateTime(date, QTime(0, 0))};
}

// Keeps the order given, which the tests rely on: DocFound answers with a position in the list,
// and the pairing cases depend on which document comes first.
TRegDocs Docs(std::initializer_list<TRegDoc> docs)
{
    TRegDocs list;
    for (const TRegDoc& doc : docs)
        list.Add(doc);
    return list;
}

// The same day as the "2002-07-15" written in the directory rows and in the registrar XML, so
// values from all three sources can be compared.
const QDate kIncorporated(2002, 7, 15);

} // namespace

// An empty value in the entry stands for anything, and a filled one has to be equal, letter case
// included. The entry whose Matches is called is the side that may leave values out.
TEST(RegistrarRegDocs, AnEntryMatchesWhenEachOfItsValuesIsEmptyOrEqual)
{
    const TRegDoc full = Doc("OGRN", "1027700000001", "77", kIncorporated);
    struct Case
    {
        const char* name;
        TRegDoc entry;
        bool matches;
    };
    // Apart from the entry with nothing given, each row departs from the full document in one
    // value, so a failing row points at the comparison of that value.
    const Case cases[] = {
        {"all equal", full, true},
        {"no series", Doc("OGRN", "1027700000001", "", kIncorporated), true},
        {"no date", Doc("OGRN", "1027700000001", "77"), true},
        {"nothing given", Doc("", ""), true},
        {"another series", Doc("OGRN", "1027700000001", "78", kIncorporated), false},
        {"type in another case", Doc("ogrn", "1027700000001", "77", kIncorporated), false},
        {"another date", Doc("OGRN", "1027700000001", "77", kIncorporated.addDays(1)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entry.Matches(full), c.matches) << c.name;
    // Entry 0 fails on its type. Entry 1 names only the type and so matches, and entry 2 would
    // match as well: the expected 1 shows that the first match is taken, not the one with the most
    // values filled in.
    const TRegDocs list = Docs({Doc("INN", "7700000001"), Doc("OGRN", ""), Doc("OGRN", "1027700000001")});
    EXPECT_EQ(list.DocFound(full), 1);
    EXPECT_EQ(list.DocFound(Doc("KPP", "770001001")), -1);
}

// The way of checking decides how many documents need a partner: all on both sides for dctExactly,
// all the listed ones for dctNotLessThanListed, a single one for dctAnyOfListed, and none for
// dctNoChecking.
TEST(RegistrarRegDocs, TheListedDocumentsAreComparedByTheWayOfChecking)
{
    const TRegDoc ogrn = Doc("OGRN", "1027700000001", "77", kIncorporated);
    const TRegDoc inn = Doc("INN", "7700000001");
    struct Case
    {
        const char* name;
        TRegDocs listed;
        TRegDocs fromXml;
        TRegDocsCheckingType type;
        bool equal;
    };
    // In the first row the listed OGRN at position 0 finds its partner at position 1 of the XML,
    // whose empty series matches "77". In the third row both lists hold two documents, yet INN
    // stays without a partner because the XML has KPP instead, so equal counts alone are not
    // enough.
    const Case cases[] = {
        {"exactly: the same two in another order", Docs({ogrn, inn}),
         Docs({Doc("INN", "7700000001"), Doc("OGRN", "1027700000001", "", kIncorporated)}), dctExactly, true},
        {"exactly: one more in the XML", Docs({ogrn}), Docs({ogrn, inn}), dctExactly, false},
        {"exactly: one listed is missing", Docs({ogrn, inn}), Docs({ogrn, Doc("KPP", "1")}), dctExactly, false},
        {"exactly: an empty series in the XML matches any series", Docs({ogrn}),
         Docs({Doc("OGRN", "1027700000001", "", kIncorporated)}), dctExactly, true},
        {"not less: the XML holds more", Docs({ogrn}), Docs({inn, ogrn}), dctNotLessThanListed, true},
        {"not less: one listed is missing", Docs({ogrn, inn}), Docs({ogrn}), dctNotLessThanListed, false},
        {"any: one of them", Docs({Doc("KPP", "1"), inn}), Docs({inn}), dctAnyOfListed, true},
        {"any: none of them", Docs({Doc("KPP", "1")}), Docs({inn}), dctAnyOfListed, false},
        {"any: an empty list is never met", Docs({}), Docs({inn}), dctAnyOfListed, false},
        {"no checking", Docs({ogrn}), Docs({}), dctNoChecking, true},
    };
    for (const Case& c : cases) {
        // The table is const, while the comparison leaves GPFlag marks in the entries of both
        // lists, so each case is run on copies.
        TRegDocs listed = c.listed;
        TRegDocs fromXml = c.fromXml;
        EXPECT_EQ(listed.IsEqualTo(fromXml, c.type), c.equal) << c.name;
    }
}

// A document of the XML that leaves values empty matches several listed
// documents; taking the first match for each listed one made two listed
// documents claim the same XML document, and a sender whose documents do
// answer for the list was refused.
TEST(RegistrarRegDocs, ExactlyPairsEachListedDocumentWithADocumentOfItsOwn)
{
    struct Case
    {
        const char* name;
        TRegDocs listed;
        TRegDocs fromXml;
        bool equal;
    };
    // In the third row listed "2" can take the XML document without number at position 0, but
    // listed "1" fits nowhere else. So "2" has to move to position 1 before "1" can be placed. In
    // the last row both listed documents fit only position 0 and "3" fits neither, so no
    // arrangement helps and the lists differ.
    const Case cases[] = {
        {"two XML documents without number", Docs({Doc("REG", "1"), Doc("REG", "2")}),
         Docs({Doc("REG", ""), Doc("REG", "")}), true},
        {"the first XML document without number, the second with", Docs({Doc("REG", "1"), Doc("REG", "2")}),
         Docs({Doc("REG", ""), Doc("REG", "2")}), true},
        {"an earlier pair gives way", Docs({Doc("REG", "2"), Doc("REG", "1")}), Docs({Doc("REG", ""), Doc("REG", "2")}),
         true},
        {"one XML document cannot answer for two", Docs({Doc("REG", "1"), Doc("REG", "2")}),
         Docs({Doc("REG", ""), Doc("REG", "3")}), false},
    };
    for (const Case& c : cases) {
        TRegDocs listed = c.listed;
        TRegDocs fromXml = c.fromXml;
        EXPECT_EQ(listed.IsEqualTo(fromXml, dctExactly), c.equal) << c.name;
        // After a successful exact comparison each entry on both sides carries its mark. One index
        // serves both lists because exact equality implies equal counts. The marks left by a
        // failed comparison are not looked at.
        if (c.equal) {
            for (int i = 0; i < fromXml.Count(); ++i)
                EXPECT_TRUE(fromXml.Items(i).GPFlag && listed.Items(i).GPFlag) << c.name << " " << i;
        }
    }
}

namespace {

// The caption is handed to the settings and comes back inside the message about unfilled directory
// fields. Check uses this one for a sender and the next one for the own organisation.
const QString kSenderCaption =
    QStringLiteral("Проверять соответствие лицевого счета и информации об участнике транзита сертификату");
const QString kOwnCaption = QStringLiteral("Проверять, что получен документ по Вашей организации");

// The strings go between SQL quotes as they are, so they must not contain an apostrophe. An empty
// series is stored as an empty text, and only the date can become NULL.
struct TRegDocRow
{
    const char* type;
    const char* num;
    const char* ser;
    const char* date; // "yyyy-mm-dd" or nullptr
};

// Rows of the directory of transit participants on the shared copy of the
// current database (rolled back at the end).
class RegistrarPersonChecks : public EditingDatabaseTest
{
protected:
    // A participant with its way of checking the name and the documents (NULL for nullptr).
    void AddParticipant(const QString& code, int id, const char* checkName, const QString& name, const QString& ogrn,
                        const char* checkDoc, std::initializer_list<TRegDocRow> docs = {},
                        const QStringList& accounts = {})
    {
        // Doubles each apostrophe, so O'NEIL is written as 'O''NEIL' and stored with a single one.
        // An empty or null QString gives '' and not NULL.
        const auto text = [](const QString& value) {
            return QStringLiteral("'%1'").arg(QString(value).replace(QLatin1Char('\''), QStringLiteral("''")));
        };
        // Unlike the text helper it can yield NULL, which stands for a way of checking that was
        // never chosen. The codes are put in unescaped, including the wrong ones that the loading
        // test needs.
        const auto code1 = [](const char* value) {
            return value ? QStringLiteral("'%1'").arg(QLatin1String(value)) : QStringLiteral("NULL");
        };
        Exec(QStringLiteral("insert into tranzit_contragents (person_code, tranzit_contragent_id, check_type_name, "
                            "name, ogrn, check_type_doc) values (%1, %2, %3, %4, %5, %6)")
                 .arg(text(code))
                 .arg(id)
                 .arg(code1(checkName), text(name), text(ogrn), code1(checkDoc)));
        // The new id is one more than the highest in the table, with coalesce giving 1 for an
        // empty table. The rows therefore get rising ids in the order of the list, and person_id
        // ties them to the participant just inserted.
        for (const TRegDocRow& doc : docs)
            Exec(QStringLiteral("insert into person_reg_docs (person_reg_doc_id, person_id, person_type, doc_type, "
                                "doc_num, doc_ser, doc_date) select coalesce(max(person_reg_doc_id), 0) + 1, %1, 'DC', "
                                "'%2', '%3', '%4', %5 from person_reg_docs")
                     .arg(id)
                     .arg(QLatin1String(doc.type), QLatin1String(doc.num), QLatin1String(doc.ser),
                          doc.date ? QStringLiteral("timestamp '%1'").arg(QLatin1String(doc.date))
                                   : QStringLiteral("NULL")));
        // Ids are given out as for the documents, one insert after another, so the accounts follow
        // each other in the order of the list, the order in which the settings test expects them
        // back.
        for (const QString& account : accounts)
            Exec(QStringLiteral("insert into tranzit_contragent_accounts (account_id, tranzit_contragent_id, "
                                "account_code) select coalesce(max(account_id), 0) + 1, %1, %2 "
                                "from tranzit_contragent_accounts")
                     .arg(id)
                     .arg(text(account)));
    }

    // The one result of checking the person data as "<severity>|<message>".
    static QString Check(const QString& code, bool ownOrg, const QString& name, const QString& ogrn,
                         const QString& account, TRegDocs docs = {})
    {
        // The caption and the flag are chosen together from ownOrg, so a case cannot mix the
        // sender's caption with the check of the own organisation.
        TPersonCheckSettings settings(code, ownOrg ? kOwnCaption : kSenderCaption, ownOrg);
        const std::unique_ptr<TRegistrarDocErrors> result =
            settings.CheckPersonRequisitions(name, ogrn, account, docs);
        // Any other count is returned as a text that equals no expected result, so the caller's
        // comparison fails and shows the count instead of reading an item that may not exist.
        if (result->Count() != 1)
            return QStringLiteral("%1 results").arg(result->Count());
        // EXPECT is needed here because the ASSERT macros of GoogleTest can only be used in
        // functions returning void.
        EXPECT_EQ(result->Items(0).CheckingType, ctRecepient);
        // The leading number is 0 for no error, 1 for a warning and 2 for an error. A passed check
        // has an empty message, so it reads "0|".
        return QStringLiteral("%1|%2").arg(int(result->Items(0).Severity)).arg(result->Items(0).Message);
    }
};

// The name and OGRN that the received document brings in most checks. A case makes the two sides
// differ by changing either the directory row or the value passed to Check.
const QString kRomashka = QStringLiteral("ООО «Ромашка»");
const QString kOgrn = QStringLiteral("1027700000001");

} // namespace

// A participant is read from its own row, its listed documents and its accounts. The second
// participant has a document too, so the expected count of two also shows that documents of others
// are not picked up.
TEST_F(RegistrarPersonChecks, TheSettingsAreReadFromTheThreeDirectoryTables)
{
    // The codes "2" for the name and "3" for the documents have to come out below as
    // nctCaseInsensitive and dctAnyOfListed.
    AddParticipant(QStringLiteral("TRZ001"), 9101, "2", kRomashka, kOgrn, "3",
                   {{"OGRN", "1027700000001", "77", "2002-07-15"}, {"INN", "7700000001", "", nullptr}},
                   {QStringLiteral("ЛС-1"), QStringLiteral("ЛС-2")});
    AddParticipant(QStringLiteral("TRZ002"), 9102, nullptr, QString(), QString(), nullptr,
                   {{"KPP", "770001001", "", nullptr}});

    const TPersonCheckSettings settings(QStringLiteral("TRZ001"), kSenderCaption, false);
    EXPECT_TRUE(settings.CheckSettingsFound());
    EXPECT_EQ(settings.NameCheckingType(), nctCaseInsensitive);
    EXPECT_EQ(settings.RegDocsCheckingType(), dctAnyOfListed);
    // ASSERT stops the test here, since the next lines read entry 0 and would reach past the end
    // of an empty list.
    ASSERT_EQ(settings.RegDocs().Count(), 2);
    EXPECT_TRUE(settings.RegDocs().Items(0).Matches(Doc("OGRN", "1027700000001", "77", kIncorporated)));
    // Matching is not symmetrical. The listed entry has a date, so a document without one fails,
    // whereas an entry without a date would match a dated document.
    EXPECT_FALSE(settings.RegDocs().Items(0).Matches(Doc("OGRN", "1027700000001", "77")));
    EXPECT_EQ(settings.FacialAccounts(), (QStringList{QStringLiteral("ЛС-1"), QStringLiteral("ЛС-2")}));
    EXPECT_TRUE(settings.HasCheckSettings());

    // NULL ways of checking are none; a listed document alone is nothing to check then.
    const TPersonCheckSettings nulls(QStringLiteral("TRZ002"), kSenderCaption, false);
    EXPECT_EQ(nulls.NameCheckingType(), nctNoChecking);
    EXPECT_EQ(nulls.RegDocsCheckingType(), dctNoChecking);
    EXPECT_FALSE(nulls.HasCheckSettings());
    // A code without a row is no failure of the constructor: the object is built and only reports
    // that nothing was found.
    EXPECT_FALSE(TPersonCheckSettings(QStringLiteral("NOBODY"), kSenderCaption, false).CheckSettingsFound());
}

// The directory is read while the settings are constructed, so the error leaves the constructor
// itself. That is why a temporary built inside the lambda is enough to provoke it.
TEST_F(RegistrarPersonChecks, AWayOfCheckingThatIsNoneOfTheCodesStopsTheLoading)
{
    // Each participant has one wrong code beside a valid one, so the message can only come from
    // the field under test. The wrong values are a digit outside the known codes and a letter.
    AddParticipant(QStringLiteral("BADNAME"), 9111, "7", kRomashka, QString(), "1");
    AddParticipant(QStringLiteral("BADDOC"), 9112, "1", kRomashka, QString(), "X");
    EXPECT_EQ(ErrorOf([] { TPersonCheckSettings(QStringLiteral("BADNAME"), kSenderCaption, false); }),
              QStringLiteral("Неверное значение поля \"Способ проверки наименования участника транзита\"\r\n"
                             "(tranzit_contragents::check_type_name) - \"7\" для участника \"BADNAME\""));
    EXPECT_EQ(ErrorOf([] { TPersonCheckSettings(QStringLiteral("BADDOC"), kSenderCaption, false); }),
              QStringLiteral("Неверное значение поля \"Варианты проверки информации о документах\"\r\n"
                             "(tranzit_contragents::check_type_doc) - \"X\" для участника \"BADDOC\""));
}

// Whatever the directory holds, a check answers with a single result: a warning when there is
// nothing to compare with, a warning for a document that is not the own organisation's, an error
// for a sender that does not agree, or an empty success.
TEST_F(RegistrarPersonChecks, EachCheckGivesExactlyOneResult)
{
    // This row does have a name, but with code "0" it is not compared, and there is no OGRN,
    // document or account. A filled name alone therefore counts as nothing to check.
    AddParticipant(QStringLiteral("EMPTY"), 9121, "0", kRomashka, QString(), "0");
    AddParticipant(QStringLiteral("FULL"), 9122, "1", kRomashka, kOgrn, "1", {{"OGRN", "1027700000001", "77", "2002-07-15"}},
                   {QStringLiteral("ЛС-1")});
    // The opposite of EMPTY: a single account, with both ways of checking switched off, is enough
    // to put the check in force.
    AddParticipant(QStringLiteral("ACCOUNT"), 9123, "0", QString(), QString(), "0", {}, {QStringLiteral("ЛС-1")});
    const TRegDocs ogrnDoc = Docs({Doc("OGRN", "1027700000001", "77", kIncorporated)});
    // The participant code fills %1 in both places and the caption fills %2. The leading 1 makes
    // this a warning, so a participant without settings is reported but not refused.
    const QString noSettings = QStringLiteral(
        "1|Для «%1» не заполнены поля справочника «Участники транзита», участвующие в проверке «%2». Проверка "
        "правильности предоставленной информации о «%1» не производилась");
    struct Case
    {
        const char* name;
        QString code;
        bool ownOrg;
        QString ogrn;
        QString account;
        QString result;
    };
    // The account "лс-1" agrees with the listed "ЛС-1", so letter case does not matter there. The
    // same foreign OGRN gives severity 1 for the own organisation and 2 for a sender. The account
    // is named in the message only when it was the account that failed, as with "ЛС-2" against
    // "ЛС-1".
    const Case cases[] = {
        {"no row in the directory", QStringLiteral("NOBODY"), false, kOgrn, QString(),
         noSettings.arg(QStringLiteral("NOBODY"), kSenderCaption)},
        {"a row without anything to check", QStringLiteral("EMPTY"), true, kOgrn, QString(),
         noSettings.arg(QStringLiteral("EMPTY"), kOwnCaption)},
        {"all agrees", QStringLiteral("FULL"), false, kOgrn, QStringLiteral("лс-1"), QStringLiteral("0|")},
        {"not the own organisation", QStringLiteral("FULL"), true, QStringLiteral("1027700000002"), QString(),
         QStringLiteral("1|Получен документ, не относящийся к Вашей организации")},
        {"the own organisation's accounts are not checked", QStringLiteral("FULL"), true, kOgrn, QStringLiteral("ЛС-9"),
         QStringLiteral("0|")},
        {"a sender of another OGRN", QStringLiteral("FULL"), false, QStringLiteral("1027700000002"), QString(),
         QStringLiteral("2|Отправитель «FULL» не является зарегистрированным лицом")},
        {"a sender of another account", QStringLiteral("ACCOUNT"), false, kOgrn, QStringLiteral("ЛС-2"),
         QStringLiteral("2|Отправитель «ACCOUNT» не является зарегистрированным лицом по счету «ЛС-2»")},
    };
    // The name and the OGRN document are the same in every case and agree with the participant
    // FULL, so only the OGRN, the account and the ownOrg flag decide between its results.
    for (const Case& c : cases)
        EXPECT_EQ(Check(c.code, c.ownOrg, kRomashka, c.ogrn, c.account, ogrnDoc), c.result) << c.name;
}

// Code "1" wants the same text, "2" the same text in any letter case, "3" a part of it in any
// letter case, and "0" compares nothing.
TEST_F(RegistrarPersonChecks, TheNameIsComparedByItsWayOfChecking)
{
    struct Case
    {
        const char* code;
        const char* checkName;
        const char* sample;
        bool passes;
    };
    // The sample goes into the directory, while the document always brings the full name. With "3"
    // the directory's text must therefore be contained in the received name: "РОМАШКА" is found
    // inside it, "Лютик" is not. The same fragment under "2" is refused, because there the whole
    // name has to agree.
    const Case cases[] = {
        {"EXACT_SAME", "1", "ООО «Ромашка»", true},
        {"EXACT_CASE", "1", "ООО «РОМАШКА»", false},
        {"NOCASE", "2", "ооо «ромашка»", true},
        {"NOCASE_PART", "2", "Ромашка", false},
        {"PART_CASE", "3", "РОМАШКА", true},
        {"PART_OTHER", "3", "Лютик", false},
        {"NONE", "0", "Лютик", true},
    };
    // Raised before each use, so the seven participants get 9131 to 9137. They stay in the table
    // side by side until the rollback, so every case needs an id and a code of its own.
    int id = 9130;
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        // An OGRN keeps the settings in force when the name is not checked.
        AddParticipant(code, ++id, c.checkName, QString::fromUtf8(c.sample), kOgrn, "0");
        // Only the severity is compared, as the text of a refusal belongs to other tests.
        EXPECT_EQ(Check(code, false, kRomashka, kOgrn, QString()).startsWith(QLatin1String("0|")), c.passes) << c.code;
    }
}

// An empty list is never met under dctAnyOfListed, so comparing it would refuse every sender.
// ANY_NONE has way "3" and no listed documents and must still pass on its OGRN, which means the
// comparison is left out. ANY_ONE lists a KPP while the document brings an INN, so it is refused.
TEST_F(RegistrarPersonChecks, DocumentsAreCheckedOnlyWhenTheDirectoryListsSome)
{
    AddParticipant(QStringLiteral("ANY_NONE"), 9141, "0", QString(), kOgrn, "3");
    AddParticipant(QStringLiteral("ANY_ONE"), 9142, "0", QString(), kOgrn, "3", {{"KPP", "770001001", "", nullptr}});
    const TRegDocs inn = Docs({Doc("INN", "7700000001")});
    EXPECT_EQ(Check(QStringLiteral("ANY_NONE"), false, kRomashka, kOgrn, QString(), inn), QStringLiteral("0|"));
    EXPECT_EQ(Check(QStringLiteral("ANY_ONE"), false, kRomashka, kOgrn, QString(), inn),
              QStringLiteral("2|Отправитель «ANY_ONE» не является зарегистрированным лицом"));
}

namespace {

// A registrar document of the root given: an account holder with two
// registration documents and a personal account, and a registrar.
QString RegistrarXml(const QString& root)
{
    // The registrar stands before the account holder and has another name and OGRN, so reading the
    // first name met in the document would give the wrong person. Its data lie one level deeper,
    // inside party_dtls, while the holder's stand directly in its element. One arg call fills both
    // the opening and the closing root tag.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<%1>"
               "<account_dtls><account_id><id>ЛС-7</id></account_id></account_dtls>"
               "<registrar><party_dtls><name>АО Регистратор</name><ogrn>1027700000099</ogrn>"
               "<entity_reg_dtls><reg_doc_type><entity_reg_doc_code>OGRN</entity_reg_doc_code></reg_doc_type>"
               "<reg_num>1027700000099</reg_num></entity_reg_dtls></party_dtls></registrar>"
               "<account_holder><name>ООО «Ромашка»</name><ogrn>1027700000001</ogrn>"
               "<entity_reg_dtls><reg_doc_type><entity_reg_doc_code>OGRN</entity_reg_doc_code></reg_doc_type>"
               "<reg_num>1027700000001</reg_num><reg_doc_part>77</reg_doc_part>"
               "<date_of_incorporation>2002-07-15</date_of_incorporation></entity_reg_dtls>"
               "<entity_reg_dtls><reg_doc_type><entity_reg_doc_code>INN</entity_reg_doc_code></reg_doc_type>"
               "<reg_num>7700000001</reg_num></entity_reg_dtls>"
               "</account_holder>"
               "</%1>")
        .arg(root);
}

// Turns the documents into plain texts, so a failed comparison shows their values. A missing
// series or date leaves its place empty: the INN document reads "INN/7700000001//".
QStringList DocTexts(const TRegDocs& docs)
{
    QStringList texts;
    for (int i = 0; i < docs.Count(); ++i) {
        const TRegDoc& doc = docs.Items(i);
        texts << QStringLiteral("%1/%2/%3/%4").arg(doc.DocType, doc.RegNum, doc.RegSer,
                                                   doc.RegDate.date().toString(Qt::ISODate));
    }
    return texts;
}

} // namespace

// The root element and the checkSender flag together choose the person. A statement whose sender
// is checked is answered for by the registrar. The same statement without that flag, and the two
// other roots with it, lead to the account holder.
TEST_F(RegistrarPersonChecks, TheCheckedPersonIsTheAccountHolderOrTheSendingRegistrar)
{
    struct Case
    {
        const char* root;
        bool checkSender;
        const char* name;
        const char* ogrn;
        const char* account;
        QStringList docs;
    };
    const QStringList holderDocs{QStringLiteral("OGRN/1027700000001/77/2002-07-15"),
                                 QStringLiteral("INN/7700000001//")};
    // In the registrar's row the account is expected to be empty although the XML still holds
    // ЛС-7: that account belongs to the holder and must not be checked against the registrar.
    const Case cases[] = {
        {"INSTRUCTION_TO_DELIVER", true, "ООО «Ромашка»", "1027700000001", "ЛС-7", holderDocs},
        {"REQUEST_FOR_STATEMENT", true, "ООО «Ромашка»", "1027700000001", "ЛС-7", holderDocs},
        {"STATEMENT_OF_HOLDINGS", true, "АО Регистратор", "1027700000099", "",
         {QStringLiteral("OGRN/1027700000099//")}},
        {"STATEMENT_OF_HOLDINGS", false, "ООО «Ромашка»", "1027700000001", "ЛС-7", holderDocs},
    };
    for (const Case& c : cases) {
        TXMLDocHelper xml;
        xml.LoadFromString(RegistrarXml(QString::fromLatin1(c.root)));
        // This test adds no directory row for the code, since the values compared below come from
        // the XML alone.
        const TRegistrarXmlDocChecker checker(xml, QStringLiteral("TRZ001"), c.checkSender, kSenderCaption, false);
        // The flag is part of the label because STATEMENT_OF_HOLDINGS occurs twice and the root
        // alone would not tell the two cases apart.
        const std::string label = QStringLiteral("%1 %2").arg(QLatin1String(c.root)).arg(c.checkSender).toStdString();
        EXPECT_EQ(checker.NameFromXml(), QString::fromUtf8(c.name)) << label;
        EXPECT_EQ(checker.OgrnFromXml(), QString::fromUtf8(c.ogrn)) << label;
        EXPECT_EQ(checker.FacialAccount(), QString::fromUtf8(c.account)) << label;
        EXPECT_EQ(DocTexts(checker.RegDocsFromXml()), c.docs) << label;
    }
}

// The registrar element is there but has no content, and there is no account holder. Absent nodes
// have to read as empty values and an empty list, not raise an error.
TEST_F(RegistrarPersonChecks, AMissingPersonReadsAsEmptyValues)
{
    TXMLDocHelper xml;
    xml.LoadFromString(QStringLiteral("<STATEMENT_OF_HOLDINGS><registrar/></STATEMENT_OF_HOLDINGS>"));
    const TRegistrarXmlDocChecker checker(xml, QStringLiteral("TRZ001"), true, kSenderCaption, false);
    EXPECT_TRUE(checker.NameFromXml().isEmpty());
    EXPECT_TRUE(checker.OgrnFromXml().isEmpty());
    EXPECT_EQ(checker.RegDocsFromXml().Count(), 0);
}

// TRZ001 agrees in everything: "ромашка" is a part of the name, both listed documents have their
// partner, and the account is listed. TRZ002 has only the account ЛС-8 to compare with, so ЛС-7 in
// the document is enough to refuse it.
TEST_F(RegistrarPersonChecks, TheSenderOfAnInstructionIsCheckedAgainstTheDirectory)
{
    AddParticipant(QStringLiteral("TRZ001"), 9151, "3", QStringLiteral("ромашка"), kOgrn, "1",
                   {{"OGRN", "1027700000001", "77", "2002-07-15"}, {"INN", "7700000001", "", nullptr}},
                   {QStringLiteral("ЛС-7")});
    AddParticipant(QStringLiteral("TRZ002"), 9152, "0", QString(), QString(), "0", {}, {QStringLiteral("ЛС-8")});
    TXMLDocHelper xml;
    xml.LoadFromString(RegistrarXml(QStringLiteral("INSTRUCTION_TO_DELIVER")));
    // The checker is a temporary that is gone after the statement, while the results belong to the
    // returned unique_ptr and remain readable. Reading item 0 relies on a check giving exactly one
    // result.
    const auto result = [&](const QString& code) {
        const std::unique_ptr<TRegistrarDocErrors> errors =
            TRegistrarXmlDocChecker(xml, code, true, kSenderCaption, false).CheckContragentRequisitions();
        return QStringLiteral("%1|%2").arg(int(errors->OverallStatus())).arg(errors->Items(0).Message);
    };
    EXPECT_EQ(result(QStringLiteral("TRZ001")), QStringLiteral("0|"));
    EXPECT_EQ(result(QStringLiteral("TRZ002")),
              QStringLiteral("2|Отправитель «TRZ002» не является зарегистрированным лицом по счету «ЛС-7»"));
}

// The participant code comes from the received document: pasted into the SQL
// text, an apostrophe in it broke the statement (or changed what it selects).
TEST_F(RegistrarPersonChecks, AParticipantCodeWithAnApostropheIsLookedUpAsItStands)
{
    // The OGRN and the account are those of the XML, so once the participant is found the check
    // has to succeed.
    AddParticipant(QStringLiteral("O'NEIL"), 9161, "0", QString(), kOgrn, "0", {}, {QStringLiteral("ЛС-7")});
    TXMLDocHelper xml;
    xml.LoadFromString(RegistrarXml(QStringLiteral("INSTRUCTION_TO_DELIVER")));
    const std::unique_ptr<TRegistrarDocErrors> found =
        TRegistrarXmlDocChecker(xml, QStringLiteral("O'NEIL"), true, kSenderCaption, false).CheckContragentRequisitions();
    // A lookup that missed the row would end in the warning about unfilled fields, so rdeNoError
    // also proves that the row was found.
    EXPECT_EQ(found->OverallStatus(), rdeNoError);

    // Between quotes in an SQL text this code would turn the condition into one that is true for
    // every row. Taken as a value it equals no participant code, so neither a row nor an account
    // comes back.
    const TPersonCheckSettings injected(QStringLiteral("' or ''='"), kSenderCaption, false);
    EXPECT_FALSE(injected.CheckSettingsFound());
    EXPECT_TRUE(injected.FacialAccounts().isEmpty());
}
