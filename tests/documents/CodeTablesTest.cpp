/*
 * Checks the tables that tie enum values to text codes, the conversion functions that read them,
 * and the rules that refine a document kind by its type string. A generic loop walks whole tables
 * value by value, so the tests after it can stay with chosen examples: known pairs, texts that
 * fall back, a shared code and refusals. Text that matches no code is handled in two ways, by a
 * fallback value or by an error, depending on the conversion. The last test is driven by a list of
 * rows, run once through the enum and once through the kind's code.
 */
#include "documents/codes/BankPropUtil.h"
#include "documents/codes/PartadUtilBase.h"
#include "documents/codes/ZeltTypesExt.h"
#include "documents/codes/ZeltUtils.h"

#include "DocumentsTestSupport.h"
#include "ErrorOf.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Every value goes to a code and back to itself, unless an earlier value has
// the same code; no code is empty except where the table says so.
template <class Table>
void ExpectRoundTrips(const Table& table, const char* name, int emptyAllowedAt = -1)
{
    // Codes met so far. It decides which of the two expectations below applies, so the current
    // code may be added only after the check.
    QSet<QString> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The enum type is taken from the table's fallback member, and the index is cast to it.
        // This needs enum values that run from 0 to size - 1 without gaps, in the order of the
        // table.
        const auto value = decltype(table.fallback)(i);
        const QString code = table.Code(value);
        // Compares two truths, so it fails both for an unexpected empty code and for a missing
        // one. The default of -1 equals no index, which means that no code may be empty.
        EXPECT_EQ(code.isEmpty(), int(i) == emptyAllowedAt) << name << " " << i;
        const auto back = table.Value(code);
        // A repeated code can lead back to one value only, and that must be one with a smaller
        // index. At the second holder of a code the only smaller holder is the first one, so this
        // also pins the first.
        if (seen.contains(code))
            EXPECT_LT(std::size_t(back), i) << name << " " << code.toStdString() << " reads as the earlier value";
        else
            EXPECT_EQ(std::size_t(back), i) << name << " " << code.toStdString();
        seen.insert(code);
    }
}

TEST(CodeTables, EveryValueOfEveryTableRoundTripsThroughItsCode)
{
    ExpectRoundTrips(DocTypeCodes, "TDocType");
    ExpectRoundTrips(DocStatusCodes, "TDocStatus");
    ExpectRoundTrips(DocKeepStatusCodes, "TDocKeepStatus");
    ExpectRoundTrips(IEDocTypeCodes, "TIEDocType");
    ExpectRoundTrips(CAProvisionCodes, "TCAProvision");
    ExpectRoundTrips(TabTypeCodes, "TTabType");
    ExpectRoundTrips(BankPropTypeCodes, "TBankPropType");
    // The index of pvUnknown is the one place where an empty text is expected; an empty text
    // anywhere else in this table still fails.
    ExpectRoundTrips(PartadVersionTexts, "TPARTADVersion", pvUnknown);
    // The loop takes its length from the table itself, so it would pass on a table that lost its
    // last rows. The fixed sizes catch that, and they have to be changed together with the enums.
    EXPECT_EQ(DocTypeCodes.size(), 27u);
    EXPECT_EQ(DocStatusCodes.size(), 56u);
}

TEST(CodeTables, TheConversionsReadTheTables)
{
    EXPECT_EQ(DocTypeToCode(dtTaxDisclosureNotification), QStringLiteral("TAX_DISC"));
    EXPECT_EQ(DocTypeFromCode(QStringLiteral("RPZ2PTRN")), dtRepozit2Pattern);
    EXPECT_EQ(DocStatusToCode(TDocStatus::dsWebDeliveredKVB), QStringLiteral("DELIVEREDKVB"));
    EXPECT_EQ(DocStatusFromCode(QStringLiteral("INCOMING_DOC")), TDocStatus::dsIncomingDoc);
    EXPECT_EQ(DocKeepStatusToCode(dksDel), QStringLiteral("DEL"));
    EXPECT_EQ(DocKeepStatusFromCode(QStringLiteral("ARCHIVE")), dksArchive);
    EXPECT_EQ(CAProvisionFromCode(QStringLiteral("C")), pOnlyForSomeCat);
    EXPECT_EQ(BankPropTypeToCode(bptCliring), QStringLiteral("CL"));
    EXPECT_EQ(BankPropTypeFromCode(QStringLiteral("D")), bptDeregistration);
    EXPECT_EQ(PartadVersionToText(pvFCDR_2012_01), QStringLiteral("FCDR_2012_01"));
    EXPECT_EQ(PartadVersionFromText(QStringLiteral("1.2")), pv1_2);
}

// A code in another letter case, with blanks around it, or unknown reads as
// the table's fallback.
TEST(CodeTables, CodesAreExactAndAnythingElseReadsAsTheFallback)
{
    // The first four differ from EDIT by letter case or by one blank, so trimming or case folding
    // in the lookup would show here. The empty text and NOSUCH match no code at all.
    for (const char* code : {"edit", "Edit", " EDIT", "EDIT ", "", "NOSUCH"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(DocStatusFromCode(QLatin1String(code)), TDocStatus::dsUnknown);
    }
    EXPECT_EQ(DocTypeFromCode(QStringLiteral("order")), dtUnknown);
    EXPECT_EQ(DocKeepStatusFromCode(QStringLiteral("work")), dksUnknown);
    EXPECT_EQ(IEDocTypeFromCode(QStringLiteral("trzt")), ietUnknown);
    EXPECT_EQ(CAProvisionFromCode(QStringLiteral("m")), pNotRequired);
    // The fallback of this table is an ordinary value with a code of its own, so the caller cannot
    // tell an unknown code from a real pNotRequired.
    EXPECT_EQ(CAProvisionFromCode(QStringLiteral("X")), pNotRequired);
    // The empty text is the stored text of pvUnknown, so here the table row and the fallback give
    // the same answer.
    EXPECT_EQ(PartadVersionFromText(QString()), pvUnknown);
    EXPECT_EQ(PartadVersionFromText(QStringLiteral("fcdr_13_01")), pvUnknown);
}

TEST(CodeTables, ACodeSharedByTwoValuesReadsBackAsTheFirst)
{
    EXPECT_EQ(IEDocTypeToCode(ietRepozit2), QStringLiteral("RPZT"));
    EXPECT_EQ(IEDocTypeFromCode(QStringLiteral("RPZT")), ietRepozit);
}

TEST(CodeTables, AnUnknownBankRequisiteKindIsRefused)
{
    // This conversion throws instead of falling back. The lower-case r shows that the match is
    // exact, and the message quotes the text as it came, even when it is empty.
    EXPECT_EQ(ErrorOf([] { BankPropTypeFromCode(QStringLiteral("r")); }),
              QStringLiteral("Значение 'r' не соответствует ни одному элементу TBankPropType"));
    EXPECT_EQ(ErrorOf([] { BankPropTypeFromCode(QString()); }),
              QStringLiteral("Значение '' не соответствует ни одному элементу TBankPropType"));
}

TEST(CodeTables, KindsWithoutADescriptorTableAreRefused)
{
    // Orders and patterns share one table, while the pattern of the second repository format goes
    // to rpz2_docs. The kind alone decides.
    EXPECT_EQ(GetDescriptorTableName(dtOrder), QStringLiteral("orders"));
    EXPECT_EQ(GetDescriptorTableName(dtPattern), QStringLiteral("orders"));
    EXPECT_EQ(GetDescriptorTableName(dtRepozit2Pattern), QStringLiteral("rpz2_docs"));
    EXPECT_EQ(GetDescriptorTableName(dtFiles), QStringLiteral("document_file"));
    // The message names the kind by its code from DocTypeCodes, so changing a code there changes
    // this text too.
    EXPECT_EQ(ErrorOf([] { GetDescriptorTableName(dtReport); }),
              QStringLiteral("Для \"REPORT\" не определено таблицы-дескриптора"));
    EXPECT_EQ(ErrorOf([] { GetDescriptorTableName(dtTaxDisclosureNotification); }),
              QStringLiteral("Для \"TAX_DISC\" не определено таблицы-дескриптора"));
}

TEST(CodeTables, OwnerListTypesAndPartadFormats)
{
    EXPECT_TRUE(IsOwnerListOrderType(QStringLiteral("62")));
    EXPECT_TRUE(IsOwnerListOrderType(QStringLiteral("63")));
    // The type must match whole: a trailing blank is enough to fail.
    EXPECT_FALSE(IsOwnerListOrderType(QStringLiteral("62 ")));
    EXPECT_FALSE(IsOwnerListOrderType(QStringLiteral("65/2")));
    EXPECT_EQ(GetOrder62TypeId(), QStringLiteral("62"));
    EXPECT_EQ(PartadVersionToFormat(QStringLiteral("3")), QStringLiteral("FCDR_13_01"));
    EXPECT_EQ(PartadVersionToFormat(QStringLiteral("2")), QStringLiteral("FCDR_12_02"));
    EXPECT_EQ(PartadVersionToFormat(QStringLiteral("1")), QStringLiteral("FRD_11_01"));
    // An empty version gives the same format as version 1, not an error.
    EXPECT_EQ(PartadVersionToFormat(QString()), QStringLiteral("FRD_11_01"));
}

// One row of the mapping: a kind and a type string go in, the extended kind comes out.
struct ExtCase
{
    TDocType kind;
    const char* type;
    TDocTypeExt ext;
};

// Every group of the mapping, in the order the groups are tried.
const ExtCase kExtCases[] = {
    // Orders: owner lists and ASADVICE in any letter case, the ISO orders, the
    // ISO registry's order types (ND004 with additions), everything else.
    {dtOrder, "62", dteDirection},
    {dtOrder, "63", dteDirection},
    {dtOrder, "ASADVICE", dteAsAdvice},
    {dtOrder, "asAdvice", dteAsAdvice},
    {dtOrder, "65/2", dteIsoOrderDocument},
    {dtOrder, "65/3", dteIsoOrderDocument},
    {dtOrder, "65/3N", dteOrder},
    {dtOrder, "CA041", dteIsoUneditableOrderDocument},
    {dtOrder, "SM131", dteIsoUneditableOrderDocument},
    {dtOrder, "ND004", dteIsoUneditableOrderDocumentWithAdd},
    {dtOrder, "nd004", dteOrder},
    {dtOrder, "2SEEV012", dteIsoUneditableOrderDocument},
    {dtOrder, "10", dteOrder},
    // Reports.
    {dtReport, "LST", dteReportDocumentList},
    {dtReport, "lst", dteReport},
    {dtReport, "IS401", dteReportWithFormEdit},
    {dtReport, "IS4A1", dteReportWithFormEdit},
    {dtReport, "MS140", dteReportWithFormEdit},
    {dtReport, "GS610", dteReport},
    // Transit, every group.
    {dtTranzit, "4RESTR08", dteRegisterOfShareholders},
    {dtTranzit, "4RESTR47", dteRegisterOfShareholders},
    {dtTranzit, "4RESTR48", dteRegisterOfShareholders},
    {dtTranzit, "2LISTRU", dteSubscrList},
    {dtTranzit, "2SELL4RU", dteAgreement},
    {dtTranzit, "2SELL4CU", dteAgreement},
    {dtTranzit, "2SELL_RU", dteTranzit},
    {dtTranzit, "KVB0STND", dteStnd},
    {dtTranzit, "4FKOTCH", dteExtractForFK},
    {dtTranzit, "FATCA", dteAnketaFATCA},
    {dtTranzit, "4RESTR01", dteVarselDoc},
    {dtTranzit, "2001", dteVarselDoc},
    {dtTranzit, "4RESTR39", dteVarselDoc},
    {dtTranzit, "5RESTR03", dteVarselReport},
    {dtTranzit, "5RESTR09", dteVarselReport},
    {dtTranzit, "2212", dteVarselMark},
    {dtTranzit, "5CBROTCH", dteXMLReport},
    {dtTranzit, "3FMQ01", dteFMQDoc},
    {dtTranzit, "3FMQ04", dteFMQDoc},
    {dtTranzit, "3FMQ05", dteTranzit},
    {dtTranzit, "4DLOTCH", dteRedemptionDoc},
    {dtTranzit, "2ADMI041", dteIsoTranzitAdmiDocument},
    {dtTranzit, "2ADMI021", dteIsoTranzitAdmiDocument},
    {dtTranzit, "5RESTR50", dteTranzitWOForm},
    {dtTranzit, "fatca", dteTranzit},
    {dtTranzit, "2SEEV012", dteTranzit},
    // Repository documents of both formats: the report codes come first.
    {dtRepozit, "RS003", dteRepozitReport},
    {dtRepozit, "RM010", dteRepozitReport},
    {dtRepozit2, "RM007", dteRepozitReport},
    {dtRepozit, "RS012", dteRepozitRS012},
    {dtRepozit2, "RS012", dteRepozitRS012},
    {dtRepozit2, "RS001", dteRepozitDoc},
    {dtRepozit, "", dteRepozitDoc},
    // Kinds that are not refined keep their plain value.
    {dtRepozit2Pattern, "RM007", dteRepozit2Pattern},
    {dtPattern, "62", dtePattern},
    {dtFiles, "FATCA", dteFiles},
    {dtUnknown, "ASADVICE", dteUnknown},
    {dtTaxDisclosureNotification, "", dteTaxDisclosureNotification},
};

// A new rule in the mapping needs a row in the list above, with a near miss beside it where
// possible, as 3FMQ05 stands next to 3FMQ04.
TEST(CodeTables, ExtendedKindsFollowTheMapping)
{
    for (const ExtCase& c : kExtCases) {
        // The rows share one loop, so the trace is what tells which kind and type failed.
        SCOPED_TRACE(DocTypeToCode(c.kind).toStdString() + " " + c.type);
        EXPECT_EQ(GetDocTypeExt(c.kind, QLatin1String(c.type)), c.ext);
        EXPECT_EQ(GetDocTypeExtByCode(DocTypeToCode(c.kind), QLatin1String(c.type)), c.ext);
    }
    // The lower-case kind code reads as dtUnknown, and that kind is not refined, so the type FATCA
    // no longer matters.
    EXPECT_EQ(GetDocTypeExtByCode(QStringLiteral("tranzit"), QStringLiteral("FATCA")), dteUnknown)
        << "the kind code is exact too";
}

} // namespace
