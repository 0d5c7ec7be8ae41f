// The streaming reader of owner-list files, through the batching sink: what
// each state of the walk stores, broken files each stopped with one error
// that says where (and which shareholder) and leave nothing, and a big file
// loaded with the process's memory bounded.
#include "OwnerListFileSupport.h"

#include "core/Exceptions.h"
#include "ownerlists/unloader/CopyRowSink.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/ReestrOfShareholderReader.h"
#include "../testsupport/ErrorOf.h"

#include <algorithm>

#include <unistd.h>

namespace {

// Builds small owner-list files as text, loads them into new documents and checks the stored rows
// with SQL. Holder and Removed make the shareholder fragments, List wraps them in a register list,
// File adds header and tail, and the fixture's Write encodes the text and hands Load a path.
// Stored shareholders are compared as one string put together by Lists. The error checks count
// lines in the built text, so the line breaks here and in File belong to what they expect. The
// last case swaps the sink for one that samples memory.
const char* const kReaderHead = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n";

// A shareholder of the files below: his code, a birthday and a balance.
QString Holder(const QString& code, const QString& extra = QString())
{
    // The extra text lands between account_dtls and shareholder_info, where the currency case puts
    // its bank_prop_curr. The holder's account id is his code after "A-", so it cannot be mistaken
    // for the ACC-9 of the file's own account_dtls. Both values go in through one arg call, so a
    // percent sign inside them is not taken for a place marker.
    return QStringLiteral("<shareholder><shareholder_id><id>%1</id></shareholder_id><account_dtls><account_id><id>A-%1"
                          "</id></account_id><account_type>01</account_type></account_dtls>%2<shareholder_info>"
                          "<shareholder_dtls><name>Владелец %1</name></shareholder_dtls><birthday>1970-01-02</birthday>"
                          "</shareholder_info><security_balances><security_balance><security>"
                          "<proprietary_security_code><id>SEC1</id></proprietary_security_code></security><total>"
                          "<units>10</units></total></security_balance></security_balances></shareholder>")
        .arg(code, extra);
}

QString Removed(const QString& code)
{
    // A shareholder_id directly under the register list, with no shareholder element around it, is
    // expected to be stored as a removed shareholder, category DEL. The same element inside
    // Holder's text is simply that holder's id.
    return QStringLiteral("<shareholder_id><id>%1</id><individual_or_entity>LEGL</individual_or_entity></shareholder_id>")
        .arg(code);
}

QString List(const QString& category, const QString& body = QString())
{
    return QStringLiteral("<register_list><register_list_category>%1</register_list_category>%2</register_list>")
        .arg(category, body);
}

// A file of version 2 with the header's account, the lists and add_info.
QString File(const QString& lists, const QString& tail = QStringLiteral("<add_info>хвост</add_info>"))
{
    return QLatin1String(kReaderHead) +
           QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>2</version><header><link><out_doc_num>OUT-1</out_doc_num>"
                          "</link></header><account_dtls><account_id><id>ACC-9</id></account_id></account_dtls>\n%1%2"
                          "</REGISTER_OF_SHAREHOLDERS>\n")
               .arg(lists, tail);
}

class ReestrOfShareholderReaderTest : public OwnerListFileTest
{
protected:
    QString Write(const QString& text, const QString& name = QStringLiteral("list.xml"))
    {
        // Opening with WriteOnly empties an existing file, so a case can reuse the default name
        // without the end of a longer earlier text staying behind.
        const QString fileName = m_dir.filePath(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(UnicodeToAnsi(text));
        return fileName;
    }

    // Loads the file into the document through the batching sink; the error,
    // empty when none.
    QString Load(const QString& fileName, int docId)
    {
        // Each load gets its own sink, so rows still held in a batch after a broken file cannot
        // reach the next load.
        TCopyRowSink sink;
        // ErrorOf answers "(no error)" when the lambda throws nothing; that text becomes an empty
        // string, which lets callers compare with QString().
        const QString error = ErrorOf<Exception>([&] { LoadRegisterOfShareholdersFile(fileName, docId, sink); });
        return error == QLatin1String("(no error)") ? QString() : error;
    }

    // The document's lists in the order of their ids, each with its
    // shareholders in the order of theirs.
    QString Lists(int docId)
    {
        // The inner coalesce keeps an empty list visible as "EMP()", since string_agg over no rows
        // is null and would wipe out the whole entry. The outer one gives an empty string for a
        // document without lists. Ordering by id shows the file's order as long as ids are handed
        // out in the order rows are stored.
        return Scalar(QStringLiteral(
                          "select coalesce(string_agg(coalesce(rl.register_list_category, '-') || '(' || coalesce((select "
                          "string_agg(sh.shareholder_category || ':' || sh.shareholder_code, ',' order by "
                          "sh.ol_shareholder_id) from ol_shareholders sh where sh.ol_register_id = rl.ol_register_id), "
                          "'') || ')', ' ' order by rl.ol_register_id), '') from ol_register_list rl where rl.doc_id = %1")
                          .arg(docId))
            .toString();
    }

    // Every owner-list row of the document.
    int Rows(int docId)
    {
        // These are subqueries as text, one nested in the other: balances are found through their
        // shareholders, and shareholders through the document's register lists. The document
        // number is filled in first, so the text put into the second literal has no place marker
        // left.
        const QString lists = QStringLiteral("(select ol_register_id from ol_register_list where doc_id = %1)").arg(docId);
        const QString holders =
            QStringLiteral("(select ol_shareholder_id from ol_shareholders where ol_register_id in %1)").arg(lists);
        return Count(QStringLiteral("ol_order62 where doc_id = %1").arg(docId)) +
               Count(QStringLiteral("ol_register_list where doc_id = %1").arg(docId)) +
               Count(QStringLiteral("ol_shareholders where ol_register_id in %1").arg(lists)) +
               Count(QStringLiteral("ol_sec_balances where ol_shareholder_id in %1").arg(holders));
    }
};

TEST_F(ReestrOfShareholderReaderTest, EachStateStoresWhatItReadsInFileOrder)
{
    struct TCase
    {
        const char* name;
        QString lists;
        const char* stored;
    };
    // The mixed cases switch between removed and added shareholders inside one list, so a state
    // left over from the previous element would show as a wrong category, a missing holder or a
    // changed order. The empty lists stand both in the middle and at the end, since a list must be
    // stored even when no shareholder follows its category.
    const TCase cases[] = {
        {"a removed and an added shareholder of one list", List(QStringLiteral("ADD"), Removed(QStringLiteral("GONE")) + Holder(QStringLiteral("NEW"))),
         "ADD(DEL:GONE,ADD:NEW)"},
        {"two register lists", List(QStringLiteral("ONE"), Holder(QStringLiteral("A"))) + List(QStringLiteral("TWO"), Holder(QStringLiteral("B"))),
         "ONE(ADD:A) TWO(ADD:B)"},
        {"an empty list between two others and one at the end",
         List(QStringLiteral("ONE"), Holder(QStringLiteral("A"))) + List(QStringLiteral("EMP")) +
             List(QStringLiteral("TWO"), Removed(QStringLiteral("B"))) + List(QStringLiteral("END")),
         "ONE(ADD:A) EMP() TWO(DEL:B) END()"},
        {"a shareholder_id inside a shareholder is his own", List(QStringLiteral("ADD"), Holder(QStringLiteral("A")) + Holder(QStringLiteral("B"))),
         "ADD(ADD:A,ADD:B)"},
        {"a removed shareholder after an added one", List(QStringLiteral("ADD"), Holder(QStringLiteral("A")) + Removed(QStringLiteral("B")) + Holder(QStringLiteral("C"))),
         "ADD(ADD:A,DEL:B,ADD:C)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int doc = NewDocument();
        ASSERT_EQ(Load(Write(File(c.lists)), doc), QString());
        EXPECT_EQ(Lists(doc), QLatin1String(c.stored));
        // Holder's own account_dtls must not overwrite the document's account, so ACC-9 has to
        // survive holders with accounts such as A-NEW. add_info comes after the lists and shows
        // that the walk goes on past the last of them.
        EXPECT_EQ(Scalar(QStringLiteral("select account_code || '/' || out_doc_num || '/' || add_info from ol_order62 "
                                        "where doc_id = %1")
                             .arg(doc))
                      .toString(),
                  QStringLiteral("ACC-9/OUT-1/хвост"));
    }
    // A file without any register list still loads its header and tail.
    const int bare = NewDocument();
    ASSERT_EQ(Load(Write(File(QString())), bare), QString());
    EXPECT_EQ(Lists(bare), QString());
    EXPECT_EQ(Scalar(QStringLiteral("select account_code || '/' || add_info from ol_order62 where doc_id = %1").arg(bare))
                  .toString(),
              QStringLiteral("ACC-9/хвост"));
}

TEST_F(ReestrOfShareholderReaderTest, CountsRemovedAndAddedShareholdersWithOrWithoutProgress)
{
    // Two removed shareholders and one added make the expected count of 3; counting shareholder
    // elements alone would give 1.
    const QString fileName = Write(File(List(QStringLiteral("ADD"), Removed(QStringLiteral("GONE")) +
                                                                      Holder(QStringLiteral("NEW")) +
                                                                      Removed(QStringLiteral("OLD")))));
    for (const bool progress : {false, true}) {
        SCOPED_TRACE(progress ? "with progress" : "without progress");
        const int doc = NewDocument();
        TCopyRowSink sink;
        // The reader is used directly because the count and the progress callback belong to it.
        // The document and the sink are set before Parse, which already needs both while it walks
        // the file.
        TReestrOfShareholderReader reader(pvFCDR_12_02, 501);
        reader.SetDocId(doc);
        reader.SetSink(&sink);
        // The callback does nothing; what matters is that setting it changes neither the count nor
        // the stored rows.
        if (progress)
            reader.OnProgress = [](int) {};
        reader.Parse(fileName);
        EXPECT_EQ(reader.Shareholders(), 3);
        EXPECT_EQ(Lists(doc), QStringLiteral("ADD(DEL:GONE,ADD:NEW,DEL:OLD)"));
    }
}

TEST_F(ReestrOfShareholderReaderTest, TwoLoadsInOneRunTakeEachFilesOwnCurrency)
{
    // The first file names USD and then EUR, and the document keeps USD, its first shareholder's
    // currency. The second file names none and must store null, shown as "-", and the third must
    // take EUR. A currency remembered from an earlier load would break one of the last two.
    const QString usd = QStringLiteral("<bank_prop_curr><ccy_code>USD</ccy_code></bank_prop_curr>");
    const QString eur = QStringLiteral("<bank_prop_curr><ccy_code>EUR</ccy_code></bank_prop_curr>");
    const int first = NewDocument();
    ASSERT_EQ(Load(Write(File(List(QStringLiteral("ADD"), Holder(QStringLiteral("A"), usd) + Holder(QStringLiteral("B"), eur)))), first),
              QString());
    const int second = NewDocument();
    ASSERT_EQ(Load(Write(File(List(QStringLiteral("ADD"), Holder(QStringLiteral("C"))))), second), QString());
    const int third = NewDocument();
    ASSERT_EQ(Load(Write(File(List(QStringLiteral("ADD"), Holder(QStringLiteral("D"), eur)))), third), QString());
    EXPECT_EQ(Column(QStringLiteral("select coalesce(currency_code, '-') from ol_order62 where doc_id in (%1, %2, %3) "
                                    "order by doc_id")
                         .arg(first)
                         .arg(second)
                         .arg(third)),
              QStringLiteral("USD,-,EUR"));
}

TEST_F(ReestrOfShareholderReaderTest, ABrokenFileStopsWithWhereItBrokeAndLeavesNothing)
{
    // One shareholder a line: the list opens on the third, the second
    // shareholder is the fifth.
    const QString good = File(List(QStringLiteral("ADD"), QStringLiteral("\n") + Holder(QStringLiteral("SH-1")) + QStringLiteral("\n") +
                                                             Holder(QStringLiteral("SH-2")) + QStringLiteral("\n")));
    // Edits go into this fragment first and then back into the whole text, so the damage hits the
    // second shareholder and leaves the first one intact.
    const QString second = Holder(QStringLiteral("SH-2"));
    struct TCase
    {
        const char* name;
        QString text;
        const char* reason;  // a part of the error's first line
        const char* line;    // the line it names
        const char* holder;  // the shareholder it names; nullptr: none
    };
    const TCase cases[] = {
        {"a tag left open", QString(good).replace(second, QString(second).replace(QStringLiteral("</name>"), QString())),
         "", "Строка 5", "(владелец № 2, shareholder_id/id \"SH-2\")"},
        {"a file cut inside a shareholder", good.left(good.indexOf(second) + second.indexOf(QStringLiteral("<shareholder_info>"))),
         "", "Строка 5", "(владелец № 2, shareholder_id/id \"SH-2\")"},
        {"an out_doc_num of 16 characters", QString(good).replace(QStringLiteral("OUT-1"), QStringLiteral("1234567890123456")),
         "Количество символов в поле out_doc_num превышает максимально допустимое значение 15", "Строка 3", nullptr},
        {"\"1,5,0\" as units", QString(good).replace(second, QString(second).replace(QStringLiteral("<units>10"), QStringLiteral("<units>1,5,0"))),
         "'1,5,0' - неверное число в поле units", "Строка 5", "(владелец № 2, shareholder_id/id \"SH-2\")"},
        {"\"2024-13-01\" as a date", QString(good).replace(second, QString(second).replace(QStringLiteral("1970-01-02"), QStringLiteral("2024-13-01"))),
         "'2024-13-01' - неверная дата в поле birthday", "Строка 5", "(владелец № 2, shareholder_id/id \"SH-2\")"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing a text that is not found changes nothing, so this catches a case whose search
        // text no longer matches what Holder or File builds.
        ASSERT_NE(c.text, good);
        const int doc = NewDocument();
        const QString fileName = Write(c.text, QStringLiteral("broken.xml"));
        const QString error = Load(fileName, doc);
        ASSERT_NE(error, QString());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Файл \"%1\"").arg(fileName))) << error.toStdString();
        // The carriage return after the number makes the match exact: without it "Строка 5" would
        // also be found in "Строка 51".
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.line) + QLatin1Char('\r'))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Символ "))) << error.toStdString();
        if (c.holder)
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.holder))) << error.toStdString();
        else
            EXPECT_FALSE(error.contains(QStringLiteral("владелец №"))) << error.toStdString();
        // In the later cases the first shareholder was complete when reading stopped, so this also
        // shows that rows read before the error do not stay.
        EXPECT_EQ(Rows(doc), 0);
        // The document takes a good file after it.
        ASSERT_EQ(Load(Write(good), doc), QString());
        EXPECT_EQ(Lists(doc), QStringLiteral("ADD(ADD:SH-1,ADD:SH-2)"));
    }
}

// The resident memory of the process, in MB.
double ResidentMegabytes()
{
    // The second field of statm is the resident size in pages. With pages of 4096 bytes, 25600
    // pages give 25600 * 4096 / 1048576 = 100 MB. An unreadable or short file gives 0.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// The batching sink, with the resident memory sampled every thousand rows.
class TSampledSink : public TOwnerListRowSink
{
public:
    void Put(const TOwnerListRow& row) override
    {
        // The row is passed on before the sample is taken, so the sample includes what the
        // batching sink holds for it. Sampling once in a thousand rows keeps the reading of /proc
        // cheap: 400002 rows give 400 samples.
        FCopy.Put(row);
        if (++FRows % 1000 == 0)
            FPeak = std::max(FPeak, ResidentMegabytes());
    }
    // Must be passed on, or rows still batched in the inner sink would not reach the database.
    void Flush() override { FCopy.Flush(); }

    int Rows() const { return FRows; }
    double Peak() const { return FPeak; }

private:
    TCopyRowSink FCopy;
    int FRows = 0;
    double FPeak = 0;
};

TEST_F(ReestrOfShareholderReaderTest, ABigFileLoadsWithinABoundOfMemory)
{
    constexpr int kHolders = 200000;
    const QString fileName = m_dir.filePath(QStringLiteral("big.xml"));
    {
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(UnicodeToAnsi(QLatin1String(kReaderHead) +
                                 QStringLiteral("<REGISTER_OF_SHAREHOLDERS><version>2</version><register_list>"
                                                "<register_list_category>ADD</register_list_category>\n")));
        // Written one shareholder at a time so the test does not hold the text itself. A
        // shareholder takes about 290 bytes, which makes a file of some 58 MB.
        for (int i = 0; i < kHolders; ++i)
            file.write(UnicodeToAnsi(QStringLiteral("<shareholder><shareholder_id><id>SH%1</id></shareholder_id>"
                                                    "<shareholder_info><shareholder_dtls><name>Владелец %1</name>"
                                                    "</shareholder_dtls></shareholder_info><security_balances>"
                                                    "<security_balance><total><units>%1</units></total>"
                                                    "</security_balance></security_balances></shareholder>\n")
                                         .arg(i)));
        file.write("</register_list></REGISTER_OF_SHAREHOLDERS>\n");
    }
    // Taken after the file is written and before the load, so the growth measured below belongs to
    // loading.
    const double before = ResidentMegabytes();
    const int doc = NewDocument();
    TSampledSink sink;
    LoadRegisterOfShareholdersFile(fileName, doc, sink);
    QFile::remove(fileName);
    // Each holder gives a shareholder row and a balance row; the document's own row and its one
    // register list add 2, which makes 400002.
    EXPECT_EQ(sink.Rows(), 2 * kHolders + 2);
    EXPECT_EQ(Count(QStringLiteral("ol_shareholders where ol_register_id in (select ol_register_id from "
                                   "ol_register_list where doc_id = %1)")
                        .arg(doc)),
              kHolders);
    // Growth that followed the file would be hundreds of megabytes.
    EXPECT_LT(sink.Peak() - before, 60.0) << "before " << before << " MB, peak " << sink.Peak() << " MB";
    // An absolute ceiling beside the growth check, so a high starting figure cannot hide a large
    // total.
    EXPECT_LT(sink.Peak(), 200.0);
}

} // namespace
