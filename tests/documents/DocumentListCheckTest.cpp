// The check of a received list of the documents the depository sent against
// the packages received here.
#include "core/dbf/HalcUtil.h"
#include "core/files/ZipComponent.h"
#include "core/text/CodePages.h"
#include "documents/files/StoredFiles.h"
#include "documents/manager/ReceivedListArchive.h"
#include "xml/XMLDocHelper.h"

#include "DocManagerTestSupport.h"
#include "fakes/FakeDepositoryRequests.h"
#include "fakes/FakeListMismatchQuestion.h"
#include "fakes/FakeSystemMessageJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextTable>

namespace {

// One row of table1.dbf.
struct ListRow
{
    // The channel of the row, "INT" or "WEB". Its case does not matter: MixedList has an "int" row
    // that is treated as "INT".
    QString sendMethod;
    // "REPORT" rows are checked, while an "RPZTR" row is skipped even when its package is missing.
    QString docType;
    // Looked up among the hashes of received packages. When it is empty, the decrypted hash
    // identifies the row in the request.
    QString hash;
    // Matches a package either by that package's hash or by its decrypted hash.
    QString decrHash;
    // Also makes the attachment's name: "6" gives Файл_6.zip.
    QString regNo;
    // Kept as text, because the check has to cope with 05.03.2024, with 02/03/2024 and with no
    // date at all.
    QString docDate;
    // Cyrillic on purpose: read in the wrong code page it would not compare equal.
    QString subject = QStringLiteral("Выписка по счёту депо");
};

// The archive the depository sends: its tables and how they are written.
struct ListArchive
{
    bool withHeader = true;      // reporth.dbf
    QString versionCr;           // its VERSION_CR
    bool oem = true;             // the texts' code page
    // ReportP.dbf, with the list's number, period and participant.
    bool withReportP = true;
    bool withRows = true;
    // False leaves the column out of the table altogether, which is not the same as a column of
    // empty values.
    bool withHashField = true;
    bool withDecrHashField = true;
    QList<ListRow> rows;
};

// The mismatch message's stylesheet: the result XML as it is, to be read back.
const char kCopyXsl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:output method=\"xml\" encoding=\"UTF-8\"/>"
                        "<xsl:template match=\"/\"><xsl:copy-of select=\"/\"/></xsl:template>"
                        "</xsl:stylesheet>";

// Ends the box text after the number of missed messages. The line breaks are part of the
// comparison.
const QString kMismatchNote = QStringLiteral(
    "\r\n\r\nПримечание:\r\nВозможны расхождения в случае переключения настройки ПО ТАЛВ с одного канала на другой в "
    "течение дня или разной настройки каналов в день повторной сверки описи и день ее получения\r\n");

// Builds a list archive, stores it as a document and lets the manager check it. ListFiles writes
// the tables a ListArchive describes, ZipEntries packs them and AddList stores the result; the
// fakes then hold the journal message, the question asked and the request sent. Received adds the
// packages that rows can be matched with.
class DocumentListCheck : public DocManagerTest
{
protected:
    void SetUp() override
    {
        DocManagerTest::SetUp();
        // A return from the base SetUp does not stop this one, so a skipped or failed set-up has
        // to be noticed here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // With MAPI the check looks at the "INT" rows and passes over the "WEB" ones, which is
        // what MixedList is built for.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), QStringLiteral("MAPI"));
        ParamStore()->SetPBNB(QStringLiteral("CheckInputDocumentLists"), true);
        QDir().mkpath(Work());
        // SetUp runs on the complete object, so the derived fixture's override is the one called.
        // The stylesheet goes into a quoted SQL literal and therefore must not contain an
        // apostrophe.
        if (ReadsTheResultBack())
            Exec(QStringLiteral("update control set vardata = convert_to('%1', 'UTF8') "
                                "where systemid = 'SYS' and varname = 'DOCLISTERRORTEMPLATE'")
                     .arg(QString::fromUtf8(kCopyXsl)));
    }

    // The mismatch message is the result XML itself (else the stored stylesheet's HTML).
    virtual bool ReadsTheResultBack() const { return true; }

    QString Work() const { return m_dir.file(QStringLiteral("work")); }
    // Not created by the fixture. The tests that need a folder of this name make it themselves, to
    // show that the check leaves it alone.
    QString Unzip() const { return Work() + QStringLiteral("/unzip"); }

    // A DBF table written by the program's writer; the depository's tables
    // carry no code page in their header, so the language byte is cleared.
    QString Table(const QString& name, const QStringList& fields, const std::vector<QVector<QVariant>>& rows, bool oem)
    {
        const QString path = m_dir.file(QStringLiteral("src/") + name);
        QDir().mkpath(m_dir.file(QStringLiteral("src")));
        TDbfCreate create;
        create.CreateFields() = fields;
        // The flag chooses the code page the texts are written in; the table itself won't tell,
        // since its language byte is cleared below.
        create.CreateTable(path, oem, rows);
        QFile file(path);
        // Opened for reading and writing, because write-only mode would truncate the table just
        // created.
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        // Byte 29 of a DBF header is the language driver. The file is closed when the method
        // returns, so the change is on disk before the table is packed.
        file.seek(29);
        file.write(QByteArray(1, '\0'));
        return path;
    }

    QString Zip(const ListArchive& a) { return ZipEntries(ListFiles(a)); }

    // The tables of the archive, each with its entry name.
    QList<TZipSourceFile> ListFiles(const ListArchive& a)
    {
        // The order matters to callers: table1.dbf is added last, and the test with the prepared
        // folder takes it with last().
        QList<TZipSourceFile> files;
        if (a.withHeader)
            files << TZipSourceFile{Table(QStringLiteral("reporth.dbf"), {QStringLiteral("VERSION_CR;C;2;0")},
                                          {{a.versionCr}}, a.oem),
                                    QStringLiteral("reporth.dbf")};
        if (a.withReportP)
            files << TZipSourceFile{
                Table(QStringLiteral("ReportP.dbf"),
                      {QStringLiteral("LISTNO;C;10;0"), QStringLiteral("PERIODSTR;C;40;0"),
                       QStringLiteral("PERSONCODE;C;12;0"), QStringLiteral("SHORTNAME;C;60;0")},
                      {{QStringLiteral("17"), QStringLiteral("с 01.03.2024 по 03.03.2024"),
                        QStringLiteral("DEP000000042"), QStringLiteral("ООО \"Ромашка\"")}},
                      a.oem),
                QStringLiteral("ReportP.dbf")};
        if (a.withRows) {
            // The columns are listed in the order in which the values are appended below. A column
            // added here needs its value at the same place there.
            QStringList fields{QStringLiteral("SENDMETHOD;C;3;0"), QStringLiteral("DOCTYPE;C;10;0")};
            if (a.withHashField)
                fields << QStringLiteral("hash_value;C;64;0");
            if (a.withDecrHashField)
                fields << QStringLiteral("decr_hash;C;64;0");
            fields << QStringLiteral("Regno;C;20;0") << QStringLiteral("Docdate;C;12;0")
                   << QStringLiteral("Sendtime;C;20;0") << QStringLiteral("Messagesub;C;80;0")
                   << QStringLiteral("Legalfilen;C;40;0");
            std::vector<QVector<QVariant>> rows;
            for (const ListRow& r : a.rows) {
                QVector<QVariant> row{r.sendMethod, r.docType};
                // The same switches as for the columns: a value without its column would shift all
                // the values after it.
                if (a.withHashField)
                    row << r.hash;
                if (a.withDecrHashField)
                    row << r.decrHash;
                row << r.regNo << r.docDate << QStringLiteral("01.03.2024 12:00") << r.subject
                    << QStringLiteral("Файл_%1.zip").arg(r.regNo);
                rows.push_back(row);
            }
            files << TZipSourceFile{Table(QStringLiteral("table1.dbf"), fields, rows, a.oem),
                                    QStringLiteral("table1.dbf")};
        }
        return files;
    }

    QString ZipEntries(const QList<TZipSourceFile>& files)
    {
        // The counter gives list1.zip, list2.zip and so on, so a test with several lists does not
        // overwrite an earlier archive. The src folder exists because Table made it.
        const QString archive = m_dir.file(QStringLiteral("src/list%1.zip").arg(++m_archives));
        TZipComponent zip;
        zip.ZipFiles(files, archive, QString());
        return archive;
    }

    // The list document of three days with the archive as its file; its id.
    int AddList(const QString& archive)
    {
        // The last value is the number the mismatch box shows for the list.
        const int docId = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"), QStringLiteral("WORK"),
                                      QStringLiteral("ОП-17"));
        Exec(QStringLiteral("insert into reports (doc_id, out_form) values (%1, 'LST')").arg(docId));
        // The start is at midnight and the end at 18:30, which shows how the box prints each. The
        // three days also serve as the dates of a row that has none.
        Exec(QStringLiteral("insert into ed_lists (doc_id, period_start, period_end) values "
                            "(%1, timestamp '2024-03-01 00:00', timestamp '2024-03-03 18:30')")
                 .arg(docId));
        const int fileId = AddToFiles(archive, QStringLiteral("IMP_DOC"), false, false);
        // Without this link the check finds no list file and raises, as the last test of this
        // fixture shows.
        Exec(QStringLiteral("insert into doc_file (doc_id, file_id, relation_type) values (%1, %2, 'REPORT')")
                 .arg(docId)
                 .arg(fileId));
        return docId;
    }

    // A package received here with its hashes.
    void Received(const QString& hash, const QString& decrHash)
    {
        Exec(QStringLiteral("insert into files (file_name, file_type, hash, decr_hash) values ('p.zip', 'IMP_PKG', "
                            "'%1', '%2')")
                 .arg(hash, decrHash));
    }

    // The last mismatch message read back as the result XML.
    QString ResultXml(const QString& path)
    {
        // Gives a comparison something readable to fail on, where last() must not be called on an
        // empty list.
        if (journal.messages.isEmpty())
            return QStringLiteral("(no message)");
        TXMLDocHelper xml;
        // Works with the copying stylesheet from SetUp, which makes the message the result XML
        // itself; the stored one makes HTML.
        xml.LoadFromString(journal.messages.last().description);
        return xml.GetText(nullptr, path);
    }

    // The check's folder is gone with doc_list.zip and every extracted table:
    // the temporary folder holds only what was there before.
    void ExpectCleanedUp(const QStringList& before = {})
    {
        // Hidden and system entries are included, so a forgotten dot file or a broken link would
        // be noticed as well.
        EXPECT_EQ(QDir(Work()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
    }

    // The texts of the boxes shown since the count given.
    QStringList TextsSince(size_t first) const
    {
        const QStringList texts = MessageTexts();
        // An index at the end gives an empty list, which is how a check that showed no box looks.
        return texts.mid(qsizetype(first));
    }

    QString LogText()
    {
        QFile file(m_dir.file(QStringLiteral("zelt.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    FakeDepositoryRequests requests;
    FakeListMismatchQuestion question;
    FakeSystemMessageJournal journal;

private:
    // GoogleTest makes a new fixture object for each test, so the numbering starts again together
    // with the test's data.
    int m_archives = 0;
};

// The rows of a list checked on the "INT" side: found ones, skipped ones and missing ones.
ListArchive MixedList()
{
    // With the three packages of the first test received, rows 1 to 3 are found, 4 and 5 are
    // skipped and 6 to 8 are missing. Rows 6 and 7 share MISS-A, so three documents make two
    // missing packages. Tests rely on the positions: index 5 is the row numbered 6.
    ListArchive a;
    a.rows = {
        {QStringLiteral("INT"), QStringLiteral("REPORT"), QStringLiteral("H-ANY"), QStringLiteral("RECV-HASH"),
         QStringLiteral("1"), QStringLiteral("01.03.2024")}, // its decrypted hash is a package's hash
        {QStringLiteral("int"), QStringLiteral("REPORT"), QStringLiteral("RECV-HASH2"), QString(), QStringLiteral("2"),
         QStringLiteral("01.03.2024")}, // found by its hash
        {QStringLiteral("INT"), QStringLiteral("REPORT"), QStringLiteral("H-ANY2"), QStringLiteral("RECV-DECR"),
         QStringLiteral("3"), QStringLiteral("01.03.2024")}, // its decrypted hash is a package's decrypted hash
        {QStringLiteral("WEB"), QStringLiteral("REPORT"), QStringLiteral("MISS-WEB"), QString(), QStringLiteral("4"),
         QStringLiteral("01.03.2024")}, // the other channel
        {QStringLiteral("INT"), QStringLiteral("RPZTR"), QStringLiteral("MISS-RPZ"), QString(), QStringLiteral("5"),
         QStringLiteral("01.03.2024")}, // never checked
        {QStringLiteral("INT"), QStringLiteral("REPORT"), QStringLiteral("MISS-A"), QString(), QStringLiteral("6"),
         QStringLiteral("05.03.2024")},
        {QStringLiteral("INT"), QStringLiteral("REPORT"), QStringLiteral("MISS-A"), QString(), QStringLiteral("7"),
         QString()}, // the same package again, its date not given
        {QStringLiteral("INT"), QStringLiteral("REPORT"), QString(), QStringLiteral("MISS-D"), QStringLiteral("8"),
         QStringLiteral("02/03/2024")},
    };
    return a;
}

TEST_F(DocumentListCheck, MissingPackagesAreListedCountedByHashWithTheirDatesAndRequestedAfterYes)
{
    Received(QStringLiteral("RECV-HASH"), QStringLiteral("X1"));
    Received(QStringLiteral("RECV-HASH2"), QStringLiteral("X2"));
    // This package's own hash matches no row; row 3 can be found just by the decrypted hash.
    Received(QStringLiteral("X3"), QStringLiteral("RECV-DECR"));
    const int docId = AddList(Zip(MixedList()));
    question.answer = true;

    // False stands for a list that did not match. It is also the result for a list that can't be
    // checked, so the status has to be looked at too.
    EXPECT_FALSE(manager.CheckReportDocumentList(docId, true));

    EXPECT_EQ(Status(docId), QStringLiteral("LISTMISMATCH"));
    // The flashing has to be stopped again, not just started, by the time the check returns.
    EXPECT_EQ(flasher.calls, QStringList({QStringLiteral("start"), QStringLiteral("stop")}));
    ASSERT_EQ(journal.messages.size(), 1);
    EXPECT_EQ(journal.messages[0].type, smtMessage);
    EXPECT_TRUE(journal.messages[0].html);
    EXPECT_EQ(ResultXml(QStringLiteral("ListNumber")), QStringLiteral("17"));
    EXPECT_EQ(ResultXml(QStringLiteral("ShortName")), QStringLiteral("ООО \"Ромашка\""));
    // Counted by package, while the documents below are listed row by row: 2 here against three
    // entries there.
    EXPECT_EQ(ResultXml(QStringLiteral("MissedDocsCount")), QStringLiteral("2"));
    TXMLDocHelper xml;
    xml.LoadFromString(journal.messages[0].description);
    QStringList docs;
    // The missed documents are read in their order in the XML. Text nodes between the elements are
    // passed over.
    for (xmlNodePtr doc = xml.NodeByName(nullptr, QStringLiteral("MissedDocs"))->children; doc; doc = doc->next)
        if (doc->type == XML_ELEMENT_NODE)
            docs << xml.GetText(doc, QStringLiteral("RegNumber")) + QLatin1Char('|') + xml.GetText(doc, QStringLiteral("DocDate"))
                    + QLatin1Char('|') + xml.GetText(doc, QStringLiteral("MessageSubject")) + QLatin1Char('|')
                    + xml.GetText(doc, QStringLiteral("AttachementName"));
    // The dates appear as the table has them: an empty one stays empty and 02/03/2024 keeps its
    // slashes. Their interpretation matters for the request alone.
    EXPECT_EQ(docs, QStringList({QStringLiteral("6|05.03.2024|Выписка по счёту депо|Файл_6.zip"),
                                 QStringLiteral("7||Выписка по счёту депо|Файл_7.zip"),
                                 QStringLiteral("8|02/03/2024|Выписка по счёту депо|Файл_8.zip")}));
    // ListNumber has to be the first child of the root, so the position is checked and not just
    // the value.
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(xml.Root()->children->name)),
              QStringLiteral("ListNumber"));

    // The period's start at midnight is printed without a time, while its end keeps 18:30:00.
    EXPECT_EQ(MessageTexts(), QStringList({QStringLiteral("При проверке описи ОП-17 за период с 01.03.2024 по "
                                                          "03.03.2024 18:30:00 обнаружены расхождения, пропущенных "
                                                          "сообщений: 2.")
                                           + kMismatchNote}));
    // The question shows exactly the text that went into the journal.
    EXPECT_EQ(question.asked, QStringList{journal.messages[0].description});
    ASSERT_EQ(requests.requests.size(), 1);
    EXPECT_EQ(requests.requests[0].first, TZeltRequestType::zrtRepeatList);
    const TMissedHashes& missed = requests.requests[0].second;
    ASSERT_EQ(missed.size(), 2u);
    const TMissedHashItem& a = missed.at(QStringLiteral("MISS-A"));
    // The row's decrypted hash was empty, so there is no second hash to pass on.
    EXPECT_EQ(a.FOtherHash, QString());
    // Row 6 gives its own date, 5 March. Row 7 has none, so each day of the list's period, 1 to 3
    // March, is added behind it under the same hash.
    EXPECT_EQ(a.FDateList, (QList<QDate>{QDate(2024, 3, 5), QDate(2024, 3, 1), QDate(2024, 3, 2), QDate(2024, 3, 3)}));
    const TMissedHashItem& d = missed.at(QStringLiteral("MISS-D"));
    // The row has no hash, so its decrypted hash becomes the key and is passed as the other hash
    // too.
    EXPECT_EQ(d.FOtherHash, QStringLiteral("MISS-D"));
    // 02/03/2024 is read with the day first, as 2 March.
    EXPECT_EQ(d.FDateList, QList<QDate>{QDate(2024, 3, 2)});
    ExpectCleanedUp();
}

TEST_F(DocumentListCheck, NoMakesNoRequestAndTheAutomaticCheckAsksNothingAndSaysItOnlyInTheLog)
{
    // Both ways end with false and LISTMISMATCH. They differ in the question, the box and the
    // request: by hand the answer decides about the request, automatically it goes out unasked.
    const struct
    {
        const char* name;
        bool manual;
        bool answer;
        int questions;
        int requestsSent;
        int boxes;
    } cases[] = {
        {"by hand, No", true, false, 1, 0, 1},
        {"automatic", false, false, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes serve both passes, so the second would otherwise count the question of the
        // first.
        question.asked.clear();
        requests.requests.clear();
        const size_t before = messages.Messages().size();
        question.answer = c.answer;
        // A new document for each pass, because the check changes the status of the one it is
        // given.
        const int docId = AddList(Zip(MixedList()));
        EXPECT_FALSE(manager.CheckReportDocumentList(docId, c.manual));
        EXPECT_EQ(Status(docId), QStringLiteral("LISTMISMATCH"));
        EXPECT_EQ(question.asked.size(), c.questions);
        EXPECT_EQ(requests.requests.size(), c.requestsSent);
        EXPECT_EQ(int(TextsSince(before).size()), c.boxes);
        // No package is received in this test, so rows 1 to 3 are missing too: three hashes of
        // theirs, MISS-A and MISS-D make 5.
        EXPECT_TRUE(LogText().contains(QStringLiteral("обнаружены расхождения, пропущенных сообщений: 5.")));
        ExpectCleanedUp();
    }
}

TEST_F(DocumentListCheck, TheTablesCodePageIsTheOneTheHeaderNames)
{
    const struct
    {
        const char* name;
        bool withHeader;
        QString versionCr;
        // How the tables are really written. It has to agree with what the header says, or with
        // its absence, for the texts to come back intact.
        bool oem;
    } cases[] = {
        {"\"11\": Windows", true, QStringLiteral("11"), false},
        {"another version: DOS", true, QStringLiteral("10"), true},
        {"no header: DOS", false, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListArchive a;
        a.withHeader = c.withHeader;
        a.versionCr = c.versionCr;
        a.oem = c.oem;
        a.rows = {{QStringLiteral("INT"), QStringLiteral("REPORT"), QStringLiteral("NOT-THERE"), QString(),
                   QStringLiteral("1"), QStringLiteral("01.03.2024")}};
        // ResultXml reads the last message. Without clearing, a case that wrote none would pass
        // with the message of the one before.
        journal.messages.clear();
        EXPECT_FALSE(manager.CheckReportDocumentList(AddList(Zip(a)), false));
        // The name and the subject come from different tables, so both are shown to be read in the
        // chosen code page.
        EXPECT_EQ(ResultXml(QStringLiteral("ShortName")), QStringLiteral("ООО \"Ромашка\""));
        EXPECT_EQ(ResultXml(QStringLiteral("MissedDocs/Doc/MessageSubject")), QStringLiteral("Выписка по счёту депо"));
    }
}

TEST_F(DocumentListCheck, AListOfTheOtherChannelOrOfReceivedPackagesMatches)
{
    const struct
    {
        const char* name;
        QString exchangeMethod;
        // The side of the only row, whose package was never received. The list can match just
        // because that row belongs to the other channel.
        QString rowsSide;
        bool manual;
        bool checkSwitchedOn;
        QStringList boxes;
    } cases[] = {
        {"all rows WEB, channel MAPI", QStringLiteral("MAPI"), QStringLiteral("WEB"), false, false, {}},
        {"all rows INT, channel web", QStringLiteral("web"), QStringLiteral("INT"), true, true, {}},
        {"by hand, automatic check off", QStringLiteral("Web"), QStringLiteral("WEB"), true, false,
         {QStringLiteral("Для проведения автоматической проверки описи необходимо выставить флаг «Сверять описи "
                         "входящих».")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = messages.Messages().size();
        // The values "web" and "Web" are both taken as the web channel, so the setting's case does
        // not matter.
        ParamStore()->SetPBNS(QStringLiteral("ExchangeMethod"), c.exchangeMethod);
        ParamStore()->SetPBNB(QStringLiteral("CheckInputDocumentLists"), c.checkSwitchedOn);
        ListArchive a;
        a.rows = {{c.rowsSide, QStringLiteral("REPORT"), QStringLiteral("NOT-THERE"), QString(), QStringLiteral("1"),
                   QStringLiteral("01.03.2024")}};
        const int docId = AddList(Zip(a));
        EXPECT_TRUE(manager.CheckReportDocumentList(docId, c.manual));
        EXPECT_EQ(Status(docId), QStringLiteral("LISTMATCH"));
        EXPECT_EQ(TextsSince(before), c.boxes);
        EXPECT_TRUE(journal.messages.isEmpty());
        EXPECT_TRUE(requests.requests.isEmpty());
        // Even the reminder box does not start the flashing.
        EXPECT_TRUE(flasher.calls.isEmpty());
        ExpectCleanedUp();
    }
}

TEST_F(DocumentListCheck, AListWithoutHashesIsLeftAsItWasAndWithoutRowsMatches)
{
    ListArchive noHashes = MixedList();
    // The decr_hash column stays in the table, so the absence of hash_value alone makes the list
    // unusable.
    noHashes.withHashField = false;
    const int unusable = AddList(Zip(noHashes));
    EXPECT_FALSE(manager.CheckReportDocumentList(unusable, true));
    // The result is false, yet the status does not become LISTMISMATCH: nothing was compared, so
    // nothing may be said about the list.
    EXPECT_EQ(Status(unusable), QStringLiteral("RCVD"));
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Опись не содержит необходимых для проверки данных.")});
    EXPECT_TRUE(requests.requests.isEmpty());
    EXPECT_TRUE(journal.messages.isEmpty());
    ExpectCleanedUp();

    // Kept as the system always did: an archive without table1.dbf counts as matching.
    ListArchive noRows;
    noRows.withRows = false;
    const int empty = AddList(Zip(noRows));
    EXPECT_TRUE(manager.CheckReportDocumentList(empty, false));
    EXPECT_EQ(Status(empty), QStringLiteral("LISTMATCH"));
    ExpectCleanedUp();
}

// A list without ReportP.dbf with one missing row.
ListArchive HeaderlessList()
{
    ListArchive a;
    a.withReportP = false;
    a.rows = {{QStringLiteral("INT"), QStringLiteral("REPORT"), QStringLiteral("NOT-THERE"), QString(),
               QStringLiteral("9"), QStringLiteral("01.03.2024")}};
    return a;
}

TEST_F(DocumentListCheck, WithoutTheListHeaderTheMissingRowsStillHaveTheirPlace)
{
    // The row is missing and the check is automatic, so one message is written without any
    // question.
    EXPECT_FALSE(manager.CheckReportDocumentList(AddList(Zip(HeaderlessList())), false));
    // The absent header leaves an empty number. The missed document must still be found at its
    // usual path below.
    EXPECT_EQ(ResultXml(QStringLiteral("ListNumber")), QString());
    EXPECT_EQ(ResultXml(QStringLiteral("MissedDocs/Doc/RegNumber")), QStringLiteral("9"));
    EXPECT_EQ(ResultXml(QStringLiteral("MissedDocsCount")), QStringLiteral("1"));
}

TEST_F(DocumentListCheck, AQuoteInAHashChangesNoQuery)
{
    // One stored package is needed: if the hash texts below became part of a query's condition, it
    // would be the row they match, and the list would seem complete.
    Received(QStringLiteral("SOME"), QStringLiteral("OTHER"));
    ListArchive a;
    a.rows = {{QStringLiteral("INT"), QStringLiteral("REPORT"), QStringLiteral("X' or '1'='1"), QString(),
               QStringLiteral("1"), QStringLiteral("01.03.2024")},
              {QStringLiteral("INT"), QStringLiteral("REPORT"), QString(), QStringLiteral("Y' or 'a'='a"),
               QStringLiteral("2"), QStringLiteral("01.03.2024")}};
    const int docId = AddList(Zip(a));
    EXPECT_FALSE(manager.CheckReportDocumentList(docId, false));
    EXPECT_EQ(Status(docId), QStringLiteral("LISTMISMATCH"));
    ASSERT_EQ(requests.requests.size(), 1);
    // Both rows count as missing, one through its hash and one through its decrypted hash, so both
    // lookups are covered.
    EXPECT_EQ(requests.requests[0].second.size(), 2u);
    // The key keeps its quotes unchanged: the hash is neither shortened nor escaped on its way
    // into the request.
    EXPECT_EQ(requests.requests[0].second.count(QStringLiteral("X' or '1'='1")), 1u);
}

TEST_F(DocumentListCheck, AnEntryReachingOutsideTheFolderIsRefusedAndNothingOutsideIsTouched)
{
    const QString outside = m_dir.file(QStringLiteral("outside"));
    QDir().mkpath(outside);
    const QString victim = outside + QStringLiteral("/table1.dbf");
    const QString table =
        Table(QStringLiteral("table1.dbf"), {QStringLiteral("hash_value;C;10;0")}, {{QStringLiteral("X")}}, true);
    // An ordinary table that goes first into the archive, so the final check also covers what may
    // have been extracted before the refusal.
    const QString report = Table(QStringLiteral("ReportP.dbf"), {QStringLiteral("LISTNO;C;10;0")}, {{1}}, true);
    const struct
    {
        const char* name;
        QString entry;
    } cases[] = {
        {"parent folder", QStringLiteral("../../outside/table1.dbf")},
        {"absolute", victim},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with its own fresh copy of the guarded file, so damage done by one
        // would not show up in the next.
        QFile::remove(victim);
        QFile keep(victim);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("mine");
        keep.close();
        const int docId = AddList(ZipEntries({{report, QStringLiteral("ReportP.dbf")}, {table, c.entry}}));
        // The exception passes through to the caller, and the cleaning up has to happen all the
        // same, as checked at the end of the pass.
        EXPECT_THROW(manager.CheckReportDocumentList(docId, true), EZipUnsafeEntry);
        EXPECT_EQ(Status(docId), QStringLiteral("RCVD"));
        QFile after(victim);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), QByteArray("mine"));
        // Overwriting is ruled out by the content above; this rules out a second file beside it.
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{QStringLiteral("table1.dbf")});
        EXPECT_TRUE(requests.requests.isEmpty());
        ExpectCleanedUp();
    }
}

// Another local account may prepare an "unzip" folder in a shared temporary
// folder: a table of its own to be swapped for the list's, and a link to lead
// the extraction elsewhere. The check works in a folder of its own: it neither
// reads, overwrites, follows nor deletes any of it.
TEST_F(DocumentListCheck, AnUnzipFolderPreparedInTheTemporaryFolderIsNeitherReadNorTouched)
{
    const QString outside = m_dir.file(QStringLiteral("outside"));
    QDir().mkpath(outside);
    QDir().mkpath(Unzip());
    // If the check extracted into this folder, the entry out/table1.dbf added below would be
    // written through the link into outside.
    QFile::link(outside, Unzip() + QStringLiteral("/out"));
    QFile forged(Unzip() + QStringLiteral("/table1.dbf"));
    ASSERT_TRUE(forged.open(QIODevice::WriteOnly));
    forged.write("forged");
    forged.close();
    QList<TZipSourceFile> entries = ListFiles(MixedList());
    // ListFiles puts table1.dbf last, so the same table is packed a second time under the name
    // that leads through the link.
    entries << TZipSourceFile{entries.last().fileName, QStringLiteral("out/table1.dbf")};
    const int docId = AddList(ZipEntries(entries));

    EXPECT_FALSE(manager.CheckReportDocumentList(docId, false));

    EXPECT_EQ(Status(docId), QStringLiteral("LISTMISMATCH"));
    // Five is the number for MixedList with nothing received, so the table read was the list's own
    // and not the prepared one.
    EXPECT_TRUE(LogText().contains(QStringLiteral("обнаружены расхождения, пропущенных сообщений: 5.")));
    // Both entries must still be there, the link included; the system flag lets it be listed even
    // if its target were gone.
    EXPECT_EQ(QDir(Unzip()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("out"), QStringLiteral("table1.dbf")}));
    ASSERT_TRUE(forged.open(QIODevice::ReadOnly));
    EXPECT_EQ(forged.readAll(), QByteArray("forged"));
    EXPECT_TRUE(QDir(outside).isEmpty());
    // Only the prepared folder may remain, since it was there before the check.
    ExpectCleanedUp({QStringLiteral("unzip")});
}

// Two checks at once over one temporary folder (two sessions of the user):
// each extracts into a folder of its own, and each folder goes with its check.
TEST_F(DocumentListCheck, TwoChecksAtOnceExtractIntoFoldersOfTheirOwn)
{
    const int docId = AddList(Zip(MixedList()));
    // The archive class takes the id of the stored file, not that of the document.
    const int fileId = Scalar(QStringLiteral("select file_id from doc_file where doc_id = %1").arg(docId)).toInt();
    QString first;
    QString second;
    {
        // Both objects live until the end of this block, so the second extracts while the first
        // still has its folder. Their destruction is what the checks after the block are about.
        const TReceivedListArchive one(fileId, Work());
        const TReceivedListArchive two(fileId, Work());
        // Asked for in capitals here and in small letters below: the case of the name does not
        // matter.
        first = one.Table(QStringLiteral("TABLE1.DBF"));
        second = two.Table(QStringLiteral("table1.dbf"));
        // Table returns an empty string when there is no such table, and then the path comparisons
        // below would say nothing.
        ASSERT_FALSE(first.isEmpty());
        ASSERT_FALSE(second.isEmpty());
        EXPECT_NE(QFileInfo(first).path(), QFileInfo(second).path());
        for (const QString& table : {first, second}) {
            EXPECT_TRUE(QFileInfo(table).isFile());
            EXPECT_TRUE(table.startsWith(Work() + QLatin1Char('/'))) << table.toStdString();
        }
    }
    // Checked outside the block, when both objects are gone and should have taken their folders
    // with them.
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    ExpectCleanedUp();
}

TEST_F(DocumentListCheck, TheCleanUpLeavesWhatTheArchiveDidNotBringAndAMissingListFileRaises)
{
    QDir().mkpath(Unzip());
    QFile own(Unzip() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    // The result does not matter here, just what the check leaves in the folder.
    manager.CheckReportDocumentList(AddList(Zip(MixedList())), false);
    EXPECT_EQ(QDir(Unzip()).entryList(QDir::Files), QStringList{QStringLiteral("notes.txt")});

    const int bare = AddDocument(QStringLiteral("REPORT"), QStringLiteral("RCVD"));
    // The document is a list with a row in ed_lists but has no file, so the failure comes from the
    // search for the file.
    Exec(QStringLiteral("insert into ed_lists (doc_id) values (%1)").arg(bare));
    try {
        manager.CheckReportDocumentList(bare, true);
        ADD_FAILURE() << "not raised";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найден файл описи документов (DocID=%1)").arg(bare));
    }
    // A check that raised must leave the status alone, so the list can be checked again later.
    EXPECT_EQ(Status(bare), QStringLiteral("RCVD"));
}

// The check with the mismatch message's stylesheet as the update chain stored it.
class DocumentListCheckStoredTemplate : public DocumentListCheck
{
protected:
    // Keeps SetUp from replacing the stylesheet, so the journal message is real HTML and ResultXml
    // is of no use in these tests.
    bool ReadsTheResultBack() const override { return false; }
};

// The cells of the table of the given number of columns, a row a line, "|" between cells.
QStringList TableRows(const QTextDocument& document, int columns)
{
    QStringList rows;
    // Looks at the direct children of the root frame; a table nested in a cell of another would
    // not be found.
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        const auto* table = qobject_cast<QTextTable*>(frame);
        // The number of columns tells the message's tables apart: two for period and participant,
        // seven for the documents. The cast gives null for a frame that is not a table.
        if (!table || table->columns() != columns)
            continue;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                // Keeping the anchor at the cell's first position selects all its text, which an
                // empty cell turns into an empty string.
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                cells << cursor.selectedText();
            }
            rows << cells.join(QLatin1Char('|'));
        }
    }
    // Without a table of that width the list is empty, which a test can use to show that the table
    // is absent.
    return rows;
}

TEST_F(DocumentListCheckStoredTemplate, TheMessageShowsTheListAndItsMissingDocumentsAndTheRequestGoesOut)
{
    Received(QStringLiteral("RECV-HASH"), QStringLiteral("X1"));
    Received(QStringLiteral("RECV-HASH2"), QStringLiteral("X2"));
    Received(QStringLiteral("X3"), QStringLiteral("RECV-DECR"));
    ListArchive list = MixedList();
    // Index 5 is the document numbered 6. The angle brackets and the ampersand have to be escaped
    // in the HTML to come out as plain text below.
    list.rows[5].subject = QStringLiteral("Отчёт <№ 6> & справка");

    const int docId = AddList(Zip(list));
    EXPECT_FALSE(manager.CheckReportDocumentList(docId, false));

    EXPECT_EQ(Status(docId), QStringLiteral("LISTMISMATCH"));
    ASSERT_EQ(journal.messages.size(), 1);
    EXPECT_TRUE(journal.messages[0].html);
    const QString html = journal.messages[0].description;
    // The viewers show and print the message from a Windows-1251 file, as the page says.
    EXPECT_TRUE(html.contains(QStringLiteral("charset=windows-1251"))) << html.toStdString();
    // A character that the Windows code page lacks would not survive the way there and back, so
    // equality proves that the file can hold the whole page.
    EXPECT_EQ(AnsiToUnicode(UnicodeToAnsi(html)), html);

    QTextDocument shown;
    // The page is parsed and its visible text compared, so changes of markup or style alone don't
    // break the test.
    shown.setHtml(html);
    const QString text = shown.toPlainText();
    // Three documents but two messages: numbers 6 and 7 belong to the same package.
    for (const char* line : {"Расхождения в описи ЭД № 17", "Документов в списке: 3", "Пропущенных сообщений: 2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(TableRows(shown, 2), QStringList({QStringLiteral("Период описи:|с 01.03.2024 по 03.03.2024"),
                                                QStringLiteral("Участник:|DEP000000042 ООО \"Ромашка\"")}));
    // The heading comes first, then the documents numbered from 1. Number 7 keeps an empty cell
    // for its date, so the cells after it do not move.
    EXPECT_EQ(TableRows(shown, 7),
              QStringList({QStringLiteral("№|Тип документа|Рег. номер|Дата документа|Дата и время отправки|Тема "
                                          "сообщения|Имя файла"),
                           QStringLiteral("1|REPORT|6|05.03.2024|01.03.2024 12:00|Отчёт <№ 6> & справка|Файл_6.zip"),
                           QStringLiteral("2|REPORT|7||01.03.2024 12:00|Выписка по счёту депо|Файл_7.zip"),
                           QStringLiteral("3|REPORT|8|02/03/2024|01.03.2024 12:00|Выписка по счёту депо|Файл_8.zip")}));

    // Automatically: no question, the request at once.
    EXPECT_TRUE(question.asked.isEmpty());
    ASSERT_EQ(requests.requests.size(), 1);
    EXPECT_EQ(requests.requests[0].first, TZeltRequestType::zrtRepeatList);
    EXPECT_EQ(requests.requests[0].second.size(), 2u);
    ExpectCleanedUp();

    const QString pictures = qEnvironmentVariable("ZELT_SCREENSHOT_DIR");
    // The picture is for looking at the page and is made just when the variable names a folder; no
    // check depends on it.
    if (!pictures.isEmpty()) {
        shown.setTextWidth(900);
        // The width equals the text width set above. The height is cut to a whole number, so one
        // pixel is added for the lost fraction.
        QImage picture(900, int(shown.size().height()) + 1, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        shown.drawContents(&painter);
        // The painter has to be finished before the image it draws on is saved.
        painter.end();
        picture.save(pictures + QStringLiteral("/list-mismatch-message.png"));
    }
}

TEST_F(DocumentListCheckStoredTemplate, WithoutTheListHeaderTheMessageStillListsTheMissingDocuments)
{
    EXPECT_FALSE(manager.CheckReportDocumentList(AddList(Zip(HeaderlessList())), false));
    ASSERT_EQ(journal.messages.size(), 1);
    QTextDocument shown;
    shown.setHtml(journal.messages[0].description);
    // The first line of the page is the heading, and without a list number it ends after the
    // words, with no "№".
    EXPECT_EQ(shown.toPlainText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Расхождения в описи ЭД"));
    // Period and participant come from the absent table, so their table is left out and not shown
    // empty.
    EXPECT_TRUE(TableRows(shown, 2).isEmpty());
    // Row 0 is the heading. value gives an empty string when the row is absent, so the comparison
    // fails without reading past the end.
    EXPECT_EQ(TableRows(shown, 7).value(1),
              QStringLiteral("1|REPORT|9|01.03.2024|01.03.2024 12:00|Выписка по счёту депо|Файл_9.zip"));
    EXPECT_TRUE(shown.toPlainText().contains(QStringLiteral("Пропущенных сообщений: 1")));
}

} // namespace
