// The checks a recipient makes of a received transit document: the sender's
// signatures against the directory of transit participants, registrar
// documents, registrars working through the transfer agent, the general
// agreement of a credit letter, and the results carried in and out of the
// covering letter.

#include "import/TranzitChecks.h"

#include "core/data/DBLib.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include "ChainTemplates.h"
#include "ErrorOf.h"
#include "QStringPrinter.h"
#include "TempDir.h"
#include "ThreadModule.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// LoadLetter names this participant as originator unless told otherwise. The expected messages and
// several SQL statements below spell the same code out as TRZ001, so a change here alone makes
// them disagree.
const QString kSender_TranzitChecksTest = QStringLiteral("TRZ001");

// Each test prepares directory rows and SYS switches, loads a covering letter into letter and
// calls the function under test, which appends to errors or, in the last test, reads from it.
// Results() turns that list into comparable strings. A test that runs several cases must empty
// errors itself between them, since the checks only add to it.
class TranzitChecks : public ChainDatabaseTest
{
protected:
    bool sharesDatabase() const override { return true; }

    void SetUp() override
    {
        // A skip or fatal failure in the base ends only the base's own function, so both are
        // tested here before db() is used.
        ChainDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_module.emplace(db());
        // With all four checks off at the start, a test sees results only from the checks it turns
        // on itself.
        for (const char* name : {"CHECK_SENDER_SIGN", "CHECK_DOVER_DATE", "CHECK_REQV", "CHECK_OWN_DOC"})
            Switch(name, false);
        // The same code stands as RECIPIENT in LoadLetter. The transfer agent test overwrites it
        // for some cases, and this line gives the next test the usual value again.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QStringLiteral("OWN001"));
    }

    void TearDown() override
    {
        // The module was built from db(), so it has to be gone before the base class tears the
        // database down.
        m_module.reset();
        ChainDatabaseTest::TearDown();
    }

    static void Switch(const char* name, bool on)
    {
        SetControlVar(QStringLiteral("SYS"), QString::fromLatin1(name), on ? QStringLiteral("YES") : QStringLiteral("NO"));
    }

    // The covering letter from the sender; its first DOC has the attributes given.
    void LoadLetter(const QString& letterType, const QString& docAttributes = QString(),
                    const QString& serviceMarks = QString(), const QString& sender = kSender_TranzitChecksTest)
    {
        // The setting governs parsing and therefore comes before the load; the letter is cut down
        // to a few elements.
        letter.SetValidateOnParse(false);
        // All four values go into one arg call, which replaces the markers in a single pass, so a
        // percent sign inside a value is not taken for a marker. The second DOC carries
        // TRANSFER_AGENT_CONTRACT="YES" in every letter, which lets a test show that only the
        // first DOC decides.
        letter.LoadFromString(
            QStringLiteral("<COVERING_LETTER TRANSIT=\"YES\" STATE=\"KVB_TO_RECIP\">"
                           "<ORIGINATOR><CONTRAGENT><CONTRAGENT_CODE>%1</CONTRAGENT_CODE></CONTRAGENT></ORIGINATOR>"
                           "<RECIPIENT><CONTRAGENT><CONTRAGENT_CODE>OWN001</CONTRAGENT_CODE></CONTRAGENT></RECIPIENT>"
                           "<SERVICE_MARKS><LETTER_TYPE>%2</LETTER_TYPE>%4</SERVICE_MARKS>"
                           "<DOC %3><FILE_NAME>doc.xml</FILE_NAME><DOC_TYPE>TRZT_PRM</DOC_TYPE></DOC>"
                           "<DOC TRANSFER_AGENT_CONTRACT=\"YES\"><FILE_NAME>b.txt</FILE_NAME><DOC_TYPE>TRZT</DOC_TYPE>"
                           "</DOC></COVERING_LETTER>")
                .arg(sender, letterType, docAttributes, serviceMarks));
        // A fatal assertion needs a function returning void, and it leaves only LoadLetter, not
        // the test that called it.
        ASSERT_NE(letter.Root(), nullptr);
    }

    // A participant whose certificates column holds the certificates.
    void AddParticipant(const QString& code, int id, const QString& certs)
    {
        // Empty certs are stored as SQL NULL and not as an empty certs element, which is how a
        // case says that nothing is registered. The text is pasted between single quotes, so it
        // must not contain an apostrophe.
        Exec(QStringLiteral("insert into tranzit_contragents (person_code, tranzit_contragent_id, certificates) "
                            "values ('%1', %2, %3)")
                 .arg(code)
                 .arg(id)
                 .arg(certs.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'<certs>%1</certs>'").arg(certs)));
    }

    // Every result as "<severity>|<message>", severity 1 warning, 2 error.
    QStringList Results() const
    {
        QStringList results;
        for (int i = 0; i < errors.Count(); ++i) {
            // Checked here once for every result, so the cases need not repeat the type. A test
            // that expects results of type ctKVB cannot use this helper and reads errors directly.
            EXPECT_EQ(errors.Items(i).CheckingType, ctRecepient) << i;
            results << QStringLiteral("%1|%2").arg(int(errors.Items(i).Severity)).arg(errors.Items(i).Message);
        }
        return results;
    }

    // Optional so that SetUp can build it after the database exists and TearDown can destroy it
    // before the database goes.
    std::optional<ScopedThreadModule> m_module;
    TXMLDocHelper letter;
    TRegistrarDocErrors errors;
    TempDir dir;
};

// Status 0 stands for a signature that verified, any other number for one that failed. An empty
// key id stands for a signature whose certificate could not be named.
TSignCheck Sign(const char* keyId, quint32 status = 0)
{
    TSignCheck check;
    check.KeyId = QString::fromUtf8(keyId);
    check.Status = status;
    return check;
}

// The prefix must match the number that Results() prints for a warning.
QString Warning(const QString& message)
{
    return QStringLiteral("1|") + message;
}

QString Error(const QString& message)
{
    return QStringLiteral("2|") + message;
}

// The powers of attorney go inside the cert element, so they belong to that one certificate and
// not to the participant as a whole. Without them the certificate has a name only.
QString Cert(const char* name, const QString& dovers = QString())
{
    return QStringLiteral("<cert><name>%1</name>%2</cert>").arg(QString::fromUtf8(name), dovers);
}

// A null date gives an empty element, which makes that side of the period open: Dover(today,
// QDate()) starts today and has no end.
QString Dover(const QDate& start, const QDate& end)
{
    const auto text = [](const QDate& d) { return d.isNull() ? QString() : d.toString(QStringLiteral("dd.MM.yyyy")); };
    return QStringLiteral("<dover><dover_num>1</dover_num><dover_date>%1</dover_date><dover_end_date>%2"
                          "</dover_end_date></dover>")
        .arg(text(start), text(end));
}

const QString kNoCertsWarning = QStringLiteral(
    "Для «TRZ001» не заполнены поля справочника «Участники транзита», участвующие в проверке «Проверять подпись "
    "отправителя». Проверка правильности предоставленной информации о «TRZ001» не производилась.");
// Messages are compared whole, so the two spaces before «информации» are part of the expected
// text.
const QString kNoPowersWarning = QStringLiteral(
    "Для «TRZ001» не заполнены поля справочника «Участники транзита», участвующие в проверке «Проверять срок действия "
    "доверенности участника транзита». Проверка правильности предоставленной  информации о «TRZ001» не производилась.");
// This message names neither sender nor key, so two such signatures yield two identical entries.
const QString kUnknownKey = QStringLiteral(
    "Невозможно проверить подпись отправителя, т.к. открытый ключ сертификата, которым подписан пакет, отсутствует в "
    "\"Справочнике сертификатов\". Для получения сертификатов отправьте \"Запрос сертификатов\" из справочника "
    "\"Участники транзита\"");

} // namespace

// For each case the sender's directory row is replaced, both switches are set and the error list
// is emptied, so no case depends on the one before it.
TEST_F(TranzitChecks, TheSendersSignaturesAreCheckedAgainstItsRegisteredCertificates)
{
    // Dates are counted from the current day so that the cases do not age: the expired power ended
    // yesterday, and the valid one starts today, which shows that the first day counts.
    const QDate today = QDate::currentDate();
    const QString expired = Dover(today.addYears(-1), today.addDays(-1));
    struct Case
    {
        const char* name;
        bool checkSign;
        bool checkPowers;
        QString certs; // of the sender; empty: none registered
        TSignCheckArray signs;
        QStringList results;
    };
    // The cases also fix where the check stops. Failed signatures without a key (statuses 5 and 7)
    // give one error each and end it: the certificate there has no power of attorney, yet no
    // warning follows. Among matching signatures the first error ends it too, so with А and Б both
    // failed only А is reported. Warnings do not end it, hence two in the last case. One valid
    // power is enough beside an expired one.
    const Case cases[] = {
        {"the check is off", false, true, QString(), {Sign("", 1)}, {}},
        {"no certificates registered", true, true, QString(), {Sign("Ключ А")}, {Warning(kNoCertsWarning)}},
        {"a valid signature by a registered certificate", true, false, Cert("Ключ Б") + Cert("Ключ А"),
         {Sign("Ключ А")}, {}},
        {"failed signatures without key: one error each, no certificate match", true, true, Cert("Ключ А"),
         {Sign("", 5), Sign("Ключ А"), Sign("<Нет данных>", 7), Sign("", 0)},
         {Error(kUnknownKey), Error(kUnknownKey)}},
        {"no signature by a registered certificate lists every key id", true, false, Cert("Ключ А"),
         {Sign("Ключ Б"), Sign("Ключ В", 3)},
         {Error(QStringLiteral("Сертификаты «Ключ Б; Ключ В» не соответствует коду отправителя «TRZ001»"))}},
        {"a key id that is only a part of a registered name does not match", true, false, Cert("Ключ А длинный"),
         {Sign("Ключ А")},
         {Error(QStringLiteral("Сертификаты «Ключ А» не соответствует коду отправителя «TRZ001»"))}},
        {"two matching signatures, the first invalid", true, true, Cert("Ключ А") + Cert("Ключ Б", expired),
         {Sign("Ключ В"), Sign("Ключ А", 2), Sign("Ключ Б", 2)},
         {Error(QStringLiteral("Подпись неверна. Сертификат - «Ключ А»."))}},
        {"an expired power of attorney", true, true, Cert("Ключ А", expired), {Sign("Ключ А"), Sign("Ключ А", 4)},
         {Error(QStringLiteral("Нет действующей доверенности сертификата «Ключ А»."))}},
        {"an expired power of attorney, its check off", true, false, Cert("Ключ А", expired), {Sign("Ключ А")}, {}},
        {"a valid power of attorney", true, true, Cert("Ключ А", expired + Dover(today, QDate())), {Sign("Ключ А")},
         {}},
        {"no power of attorney filled in: a warning for each signature", true, true, Cert("Ключ А") + Cert("Ключ Б"),
         {Sign("Ключ А"), Sign("Ключ Б")}, {Warning(kNoPowersWarning), Warning(kNoPowersWarning)}},
    };
    // One letter serves all cases, because only the directory row, the switches and the signatures
    // vary.
    LoadLetter(QStringLiteral("KVB0STND"));
    // Raised before each use, so the eleven cases get 9401 to 9411 and stay clear of the ids 9501
    // and 9502 in another test.
    int id = 9400;
    for (const Case& c : cases) {
        // Without the delete the sender would have one row per earlier case, and certificates of
        // those cases could still match.
        Exec(QStringLiteral("delete from tranzit_contragents where person_code = 'TRZ001'"));
        AddParticipant(kSender_TranzitChecksTest, ++id, c.certs);
        Switch("CHECK_SENDER_SIGN", c.checkSign);
        Switch("CHECK_DOVER_DATE", c.checkPowers);
        errors = TRegistrarDocErrors();
        CheckSenderSign(letter, c.signs, errors);
        EXPECT_EQ(Results(), c.results) << c.name;
    }
}

// The originator has no code at all. The first call runs with the switch still off from SetUp and
// must return quietly; an exception there would fail the test.
TEST_F(TranzitChecks, AMissingSenderCodeRaisesOnlyWhenTheCheckIsOn)
{
    letter.LoadFromString(QStringLiteral("<COVERING_LETTER><ORIGINATOR/></COVERING_LETTER>"));
    CheckSenderSign(letter, {Sign("Ключ А")}, errors);
    Switch("CHECK_SENDER_SIGN", true);
    EXPECT_EQ(ErrorOf([&] { CheckSenderSign(letter, {Sign("Ключ А")}, errors); }),
              QStringLiteral("Не найден элемент XML COVERING_LETTER/ORIGINATOR/CONTRAGENT/CONTRAGENT_CODE"));
    // Covers both calls: the missing element is reported by raising and leaves no entry in the
    // list.
    EXPECT_EQ(errors.Count(), 0);
}

// Two switches act on different documents here: CHECK_REQV compares the account in an instruction
// with the sender's accounts, CHECK_OWN_DOC compares the OGRN in a statement with that of the own
// organisation. The own organisation therefore needs a participant row too. Which roots are
// checked at all depends on tranzit_check_reqv, whose rows the test expects to find in the
// database.
TEST_F(TranzitChecks, RegistrarDocumentsAreCheckedForTheRootsListed)
{
    // The sender lists one personal account; the own organisation an OGRN.
    Exec(QStringLiteral(
        "insert into tranzit_contragents (person_code, tranzit_contragent_id, check_type_name, check_type_doc) values "
        "('TRZ001', 9501, '0', '0'), ('OWN001', 9502, '0', '0');"
        "update tranzit_contragents set ogrn = '1027700000001' where person_code = 'OWN001';"
        "insert into tranzit_contragent_accounts (account_id, tranzit_contragent_id, account_code) "
        "select coalesce(max(account_id), 0) + 1, 9501, 'ЛС-1' from tranzit_contragent_accounts"));
    // Account ЛС-2 is not the registered ЛС-1, so this file fails whenever the account check
    // reaches it.
    const QString instruction = dir.write(
        QStringLiteral("instruction.xml"),
        QStringLiteral("<INSTRUCTION_TO_DELIVER><account_dtls><account_id><id>ЛС-2</id></account_id></account_dtls>"
                       "</INSTRUCTION_TO_DELIVER>")
            .toUtf8());
    // The OGRN ends in 9 where the own organisation's ends in 1, so the holder is someone else.
    const QString statement = dir.write(
        QStringLiteral("statement.xml"),
        QStringLiteral("<STATEMENT_OF_HOLDINGS><account_holder><ogrn>1027700000009</ogrn></account_holder>"
                       "</STATEMENT_OF_HOLDINGS>")
            .toUtf8());
    const QString ofOwn = dir.write(
        QStringLiteral("own.xml"),
        QStringLiteral("<STATEMENT_OF_HOLDINGS><account_holder><ogrn>1027700000001</ogrn></account_holder>"
                       "</STATEMENT_OF_HOLDINGS>")
            .toUtf8());
    const QString senderError = Error(QStringLiteral("Отправитель «TRZ001» не является зарегистрированным лицом по "
                                                     "счету «ЛС-2»"));
    // A document meant for another organisation is only a warning, while a foreign account is an
    // error.
    const QString notOurs = Warning(QStringLiteral("Получен документ, не относящийся к Вашей организации"));
    struct Case
    {
        const char* name;
        bool reqv;
        bool ownDoc;
        QString file;
        QStringList results;
    };
    // Each document is run with only the other document's switch on as well, to show that neither
    // check spills over.
    const Case cases[] = {
        {"both off", false, false, instruction, {}},
        {"an instruction against the sender's accounts", true, false, instruction, {senderError}},
        {"an instruction with only the own-document check", false, true, instruction, {}},
        {"a statement of another organisation", false, true, statement, {notOurs}},
        {"a statement with only the account check", true, false, statement, {}},
        {"a statement of the own organisation adds nothing", true, true, ofOwn, {}},
    };
    LoadLetter(QStringLiteral("4RESTR03"));
    for (const Case& c : cases) {
        Switch("CHECK_REQV", c.reqv);
        Switch("CHECK_OWN_DOC", c.ownDoc);
        errors = TRegistrarDocErrors();
        CheckRegistrarDoc(letter, c.file, errors);
        EXPECT_EQ(Results(), c.results) << c.name;
    }

    // A root without a row of tranzit_check_reqv is not checked, whatever the switches.
    Exec(QStringLiteral("delete from tranzit_check_reqv where root_name = 'INSTRUCTION_TO_DELIVER'"));
    // The same file gave an error with CHECK_REQV on, so with both switches on only the deleted
    // row can explain the empty result.
    Switch("CHECK_REQV", true);
    Switch("CHECK_OWN_DOC", true);
    errors = TRegistrarDocErrors();
    CheckRegistrarDoc(letter, instruction, errors);
    EXPECT_EQ(Results(), QStringList());

    // The root element is never closed. Its row is already deleted, yet the call still raises, so
    // the file is parsed before the list of roots can excuse it. Only the presence of a message is
    // tested, not its wording.
    const QString broken = dir.write(QStringLiteral("broken.xml"), "<INSTRUCTION_TO_DELIVER>");
    EXPECT_FALSE(ErrorOf([&] { CheckRegistrarDoc(letter, broken, errors); }).isEmpty());
}

TEST_F(TranzitChecks, ARegistrarWorkingThroughTheTransferAgentMaySendOnlyItsOperationsAndIssuers)
{
    // REG1 has all flags, two allowed operations and issuer ISS1. REG2 lacks the agreement flag.
    // REG3 has all flags but no operation and no issuer. Type 4ZTTA leads to root ZT_TA_DOC and
    // type 2ZTTA to ZT_OTHER_DOC; version 77 of the schema is the version that the files below
    // declare. The null dates of ISS1 leave its period open.
    Exec(QStringLiteral(
        "insert into order_descriptors (order_desc_id, order_type_id, isactive, xml_template_id) values "
        "(990401, '4ZTTA', 'Y', 990401), (990402, '2ZTTA', 'Y', 990402);"
        "insert into xml_templates (xml_template_id, xml_template_name) values (990401, 'ZT_TA_DOC'), "
        "(990402, 'ZT_OTHER_DOC');"
        "insert into xml_schemas (xml_schema_id, schema_type, version, isactive) values (990401, 'PARTAD', '77', 'Y');"
        "insert into doc_versions (doc_version_id, order_desc_id, xml_schema_id) values (990401, 990401, 990401);"
        "insert into ta_issuers (person_code, fcsm_code, begin_date, end_date, in_use) values "
        "('REG1', 'ISS1', null, null, 'Y');"
        "insert into ta_operations (person_code, order_type_id, begin_date, in_use) values "
        "('REG1', '4ZTTA', '2024-05-01', 'Y'), ('REG1', 'KVB0STND', '2024-05-01', 'Y');"
        "insert into persons (person_code, is_registrator, via_ta, ta_agreement, agr_of_sign) values "
        "('REG1', 'Y', 'Y', 'Y', 'Y'), ('REG2', 'Y', 'Y', 'N', 'Y'), ('REG3', 'Y', 'Y', 'Y', 'Y')"));
    // The issuer's name is built as «Эмитент» plus its code, and the message puts the same word
    // before the name, hence the doubled «Эмитент Эмитент ISS2» in the expected text.
    const auto doc = [&](const char* name, const char* issuer) {
        return dir.write(QStringLiteral("%1_%2.xml").arg(QLatin1String(name), QLatin1String(issuer)),
                         QStringLiteral("<%1 version=\"77\"><issuer><id><id>%2</id></id><name>Эмитент %2</name>"
                                        "</issuer></%1>")
                             .arg(QLatin1String(name), QLatin1String(issuer))
                             .toUtf8());
    };
    const QString listed = doc("ZT_TA_DOC", "ISS1");
    const QString unlisted = doc("ZT_TA_DOC", "ISS2");
    // Serves twice: as the wrong root for a 4ZTTA letter and as the right one for a 2ZTTA letter.
    const QString otherRoot = doc("ZT_OTHER_DOC", "ISS2");
    const QString notFlagged = Error(QStringLiteral(
        "В справочнике \"Регистраторы\" нет данных, что Регистратор REG2 оформил документы, необходимые для ЭДО через "
        "КВБ как трансфер-агента.(Должны быть выставлены флажки \"через трансфер-агента\", \"ТА договор с КВБ\", "
        "\"Участник Соглашения об ЭП\")."));
    const QString noTedic = Error(QStringLiteral(
        "Тип документа в Описании пакета транзитных документов не соответствует приложенному транзитному документу."));
    const auto operation = [](const char* type, const char* registrar) {
        return Error(QStringLiteral("Операция %1 недопустима для Регистратора %2 при ЭДО через КВБ как трансфер-агента.")
                         .arg(QLatin1String(type), QLatin1String(registrar)));
    };
    struct Case
    {
        const char* name;
        const char* own; // the own code
        const char* sender;
        const char* type;
        const char* firstDoc; // the first DOC's attributes
        QString file;         // empty: the file must not be asked for
        QStringList results;
    };
    // Read together, the cases fix the order of the steps: flags, then the root against the type,
    // then the operation, then the issuer, ending at the first error. The file with the wrong root
    // also names the unlisted ISS2, but only the root is reported. REG3 has no issuers either, but
    // only its operation is reported. For the untyped KVB0STND the operation is decided without a
    // file.
    const Case cases[] = {
        {"not through the transfer agent", "OWN001", "REG2", "4ZTTA", "TRANSFER_AGENT_CONTRACT=\"NO\"", QString(), {}},
        {"the flag only on a later DOC", "OWN001", "REG2", "4ZTTA", "", QString(), {}},
        {"a registrar not flagged", "OWN001", "REG2", "4ZTTA", "TRANSFER_AGENT_CONTRACT=\"YES\"", QString(),
         {notFlagged}},
        {"the own code of a registrar counts, not the sender's", "REG2", "REG1", "4ZTTA",
         "TRANSFER_AGENT_CONTRACT=\"YES\"", QString(), {notFlagged}},
        {"an untyped letter of an allowed operation", "OWN001", "REG1", "KVB0STND", "TRANSFER_AGENT_CONTRACT=\"YES\"",
         QString(), {}},
        {"an untyped letter of an operation not allowed", "OWN001", "REG3", "KVB0STND",
         "TRANSFER_AGENT_CONTRACT=\"YES\"", QString(), {operation("KVB0STND", "REG3")}},
        {"a document of another root than the type's", "OWN001", "REG1", "4ZTTA", "TRANSFER_AGENT_CONTRACT=\"YES\"",
         otherRoot, {noTedic}},
        {"an operation not allowed", "OWN001", "REG3", "4ZTTA", "TRANSFER_AGENT_CONTRACT=\"YES\"", listed,
         {operation("4ZTTA", "REG3")}},
        {"an issuer not listed", "OWN001", "REG1", "4ZTTA", "TRANSFER_AGENT_CONTRACT=\"YES\"", unlisted,
         {Error(QStringLiteral("Эмитент Эмитент ISS2 не входит в список допустимых для Регистратора REG1 при ЭДО через "
                               "КВБ как трансфер-агента. "))}},
        {"a listed issuer", "OWN001", "REG1", "4ZTTA", "TRANSFER_AGENT_CONTRACT=\"YES\"", listed, {}},
        {"a type of another category gets no operation check", "OWN001", "REG3", "2ZTTA",
         "TRANSFER_AGENT_CONTRACT=\"YES\"", otherRoot, {}},
    };
    for (const Case& c : cases) {
        // Set for every case, since the one with REG2 as the own code would otherwise affect those
        // after it.
        SetControlVar(QStringLiteral("SYS"), QStringLiteral("OWN_CODE"), QString::fromLatin1(c.own));
        LoadLetter(QString::fromLatin1(c.type), QString::fromLatin1(c.firstDoc), QString(),
                   QString::fromLatin1(c.sender));
        errors = TRegistrarDocErrors();
        // The document is handed over by a callback, so the test can count how often the check
        // asks for it.
        int asked = 0;
        CheckTransferAgent(
            letter,
            [&] {
                ++asked;
                return c.file;
            },
            errors);
        EXPECT_EQ(Results(), c.results) << c.name;
        // Where the outcome is settled without the document it must not be fetched, and elsewhere
        // it is fetched exactly once.
        EXPECT_EQ(asked, c.file.isEmpty() ? 0 : 1) << c.name;
    }
}

// The agreement counts as present when the current version has a file with ident code 1200. No
// file or another code gives the error, and neither older versions nor other order types are
// looked at.
TEST_F(TranzitChecks, ACurrentCreditLetterNeedsItsGeneralAgreement)
{
    const auto descriptor = [&](const char* type) {
        // The id is one above the highest present, so it cannot collide with a descriptor already
        // there, and it is returned for use in the version rows.
        return Scalar(QStringLiteral("insert into order_descriptors (order_desc_id, order_type_id, isactive) "
                                     "select max(order_desc_id) + 1, '%1', 'Y' from order_descriptors "
                                     "returning order_desc_id")
                          .arg(QLatin1String(type)))
            .toInt();
    };
    const int credit = descriptor("2201");
    const int other = descriptor("2202");
    // A document with a version of the descriptor; its current version gets a file of the ident code.
    const auto document = [&](int descriptorId, const char* current, const char* identCode) {
        const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                                "keep_status) values (now(), 'TRANZIT', '1', 'RCVD', 'WORK') "
                                                "returning doc_id"))
                              .toInt();
        // Each arg call fills the lowest marker still left, so the calls must stay in the order
        // document, current flag, descriptor.
        const int tranzit = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                                  "delivery_timed_out, order_desc_id) values (%1, '%2', 'N', 'N', "
                                                  "'N', %3) returning tranzit_doc_id")
                                       .arg(docId)
                                       .arg(QLatin1String(current))
                                       .arg(descriptorId))
                               .toInt();
        // A null code leaves the version without any file, which differs from having a file of
        // another code; both are tested.
        if (identCode) {
            const int file = Scalar(QStringLiteral("insert into files (file_name, file_type) values ('a.xml', "
                                                   "'TRZT_WRD') returning file_id"))
                                 .toInt();
            Exec(QStringLiteral("insert into tranzit_files_dtl (tranzit_doc_id, file_id, store_in_kvb, ident_code) "
                                "values (%1, %2, 'N', '%3')")
                     .arg(tranzit)
                     .arg(file)
                     .arg(QLatin1String(identCode)));
        }
        return docId;
    };
    struct Case
    {
        const char* name;
        int docId;
        bool missing;
    };
    // The documents are inserted while this table is being built, so all five exist before the
    // first check runs. Each check must then look only at the document id it is given.
    const Case cases[] = {
        {"a credit letter with its general agreement", document(credit, "Y", "1200"), false},
        {"a credit letter without", document(credit, "Y", nullptr), true},
        {"a credit letter with a file of another code", document(credit, "Y", "1132"), true},
        {"an old version only", document(credit, "N", nullptr), false},
        {"another order type", document(other, "Y", nullptr), false},
    };
    for (const Case& c : cases) {
        errors = TRegistrarDocErrors();
        CheckGeneralAgreement(c.docId, errors);
        // The same text is expected for every missing agreement; otherwise the list must be empty.
        EXPECT_EQ(Results(), c.missing ? QStringList{Error(QStringLiteral("Отсутствует Генеральное соглашение."))}
                                       : QStringList())
            << c.name;
    }
}

// One call has two effects, rows in tranzit_doc_checkings and entries in errors, and both must
// keep apart the depository's results (KVB, ctKVB) and the recipient's (RCP, ctRecepient).
TEST_F(TranzitChecks, TheResultsInTheLetterAreStoredByWhoseTheyAre)
{
    const int docId = Scalar(QStringLiteral("insert into documents (doc_date, doc_type, doc_num, doc_status, "
                                            "keep_status) values (now(), 'TRANZIT', '1', 'RCVD', 'WORK') "
                                            "returning doc_id"))
                          .toInt();
    const int tranzit = Scalar(QStringLiteral("insert into tranzit_docs (doc_id, is_current, store_in_kvb, encrypted, "
                                              "delivery_timed_out) values (%1, 'Y', 'N', 'N', 'N') "
                                              "returning tranzit_doc_id")
                                   .arg(docId))
                            .toInt();
    // The apostrophes in the first caption would break a statement that pasted it in unescaped.
    // The line breaks around the second CHECKING make text nodes, which must be passed over to
    // reach the element.
    LoadLetter(QStringLiteral("KVB0STND"), QString(),
               QStringLiteral("<KVB_CHECKING><CHECKING RESULT=\"ERROR\" FACILITY=\"F\"><CAPTION>Счет 'А' закрыт"
                              "</CAPTION></CHECKING></KVB_CHECKING>"
                              "<RECIPIENT_CHECKING>\n  <CHECKING RESULT=\"ERROR\"><CAPTION>Нет подписи</CAPTION>"
                              "</CHECKING>\n</RECIPIENT_CHECKING>"));
    xmlNodePtr marks = letter.NodeByName(letter.Root(), QStringLiteral("SERVICE_MARKS"));
    SaveCheckings(letter, marks, tranzit, errors);
    // Sorting by the checking's id shows the order of insertion: the depository's result first,
    // then the recipient's. RESULT="ERROR" is stored as ERR.
    EXPECT_EQ(Column(QStringLiteral("select checking_type || '|' || severity || '|' || description from "
                                    "tranzit_doc_checkings where tranzit_doc_id = %1 order by tranzit_checking_id")
                         .arg(tranzit)),
              QStringLiteral("KVB|ERR|Счет 'А' закрыт,RCP|ERR|Нет подписи"));
    // Fatal, because the lines below read entries 0 and 1.
    ASSERT_EQ(errors.Count(), 2);
    EXPECT_EQ(errors.Items(0).CheckingType, ctKVB);
    EXPECT_EQ(errors.Items(0).Severity, rdeError);
    EXPECT_EQ(errors.Items(0).Message, QStringLiteral("Счет 'А' закрыт"));
    EXPECT_EQ(errors.Items(1).CheckingType, ctRecepient);
    // The status is asked for one type at a time, here for the depository's results alone.
    EXPECT_EQ(errors.OverallStatus(ctKVB), rdeError);

    // A checking without caption, or none at all, stores nothing.
    LoadLetter(QStringLiteral("KVB0STND"), QString(),
               QStringLiteral("<KVB_CHECKING>\n  <CHECKING RESULT=\"SUCCESS\"/>\n</KVB_CHECKING>"));
    errors = TRegistrarDocErrors();
    SaveCheckings(letter, letter.NodeByName(letter.Root(), QStringLiteral("SERVICE_MARKS")), tranzit, errors);
    // The DOC element contains neither group of results and stands for a node without any.
    SaveCheckings(letter, letter.NodeByName(letter.Root(), QStringLiteral("DOC")), tranzit, errors);
    EXPECT_EQ(errors.Count(), 0);
    // The two rows of the first call are still there, so the count must remain 2 and not drop to
    // 0.
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from tranzit_doc_checkings where tranzit_doc_id = %1").arg(tranzit))
                  .toInt(),
              2);
}

// The function writes a RECIPIENT_CHECKING element straight after KVB_CHECKING and passes every
// result to the log callback, warnings included.
TEST_F(TranzitChecks, TheRecipientsResultsFollowTheDepositorysInTheLetterAndTheLog)
{
    struct Case
    {
        const char* name;
        QList<QPair<TRegistrarDocErrorSeverity, const char*>> results;
        const char* written; // RECIPIENT_CHECKING as written
        QStringList logged;
    };
    // Warnings reach only the log: alone they leave RESULT="SUCCESS". Errors turn it to ERROR and
    // are joined by a space into one caption, so «Первая.» and «Вторая.» become «Первая. Вторая.»,
    // without the warning that stood between them. The log keeps all three in their original
    // order.
    const Case cases[] = {
        {"none", {}, "<RECIPIENT_CHECKING><CHECKING RESULT=\"SUCCESS\"/></RECIPIENT_CHECKING>", {}},
        {"a warning only",
         {{rdeWarning, "Не заполнено"}},
         "<RECIPIENT_CHECKING><CHECKING RESULT=\"SUCCESS\"/></RECIPIENT_CHECKING>",
         {QStringLiteral("[Предупреждение] Не заполнено")}},
        {"errors and a warning",
         {{rdeError, "Первая."}, {rdeWarning, "Не заполнено"}, {rdeError, "Вторая."}},
         "<RECIPIENT_CHECKING><CHECKING RESULT=\"ERROR\"><CAPTION>Первая. Вторая.</CAPTION></CHECKING>"
         "</RECIPIENT_CHECKING>",
         {QStringLiteral("[Ошибка] Первая."), QStringLiteral("[Предупреждение] Не заполнено"),
          QStringLiteral("[Ошибка] Вторая.")}},
    };
    for (const Case& c : cases) {
        // COMMENT follows KVB_CHECKING so that the test can tell an insertion right after the
        // depository's results from one at the end of SERVICE_MARKS.
        LoadLetter(QStringLiteral("KVB0STND"), QString(),
                   QStringLiteral("<KVB_CHECKING><CHECKING RESULT=\"SUCCESS\"/></KVB_CHECKING><COMMENT/>"));
        errors = TRegistrarDocErrors();
        for (const auto& result : c.results)
            errors.Add(QString::fromUtf8(result.second), result.first, ctRecepient);
        QStringList logged;
        WriteChecksToLetter(letter, errors, [&](const QString& line) { logged << line; });
        xmlNodePtr kvb = letter.NodeByName(letter.Root(), QStringLiteral("SERVICE_MARKS/KVB_CHECKING"));
        ASSERT_NE(kvb, nullptr);
        xmlNodePtr written = NextElement(kvb);
        // The last fatal assertion before the buffer is created; those up to its release are
        // non-fatal, so a failed comparison cannot skip the free.
        ASSERT_EQ(NodeName(written), QStringLiteral("RECIPIENT_CHECKING")) << c.name;
        xmlBufferPtr buffer = xmlBufferCreate();
        // Level 0 and format 0 add no indentation, which the literal comparison relies on.
        xmlNodeDump(buffer, letter.Intf(), written, 0, 0);
        EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer))),
                  QString::fromUtf8(c.written))
            << c.name;
        // Freed only after the comparison, because xmlBufferContent points into the buffer.
        xmlBufferFree(buffer);
        EXPECT_EQ(NodeName(NextElement(written)), QStringLiteral("COMMENT")) << c.name;
        EXPECT_EQ(logged, c.logged) << c.name;
    }

    // This letter has no KVB_CHECKING to insert after. The list still holds the last case's three
    // results, so the empty log shows that the error is raised before anything is logged.
    LoadLetter(QStringLiteral("KVB0STND"));
    QStringList logged;
    EXPECT_EQ(ErrorOf([&] { WriteChecksToLetter(letter, errors, [&](const QString& line) { logged << line; }); }),
              QStringLiteral("Элемент KVB_CHECKING не найден"));
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(letter.NodeByName(letter.Root(), QStringLiteral("RECIPIENT_CHECKING")), nullptr);
}
