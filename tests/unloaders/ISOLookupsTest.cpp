/*
 * Checks helpers for ISO documents: the report kind of a form code, the words shown for Y/N flags,
 * the deletion of detail rows, the saving of XML in Windows-1251 and two lookups of stored
 * documents. The plain tests work on literals, an in-memory dataset or a temporary directory. The
 * fixture tests first insert rows through the fixture's helpers, then expect a lookup to return
 * the id of the newest match, or -1 when nothing matches.
 */
#include "../xmldocs/XmlDocsTestSupport.h"
#include "core/data/KVBClientDataSet.h"
#include "TempDir.h"

#include "core/text/CodePages.h"
#include "unloaders/iso/ISOLookups.h"
#include "xml/XMLDocHelper.h"

#include <QFile>

#include <gtest/gtest.h>

// Both codes are compared whole and by letter case: "GS6512" and "ca313" give 0, the kind of an
// unknown form. The related form decides for AM021 and SN041: AM021 gives 23 with "AC023" but
// falls back to 28 with "ac023" or none. CA332 may stand as a related form, yet gives 0 as a form
// of its own.
TEST(ISOFormCodeToReportKind, EachFormCodeGivesItsReportKind)
{
    const struct
    {
        const char* formCode;
        const char* related;
        int kind;
    } cases[] = {
        {"GS651", "", 15},     {"GS642", "", 16},      {"GS652", "AC023", 17}, {"CA313", "", 20},
        {"CA342", "", 18},     {"CA343", "", 19},      {"AC024", "", 25},      {"GS037", "", 26},
        {"MSCLM", "", 27},     {"AM021", "AC023", 23}, {"AM021", "", 28},      {"AM021", "ac023", 28},
        {"SN041", "AC023", 24}, {"SN041", "CA332", 28}, {"CA011", "", 28},      {"CA045", "", 28},
        {"SM151", "", 28},     {"ND005", "", 28},      {"CA332", "", 0},       {"ca313", "", 0},
        {"am021", "AC023", 0}, {"", "", 0},            {"GS6512", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ISOFormCodeToReportKind(QLatin1String(c.formCode), QLatin1String(c.related)), c.kind)
            << c.formCode << " / " << c.related;
}

TEST(OnYNColumnGetText, OnlyUpperCaseFlagsBecomeWords)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Y", "Да"}, {"N", "Нет"}, {"y", "y"}, {"n", "n"}, {"", ""}, {"YES", "YES"}, {"Да", "Да"},
    };
    for (const auto& [shown, expected] : cases) {
        QString text = QString::fromUtf8(shown);
        // The handler rewrites the text in place, so each case starts from a fresh string; the
        // sender and the column may be null.
        TdxDBGridYNColumn::OnYNColumnGetText(nullptr, nullptr, text);
        EXPECT_EQ(text, QString::fromUtf8(expected)) << shown;
    }
}

namespace {

// A detail dataset of keys and names: rows of master 1, 2 and 1 again.
void FillDetails(TKVBClientDataSet& data)
{
    for (const char* name : {"master_id", "name"}) {
        TFieldDef field;
        field.name = QLatin1String(name);
        // The type hangs on the first letter: master_id becomes an integer and name a string.
        // Another column starting with 'm' would become an integer too.
        field.type = name[0] == 'm' ? ftInteger : ftString;
        field.size = 20;
        data.FieldDefs().push_back(field);
    }
    data.CreateDataSet();
    // The row of master 2 stands between the two of master 1, so deleting by key 1 has to take
    // rows that are not adjacent and spare the one between.
    for (const auto& [master, name] : {std::pair{1, "первый"}, std::pair{2, "второй"}, std::pair{1, "третий"}}) {
        data.Append();
        data.FieldByName(QStringLiteral("master_id")).SetAsString(QString::number(master));
        data.FieldByName(QStringLiteral("name")).SetAsString(QString::fromUtf8(name));
        data.Post();
    }
}

// Returns the message of a thrown Exception. Without a throw it returns a marker that equals no
// expected message, so the comparison fails; exceptions of other types pass through to the test.
QString ExceptionText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    return QStringLiteral("(no exception)");
}

} // namespace

TEST(DeleteDetailDatasetRecords, DeletesTheRowsOfTheKeyListingTheirValuesAndLeavesTheFilter)
{
    TKVBClientDataSet data;
    FillDetails(data);
    // The stale entry shows that the list is emptied first rather than appended to.
    QStringList deleted{QStringLiteral("stale")};
    DeleteDetailDatasetRecords(&data, QStringLiteral("master_id"), QStringLiteral("1"), deleted, QStringLiteral("name"));
    EXPECT_EQ(deleted, (QStringList{QStringLiteral("первый"), QStringLiteral("третий")}));
    EXPECT_TRUE(data.Filtered());
    EXPECT_EQ(data.Filter(), QStringLiteral("master_id = 1"));
    EXPECT_TRUE(data.Eof());
    // The filter stays on after the call and hides the rows of other keys, so it must be switched
    // off before the surviving row can be seen.
    data.SetFiltered(false);
    data.First();
    ASSERT_FALSE(data.Eof());
    EXPECT_EQ(data.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("второй"));
    data.Next();
    EXPECT_TRUE(data.Eof());

    // no row of the key: nothing listed, the dataset still filtered on it;
    // without a value column nothing is listed either
    deleted = QStringList{QStringLiteral("stale")};
    DeleteDetailDatasetRecords(&data, QStringLiteral("master_id"), QStringLiteral("7"), deleted, QStringLiteral("name"));
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_TRUE(data.Filtered());
    EXPECT_EQ(data.Filter(), QStringLiteral("master_id = 7"));
    // The key value becomes part of the filter text, so a string key brings its own quotes, while
    // the integer 1 above goes in bare. This call removes the last row left, which is why the
    // dataset ends up empty.
    DeleteDetailDatasetRecords(&data, QStringLiteral("name"), QStringLiteral("'второй'"), deleted);
    EXPECT_TRUE(deleted.isEmpty());
    data.SetFiltered(false);
    EXPECT_TRUE(data.IsEmpty());
}

TEST(DeleteDetailDatasetRecords, AMissingOrClosedDatasetIsRefused)
{
    QStringList deleted;
    EXPECT_EQ(ExceptionText([&] { DeleteDetailDatasetRecords(nullptr, QStringLiteral("a"), QStringLiteral("1"), deleted); }),
              QStringLiteral("Некорректный параметр в DeleteDetailDatasetRecords: DataSet"));
    // Never created, so it is not open: a dataset that exists but is closed gets a different
    // message from a null one.
    TKVBClientDataSet closed;
    EXPECT_EQ(ExceptionText([&] { DeleteDetailDatasetRecords(&closed, QStringLiteral("a"), QStringLiteral("1"), deleted); }),
              QStringLiteral("Закрытый датасет в DeleteDetailDatasetRecords: DataSet"));
}

TEST(SaveXMLDocWin1251, WritesTheDeclarationIndentationAndCyrillicInWindows1251)
{
    TempDir dir;
    TXMLDocHelper doc;
    // The source declares UTF-8 and has stray spaces between its tags; the saved file must carry a
    // new declaration and regular indentation instead.
    doc.LoadFromString(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Список>  <Владелец код=\"1\">"
                                      "Иванов &amp; сын</Владелец><Пусто/></Список>"));
    const QString file = dir.file(QStringLiteral("list.xml"));
    dir.write(QStringLiteral("list.xml"), QByteArray("an earlier file"));
    SaveXMLDocWin1251(doc, file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(AnsiToUnicode(bytes),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"WINDOWS-1251\" standalone=\"yes\"?>\n"
                             "<Список>\n  <Владелец код=\"1\">Иванов &amp; сын</Владелец>\n  <Пусто/>\n</Список>\n"));
    // one byte a Cyrillic letter
    EXPECT_TRUE(bytes.contains(UnicodeToAnsi(QStringLiteral("Иванов"))));
    // In UTF-8 the same six letters would take twelve bytes instead of six.
    EXPECT_FALSE(bytes.contains(QStringLiteral("Иванов").toUtf8()));

    // a document without an element writes nothing and leaves the earlier file
    TXMLDocHelper empty;
    // The refusal has to come before the target is opened for writing, or the earlier contents
    // would be lost.
    EXPECT_THROW(SaveXMLDocWin1251(empty, file), Exception);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
}

// The lookups of stored ISO documents by their business keys, the key bound
// as a parameter.
class ISOLookupsTest : public CountersXmlDocsTest
{
protected:
    int AddBulletin(const QString& meeting)
    {
        const int doc = AddDocument(QStringLiteral("REPORT"));
        Bound(QStringLiteral("insert into iso_meeting_bulletin_info (doc_id, meeting_ident) values (?, ?)"), {doc, meeting});
        return doc;
    }
    // The number is stored in documents and the form in reports, while the row in
    // tax_disclosure_reports holds just the id.
    int AddTaxReport(const QString& number, const QString& form)
    {
        const int doc = AddDocument(QStringLiteral("REPORT"));
        Bound(QStringLiteral("update documents set doc_num = ? where doc_id = ?"), {number, doc});
        Bound(QStringLiteral("insert into reports (doc_id, out_form) values (?, ?)"), {doc, form});
        Bound(QStringLiteral("insert into tax_disclosure_reports (doc_id) values (?)"), {doc});
        return doc;
    }
};

TEST_F(ISOLookupsTest, TheNewestBulletinOfTheMeetingIsFound)
{
    const int older = AddBulletin(QStringLiteral("MEET-1"));
    const int newer = AddBulletin(QStringLiteral("MEET-1"));
    AddBulletin(QStringLiteral("MEET-2"));
    // Newest is judged by document id, so the ids must grow with each insert for the next check to
    // mean anything.
    ASSERT_LT(older, newer);
    EXPECT_EQ(FindMeetingBulletinDocId(QStringLiteral("MEET-1")), newer);
    EXPECT_EQ(FindMeetingBulletinDocId(QStringLiteral("MEET-3")), -1);
    // an apostrophe is part of the identifier, not of the statement
    const int quoted = AddBulletin(QStringLiteral("O'MEET"));
    EXPECT_EQ(FindMeetingBulletinDocId(QStringLiteral("O'MEET")), quoted);
    // Spliced into the statement, this text would make the condition true for every row and return
    // some id; bound as a parameter it matches no meeting.
    EXPECT_EQ(FindMeetingBulletinDocId(QStringLiteral("x' or '1'='1")), -1);
}

TEST_F(ISOLookupsTest, TheNewestCA313ReportOfTheNumberIsFound)
{
    AddTaxReport(QStringLiteral("R-1"), QStringLiteral("CA313"));
    const int newest = AddTaxReport(QStringLiteral("R-1"), QStringLiteral("CA313"));
    const int otherForm = AddTaxReport(QStringLiteral("R-2"), QStringLiteral("GS652"));
    const int quoted = AddTaxReport(QStringLiteral("R'3"), QStringLiteral("CA313"));
    EXPECT_EQ(FindCA313ReportDocId(QStringLiteral("R-1")), newest);
    // The number exists but under form GS652, so a match on the number alone is not enough. The id
    // is printed to show whether that report was the one returned.
    EXPECT_EQ(FindCA313ReportDocId(QStringLiteral("R-2")), -1) << otherForm;
    EXPECT_EQ(FindCA313ReportDocId(QStringLiteral("R'3")), quoted);
    EXPECT_EQ(FindCA313ReportDocId(QStringLiteral("R-9")), -1);
}
