/*
 * Checks the export of data sets to DBF tables and the reading of such tables back. Most tests
 * fill a MemDataSet, export it into a TempDir, and then look at the raw bytes or reopen the file
 * with OpenDbfFile. Others build or damage a table byte by byte, to reach values the export does
 * not write. OpenDbfFile answers an unreadable file with nullptr, while TDbfTable::Open raises an
 * EDbfError with the reason, so the tests use the latter where the message matters.
 */
#include "core/Clock.h"
#include "core/dbf/HalcUtil.h"

#include "ErrorOf.h"
#include "MemDataSet.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QFile>

namespace {

// The meaning of size depends on the type: for ftString it is the length, with 0 for an unknown
// one, and for ftBCD it is the number of decimals, with precision as the total digits.
TFieldDef Def_HalcUtilTest(const QString& name, TFieldType type, int size = 0, int precision = 0)
{
    TFieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    d.precision = precision;
    return d;
}

// A file that cannot be opened reads as empty, so callers that index into the result check its
// size or existence first or rely on an export that has just succeeded.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// One field of a table written byte by byte.
struct RawField
{
    // At most 10 characters reach the file, because the name is copied into 11 bytes including the
    // closing zero.
    const char* name;
    char type;
    // Stored in a single byte, so it has to stay within 255.
    int width;
    int decimals;
};

// A DBF table (ANSI code page) written byte by byte, so that a test can give it
// values and memo references that the writer itself never writes. Each record
// is the fields' bytes, already padded to their widths.
QByteArray RawDbf(const QList<RawField>& fields, const QList<QByteArray>& records)
{
    // Starts at 1 for the deletion flag in front of each record. Fields of 3 and 20 bytes give 1 +
    // 3 + 20 = 24.
    int recordLength = 1;
    bool memo = false;
    for (const RawField& f : fields) {
        recordLength += f.width;
        memo = memo || f.type == 'M';
    }
    // A fixed part of 32 bytes, 32 for each field and one closing byte: two fields give 32 + 64 +
    // 1 = 97, which is also the offset of the first record.
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray out(headerLength, '\0');
    out[0] = char(memo ? 0x83 : 0x03);
    // Only the lowest byte of the record count is written and the rest stay zero, so a table made
    // here can hold at most 255 records.
    out[4] = char(records.size());
    // Both lengths are two bytes with the low one first: a header of 97 bytes is stored as 0x61,
    // 0x00.
    out[8] = char(headerLength & 0xFF);
    out[9] = char(headerLength >> 8);
    out[10] = char(recordLength & 0xFF);
    out[11] = char(recordLength >> 8);
    out[29] = char(0xC9);
    for (int i = 0; i < fields.size(); ++i) {
        // Descriptors follow the fixed part without gaps, so the second field's starts at byte 64.
        // Bytes not set below stay zero from the fill above.
        char* d = out.data() + 32 + 32 * i;
        qstrncpy(d, fields[i].name, 11);
        d[11] = fields[i].type;
        d[16] = char(fields[i].width);
        d[17] = char(fields[i].decimals);
    }
    // 0x0D closes the list of field descriptors; the last byte of the header was reserved for it.
    out[headerLength - 1] = '\x0D';
    for (const QByteArray& record : records)
        out += ' ' + record.leftJustified(recordLength - 1, ' ', true);
    // 0x1A is the end-of-file mark after the last record.
    return out + '\x1A';
}

// A memo file of 512-byte blocks: block 0 the header, then one block per text.
QByteArray RawMemo(const QList<QByteArray>& texts)
{
    QByteArray out(512, '\0');
    // The first free block: two texts take blocks 1 and 2, so the header says 3.
    out[0] = char(texts.size() + 1);
    // Two 0x1A bytes end a memo text. leftJustified() does not cut here, so a text must be at most
    // 510 bytes, or the blocks after it would shift.
    for (const QByteArray& text : texts)
        out += (text + "\x1A\x1A").leftJustified(512, '\0');
    return out;
}

TEST(HalcUtil, ShortNamesAreUniqueAndGiveUpAfterNine)
{
    // Each call adds the name it returns to this list, which is why the second call collides
    // without the test adding anything.
    QStringList used;
    EXPECT_EQ(MakeDbfFieldName(QStringLiteral("NOTE_TEXT_FIRST"), used), QStringLiteral("NOTE_TEXT_"));
    // Names are cut to 10 characters, so both texts give "NOTE_TEXT_"; the second time the last
    // character makes room for the digit.
    EXPECT_EQ(MakeDbfFieldName(QStringLiteral("NOTE_TEXT_SECOND"), used), QStringLiteral("NOTE_TEXT1"));
    EXPECT_EQ(MakeDbfFieldName(QStringLiteral("DOC"), used), QStringLiteral("DOC"));
    // Names that differ only in case collide, and a short name has room to take the digit at its
    // end.
    EXPECT_EQ(MakeDbfFieldName(QStringLiteral("doc"), used), QStringLiteral("doc1"));

    // Holds the cut name and all nine numbered variants, so no candidate is left for the call
    // below.
    QStringList full{QStringLiteral("ABCDEFGHIJ")};
    for (int i = 1; i <= 9; ++i)
        full << QStringLiteral("ABCDEFGHI%1").arg(i);
    EXPECT_EQ(ErrorOf([&] { MakeDbfFieldName(QStringLiteral("ABCDEFGHIJKL"), full); }),
              QStringLiteral("Не удалось подобрать имя для поля ABCDEFGHIJKL"));
    // A failed search must not add a name to the list.
    EXPECT_EQ(full.size(), 10);
}

TEST(HalcUtil, FieldDefinitionsFollowTheFieldTypes)
{
    MemDataSet ds({Def_HalcUtilTest("NAME", ftString, 25), Def_HalcUtilTest("QTY", ftInteger), Def_HalcUtilTest("RATE", ftFloat), Def_HalcUtilTest("PRICE", ftFloat),
                   Def_HalcUtilTest("SUMMA", ftBCD, 2, 18), Def_HalcUtilTest("FLAG", ftBoolean), Def_HalcUtilTest("DAY", ftDate), Def_HalcUtilTest("AT", ftTime),
                   Def_HalcUtilTest("STAMP", ftDateTime), Def_HalcUtilTest("NOTE", ftMemo), Def_HalcUtilTest("PIC", ftBlob)},
                  {});
    // The format entry is matched to PRICE without regard to case. 3338 is 13 * 256 + 10, and the
    // definition expected for that field has width 13 and 10 decimals.
    const auto create = CreateDbfFromDataSet(ds, {{QStringLiteral("price"), 3338}});
    // Each definition is name, type, width and decimals. Times and date-times become text of 8 and
    // 19 characters, the length of "02.01.2024 03:04:05", because a D field holds only a date.
    const QStringList expected{
        "NAME;C;25;0", "QTY;F;18;0", "RATE;F;18;4", "PRICE;F;13;10", "SUMMA;F;18;2", "FLAG;L;1;0",
        "DAY;D;8;0",   "AT;C;8;0",   "STAMP;C;19;0", "NOTE;M;8;0",   "PIC;M;8;0"};
    EXPECT_EQ(create->CreateFields(), expected);
}

TEST(HalcUtil, UnsupportedTypeRaisesUnlessIgnored)
{
    TempDir dir;
    MemDataSet ds({Def_HalcUtilTest("ID", ftInteger), Def_HalcUtilTest("UID", ftGuid), Def_HalcUtilTest("NAME", ftString, 10)},
                  {{1, QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"), QStringLiteral("один")},
                   {2, QVariant(), QStringLiteral("два")}});
    const QString text = QStringLiteral("Не поддерживаемый тип данных:\rполе - UID, тип данных - ftGuid");
    EXPECT_EQ(ErrorOf([&] { CreateDbfFromDataSet(ds); }), text);
    const QString file = dir.file("g.dbf");
    EXPECT_EQ(ErrorOf([&] { ExportToDbf(ds, file, true, true, false, false, {}, true); }), text);
    // The unsupported field is refused before any file appears under the target name.
    EXPECT_FALSE(QFile::exists(file));

    // The third flag now leaves out the unsupported field. UID stands between the other two, so
    // the checks below also show that NAME gets its own value and not that of its neighbour.
    ExportToDbf(ds, file, true, true, true, false, {}, true);
    const auto table = OpenDbfFile(file);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FieldNames(), (QStringList{"ID", "NAME"}));
    ASSERT_EQ(table->RecordCount(), 2);
    table->Last();
    EXPECT_EQ(table->FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(table->FieldByName("NAME").AsString(), QStringLiteral("два"));
}

TEST(HalcUtil, OtherFieldEntriesApplyOnlyToTheirTable)
{
    TempDir dir;
    MemDataSet ds({Def_HalcUtilTest("CODE", ftString, 30), Def_HalcUtilTest("SUMMA", ftFloat)}, {{QStringLiteral("A1"), 12.5}});
    // Each entry is a field, its definition and the table it is meant for. "report" applies to
    // report_1.dbf but not to list.dbf, which keeps the defaults. Of the two SUMMA entries the
    // later one wins, with the spaces around it ignored: 12.5 reads back as "12.50" and not
    // "12.5".
    const TOtherFieldsType other{{"CODE", "CODE;C;5;0", "report"},
                                 {"SUMMA", "SUMMA;F;10;1", "report"},
                                 {"SUMMA", "  SUMMA;F;12;2  ", "report"}};
    struct Case
    {
        const char* file;
        QString codeWidth;
        QString summa;
    } cases[] = {{"report_1.dbf", "5", "12.50"}, {"list.dbf", "30", "12.5000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = dir.file(QString::fromUtf8(c.file));
        ExportToDbf(ds, file, true, false, false, false, other, false);
        const auto table = OpenDbfFile(file);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->FieldByName("CODE").Size(), c.codeWidth.toInt());
        EXPECT_EQ(table->FieldByName("SUMMA").AsString(), c.summa);
    }
}

TEST(HalcUtil, RowsComeBackFieldByFieldWithCyrillicThroughCp866)
{
    TempDir dir;
    // The header carries the date of writing, so the clock is fixed: the year 2024 is stored as
    // 2024 - 1900 = 124, checked below.
    ManualClock manual(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    ScopedClock clock(manual);
    // 706 characters, one byte each in CP866, so the memo runs past a single 512-byte block.
    const QString longNote = QString(700, QChar(u'ж')) + QStringLiteral(" конец");
    MemDataSet ds({Def_HalcUtilTest("NAME", ftString, 20), Def_HalcUtilTest("QTY", ftInteger), Def_HalcUtilTest("SUMMA", ftBCD, 2, 18), Def_HalcUtilTest("OK", ftBoolean),
                   Def_HalcUtilTest("DAY", ftDate), Def_HalcUtilTest("STAMP", ftDateTime), Def_HalcUtilTest("NOTE", ftMemo)},
                  {{QStringLiteral("Ёлка и щётка"), 42, QStringLiteral("1234567890123.45"), true, QDate(2023, 12, 31),
                    QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), longNote},
                   {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
    const QString file = dir.file("rows.dbf");
    ExportToDbf(ds, file, true, true, false, false, {}, true);

    const QByteArray bytes = ReadAll(file);
    ASSERT_GT(bytes.size(), 32);
    EXPECT_EQ(quint8(bytes[0]), 0x83);
    EXPECT_EQ(quint8(bytes[1]), 124);
    EXPECT_EQ(quint8(bytes[29]), 0x65);
    // The text is stored in CP866: "Ёлка" is F0 AB AA A0.
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("f0abaaa0")));
    EXPECT_TRUE(QFile::exists(dir.file("rows.dbt")));

    const auto table = OpenDbfFile(file);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->Translated());
    ASSERT_EQ(table->RecordCount(), 2);
    EXPECT_EQ(table->FieldByName("NAME").AsString(), QStringLiteral("Ёлка и щётка"));
    EXPECT_EQ(table->FieldByName("QTY").AsInteger(), 42);
    EXPECT_EQ(table->FieldByName("SUMMA").AsString(), QStringLiteral("1234567890123.45"));
    EXPECT_TRUE(table->FieldByName("OK").AsBoolean());
    EXPECT_EQ(table->FieldByName("DAY").Value().toDate(), QDate(2023, 12, 31));
    EXPECT_EQ(table->FieldByName("STAMP").AsString(), QStringLiteral("02.01.2024 03:04:05"));
    EXPECT_EQ(table->FieldByName("NOTE").AsString(), longNote);
    table->Next();
    // NAME is checked apart from these, by its text: a NULL string has to read back as an empty
    // one.
    for (const char* name : {"QTY", "SUMMA", "OK", "DAY", "NOTE"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(table->FieldByName(QString::fromUtf8(name)).IsNull());
    }
    EXPECT_EQ(table->FieldByName("NAME").AsString(), QString());
}

TEST(HalcUtil, AnsiTablesKeepTheirTextInWindows1251)
{
    TempDir dir;
    MemDataSet ds({Def_HalcUtilTest("NAME", ftString, 10)}, {{QStringLiteral("Ёлка")}});
    const QString file = dir.file("ansi.dbf");
    ExportToDbf(ds, file, true, false, false, false, {}, false);
    const QByteArray bytes = ReadAll(file);
    // With the last argument false the header byte and the text both change: 0xC9 here against
    // 0x65 in the CP866 table above, and "Ёлка" becomes A8 EB EA E0.
    EXPECT_EQ(quint8(bytes[29]), 0xC9);
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("a8ebeae0")));
    const auto table = OpenDbfFile(file);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FieldByName("NAME").AsString(), QStringLiteral("Ёлка"));
}

// Tables whose header names no code page read as the caller says, and the
// caller's word also outweighs a header that names one.
TEST(HalcUtil, TheCallersCodePageOutweighsTheHeader)
{
    TempDir dir;
    MemDataSet ds({Def_HalcUtilTest("NAME", ftString, 10)}, {{QStringLiteral("Ёлка")}});
    // The text is right only when the code page used for reading is the one used for writing. The
    // second case shows that a table naming none is not taken for a DOS one, and the last that the
    // caller's choice wins even where it garbles the text.
    const struct
    {
        const char* name;
        bool writtenOem;
        bool clearLanguage;
        int forced; // -1: not set
        bool cyrillic;
    } cases[] = {
        {"no code page named, DOS said", true, true, 1, true},
        {"no code page named, nothing said", true, true, -1, false},
        {"no code page named, Windows said", false, true, 0, true},
        {"DOS named, Windows said", true, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QStringLiteral("%1.dbf").arg(QString::fromUtf8(c.name).replace(' ', '_')));
        ExportToDbf(ds, file, true, false, false, false, {}, c.writtenOem);
        if (c.clearLanguage) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Byte 29 of the header names the code page; zero names none.
            f.seek(29);
            f.write(QByteArray(1, '\0'));
        }
        TDbfTable table;
        table.SetTableName(file);
        // The choice has to be made before Open(); for -1 the setter is not called at all, which
        // is different from passing false.
        if (c.forced >= 0)
            table.SetTranslateOem(c.forced == 1);
        table.Open();
        EXPECT_EQ(table.FieldByName("NAME").AsString() == QStringLiteral("Ёлка"), c.cyrillic);
    }
}

TEST(HalcUtil, DateTimesAsDatesRefuseATimeOfDayAndLeaveTheOldFile)
{
    TempDir dir;
    const QString file = dir.write("dt.dbf", "old contents");
    // The first row is at midnight and loses nothing as a date. The second has 9:30, and that one
    // row is enough to refuse the whole export and keep the old file.
    MemDataSet ds({Def_HalcUtilTest("STAMP", ftDateTime)},
                  {{QDateTime(QDate(2024, 1, 2), QTime(0, 0))}, {QDateTime(QDate(2024, 1, 3), QTime(9, 30))}});
    EXPECT_EQ(ErrorOf([&] { ExportToDbf(ds, file, true, false, false, true, {}, true); }),
              QStringLiteral("В поле STAMP передана дата+время но время отрезается"));
    EXPECT_EQ(ReadAll(file), QByteArray("old contents"));

    // With the offending row gone the same call succeeds and replaces the old file.
    ds.Last();
    ds.Delete();
    ExportToDbf(ds, file, true, false, false, true, {}, true);
    const auto table = OpenDbfFile(file);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FieldByName("STAMP").DataType(), ftDate);
    EXPECT_EQ(table->FieldByName("STAMP").Value().toDate(), QDate(2024, 1, 2));
}

TEST(HalcUtil, TablesThatCannotBeCreatedSayWhich)
{
    TempDir dir;
    const QString file = dir.file("bad.dbf");
    // Each case spoils one part of a definition: a name of 14 characters where 10 fit, an unknown
    // type letter, a zero width, and two parts in place of four. Each must end in the same message
    // and leave no file.
    struct Case
    {
        const char* name;
        TOtherFieldsType other;
    } cases[] = {
        {"long name", {{"SUMMA", "SUMMA_TOO_LONG;F;10;2", "bad"}}},
        {"unknown type", {{"SUMMA", "SUMMA;X;10;2", "bad"}}},
        {"no width", {{"SUMMA", "SUMMA;C;0;0", "bad"}}},
        {"not a definition", {{"SUMMA", "SUMMA;C", "bad"}}},
    };
    MemDataSet ds({Def_HalcUtilTest("SUMMA", ftFloat)}, {{1.5}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { ExportToDbf(ds, file, true, false, false, false, c.other, false); }),
                  QStringLiteral("Не удалось создать DBF таблицу ") + file);
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST(HalcUtil, ANumberTooWideForItsFieldIsRefusedNotCut)
{
    TempDir dir;
    const QString file = dir.file("wide.dbf");
    // "123456.75" takes 9 characters and the field below has 6. The error has to quote the whole
    // number, and no file may remain with a shortened one.
    MemDataSet ds({Def_HalcUtilTest("SUMMA", ftFloat)}, {{123456.75}});
    const QString error =
        ErrorOf([&] { ExportToDbf(ds, file, true, false, false, false, {{"SUMMA", "SUMMA;F;6;2", "wide"}}, false); });
    EXPECT_TRUE(error.contains(QStringLiteral("123456.75"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

TEST(HalcUtil, MissingCorruptAndTruncatedFilesOpenAsNone)
{
    TempDir dir;
    MemDataSet ds({Def_HalcUtilTest("NAME", ftString, 10), Def_HalcUtilTest("NOTE", ftMemo)},
                  {{QStringLiteral("а"), QStringLiteral("x")}, {QStringLiteral("б"), QStringLiteral("y")}});
    const QString good = dir.file("good.dbf");
    ExportToDbf(ds, good, true, false, false, false, {}, true);
    const QByteArray bytes = ReadAll(good);
    ASSERT_TRUE(IsDbfFileReadable(good));

    QByteArray badLength = bytes;
    // The stated record length is now one more than the fields add up to.
    badLength[10] = char(bytes[10] + 1);
    QByteArray badFlag = bytes;
    // Byte 8 is the low byte of the header length, enough for a header this short, and so gives
    // the offset of the first record. The byte there is the deletion flag of record 1.
    badFlag[int(quint8(bytes[8]))] = 'X';
    struct Case
    {
        const char* name;
        QByteArray contents;
        const char* reason;
    } cases[] = {
        {"empty", QByteArray(), "короче заголовка"},
        {"text", QByteArray("this is not a table, only some text here"), "версия"},
        {"truncated rows", bytes.left(bytes.size() - 8), "обрезан"},
        {"truncated header", bytes.left(40), "заголов"},
        {"record length", badLength, "длина записи"},
        {"record flag", badFlag, "запись 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No memo file is written beside these copies although the table has a memo field, so the
        // expected reason has to be reported ahead of the missing memo.
        const QString file = dir.write(QStringLiteral("%1.dbf").arg(QString::fromUtf8(c.name).replace(' ', '_')), c.contents);
        EXPECT_FALSE(IsDbfFileReadable(file));
        EXPECT_EQ(OpenDbfFile(file), nullptr);
        TDbfTable table;
        table.SetTableName(file);
        const QString error = ErrorOf<EDbfError>([&] { table.Open(); });
        EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось открыть DBF таблицу ") + file)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        // A failed Open() must leave nothing half loaded: the table is inactive and has no fields.
        EXPECT_FALSE(table.Active());
        EXPECT_EQ(table.FieldCount(), 0);
    }

    // The table itself is intact, but its NOTE field needs the memo file, so without it the table
    // no longer opens.
    QFile::remove(dir.file("good.dbt"));
    EXPECT_EQ(OpenDbfFile(good), nullptr);
    EXPECT_EQ(OpenDbfFile(dir.file("missing.dbf")), nullptr);
    EXPECT_FALSE(IsDbfFileReadable(dir.file("missing.dbf")));
}

// A number read from a file is its own value or an error: never 0 in its place,
// never rounded to the field's decimals.
TEST(HalcUtil, NumbersThatDoNotFitTheirFieldAreErrorsNamingFieldAndRecord)
{
    // The largest 64-bit integer is 9223372036854775807, so of two 19-digit numbers
    // 1234567890123456789 fits and 9999999999999999999 does not. Zeros after the point lose
    // nothing, so "12.00" is accepted as 12, while "12.5" in the same field is refused.
    struct Case
    {
        RawField field;
        QByteArray text;
        QVariant value; // invalid: refused
    } cases[] = {
        {{"BIG", 'N', 20, 0}, "9999999999999999999", QVariant()},      // 19 digits: beyond a 64-bit integer
        {{"BIG", 'N', 21, 0}, "-12345678901234567890", QVariant()},
        {{"BIG", 'N', 19, 0}, "1234567890123456789", QVariant(1234567890123456789LL)},
        {{"QTY", 'N', 5, 0}, "12.5", QVariant()},                         // a fraction in a field without decimals
        {{"QTY", 'F', 12, 0}, "7.25", QVariant()},
        {{"QTY", 'N', 5, 0}, "12.00", QVariant(12)},
        {{"SUMMA", 'N', 10, 2}, "1.234", QVariant()},                     // more decimals than the field has
        {{"SUMMA", 'N', 10, 2}, "1.5", QVariant(QStringLiteral("1.50"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TempDir dir;
        // The first record leaves the number blank, which is allowed, and the tested text stands
        // in the second, so the error has to name record 2.
        const QString file = dir.write("n.dbf", RawDbf({{"NAME", 'C', 3, 0}, c.field},
                                                       {"a", QByteArray("b  ") + c.text.rightJustified(c.field.width)}));
        TDbfTable table;
        table.SetTableName(file);
        if (c.value.isValid()) {
            table.Open();
            table.Next();
            EXPECT_EQ(table.FieldByName(QString::fromLatin1(c.field.name)).Value(), c.value);
            continue;
        }
        const QString error = ErrorOf<EDbfError>([&] { table.Open(); });
        EXPECT_EQ(error, QStringLiteral("Не удалось открыть DBF таблицу %1: запись 2, поле %2: число \"%3\" не "
                                        "помещается в поле (ширина %4, знаков после запятой %5)")
                             .arg(file, QString::fromLatin1(c.field.name), QString::fromLatin1(c.text))
                             .arg(c.field.width)
                             .arg(c.field.decimals));
        EXPECT_EQ(OpenDbfFile(file), nullptr);
    }
}

// A memo reference is a block of the memo file or an error: a block number so
// large that its offset wraps round never lands on another memo.
TEST(HalcUtil, MemoReferencesBeyondTheMemoFileAreErrors)
{
    // Three blocks of 512 bytes in all, header included, so 1 and 2 are the only valid references
    // and 3 starts exactly at the end of the file.
    const QByteArray memo = RawMemo({"first", "second"});
    struct Case
    {
        QByteArray block;
        const char* text; // nullptr: refused
    } cases[] = {
        {"1", "first"},
        {"2", "second"},
        {"3", nullptr},
        {"36028797018963969", nullptr},  // 2^55 + 1: times 512 wraps to block 1 in 64 bits
        {"18014398509481985", nullptr},  // 2^54 + 1: wraps to a negative offset
        {"-1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block.toStdString());
        TempDir dir;
        // The field is 17 wide to hold the longest reference, 36028797018963969, in full.
        const QString file = dir.write("m.dbf", RawDbf({{"NOTE", 'M', 17, 0}}, {c.block.rightJustified(17)}));
        // The memo file is found by the table's own base name and has to exist before Open().
        dir.write("m.dbt", memo);
        TDbfTable table;
        table.SetTableName(file);
        if (c.text) {
            table.Open();
            EXPECT_EQ(table.FieldByName("NOTE").AsString(), QString::fromLatin1(c.text));
            continue;
        }
        const QString error = ErrorOf<EDbfError>([&] { table.Open(); });
        EXPECT_EQ(error, QStringLiteral("Не удалось открыть DBF таблицу %1: запись 1, поле NOTE: ссылка на блок %2 вне "
                                        "файла %3")
                             .arg(file, QString::fromLatin1(c.block), dir.file("m.dbt")));
    }
}

TEST(HalcUtil, LeftOutFieldsAndOverwrittenTablesLoseTheirOldMemo)
{
    TempDir dir;
    const QString file = dir.file("t.dbf");
    MemDataSet withMemo({Def_HalcUtilTest("NAME", ftString, 10), Def_HalcUtilTest("NOTE", ftMemo)}, {{QStringLiteral("a"), QStringLiteral("m")}});
    ExportToDbf(withMemo, file, true, false, false, false, {}, false);
    ASSERT_TRUE(QFile::exists(dir.file("t.dbt")));
    // Overwrites the same table without its memo field, which is matched regardless of case. The
    // t.dbt of the first export no longer belongs to anything and has to go.
    ExportDataSetToDbf(withMemo, file, {QStringLiteral("note")}, true, false, false, false, {}, false);
    EXPECT_FALSE(QFile::exists(dir.file("t.dbt")));
    const auto table = OpenDbfFile(file);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->FieldNames(), QStringList{"NAME"});

    // Without rows copied the table is created empty.
    ExportToDbf(withMemo, file, false, false, false, false, {}, false);
    const auto empty = OpenDbfFile(file);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_EQ(empty->FieldNames(), (QStringList{"NAME", "NOTE"}));
}

} // namespace

TEST(HalcUtil, TextsOfUnknownLengthTakeTheirLongestValue)
{
    // A print statement's literal or computed column comes without a length.
    TempDir dir;
    struct Case
    {
        const char* name;
        QList<QVariant> values;
        int width;
    };
    // "KVB000000000" has 12 characters and outweighs "MS01". With no text to measure the width is
    // 1, since a field of width 0 cannot be created, and 300 characters are held to the limit of
    // 254.
    const Case cases[] = {
        {"longest value", {QStringLiteral("KVB000000000"), QStringLiteral("MS01")}, 12},
        {"only NULLs", {QVariant(), QVariant()}, 1},
        {"no rows", {}, 1},
        {"past the limit", {QString(300, QLatin1Char('x'))}, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QVector<QVariant>> rows;
        for (const QVariant& v : c.values)
            rows.push_back({v, QStringLiteral("fixed")});
        // "kind" has a declared length, so it keeps its width of 5 whatever the rows hold, even
        // when there are none.
        MemDataSet ds({Def_HalcUtilTest("deposit_c", ftString, 0), Def_HalcUtilTest("kind", ftString, 5)}, rows);
        const QString file = dir.file(QStringLiteral("%1.dbf").arg(QString::fromUtf8(c.name).replace(' ', '_')));
        ExportToDbf(ds, file, true, false, false, false, {}, false);
        const auto table = OpenDbfFile(file);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->FieldSpecs().size(), 2u);
        EXPECT_EQ(table->FieldSpecs()[0].width, c.width);
        EXPECT_EQ(table->FieldSpecs()[1].width, 5);
        ASSERT_EQ(table->RecordCount(), int(c.values.size()));
        // A text beyond the limit is cut to its first 254 characters, where a number too wide for
        // its field is refused.
        if (!c.values.isEmpty() && !c.values.first().isNull())
            EXPECT_EQ(table->FieldByName("deposit_c").AsString(), c.values.first().toString().left(254));
    }
}
