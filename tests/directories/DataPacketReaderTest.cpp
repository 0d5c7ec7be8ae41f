// The investors' requisites file read from the client dataset's XML data
// packet: the fields with their types and widths, the records with their
// values, the file's code page, and files that are no data packet refused
// with what is wrong.
#include "core/Exceptions.h"
#include "core/data/KVBClientDataSet.h"
#include "directories/requisites/import/DataPacketReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One dataset takes every load of a test in turn, so each load has to replace the fields and
// records of the one before.
class DataPacketReader : public ::testing::Test
{
protected:
    QString Write(const QByteArray& bytes)
    {
        // The counter gives each packet a file of its own, f1.cds, f2.cds and so on, so the cases
        // of one test do not overwrite each other.
        const QString name = folder.filePath(QStringLiteral("f%1.cds").arg(++files));
        QFile file(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are flushed when file is destroyed on return, before the caller opens the
        // name.
        file.write(bytes);
        return name;
    }

    // Both fragments go in as raw XML: the caller escapes quotes itself, and a broken fragment
    // breaks the whole packet, which the refusal test relies on. The header names no encoding, and
    // the bytes are UTF-8, the default of XML.
    static QByteArray Packet(const QString& fields, const QString& rows)
    {
        return (QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>") +
                fields + QStringLiteral("</FIELDS><PARAMS/></METADATA><ROWDATA>") + rows +
                QStringLiteral("</ROWDATA></DATAPACKET>"))
            .toUtf8();
    }

    QTemporaryDir folder;
    int files = 0;
    TKVBClientDataSet clients;
};

TEST_F(DataPacketReader, FieldsAndRecordsComeWithTheirTypesAndAMissingValueIsNull)
{
    // The first record fills every field and the second only OwnerID, so the two together show the
    // conversions and the missing values. Dates come without separators, 20020701 for 1 July 2002,
    // and in a date with time three more digits follow the seconds directly.
    LoadDataPacket(
        Write(Packet(QStringLiteral("<FIELD attrname=\"OwnerID\" fieldtype=\"string\" WIDTH=\"12\"/>"
                                    "<FIELD attrname=\"Name\" fieldtype=\"string.uni\" WIDTH=\"240\"/>"
                                    "<FIELD attrname=\"Type\" fieldtype=\"i4\"/>"
                                    "<FIELD attrname=\"Where1\" fieldtype=\"date\"/>"
                                    "<FIELD attrname=\"Changed\" fieldtype=\"dateTime\"/>"
                                    "<FIELD attrname=\"Share\" fieldtype=\"r8\"/>"
                                    "<FIELD attrname=\"Active\" fieldtype=\"boolean\"/>"
                                    "<FIELD attrname=\"Note\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"),
                     QStringLiteral("<ROW OwnerID=\"O'1\" Name=\"ООО &quot;Ромашка&quot;\" Type=\"2\" Where1=\"20020701\" "
                                    "Changed=\"20260310T14:05:09000\" Share=\"0.25\" Active=\"TRUE\" Note=\"две&#10;строки\"/>"
                                    "<ROW OwnerID=\"A2\"/>"))),
        clients);
    ASSERT_TRUE(clients.Active());
    EXPECT_EQ(clients.FieldNames(), (QStringList{QStringLiteral("OwnerID"), QStringLiteral("Name"), QStringLiteral("Type"),
                                                 QStringLiteral("Where1"), QStringLiteral("Changed"),
                                                 QStringLiteral("Share"), QStringLiteral("Active"), QStringLiteral("Note")}));
    EXPECT_EQ(clients.FieldByName(QStringLiteral("OwnerID")).Size(), 12);
    EXPECT_EQ(clients.RecordCount(), 2);
    clients.First();
    // The apostrophe needs no escape inside double quotes and has to arrive unchanged, while the
    // quotes in the next value are written as entities.
    EXPECT_EQ(clients.FieldByName(QStringLiteral("OwnerID")).AsString(), QStringLiteral("O'1"));
    EXPECT_EQ(clients.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("ООО \"Ромашка\""));
    EXPECT_EQ(clients.FieldByName(QStringLiteral("Type")).Value(), QVariant(2));
    EXPECT_EQ(clients.FieldByName(QStringLiteral("Where1")).Value().toDate(), QDate(2002, 7, 1));
    EXPECT_EQ(clients.FieldByName(QStringLiteral("Changed")).Value().toDateTime(),
              QDateTime(QDate(2026, 3, 10), QTime(14, 5, 9)));
    EXPECT_DOUBLE_EQ(clients.FieldByName(QStringLiteral("Share")).Value().toDouble(), 0.25);
    EXPECT_TRUE(clients.FieldByName(QStringLiteral("Active")).Value().toBool());
    // The line break is written as a character reference. A literal one inside an attribute would
    // be turned into a space by XML's normalisation.
    EXPECT_EQ(clients.FieldByName(QStringLiteral("Note")).AsString(), QStringLiteral("две\nстроки"));
    clients.Next();
    EXPECT_EQ(clients.FieldByName(QStringLiteral("OwnerID")).AsString(), QStringLiteral("A2"));
    // An absent attribute has to stay distinct from 0 and from an empty text, so the null state is
    // tested and not the value.
    EXPECT_TRUE(clients.FieldByName(QStringLiteral("Type")).IsNull());
    EXPECT_TRUE(clients.FieldByName(QStringLiteral("Name")).IsNull());

    // The import edits a client's kind in the loaded records.
    clients.Edit();
    // Loaded fields must not be read-only, or this write would fail.
    clients.FieldByName(QStringLiteral("Type")).SetValue(1);
    clients.Post();
    EXPECT_EQ(clients.FieldByName(QStringLiteral("Type")).Value(), QVariant(1));
}

TEST_F(DataPacketReader, TextsReadInTheFilesCodePage)
{
    const QString fields = QStringLiteral("<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"40\"/>");
    const QString row = QStringLiteral("<ROW Name=\"Иванов Ёж\"/>");
    // The windows-1251 packets are spelled out as bytes because Packet always encodes as UTF-8.
    // Without a declaration XML means UTF-8, but those bytes do not form valid UTF-8, so the
    // reader has to fall back to windows-1251. All cases lead to the same name.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf-8 without a declaration", Packet(fields, row)},
        {"windows-1251 without a declaration", QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\">"
                                                          "<METADATA><FIELDS><FIELD attrname=\"Name\" fieldtype=\"string\" "
                                                          "WIDTH=\"40\"/></FIELDS></METADATA><ROWDATA><ROW Name=\"\xC8\xE2\xE0"
                                                          "\xED\xEE\xE2 \xA8\xE6\"/></ROWDATA></DATAPACKET>")},
        {"windows-1251 declared", QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?><DATAPACKET Version=\"2.0\">"
                                             "<METADATA><FIELDS><FIELD attrname=\"Name\" fieldtype=\"string\" "
                                             "WIDTH=\"40\"/></FIELDS></METADATA><ROWDATA><ROW Name=\"\xC8\xE2\xE0"
                                             "\xED\xEE\xE2 \xA8\xE6\"/></ROWDATA></DATAPACKET>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadDataPacket(Write(c.bytes), clients);
        // Puts the cursor on the only record before its value is read.
        clients.First();
        EXPECT_EQ(clients.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("Иванов Ёж"));
    }
}

TEST_F(DataPacketReader, AFileThatIsNoDataPacketIsRefusedSayingWhatIsWrong)
{
    const QString field = QStringLiteral("<FIELD attrname=\"Type\" fieldtype=\"i4\"/>");
    // Each text is only the part of the message that tells the cases apart; the opening they share
    // is compared in the catch block. The binary case gives its length, 8 bytes plus the 7 letters
    // of OwnerID, because the data holds zero bytes and would otherwise be cut at the first one.
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"binary", QByteArray("\x96\x19\xE0\xBD\x01\x00\x00\x00OwnerID", 15), "файл не в формате XML"},
        {"another document", QByteArray("<?xml version=\"1.0\"?><clients/>"), "\"clients\" вместо \"DATAPACKET\""},
        {"broken XML", Packet(field, QStringLiteral("<ROW Type=\"1\">")), "строка"},
        {"no fields", Packet(QString(), QString()), "нет описания полей"},
        {"a nested dataset", Packet(QStringLiteral("<FIELD attrname=\"Docs\" fieldtype=\"nested\"><FIELDS/></FIELD>"), QString()),
         "поле \"Docs\" имеет тип \"nested\""},
        {"a number that is none", Packet(field, QStringLiteral("<ROW Type=\"один\"/>")),
         "значение \"один\" поля \"Type\""},
        {"a date that is none", Packet(QStringLiteral("<FIELD attrname=\"Where1\" fieldtype=\"date\"/>"),
                                       QStringLiteral("<ROW Where1=\"30.06.2002\"/>")),
         "значение \"30.06.2002\" поля \"Where1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Caught by hand, since the message has to be examined and not just the type of the
        // exception.
        try {
            LoadDataPacket(Write(c.bytes), clients);
            // Reached only when the load raised nothing, which would otherwise pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Файл не является XML-пакетом данных клиентского набора: ")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.text))) << e.message().toStdString();
        }
        // A refused file leaves the dataset closed, even where the field list was fine and the
        // fault came up only in a record, as with the number "один".
        EXPECT_FALSE(clients.Active());
    }
}

} // namespace
