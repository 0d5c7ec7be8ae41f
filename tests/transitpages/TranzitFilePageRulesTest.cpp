// What the transit file page decides without a window.
#include "pages/transit/TranzitFilePageRules.h"

#include <gtest/gtest.h>

namespace {

TEST(TranzitFilePageRules, AFileJoinsTheListUnderAFreeName)
{
    const struct
    {
        const char* chosen;
        QStringList listed;
        const char* name;
    } cases[] = {
        {"a.txt", {}, "a.txt"},
        {"a.txt", {QStringLiteral("a.txt")}, "a1.txt"},
        {"A.TXT", {QStringLiteral("a.txt")}, "A1.TXT"},
        {"readme", {QStringLiteral("readme")}, "readme1"},
        {"a.txt", {QStringLiteral("A.txt"), QStringLiteral("a1.txt")}, "a12.txt"},
        {"arch.tar.gz", {QStringLiteral("arch.tar.gz")}, "arch.tar1.gz"},
        {".profile", {QStringLiteral(".profile")}, ".profile1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTranzitFilePageRules::FreeFileName(QLatin1String(c.chosen), c.listed), QLatin1String(c.name))
            << c.chosen;
}

TEST(TranzitFilePageRules, ASignatureFileIsStoredUnderTildeSgn)
{
    EXPECT_EQ(TTranzitFilePageRules::StoredFileName(QStringLiteral("letter.SGN")), QStringLiteral("letter.~SGN"));
    EXPECT_EQ(TTranzitFilePageRules::StoredFileName(QStringLiteral("letter.sgn")), QStringLiteral("letter.~SGN"));
    EXPECT_EQ(TTranzitFilePageRules::StoredFileName(QStringLiteral("letter.sig")), QStringLiteral("letter.sig"));
    EXPECT_EQ(TTranzitFilePageRules::StoredFileName(QStringLiteral("sgn")), QStringLiteral("sgn"));
}

TEST(TranzitFilePageRules, TheOrderTypeGivesTheVariantItsFilesAndWhatMayBeAdded)
{
    const struct
    {
        const char* type;
        TranzitFilePageDocType variant;
        bool files;
        const char* fileType;
        bool addToFilledList;
        bool addToEmptyList;
    } cases[] = {
        {"KVB0STND", tdtSTND, true, "TRZT", true, true},
        {"4RESTR08", tdtRegister, true, "TRZT_PRM", false, true},
        {"4RESTR47", tdtRegister, true, "TRZT_PRM", false, true},
        {"4FKOTCH", tdtFKExtract, true, "TRZT_PRM", false, true},
        {"FATCA", tdtFATCA, true, "TRZT_PRM", false, true},
        {"5RESTR20", tdtTranzit, true, "TRZT_PRM", true, true},
        {"4RESTR01", tdtTranzit, false, "TRZT_PRM", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QLatin1String(c.type);
        EXPECT_EQ(TTranzitFilePageRules::DocTypeOf(type), c.variant);
        EXPECT_EQ(TTranzitFilePageRules::ShowsFiles(c.variant, type), c.files);
        EXPECT_EQ(TTranzitFilePageRules::FileType(c.variant), QLatin1String(c.fileType));
        EXPECT_EQ(TTranzitFilePageRules::CanAddFile(c.variant, type, false, false), c.addToFilledList);
        EXPECT_EQ(TTranzitFilePageRules::CanAddFile(c.variant, type, false, true), c.addToEmptyList);
    }
    // A voting document takes one file.
    EXPECT_TRUE(TTranzitFilePageRules::CanAddFile(tdtSTND, QStringLiteral("KVB0STND"), true, true));
    EXPECT_FALSE(TTranzitFilePageRules::CanAddFile(tdtSTND, QStringLiteral("KVB0STND"), true, false));
    EXPECT_TRUE(TTranzitFilePageRules::OwnFilesOnly(tdtRegister, QStringLiteral("4RESTR08"), false));
    EXPECT_FALSE(TTranzitFilePageRules::OwnFilesOnly(tdtRegister, QStringLiteral("4RESTR08"), true));
    EXPECT_FALSE(TTranzitFilePageRules::OwnFilesOnly(tdtSTND, QStringLiteral("KVB0STND"), false));
    EXPECT_EQ(TTranzitFilePageRules::RegisterRoot(QStringLiteral("4RESTR48")), QStringLiteral("REGISTER_OF_SHAREHOLDERS_LIST"));
    EXPECT_EQ(TTranzitFilePageRules::DefaultVersion(QStringLiteral("PARTAD_RCI")), QStringLiteral("FRCI_08_02"));
    EXPECT_EQ(TTranzitFilePageRules::DefaultVersion(QStringLiteral("PARTAD")), QStringLiteral("1.2"));
}

TEST(TranzitFilePageRules, TheVotingSubjectIsBuiltFromIsinAndDateAndReadBack)
{
    const QString subject = TTranzitFilePageRules::VotingSubject(QStringLiteral("RU0009029540"), QDate(2026, 5, 14));
    EXPECT_EQ(subject, QStringLiteral("CA_Instr_RU0009029540_14.05.2026"));
    QString isin;
    QDate date;
    ASSERT_TRUE(TTranzitFilePageRules::ParseVotingSubject(subject, isin, date));
    EXPECT_EQ(isin, QStringLiteral("RU0009029540"));
    EXPECT_EQ(date, QDate(2026, 5, 14));

    // A new voting document's subject names neither; a date that does not parse stays unset.
    isin = QStringLiteral("x");
    date = QDate();
    ASSERT_TRUE(TTranzitFilePageRules::ParseVotingSubject(QStringLiteral("CA_Instr__"), isin, date));
    EXPECT_EQ(isin, QString());
    EXPECT_FALSE(date.isValid());
    EXPECT_FALSE(TTranzitFilePageRules::ParseVotingSubject(QStringLiteral("Тема"), isin, date));
    EXPECT_TRUE(TTranzitFilePageRules::IsVotingSubject(QStringLiteral("CA_Instr__")));
    EXPECT_FALSE(TTranzitFilePageRules::IsVotingSubject(QStringLiteral("Тема")));

    const QDate today(2026, 12, 16);
    EXPECT_TRUE(TTranzitFilePageRules::DeliveryTimePast(QDate(2026, 12, 15), today));
    EXPECT_FALSE(TTranzitFilePageRules::DeliveryTimePast(today, today));
    EXPECT_FALSE(TTranzitFilePageRules::DeliveryTimePast(QDate(), today));
}

} // namespace
