// What every owner-list block writes and reads with: the element texts, the
// value rules of the file, the id blocks and which pledgee element a block
// writes.
#include "core/data/KVBClientDataSet.h"
#include "ownerlists/unloader/BalanceBlocks.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/RowValues.h"
#include "ownerlists/unloader/XmlBlockText.h"
#include "xml/XMLDocHelper.h"

#include "../testsupport/ErrorOf.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An in-memory dataset of text fields (a date field "d") with one row.
std::unique_ptr<TKVBClientDataSet> Row(const QStringList& names, const QVariantList& values)
{
    auto data = std::make_unique<TKVBClientDataSet>();
    for (const QString& name : names) {
        TFieldDef field;
        field.name = name;
        // Only the exact lower-case name "d" gives a date field; any other name holds text.
        field.type = name == QLatin1String("d") ? ftDateTime : ftString;
        field.size = 100;
        data->FieldDefs().push_back(field);
    }
    // The field definitions must be complete before this call, since the dataset is built from
    // them. Append then opens the row that the loop fills, and Post stores it.
    data->CreateDataSet();
    data->Append();
    // Names and values are paired by position, so the caller must pass at least as many values as
    // names.
    for (int i = 0; i < names.size(); ++i)
        data->FieldByName(names[i]).SetValue(values[i]);
    data->Post();
    return data;
}

TEST(OwnerListBlockText, TheValueRulesOfTheFile)
{
    // The content goes in as it is, without escaping, which is what lets blocks nest. Plain text
    // therefore has to be escaped before it gets here, as FieldAsXmlText does.
    EXPECT_EQ(XmlElement(QStringLiteral("a"), QStringLiteral("<b>1</b>")), QStringLiteral("<a><b>1</b></a>"));
    EXPECT_EQ(XmlDateElement(QStringLiteral("d"), true, QDate(2024, 2, 9).startOfDay()),
              QStringLiteral("<d><date>2024-02-09</date></d>"));
    EXPECT_EQ(XmlDateElement(QStringLiteral("d"), false, QDate(2024, 2, 9).startOfDay()), QStringLiteral("<d>2024-02-09</d>"));
    // A missing date writes no element at all, not an empty one. The next line expects the same
    // for 1899-12-30, the zero day of Delphi dates, which stands for "no date".
    EXPECT_EQ(XmlDateElement(QStringLiteral("d"), true, QDateTime()), QString());
    EXPECT_EQ(XmlDateElement(QStringLiteral("d"), true, QDate(1899, 12, 30).startOfDay()), QString());
    // Tab, line break and the control character 0x1f are dropped, the markup characters are
    // escaped, and the space before 0x1f stays, so the text is not trimmed on writing.
    const auto data = Row({QStringLiteral("t")}, {QStringLiteral("A\t&\r\n<B> \x1f")});
    EXPECT_EQ(FieldAsXmlText(*data, QStringLiteral("t")), QStringLiteral("A&amp;&lt;B&gt; "));
    EXPECT_EQ(FieldAsXmlText(*data, QStringLiteral("absent")), QString());
    // Only Y and N are translated. Any other value passes through unchanged, which is how X
    // reaches tax_exempt_indicator in the golden text.
    for (const auto& [stored, written] : {std::pair{"Y", "Yes"}, std::pair{"N", "No"}, std::pair{"X", "X"}})
        EXPECT_EQ(YesNoText(QLatin1String(stored)), QLatin1String(written));
    // The group space goes, the comma becomes a point and trailing zeros are cut: "1 234,50" gives
    // 1234.5. An empty value stays empty and does not turn into 0.
    for (const auto& [stored, written] :
         {std::pair{"1 234,50", "1234.5"}, std::pair{"0.070", "0.07"}, std::pair{"", ""}, std::pair{"-3", "-3"}})
        EXPECT_EQ(NumberText(QLatin1String(stored)), QLatin1String(written)) << stored;
}

TEST(OwnerListBlockText, ReadingTakesNamesCaseAsItIsAndValuesByTheirKind)
{
    TXMLDocHelper xml;
    xml.LoadFromString(QStringLiteral("<r><t> Текст </t><n>1 234,5</n><d>2024-02-09T10:00:00</d><y>Yes</y><no>No</no>"
                                      "<x>Maybe</x><bad>2024-02-30</bad><e></e></r>"));
    const xmlNode* root = xml.Root();
    EXPECT_TRUE(NodeNameIs(root, QStringLiteral("R")));
    // A null node is answered with false, so a caller may ask about a node it did not find.
    EXPECT_FALSE(NodeNameIs(nullptr, QStringLiteral("r")));
    struct TCase
    {
        const char* path;
        TReadKind kind;
        // Zero means no limit. Otherwise rkText and rkFlag cut a longer value, while rkMax raises
        // an error.
        int limit;
        QVariant value;
    };
    // Text is trimmed before it is cut: " Текст " with limit 3 gives "Тек", with no place lost to
    // the leading space. "Maybe" shows how the two flag kinds differ: rkYesNo gives null for it,
    // rkFlag keeps the text, cut to "May". An empty element reads as null, just like an absent
    // one.
    const TCase cases[] = {
        {"t", rkText, 0, QStringLiteral("Текст")},
        {"t", rkText, 3, QStringLiteral("Тек")},
        {"n", rkNumber, 0, QStringLiteral("1234.5")},
        {"d", rkDate, 0, QDate(2024, 2, 9).startOfDay()},
        {"y", rkYesNo, 0, QStringLiteral("Y")},
        {"no", rkYesNo, 0, QStringLiteral("N")},
        {"x", rkYesNo, 0, QVariant()},
        {"y", rkFlag, 0, QStringLiteral("Y")},
        {"no", rkFlag, 0, QStringLiteral("N")},
        {"x", rkFlag, 3, QStringLiteral("May")},
        {"e", rkText, 0, QVariant()},
        {"absent", rkText, 0, QVariant()},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NodeValue(root, QLatin1String(c.path), c.kind, c.limit), c.value) << c.path;
    // The trimmed text has five letters against a limit of 4. The message is compared in full
    // because it has to name both the field and the limit.
    EXPECT_EQ(ErrorOf([&] { NodeValue(root, QStringLiteral("t"), rkMax, 4); }),
              QStringLiteral("Количество символов в поле t превышает максимально допустимое значение 4"));
    // A date that does not exist, such as 30 February, raises an error and is not read as null, so
    // bad input cannot pass for a missing value. The same holds for text read as a number.
    EXPECT_NE(ErrorOf([&] { NodeValue(root, QStringLiteral("bad"), rkDate); }), QStringLiteral("(no error)"));
    EXPECT_NE(ErrorOf([&] { NodeValue(root, QStringLiteral("t"), rkNumber); }), QStringLiteral("(no error)"));
}

TEST(OwnerListBlockText, IdBlocksWriteTheColumnsTheRowHasAndReadWithTheirLimits)
{
    TRowValues row;
    row.Set(QStringLiteral("code"), QStringLiteral("C&1"));
    row.Set(QStringLiteral("scheme"), QStringLiteral("NDC"));
    // The row has no issuer column, so no issuer element is written. The code is escaped inside
    // the block: C&1 becomes C&amp;1.
    EXPECT_EQ(TXMLBlock::WriteIdBlock(row, QStringLiteral("code"), QStringLiteral("scheme"), QStringLiteral("issuer")),
              QStringLiteral("<id>C&amp;1</id><scheme_name>NDC</scheme_name>"));
    row.Set(QStringLiteral("account_code"), QStringLiteral("12345"));
    EXPECT_EQ(TXMLBlock::WriteAccountIdWithSection(row, QStringLiteral("account_code"), QStringLiteral("scheme"),
                                                   QStringLiteral("issuer")),
              QStringLiteral("<id>12345</id><scheme_name>NDC</scheme_name>"));
    // The section column is never passed in; the writer finds section_code in the row by itself.
    // That is why the same call gave the bare account before this line and gives the joined id
    // after it.
    row.Set(QStringLiteral("section_code"), QStringLiteral("S01"));
    EXPECT_EQ(TXMLBlock::WriteAccountIdWithSection(row, QStringLiteral("account_code"), QStringLiteral("scheme"),
                                                   QStringLiteral("issuer")),
              QStringLiteral("<id>12345/KRZD/S01</id><scheme_name>NDC</scheme_name>"));

    TXMLDocHelper xml;
    xml.LoadFromString(QStringLiteral("<r><id>%1</id><issuer>ISSUER</issuer><scheme_name> </scheme_name></r>")
                           .arg(QString(40, QLatin1Char('x'))));
    TOwnerListRow loaded(QStringLiteral("t"));
    // The columns come in another order than in WriteIdBlock: scheme, issuer, code here, against
    // code, scheme, issuer there. All are strings, so the compiler would not notice a swap.
    TXMLBlock::LoadIdBlock(xml.Root(), loaded, QStringLiteral("s"), QStringLiteral("i"), QStringLiteral("c"));
    // Over-long values are cut without an error: the id from 40 characters to 35, the issuer from
    // ISSUER to ISSU.
    EXPECT_EQ(loaded.Value(QStringLiteral("c")).toString(), QString(35, QLatin1Char('x')));
    EXPECT_EQ(loaded.Value(QStringLiteral("i")).toString(), QStringLiteral("ISSU"));
    EXPECT_FALSE(loaded.Has(QStringLiteral("s"))) << "a blank scheme is not stored";

    // Into a dataset's row: an absent element leaves the field alone.
    const auto data = Row({QStringLiteral("d"), QStringLiteral("c")}, {QDate(2020, 1, 1).startOfDay(), QStringLiteral("old")});
    xml.LoadFromString(QStringLiteral("<r><when>2024-02-09</when></r>"));
    TXMLBlock::ReadNodeToField(xml.Root(), *data, 0, rkDate, QStringLiteral("d"), QStringLiteral("when"));
    TXMLBlock::ReadNodeToField(xml.Root(), *data, 0, rkText, QStringLiteral("c"), QStringLiteral("absent"));
    data->Post();
    EXPECT_EQ(data->FieldByName(QStringLiteral("d")).AsDateTime().date(), QDate(2024, 2, 9));
    EXPECT_EQ(data->FieldByName(QStringLiteral("c")).AsString(), QStringLiteral("old"));
}

TEST(OwnerListBlockText, ThePledgeeIsWrittenAsTheVersionAndTheOrderTypeSay)
{
    struct TCase
    {
        TPARTADVersion version;
        int orderTypeId;
        const char* element;
    };
    // Order type 600 changes with the version, from pledgee in pvFCDR_12_02 to pledgee_info in
    // pvFCDR_13_01. Type 503 still gives pledgee in pvFCDR_13_01, so neither the version nor the
    // order type decides alone.
    const TCase cases[] = {
        {pvFRD_11_01, 146, "pledgee"},      {pvFCDR_12_02, 501, "pledgee"}, {pvFCDR_13_01, 503, "pledgee"},
        {pvFCDR_12_02, 600, "pledgee"},     {pvFCDR_13_01, 600, "pledgee_info"},
        {pvFCDR_17_02, 600, "pledgee_info"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TPledgeeBlock(nullptr, c.orderTypeId, c.version).GetNodeName(), QLatin1String(c.element))
            << c.orderTypeId << " " << int(c.version);
}

} // namespace
