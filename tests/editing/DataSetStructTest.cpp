// The dataset-structure window and the names of the field types.

#include "editing/controls/DataSetStruct.h"
#include "editing/controls/FilteredGrid.h"

#include "GridTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a real one-field dataset for each listed type and checks the caption its field gets, then
// opens the structure window over a three-field dataset and reads back what it lists. The window
// presents the fields as a dataset of its own, one row per field with Name, DataType and DataSize,
// so the second test walks it with the usual First, Eof and Next loop.
TEST(GetFieldTypeCaption, NamesEveryFieldKind)
{
    const struct
    {
        TFieldType type;
        const char* caption;
    } cases[] = {
        {ftString, "Строка"},      {ftFixedChar, "Строка"},     {ftSmallint, "Число"},     {ftInteger, "Число"},
        {ftWord, "Число"},         {ftFloat, "Число"},          {ftCurrency, "Число"},     {ftBCD, "Число"},
        {ftLargeint, "Число"},     {ftBoolean, "Логический"},   {ftDate, "Дата"},          {ftDateTime, "Дата"},
        {ftTime, "Время"},         {ftBytes, "Бинарный"},       {ftVarBytes, "Бинарный"},  {ftBlob, "Бинарный"},
        {ftMemo, "Мемо"},          {ftFmtMemo, "Мемо"},         {ftWideString, "\"Широкая\" строка"},
        {ftAutoInc, "Не знаю"},    {ftGuid, "Не знаю"},         {ftGraphic, "Не знаю"},    {ftVariant, "Не знаю"},
        {ftUnknown, "Не знаю"},
    };
    for (const auto& c : cases) {
        TKVBClientDataSet ds;
        // Only the three string types are given a length, here 10; the other types are defined
        // with size 0.
        ds.FieldDefs() = {Def("f", c.type, c.type == ftString || c.type == ftFixedChar || c.type == ftWideString ? 10 : 0)};
        ds.CreateDataSet();
        EXPECT_EQ(GetFieldTypeCaption(ds.Fields(0)), QString::fromUtf8(c.caption)) << FieldTypeName(c.type).toStdString();
    }
}

TEST(DataSetStruct, ListsEveryFieldInOrder)
{
    // There are no rows in this dataset: the window lists fields, so an empty dataset still gives
    // three lines.
    auto ds = MakeRows({Def("code", ftString, 12), Def("qty", ftInteger), Def("at", ftDateTime)}, {});
    TfrmDataSetStruct window(*ds);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Структура полей"));
    TDataSet& rows = window.Rows();
    // Once built, the window must stand on the first field, not on the last one.
    EXPECT_EQ(rows.RecNo(), 1);
    QStringList lines;
    for (rows.First(); !rows.Eof(); rows.Next())
        lines << QStringLiteral("%1 %2 %3").arg(rows.FieldByName(QStringLiteral("Name")).AsString(),
                                                rows.FieldByName(QStringLiteral("DataType")).AsString(),
                                                rows.FieldByName(QStringLiteral("DataSize")).AsString());
    // Only code was defined with a size, 12; the 4 and 8 come from the integer and date-time types
    // themselves.
    EXPECT_EQ(lines, QStringList({QStringLiteral("code Строка 12"), QStringLiteral("qty Число 4"),
                                  QStringLiteral("at Дата 8")}));
    EXPECT_EQ(window.Grid()->GetFieldCaption(QStringLiteral("DataType")), QStringLiteral("Тип данных"));
}

} // namespace
