// Reading the covering letters that the participant's program leaves in OUTBOX.
#include "exchange/autoie/DocItems.h"

#include "../ExchangeRunTestSupport.h"
#include "../../testsupport/TempDir.h"
#include "core/Exceptions.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The opening « is left unclosed here; a test appends the path of its letter, then "»\r" and the
// text of the particular fault.
const QString Prefix = QStringLiteral("Ошибка во входящем xml-описании документа\rФайл «");

// Fixture that builds a letter in pieces: To and Doc make fragments, Wrap puts them in the root
// element, Letter writes the result to disk and returns its path, and ReadCoveringLetter, called
// directly or through Failure, reads it. Recipients are looked up in the database, so
// AddParticipant has to run before the letter is read.
class DocItemsLetterTest : public ExchangeRunTest
{
protected:
    // A participant with its personal accounts (account, register code or null).
    void AddParticipant(int id, const QString& code, const QList<std::pair<QString, const char*>>& accounts = {},
                        const char* excludeGroup = "N")
    {
        // With the default "N" the participant takes part in group sending; "Y" keeps it out.
        Exec(QStringLiteral("insert into tranzit_contragents (person_code, tranzit_contragent_id, exclude_group_send) "
                            "values ('%1', %2, '%3')")
                 .arg(code)
                 .arg(id)
                 .arg(QLatin1String(excludeGroup)));
        // Each insert takes the highest account_id plus one, or 1 in an empty table, so the
        // accounts go in one by one. A null register becomes an SQL NULL without quotes, which is
        // different from an empty code.
        for (const auto& [account, reestr] : accounts)
            Exec(QStringLiteral("insert into tranzit_contragent_accounts (account_id, tranzit_contragent_id, "
                                "account_code, reestr_code) select coalesce(max(account_id), 0) + 1, %1, '%2', %3 "
                                "from tranzit_contragent_accounts")
                     .arg(id)
                     .arg(account, reestr ? QStringLiteral("'%1'").arg(QLatin1String(reestr)) : QStringLiteral("NULL")));
    }
    // The letter in the sub-folder with the files named (each a small XML).
    QString Letter(const QByteArray& text, const QStringList& files = {QStringLiteral("doc.xml")})
    {
        // Every file gets the same tiny XML whatever its extension, so a "scan.pdf" here differs
        // from "doc.xml" by name only.
        for (const QString& name : files)
            dir.write(QStringLiteral("sub/") + name, "<DOC/>");
        // The name is fixed, so a later call in the same test replaces the earlier letter. The
        // returned path is also what the expected messages quote.
        return dir.write(QStringLiteral("sub/winf.xml"), text);
    }
    // Both fragments are pasted in as they are; an empty recipient leaves the RECIPIENT element
    // out altogether.
    static QByteArray Wrap(const QByteArray& recipient, const QByteArray& docs)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><COVERING_LETTER>" + recipient + docs + "</COVERING_LETTER>";
    }
    // To("") still writes the element, only without a value, which the reader reports differently
    // from a missing recipient.
    static QByteArray To(const QByteArray& code)
    {
        return "<RECIPIENT><CONTRAGENT><CONTRAGENT_CODE>" + code + "</CONTRAGENT_CODE></CONTRAGENT></RECIPIENT>";
    }
    // A null ident or type leaves its element out, while an empty one writes an empty element.
    // Thus Doc("doc.xml", "FILE") has no IDENT_CODE and Doc("doc.xml", "FILE", "") has a blank
    // one, and the two cases expect different messages.
    static QByteArray Doc(const QByteArray& file, const QByteArray& type, const QByteArray& ident = QByteArray(),
                          const QByteArray& attrs = QByteArray())
    {
        // The attributes follow the tag name directly, so attrs must begin with a space, as in "
        // ENCRYPTED=\"YES\"".
        QByteArray text = "<DOC" + attrs + "><ORIGINAL_FILE_NAME>" + file + "</ORIGINAL_FILE_NAME>";
        if (!ident.isNull())
            text += "<IDENT_CODE>" + ident + "</IDENT_CODE>";
        if (!type.isNull())
            text += "<DOC_TYPE>" + type + "</DOC_TYPE>";
        return text + "</DOC>";
    }
    // The message of reading the letter; the list keeps what it had.
    QString Failure(const QString& letter)
    {
        TDocList list;
        // An item put in beforehand makes it visible whether a failed read adds to a list that is
        // already in use.
        list.Add().ContragentCode = QStringLiteral("BEFORE");
        QString message;
        try {
            ReadCoveringLetter(letter, list);
            // ADD_FAILURE records the failure without leaving the function, so the count is still
            // checked and an empty message is returned.
            ADD_FAILURE() << "read without error";
        } catch (const Exception& e) {
            message = e.message();
        }
        // One means the "BEFORE" item alone; a letter that added an item before failing would give
        // two.
        EXPECT_EQ(list.Count(), 1) << "an item of a failed letter reached the list";
        return message;
    }
    // GoogleTest creates a new fixture object for each test, so the folder is shared by the cases
    // of one test but not between tests.
    TempDir dir;
};

// Runs a table of letters, each with one fault, and compares the whole message. Spacing counts
// too, for example the blank after "[L9]".
TEST_F(DocItemsLetterTest, EveryFaultOfALetterFailsItWithItsText)
{
    // GTEST_SKIP returns from the body, so a test already marked as skipped does not go on to the
    // database calls.
    if (IsSkipped())
        GTEST_SKIP();
    // Account L1 with register R1 belongs to both participants, which makes that recipient
    // ambiguous. L9 belongs to neither of them.
    AddParticipant(901, QStringLiteral("PART00000001"), {{QStringLiteral("L1"), "R1"}, {QStringLiteral("L1"), "R2"}});
    AddParticipant(902, QStringLiteral("PART00000002"), {{QStringLiteral("L1"), "R1"}});
    // This file really exists, one level above the letter's folder, so the cases that point to it
    // are refused for where it lies and not because it is missing.
    dir.write(QStringLiteral("outside.xml"), "<DOC/>");
    const QByteArray ok = Doc("doc.xml", "TRZT");
    struct Case
    {
        // Label shown by SCOPED_TRACE, so that a failure inside the loop can be traced to its
        // case.
        const char* what;
        QByteArray letter;
        QString expected; // after the prefix unless it starts with "!"
    };
    // Paths in the messages are the letter's folder, a slash and the file name exactly as written:
    // "../outside.xml" is quoted as "sub/../outside.xml", and an absolute name simply follows
    // "sub/". The cases with FILE documents have no recipient, because such letters are accepted
    // without one.
    const Case cases[] = {
        {"wrong root", "<LETTER/>", QStringLiteral("Корневым элементом должен быть <COVERING_LETTER>")},
        {"empty recipient code", Wrap(To(""), ok),
         QStringLiteral("Не заполнен код получателя документа - тэг COVERING_LETTER/RECIPIENT/CONTRAGENT/CONTRAGENT_CODE")},
        {"no recipient", Wrap("", ok),
         QStringLiteral("Отсутствует код получателя документа - тэг COVERING_LETTER/RECIPIENT/CONTRAGENT/CONTRAGENT_CODE "
                        "или лицевой счет - тег RECIPIENT/ACCOUNT/ACCOUNT_CODE")},
        {"empty account", Wrap("<RECIPIENT><ACCOUNT><ACCOUNT_CODE/></ACCOUNT></RECIPIENT>", ok),
         QStringLiteral("Не заполнен лицевой счет получателя документа - тэг COVERING_LETTER/RECIPIENT/ACCOUNT/ACCOUNT_CODE")},
        {"unknown account", Wrap("<RECIPIENT><ACCOUNT><ACCOUNT_CODE>L9</ACCOUNT_CODE></ACCOUNT></RECIPIENT>", ok),
         QStringLiteral("Невозможно определить получателя, не найден участник транзита с указанным лицевым счетом [L9] ")},
        {"account of two participants",
         Wrap("<RECIPIENT><ACCOUNT><ACCOUNT_CODE>L1</ACCOUNT_CODE><REESTR_CODE>R1</REESTR_CODE></ACCOUNT></RECIPIENT>", ok),
         QStringLiteral("Невозможно определить получателя, найдено несколько участников транзита с указанным лицевым "
                        "счетом [L1] и кодом реестра [R1]")},
        {"no DOC", Wrap(To("PART00000001"), ""),
         QStringLiteral("Не заполнен блок описания документа - тэг COVERING_LETTER/DOC")},
        {"no file name", Wrap(To("PART00000001"), "<DOC><DOC_TYPE>TRZT</DOC_TYPE></DOC>"),
         QStringLiteral("Не указан файл документа - тэг COVERING_LETTER/DOC/ORIGINAL_FILE_NAME")},
        {"missing file", Wrap(To("PART00000001"), Doc("nosuch.xml", "TRZT")),
         QStringLiteral("Отсутствует указаный файл документа «%1»").arg(dir.file(QStringLiteral("sub/nosuch.xml")))},
        {"file outside the folder", Wrap(To("PART00000001"), Doc("../outside.xml", "TRZT")),
         QStringLiteral("Отсутствует указаный файл документа «%1»").arg(dir.file(QStringLiteral("sub/../outside.xml")))},
        {"a link in the folder leading out of it", Wrap(To("PART00000001"), Doc("link.xml", "TRZT")),
         QStringLiteral("Отсутствует указаный файл документа «%1»").arg(dir.file(QStringLiteral("sub/link.xml")))},
        {"absolute file name", Wrap(To("PART00000001"), Doc(dir.file(QStringLiteral("outside.xml")).toUtf8(), "TRZT")),
         QStringLiteral("Отсутствует указаный файл документа «%1»")
             .arg(dir.file(QStringLiteral("sub")) + QLatin1Char('/') + dir.file(QStringLiteral("outside.xml")))},
        {"no DOC_TYPE", Wrap(To("PART00000001"), Doc("doc.xml", QByteArray())),
         QStringLiteral("Не указан тип файла документа - тэг COVERING_LETTER/DOC/DOC_TYPE")},
        {"two typed transit files", Wrap(To("PART00000001"), Doc("doc.xml", "TRZT_PRM", "X") + Doc("doc.xml", "TRZT_PRM", "X")),
         QStringLiteral("В типизированном транзитном документе не может содержаться более одного файла.")},
        {"two file documents", Wrap("", Doc("doc.xml", "FILE", "EXT_FILE") + Doc("doc.xml", "FILE", "EXT_FILE")),
         QStringLiteral("В прочем документе не может содержаться более одного файла.")},
        {"file document without code", Wrap("", Doc("doc.xml", "FILE")),
         QStringLiteral("Не указан тип прочего документа - тэг COVERING_LETTER/DOC/IDENT_CODE")},
        {"file document with empty code", Wrap("", Doc("doc.xml", "FILE", "")),
         QStringLiteral("Не задано значение тэга COVERING_LETTER/DOC/IDENT_CODE прочего документа.")},
        {"file document of unknown code", Wrap("", Doc("doc.xml", "FILE", "ANKETA")),
         QStringLiteral("Недопустимое значение «ANKETA» тэга COVERING_LETTER/DOC/IDENT_CODE прочего документа.")},
        {"questionnaire as pdf", Wrap("", Doc("scan.pdf", "FILE", "ANKET")),
         QStringLiteral("Недопустимый тип файла прочего документа «%1».").arg(dir.file(QStringLiteral("sub/scan.pdf")))},
        {"depository-bound unsupported message", Wrap(To("kvb000MOS000"), Doc("doc.xml", "TRZT_PRM", "2SEEV021")),
         QStringLiteral("!Транзитное сообщение 2SEEV021 не загружено в ПО ТАЛВ, так как формат данного  сообщения не "
                        "поддерживается в ПО ТАЛВ")},
    };
    QFile::remove(dir.file(QStringLiteral("sub/link.xml")));
    // The folder has to exist before a link can be made in it, and Letter is not called until the
    // loop.
    dir.write(QStringLiteral("sub/doc.xml"), "<DOC/>");
    // This must be an ASSERT: without the link its case would still pass, since a missing file
    // gives the same message as a link leading out of the folder.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("outside.xml")), dir.file(QStringLiteral("sub/link.xml"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // scan.pdf is written so that the questionnaire case gets as far as the check of the file
        // type; nosuch.xml is left out on purpose.
        const QString letter = Letter(c.letter, {QStringLiteral("doc.xml"), QStringLiteral("scan.pdf")});
        // A "!" marks a message that comes without the common beginning; mid(1) drops the mark.
        // Any other text is put after Prefix, the letter's path and "»\r".
        const QString expected = c.expected.startsWith(QLatin1Char('!'))
                                     ? c.expected.mid(1)
                                     : Prefix + letter + QStringLiteral("»\r") + c.expected;
        EXPECT_EQ(Failure(letter), expected);
    }
}

TEST_F(DocItemsLetterTest, ALetterThatDoesNotParseNamesTheParserReason)
{
    if (IsSkipped())
        GTEST_SKIP();
    const QString letter = Letter("<COVERING_LETTER><DOC>");
    const QString message = Failure(letter);
    // Unlike Prefix, this head has a colon after the closing quote, because the parser's reason
    // follows.
    const QString head = QStringLiteral("Ошибка разбора xml-описания документа\rФайл «") + letter + QStringLiteral("»:\r");
    EXPECT_TRUE(message.startsWith(head)) << message.toStdString();
    // The parser's wording is not pinned down; a message longer than the head shows that some
    // reason was given.
    EXPECT_GT(message.size(), head.size());
}

TEST_F(DocItemsLetterTest, ALetterWithADocumentTypeDefinitionIsRefusedBeforeItIsRead)
{
    if (IsSkipped())
        GTEST_SKIP();
    // Nested entities cost the parser seconds once the declarations are read.
    const QString letter = Letter("<?xml version=\"1.0\"?><!DOCTYPE COVERING_LETTER [<!ENTITY a \"aaaaaaaa\">"
                                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><COVERING_LETTER>&b;</COVERING_LETTER>");
    const QString message = Failure(letter);
    EXPECT_TRUE(message.contains(QStringLiteral("документ с объявлением типа документа (DOCTYPE) не принимается")))
        << message.toStdString();
}

TEST_F(DocItemsLetterTest, TheRecipientIsFoundByAccountAndRegister)
{
    if (IsSkipped())
        GTEST_SKIP();
    AddParticipant(901, QStringLiteral("PART00000001"), {{QStringLiteral("L1"), "R1"}});
    // The same account is held once under R2 and once with no register, next to L1 under R1 of the
    // other participant.
    AddParticipant(902, QStringLiteral("PART00000002"), {{QStringLiteral("L1"), "R2"}, {QStringLiteral("L1"), nullptr}});
    struct Case
    {
        QByteArray account;
        QString recipient;
    };
    // The last case shows that a letter without REESTR_CODE matches the account whose register is
    // NULL. If a missing code meant any register, L1 would fit both participants and the letter
    // would fail as ambiguous.
    const Case cases[] = {
        {"<ACCOUNT_CODE>L1</ACCOUNT_CODE><REESTR_CODE>R1</REESTR_CODE>", QStringLiteral("PART00000001")},
        {"<ACCOUNT_CODE>L1</ACCOUNT_CODE><REESTR_CODE>R2</REESTR_CODE>", QStringLiteral("PART00000002")},
        {"<ACCOUNT_CODE>L1</ACCOUNT_CODE>", QStringLiteral("PART00000002")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.constData());
        TDocList list;
        ReadCoveringLetter(Letter(Wrap("<RECIPIENT><ACCOUNT>" + c.account + "</ACCOUNT></RECIPIENT>",
                                       Doc("doc.xml", "TRZT"))),
                           list);
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Items(0).ContragentCode, c.recipient);
    }
}

TEST_F(DocItemsLetterTest, ATypedTransitLetterGivesOneItemWithItsParts)
{
    if (IsSkipped())
        GTEST_SKIP();
    // The TRZT_PRM document stands between two TRZT ones, so the main part has to be found by its
    // type and not by its position.
    const QString letter = Letter(
        "<COVERING_LETTER><RECIPIENT><CONTRAGENT><CONTRAGENT_CODE>PART00000007</CONTRAGENT_CODE></CONTRAGENT>"
        "</RECIPIENT><DEPOSITARY><CONTRAGENT><CONTRAGENT_CODE>DEP'1</CONTRAGENT_CODE></CONTRAGENT></DEPOSITARY>"
            + Doc("a.pdf", "TRZT", QByteArray(), " ENCRYPTED=\"NO\" TRANSFER_AGENT_CONTRACT=\"YES\"")
            + Doc("main.xml", "TRZT_PRM", "2SEEV021", " ENCRYPTED=\"YES\"") + Doc("b.txt", "TRZT") + "</COVERING_LETTER>",
        {QStringLiteral("a.pdf"), QStringLiteral("main.xml"), QStringLiteral("b.txt")});
    TDocList list;
    ReadCoveringLetter(letter, list);
    ASSERT_EQ(list.Count(), 1);
    TDocItem& item = list.Items(0);
    EXPECT_EQ(item.ContragentCode, QStringLiteral("PART00000007"));
    EXPECT_EQ(item.DepositaryCode, QStringLiteral("DEP'1"));
    // Stops the test here if there is no main part, since the next lines dereference it.
    ASSERT_TRUE(item.MainDocItemPart);
    EXPECT_EQ(item.MainDocItemPart->FileName, dir.file(QStringLiteral("sub/main.xml")));
    EXPECT_EQ(item.DocType(), ietTrztPrm);
    EXPECT_EQ(item.IdentCode(), QStringLiteral("2SEEV021"));
    EXPECT_TRUE(item.Encrypted());
    // The main part decides the flag, not the other parts.
    EXPECT_FALSE(item.TransferAgentContract());
    // The main part is not counted among these: three documents give one main part and two others,
    // which keep the order of the letter.
    ASSERT_EQ(item.DocItemPartList.size(), 2u);
    EXPECT_EQ(item.DocItemPartList[0]->FileName, dir.file(QStringLiteral("sub/a.pdf")));
    EXPECT_TRUE(item.DocItemPartList[0]->TransferAgentContract);
    EXPECT_EQ(item.DocItemPartList[1]->FileName, dir.file(QStringLiteral("sub/b.txt")));
    EXPECT_EQ(item.DocPath(), dir.file(QStringLiteral("sub")));
    EXPECT_EQ(item.CurrentState(), TDocStatus::dsUnknown);
}

TEST_F(DocItemsLetterTest, FileDocumentLettersTakeAnyFileAsOtherFileAndNoFlags)
{
    if (IsSkipped())
        GTEST_SKIP();
    struct Case
    {
        QByteArray file;
        QByteArray code;
    };
    // ANKET takes a jpg here, whereas the table of faults has it refuse a pdf; the same pdf name
    // passes under EXT_FILE.
    const Case cases[] = {{"scan.pdf", "EXT_FILE"}, {"photo.jpg", "ANKET"}, {"report.dbf", "EXRPRST"},
                          {"pic.Bmp", "EXUVD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.constData());
        TDocList list;
        ReadCoveringLetter(Letter(Wrap("", Doc(c.file, "FILE", c.code, " ENCRYPTED=\"YES\" TRANSFER_AGENT_CONTRACT=\"YES\"")),
                                  {QString::fromLatin1(c.file)}),
                           list);
        ASSERT_EQ(list.Count(), 1);
        TDocItem& item = list.Items(0);
        EXPECT_EQ(item.DocType(), ietFile);
        EXPECT_EQ(item.ContragentCode, QString());
        EXPECT_EQ(item.IdentCode(), QString::fromLatin1(c.code));
        // The letter sets both attributes to YES, yet the item of a FILE document reports neither.
        EXPECT_FALSE(item.Encrypted());
        EXPECT_FALSE(item.TransferAgentContract());
    }
}

// Counterpart of the depository-bound case in the table of faults: the same 2SEEV021 document is
// accepted when the recipient is a different one.
TEST_F(DocItemsLetterTest, UnsupportedMessageGoesToAnotherParticipant)
{
    if (IsSkipped())
        GTEST_SKIP();
    TDocList list;
    ReadCoveringLetter(Letter(Wrap(To("PART00000001"), Doc("doc.xml", "TRZT_PRM", "2SEEV021"))), list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).IdentCode(), QStringLiteral("2SEEV021"));
}

TEST_F(DocItemsLetterTest, GroupSendingGivesOneItemPerEligibleParticipant)
{
    if (IsSkipped())
        GTEST_SKIP();
    // Excludes the participants already in the table, so that only those added below can count. It
    // has to come before the inserts, or it would exclude them as well.
    Exec(QStringLiteral("update tranzit_contragents set exclude_group_send = 'Y'"));
    AddParticipant(901, QStringLiteral("PART00000001"));
    AddParticipant(902, QStringLiteral("PART00000002"));
    AddParticipant(903, QStringLiteral("PART00000003"), {}, "Y");
    AddParticipant(904, QStringLiteral("PART00000004"));
    TDocList list;
    ReadCoveringLetter(Letter(Wrap("<RECIPIENT SEND_TO_CONTRAGENTS=\"YES\"/>",
                                   Doc("doc.xml", "TRZT") + Doc("more.xml", "TRZT", QByteArray(), " ENCRYPTED=\"YES\"")),
                              {QStringLiteral("doc.xml"), QStringLiteral("more.xml")}),
                       list);
    // Of the four added, 903 is excluded, which leaves 901, 902 and 904. Each of their items must
    // carry both files of the letter.
    ASSERT_EQ(list.Count(), 3);
    QStringList recipients;
    for (int i = 0; i < list.Count(); ++i) {
        TDocItem& item = list.Items(i);
        recipients << item.ContragentCode;
        ASSERT_EQ(item.DocItemPartList.size(), 2u);
        EXPECT_EQ(item.DocItemPartList[1]->FileName, dir.file(QStringLiteral("sub/more.xml")));
        EXPECT_TRUE(item.DocItemPartList[1]->Encrypted);
        EXPECT_EQ(item.DocType(), ietTrzt);
    }
    // Sorted because the test does not depend on the order in which the participants are read.
    recipients.sort();
    EXPECT_EQ(recipients, (QStringList{QStringLiteral("PART00000001"), QStringLiteral("PART00000002"),
                                       QStringLiteral("PART00000004")}));
    // Each item owns its parts.
    EXPECT_NE(list.Items(0).DocItemPartList[0].get(), list.Items(1).DocItemPartList[0].get());
}

TEST_F(DocItemsLetterTest, GroupSendingWithNobodyToSendToFails)
{
    if (IsSkipped())
        GTEST_SKIP();
    // With 903 added as excluded the table is not empty, so the failure comes from nobody being
    // eligible rather than from having no participants.
    Exec(QStringLiteral("update tranzit_contragents set exclude_group_send = 'Y'"));
    AddParticipant(903, QStringLiteral("PART00000003"), {}, "Y");
    const QString letter = Letter(Wrap("<RECIPIENT SEND_TO_CONTRAGENTS=\"YES\"/>", Doc("doc.xml", "TRZT")));
    EXPECT_EQ(Failure(letter), Prefix + letter + QStringLiteral("»\r")
                                   + QStringLiteral("Не найдено ни одного участника транзита для групповой рассылки"));
}

} // namespace
