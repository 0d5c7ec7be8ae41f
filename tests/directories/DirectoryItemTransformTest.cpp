// The transformation and region item editors.
#include "directories/items/DirectoryItemTransform.h"

#include "../documents/CountersTestSupport.h"
#include "../testsupport/QStringPrinter.h"

#include "core/data/KVBClientDataSet.h"

#include <QFile>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds an in-memory table for a test. The definitions must all be in place before CreateDataSet,
// which turns them into fields. String fields get a size of 120, so longer test values do not
// belong here; other types, blobs included, get 0.
void Define(TKVBClientDataSet& data, const std::vector<std::pair<QString, TFieldType>>& fields)
{
    for (const auto& [name, type] : fields) {
        TFieldDef def;
        def.name = name;
        def.type = type;
        def.size = type == ftString ? 120 : 0;
        data.FieldDefs().push_back(def);
    }
    data.CreateDataSet();
}

// The editor tests and the file tests share this layout, so a column used by either has to be
// listed here. Only file_body is a blob, because it holds zipped bytes rather than text.
void DefineTransforms(TKVBClientDataSet& data)
{
    Define(data, {{"transform_id", ftInteger},
                  {"description", ftString},
                  {"doc_type", ftString},
                  {"is_system", ftString},
                  {"file_name", ftString},
                  {"file_body", ftBlob},
                  {"ext", ftString},
                  {"dos", ftString}});
}

TEST(TransformItem, AFileLoadedIsStoredZippedAndSavedBackUnchanged)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("report.xsl"));
    // The line breaks are bare \n and the file is opened without the text flag, so no newline
    // conversion takes place and the byte comparison at the end holds on any platform.
    const QByteArray xsl = QByteArrayLiteral("<?xml version=\"1.0\"?>\n<xsl:stylesheet version=\"1.0\" "
                                             "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"/>\n");
    {
        // The inner block closes the file, which flushes it, before LoadTransformFile opens the
        // same path.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xsl);
    }
    TKVBClientDataSet row;
    DefineTransforms(row);
    row.Append();
    row.Post();
    const QString target = dir.filePath(QStringLiteral("back.xsl"));
    // A row that has no body yet gives false and must not leave an empty file behind, hence the
    // second check on the path.
    EXPECT_FALSE(SaveTransformFile(row, target));
    EXPECT_FALSE(QFile::exists(target));

    LoadTransformFile(row, source);
    EXPECT_EQ(row.FieldByName(QStringLiteral("file_name")).AsString(), QStringLiteral("report.xsl"));
    // A zip archive starts with the letters PK, so this shows that the blob holds packed data and
    // not the XSL text itself.
    EXPECT_TRUE(row.FieldByName(QStringLiteral("file_body")).AsBytes().startsWith("PK"));
    ASSERT_TRUE(SaveTransformFile(row, target));
    QFile back(target);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), xsl);
    EXPECT_EQ(sTransformFileFilter, QStringLiteral("XSL - файлы|*.xsl|Все файлы|*.*"));
}

TEST(TransformItem, ASystemTransformationOpensViewOnly)
{
    // Only an explicit N opens for editing. An empty is_system counts as a system transformation,
    // so a row with the flag missing is view only too.
    const struct
    {
        const char* isSystem;
        bool viewOnly;
    } cases[] = {{"N", false}, {"Y", true}, {"", true}};
    for (const auto& c : cases) {
        TKVBClientDataSet row;
        DefineTransforms(row);
        row.Append();
        row.FieldByName(QStringLiteral("transform_id")).SetAsInteger(3);
        row.FieldByName(QStringLiteral("is_system")).SetAsString(QString::fromLatin1(c.isSystem));
        row.FieldByName(QStringLiteral("dos")).SetAsString(QStringLiteral("Y"));
        row.Post();
        // The row is posted and then put into edit, so the editor meets an existing record and not
        // a new one that would be given defaults.
        row.Edit();
        TfrmDirectoryItemTransform editor;
        editor.SetDataSet(&row);
        EXPECT_EQ(editor.ViewOnly(), c.viewOnly) << c.isSystem;
        EXPECT_EQ(editor.windowTitle(), c.viewOnly ? QStringLiteral("Преобразование [Только просмотр]")
                                                   : QStringLiteral("Преобразование"));
        EXPECT_EQ(editor.btLoad->isEnabled(), !c.viewOnly);
        // View only disables loading but not display: the stored Y still shows as a ticked box in
        // all three cases.
        EXPECT_TRUE(editor.cbDos->isChecked());
        row.Cancel();
    }
}

TEST(RegionItem, ARegionCodeIsUniqueWithinItsCountry)
{
    TKVBClientDataSet regions;
    Define(regions, {{"region_code", ftString}, {"country_code", ftString}, {"name", ftString}});
    for (const char* country : {"RU", "KZ"}) {
        regions.Append();
        regions.FieldByName(QStringLiteral("region_code")).SetAsString(QStringLiteral("77"));
        regions.FieldByName(QStringLiteral("country_code")).SetAsString(QString::fromLatin1(country));
        regions.Post();
    }
    // The key is the pair of codes. Against the stored 77/RU and 77/KZ, 77/BY and 78/RU differ in
    // one part and are unique, while 77/RU repeats a row. 77/kz repeats 77/KZ, because letter case
    // in the country does not make a new key.
    const struct
    {
        const char* region;
        const char* country;
        bool unique;
    } cases[] = {{"77", "BY", true}, {"78", "RU", true}, {"77", "RU", false}, {"77", "kz", false}};
    for (const auto& c : cases) {
        // The candidate stays in insert state while IsKeyUnique runs, and Cancel drops it, so the
        // next case again sees just the two stored regions.
        regions.Append();
        regions.FieldByName(QStringLiteral("region_code")).SetAsString(QString::fromLatin1(c.region));
        regions.FieldByName(QStringLiteral("country_code")).SetAsString(QString::fromLatin1(c.country));
        TfrmDirectoryItemRegion editor;
        editor.SetDataSet(&regions);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Регион"));
        EXPECT_EQ(editor.IsKeyUnique(), c.unique) << c.region << " " << c.country;
        regions.Cancel();
    }
}

using TransformKeysTest = CountersDocumentsTest;

TEST_F(TransformKeysTest, NewKeysComeFromTheCounterAboveEveryKeyOfTheTable)
{
    Exec(QStringLiteral("delete from out_docs"));
    Exec(QStringLiteral("delete from transforms"));
    StartCounters();
    const int counter = CounterValue(QStringLiteral("TRANSFORM_ID"));
    // With an empty table and no counter yet the first key is 1.
    const int first = NewTransformId(db());
    // A counter value below zero is treated as zero: both -1 and 0 lead to key 1, while 5 leads to
    // 6.
    EXPECT_EQ(first, std::max(counter, 0) + 1);
    // Two editors opened at once no longer get the same key.
    const int second = NewTransformId(db());
    EXPECT_EQ(second, first + 1);

    // Keys put into the table by others are passed over.
    Exec(QStringLiteral("insert into transforms (transform_id, description, doc_type, is_system) "
                        "values (%1, 'x', 'T', 'Y')")
             .arg(second + 7));
    // With first = 1 and second = 2 the foreign row gets key 9, so the next key is 10. The call
    // after it gives 11 although no row 10 was inserted, which shows that the counter itself has
    // moved on.
    EXPECT_EQ(NewTransformId(db()), second + 8);
    EXPECT_EQ(NewTransformId(db()), second + 9);
}

TEST_F(TransformKeysTest, ANewTransformationTakesItsKeyAndIsAUsersOne)
{
    StartCounters();
    // The highest key is read before the editor exists; coalesce turns the null of an empty table
    // into 0.
    const int highest = Scalar(QStringLiteral("select coalesce(max(transform_id), 0) from transforms")).toInt();
    TKVBClientDataSet row;
    DefineTransforms(row);
    row.Append();
    TfrmDirectoryItemTransform editor(nullptr, db());
    // Attaching a row in insert state is what fills in the key and the N flag. The row is a plain
    // in-memory one, so the key can only come through the connection handed to the editor.
    editor.SetDataSet(&row);
    EXPECT_GT(row.FieldByName(QStringLiteral("transform_id")).AsInteger(), highest);
    EXPECT_EQ(row.FieldByName(QStringLiteral("is_system")).AsString(), QStringLiteral("N"));
    EXPECT_FALSE(editor.ViewOnly());
    EXPECT_TRUE(editor.btLoad->isEnabled());
}

} // namespace
