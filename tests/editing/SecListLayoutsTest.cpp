// The layouts of the securities lines: the grid columns each shows and the
// line editor's panels, with what the order type and the page's
// price-priority column add.
#include "editing/frames/SecListLayouts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The grid columns shown, by their component names, in grid order.
std::string Shown_SecListLayoutsTest(const TSecListColumns& columns)
{
    std::string text;
    // Walks the column values from 0 up to clSecListColumnCount, so the names come out in the
    // order of the enumeration, and the expected strings must be written in that order.
    for (int c = 0; c < clSecListColumnCount; ++c)
        if (columns.test(size_t(c)))
            text += std::string(text.empty() ? "" : " ") + SecListColumn(TSecListColumn(c)).Name;
    return text;
}

// The panels shown, top to bottom, then the quantity rule and the caption.
std::string Panels(const TSecLinePanels& p)
{
    // The order of these entries fixes the order of words in the expected strings. A panel flag
    // that has no entry here would not be checked by the test at all.
    const std::pair<bool, const char*> flags[] = {
        {p.SecurityCode, "code"},     {p.Depo, "depo"},
        {p.Zalog, "zalog"},           {p.Quantity, "quantity"},
        {p.Section, "section"},       {p.Certificate, "certificate"},
        {p.ChangeParams, "params"},   {p.ColoColi, "direction"},
        {p.Obligation, "obligation"}, {p.SectionIdent, "sectionident"},
        {p.Discount, "discount"},     {p.PriceTypesPriority, "pricepriority"},
        {p.WholePositiveQuantity, "whole"},
    };
    std::string text;
    for (const auto& [on, name] : flags)
        if (on)
            text += std::string(text.empty() ? "" : " ") + name;
    // The caption is set in quotes to tell it from the panel names, and an empty one adds nothing.
    // For slSection the result is: section "Задайте код раздела".
    if (!p.Caption.isEmpty())
        text += " \"" + p.Caption.toStdString() + "\"";
    return text;
}

// One call of the layout functions with its expected outcome. priceColumn is handed to the panels
// function alone; the grid columns do not depend on it here.
struct LayoutCase
{
    TSecListType type;
    const char* orderType;
    bool priceColumn;
    const char* columns;
    const char* panels;
};

// Neighbouring rows show what one input changes. For slNormal, order type 19/4 adds the discount
// to both the columns and the panels, and the price column adds the pricepriority panel, with a
// discount (19/5) or without one (19/1). The slDepo row with 19/4 and a price column gets neither,
// and SlOr18Y and SlOr18Z show no pricepriority panel although their flag is set, so these
// additions depend on the layout as well.
const LayoutCase kLayouts[] = {
    {slNormal, "10", false, "clSEC_CODE clSHORT_NAME clQUANTITY", "code quantity"},
    {slNormal, "19/4", false, "clSEC_CODE clSHORT_NAME clQUANTITY clDiscount", "code quantity discount"},
    {slNormal, "19/5", true, "clSEC_CODE clSHORT_NAME clQUANTITY clDiscount",
     "code quantity discount pricepriority"},
    {slNormal, "19/1", true, "clSEC_CODE clSHORT_NAME clQUANTITY", "code quantity pricepriority"},
    {slDepo, "19/4", true, "clSEC_CODE clSHORT_NAME clInOut clQUANTITY clDEPO_ACC_C", "code depo quantity"},
    {slFor35, "", false, "clSEC_CODE clSHORT_NAME clInOut clQUANTITY clDEPO_ACC_C", "code depo zalog quantity"},
    {slZalog, "", false, "clSEC_CODE clSHORT_NAME clDISCOUNT_I clDISCOUNT_O clMAX_COST", "code zalog"},
    {slSection, "", false, "clSection", "section \"Задайте код раздела\""},
    {slCertificate, "", false, "clCertificate", "certificate \"Введите сертификат\""},
    {slOr93, "93", false, "clDEPO_ACC_C clSection", "depo section params \"Введите код и значение параметра\""},
    {SlOr18, "18/4", false, "clSEC_CODE clSHORT_NAME clInOut clQUANTITY clDiscount",
     "code quantity direction discount whole"},
    {SlOr18, "18/5", true, "clSEC_CODE clSHORT_NAME clInOut clQUANTITY clDiscount",
     "code quantity direction discount pricepriority whole"},
    {SlOr18Y, "18/Y", true,
     "clSEC_CODE clSHORT_NAME clInOut clQUANTITY clDEPO_ACC_C clSection clObligationRef clSectionIdent clRegNo "
     "clObligationType",
     "code depo quantity section direction obligation sectionident whole \"Обязательства по ценным бумагам\""},
    {SlOr18Z, "18/Z", true, "clSEC_CODE clSHORT_NAME clInOut clQUANTITY",
     "code quantity direction whole \"Обязательства по ценным бумагам\""},
};

// Type and order type go to both functions, so a row fails if the grid and the line editor
// disagree with the table about the same layout.
TEST(SecListLayouts, EachLayoutShowsItsColumnsAndItsEditorPanels)
{
    for (const LayoutCase& c : kLayouts) {
        // The rows share the same assertions, so the trace is what tells which row failed. The
        // type appears as its number.
        SCOPED_TRACE(std::string("layout ") + std::to_string(c.type) + " order " + c.orderType);
        // Looking a layout up by type must give the entry that carries that very type, which
        // catches a table whose entries are out of step with the enumeration.
        EXPECT_EQ(SecListLayout(c.type).Type, c.type);
        const QString orderType = QString::fromUtf8(c.orderType);
        // The left side is a std::string, so the comparison is by text and not by pointer.
        EXPECT_EQ(Shown_SecListLayoutsTest(SecListGridColumns(c.type, orderType)), c.columns);
        EXPECT_EQ(Panels(SecListLinePanels(c.type, orderType, c.priceColumn)), c.panels);
    }
}

} // namespace
