// The decisions of the report views that need no window: the print form's
// generation, the code-page test, amounts, captions, colours and order.
#include "core/dbf/DbfCodePage.h"
#include "core/text/CodePages.h"
#include "pages/corporate-actions/reports/ReportViewRules.h"

#include "QStringPrinter.h"
#include "ReportFolderSupport.h"

namespace {

// Checks the report views' rules as plain functions, mostly through tables of cases: input bytes,
// texts or header tables on one side and the expected answer on the other. The rules on code pages
// build on one another: text detection feeds the expectations for the forced generation, and the
// DBF tests at the end check the conversion and the mark it leaves. Tests that need files write
// them into a temporary folder of their own, so no state passes between them.
TEST(ReportViewRules, OemTextIsTheCp866LettersThatAreNoWindowsLetters)
{
    struct Case
    {
        unsigned char byte;
        bool oem;
    };
    // The bytes sit at the edges of the ranges. 0xA8 is left out between 0xA7 and 0xA9 because it
    // is the letter Ё in the Windows page; 0xE0 is a letter in both pages and so proves nothing.
    const Case cases[] = {{0x7F, false}, {0x80, false}, {0x81, true},  {0xA7, true},  {0xA8, false},
                          {0xA9, true},  {0xAF, true},  {0xB0, false}, {0xBF, false}, {0xC0, false},
                          {0xE0, false}, {0xF1, false}, {0xF2, false}, {0xFF, false}};
    for (const Case& c : cases)
        EXPECT_EQ(HasOemText(QByteArray("ab") + char(c.byte)), c.oem) << std::hex << int(c.byte);
    EXPECT_FALSE(HasOemText(QByteArray()));
    // The first letter decides: О is 0x8E in CP866 but 0xCE in the Windows page, where the whole
    // word lies at 0xC0 or above.
    EXPECT_TRUE(HasOemText(UnicodeToOem(QStringLiteral("Отчет"))));
    EXPECT_FALSE(HasOemText(UnicodeToAnsi(QStringLiteral("Отчет"))));
}

TEST(ReportViewRules, TheHeaderTableChoosesTheGeneration)
{
    struct Case
    {
        const char* name;
        const char* versionCr; // nullptr: no header; "-": an empty table; "!": not a DBF
        const char* text;
        bool oem;
        bool force;
        int version;
    };
    // Without a readable row the answer is 6 even when forced. A version of 11 wins over both the
    // text and the flag. With no version, force gives 11 only if the header's text is not CP866.
    const Case cases[] = {
        {"missing", nullptr, "", false, true, 6},
        {"empty", "-", "", false, true, 6},
        {"unreadable", "!", "", false, true, 6},
        {"eleven", "11", "", false, false, 11},
        {"eleven forced", "11", "Отчет", true, true, 11},
        {"older", "", "Отчет", false, false, 6},
        {"forced over CP866 text", "", "Отчет", true, true, 6},
        {"forced over Windows text", "", "Отчет", false, true, 11},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the "missing" one, which writes nothing, cannot find the
        // header of another.
        const TempDir dir;
        const QString header = dir.file(QStringLiteral("reporth.dbf"));
        if (c.versionCr && QByteArray(c.versionCr) == "-")
            WriteDbf(dir.path(), QStringLiteral("reporth.dbf"), {QStringLiteral("VERSION_CR;C;5;0")}, {});
        else if (c.versionCr && QByteArray(c.versionCr) == "!")
            dir.write(QStringLiteral("reporth.dbf"), "not a table at all, but long enough to look like a header");
        else if (c.versionCr)
            WriteReportHeader(dir.path(), QString::fromUtf8(c.versionCr), QString::fromUtf8(c.text), c.oem);
        EXPECT_EQ(GetReportCrystalVersion(header, c.force), c.version) << c.name;
    }
}

TEST(ReportViewRules, AmountsLoseTheirBlanksAndTakeTheLocaleSeparator)
{
    EXPECT_EQ(NormalizeAmount(QStringLiteral("1 234.50"), QStringLiteral(",")), QStringLiteral("1234,50"));
    // Only blanks and the separator change; the sign stays, and an empty amount stays empty.
    EXPECT_EQ(NormalizeAmount(QStringLiteral(" -7.1 "), QStringLiteral(".")), QStringLiteral("-7.1"));
    EXPECT_EQ(NormalizeAmount(QString(), QStringLiteral(",")), QString());
}

TEST(ReportViewRules, CaptionsWriteTheDatesInWords)
{
    EXPECT_EQ(IS401Caption(QStringLiteral("MS0001"), QDate(2026, 3, 5)),
              QStringLiteral("Отчет/Выписка по счету MS0001 на 5 марта 2026г."));
    // The empty end time still leaves its blank, so the expected caption ends in a space.
    EXPECT_EQ(IS411Caption(QStringLiteral("MS0001"), QDate(2026, 3, 1), QStringLiteral("10:00"), QDate(2026, 3, 5), QString()),
              QStringLiteral("Отчет об операциях по счету MS0001 с 1 марта 2026 10:00 по 5 марта 2026 "));
    EXPECT_EQ(QString::fromUtf8(kNettoCaption), QStringLiteral("Перевод по результатам торговой сессии"));
}

TEST(ReportViewRules, TheViewTablesAddTheirFields)
{
    // The definitions have the same "name;type;width;decimals" form that CreateFields takes.
    EXPECT_EQ(ReportViewAddedFields(rtIS401), QStringList{QStringLiteral("SECTION_CD;C;28;0")});
    EXPECT_EQ(ReportViewAddedFields(rtIS411),
              (QStringList{QStringLiteral("BASE_ON;C;160;0"), QStringLiteral("SNAME;C;35;0"),
                           QStringLiteral("SECTION_CD;C;28;0"), QStringLiteral("OPERDAY_DT;C;20;0")}));
    EXPECT_EQ(ReportViewAddedFields(rtNetto), (QStringList{QStringLiteral("REP_NO;C;20;0"), QStringLiteral("DOC_ID;N;12;0")}));
    EXPECT_EQ(SectionCaption(QStringLiteral("00"), QStringLiteral("A1"), true), QStringLiteral("00 (A1)"));
    EXPECT_EQ(SectionCaption(QStringLiteral("00"), QString(), false), QStringLiteral("00"));
    // With the second document empty, neither the "; " nor a trailing blank may remain.
    EXPECT_EQ(BaseOnText(QStringLiteral("П-1"), QStringLiteral("01.03.2026"), QString(), QString()),
              QStringLiteral("П-1 01.03.2026"));
    EXPECT_EQ(BaseOnText(QStringLiteral("П-1"), QStringLiteral("01.03.2026"), QStringLiteral("В-2"), QStringLiteral("02.03.2026")),
              QStringLiteral("П-1 01.03.2026; В-2 02.03.2026"));
    EXPECT_EQ(OperDayText(QDate(2026, 3, 2), QStringLiteral("12:30")), QStringLiteral("02.03.2026 12:30"));
    // Without a valid date the time alone is not shown.
    EXPECT_EQ(OperDayText(QDate(), QStringLiteral("12:30")), QString());
    // Starts as a type other than the expected one, so rtNetto below proves that the call wrote
    // it.
    TReportType type = rtIS401;
    ASSERT_TRUE(ReportTypeOfForm(QStringLiteral("ms140"), type));
    EXPECT_EQ(type, rtNetto);
    EXPECT_FALSE(ReportTypeOfForm(QStringLiteral("IS4A1"), type));
    EXPECT_EQ(ReportSettingsName(QStringLiteral("frmReportView"), rtIS411), QStringLiteral("frmReportView1"));
}

TEST(ReportViewRules, OperationRowsTakeTheirColour)
{
    struct Case
    {
        const char* operation;
        const char* quantity;
        TRowTone tone;
    };
    // The balance names are tested before the sign: "Вх. ост" with -5 is Rest, not Negative. The
    // name must match exactly, so "Исх.ост" without the blank falls through to the sign. An empty
    // or non-numeric quantity gives None.
    const Case cases[] = {
        {"Вх. ост", "-5", TRowTone::Rest},   {"Исх. ост", "12", TRowTone::Rest}, {"15", "-3", TRowTone::Negative},
        {"16", "7", TRowTone::Positive},     {"17", "", TRowTone::None},        {"18", "x", TRowTone::None},
        {"Исх.ост", "-1", TRowTone::Negative},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(IS411RowTone(QString::fromUtf8(c.operation), QString::fromUtf8(c.quantity))), int(c.tone))
            << c.operation << " " << c.quantity;
    const TReportColours colours;
    EXPECT_EQ(ToneColour(TRowTone::Rest, colours), QColor(254, 255, 255));
    EXPECT_FALSE(ToneColour(TRowTone::None, colours).isValid());
    // Pure white is moved one step in red, to the same value the Rest tone has by default; a
    // neighbouring near-white passes unchanged.
    EXPECT_EQ(StoredColour(QColor(255, 255, 255)), QColor(254, 255, 255));
    EXPECT_EQ(StoredColour(QColor(255, 255, 254)), QColor(255, 255, 254));
}

TEST(ReportViewRules, AmountsCompareAsDecimals)
{
    // Compared as text, "10" would come before "9".
    EXPECT_GT(CompareAmountTexts(QStringLiteral("10"), QStringLiteral("9")), 0);
    EXPECT_LT(CompareAmountTexts(QStringLiteral("-1,5"), QStringLiteral("1")), 0);
    // Blanks between the digits and a zero fraction make no difference, and a comma counts as the
    // decimal separator.
    EXPECT_EQ(CompareAmountTexts(QStringLiteral("1 000,0"), QStringLiteral("1000")), 0);
    // Field names are recognised in lower case as well as in upper case.
    EXPECT_TRUE(IsDecimalOrderField(QStringLiteral("balance_tu")));
    EXPECT_TRUE(IsDecimalOrderField(QStringLiteral("SEQ_AMO")));
    EXPECT_FALSE(IsDecimalOrderField(QStringLiteral("SECURITY_C")));
}

TEST(ReportViewRules, OnlyIS401GroupsOfASecuritySumTheirHoldings)
{
    // One security field among the grouping fields is enough, in either case of letters; the
    // section alone is not, and for rtIS411 not even a security field helps.
    EXPECT_TRUE(SumsGroupAmounts(rtIS401, {QStringLiteral("SECTION_CD"), QStringLiteral("state_regi")}));
    EXPECT_FALSE(SumsGroupAmounts(rtIS401, {QStringLiteral("SECTION_CD")}));
    EXPECT_FALSE(SumsGroupAmounts(rtIS411, {QStringLiteral("SECURITY_C")}));
}

TEST(ReportViewRules, TheSessionQueryNamesTheReportOnlyWhileTheBoxIsOff)
{
    // The query's lines are split at CR LF so that a condition can be found as a whole line,
    // leading blanks included.
    const QStringList off = SessionReportsSql(false).split(QStringLiteral("\r\n"));
    const QStringList on = SessionReportsSql(true).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(off.contains(QStringLiteral("  and r.doc_id = :P0")));
    EXPECT_EQ(on.size(), off.size() - 1);
    // Searches for the parameter without its number, so the condition would be found even if the
    // parameters were renumbered.
    EXPECT_FALSE(on.join(QLatin1Char('\n')).contains(QStringLiteral("r.doc_id = :P")));
    EXPECT_EQ(SessionReportsParams(false, 7, QStringLiteral("T"), QStringLiteral("D"), QDate(2026, 3, 2)).size(), 4);
    // With the box on, the report's id 7 drops out and "T" moves to the front, in step with the
    // condition missing from the query.
    EXPECT_EQ(SessionReportsParams(true, 7, QStringLiteral("T"), QStringLiteral("D"), QDate(2026, 3, 2)).first(),
              QVariant(QStringLiteral("T")));
}

TEST(DbfCodePage, ATableConvertedOntoItselfReadsInWindowsText)
{
    const TempDir dir;
    const QString path = WriteDbf(dir.path(), QStringLiteral("t.dbf"), {QStringLiteral("NAME;C;20;0"), QStringLiteral("N;N;5;0")},
                                  {{QStringLiteral("Ёлка Привет"), 12}}, true);
    QByteArray before = FileBytes(path);
    // The file header takes 32 bytes and each field description another 32, so byte 58 is offset
    // 26 of the first field's description, in its reserved part. The conversion is expected to
    // clear it.
    before[58] = 'x';
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
    // Closed before the conversion, which opens the file by its path and must find all the bytes
    // written.
    file.close();
    ASSERT_TRUE(DbfOemToAnsi(path, path));
    const QByteArray after = FileBytes(path);
    EXPECT_EQ(after[58], '\0');
    // Ё lies outside the main run of letters in both pages, so it shows that the conversion covers
    // more than the alphabet's ranges.
    EXPECT_TRUE(after.contains(UnicodeToAnsi(QStringLiteral("Ёлка Привет"))));
    EXPECT_EQ(DbfRowsText(path), QStringList{QStringLiteral("Ёлка Привет|12")});
    // Source and target are the same path; no helper file may stay in the folder afterwards.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.dbf")});
    // A missing source is answered with false, not an exception.
    EXPECT_FALSE(DbfOemToAnsi(dir.file(QStringLiteral("missing.dbf")), dir.file(QStringLiteral("missing.dbf"))));
}

TEST(DbfCodePage, OnlyAHeaderNamingWindowsTextMarksATableAnsi)
{
    const TempDir dir;
    const QStringList fields{QStringLiteral("NAME;C;20;0")};
    const TDbfRows rows{{QStringLiteral("Привет")}};
    const QString ansi = WriteDbf(dir.path(), QStringLiteral("ansi.dbf"), fields, rows, false);
    const QString oem = WriteDbf(dir.path(), QStringLiteral("oem.dbf"), fields, rows, true);
    const QString converted = WriteDbf(dir.path(), QStringLiteral("converted.dbf"), fields, rows, true);
    // Starts with the same content as oem.dbf, so the differing answers below come from the
    // conversion alone.
    ASSERT_TRUE(DbfOemToAnsi(converted, converted));
    // One byte, far short of the 32-byte DBF header; like a missing file, it counts as not marked.
    const QString shortFile = dir.write(QStringLiteral("short.dbf"), "\x03");
    const struct
    {
        QString path;
        bool ansi;
    } cases[] = {{ansi, true}, {oem, false}, {converted, true}, {shortFile, false}, {dir.file(QStringLiteral("none.dbf")), false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsDbfMarkedAnsi(c.path), c.ansi) << c.path.toStdString();
}

} // namespace
