/*
 * Holds two fixed tables, one describing the grid columns and one the layouts, and answers from
 * them what the grid and the line editor show. Both tables are indexed by enum value, so the
 * position of a row is its key. A caller gets a layout's fixed sets, copied and then widened by
 * the order type and, for the panels, by whether the price-priority column is shown. The tables
 * themselves are constant and are not changed by a call.
 */
#include "editing/frames/SecListLayouts.h"

#include <array>
#include <initializer_list>

namespace {

// Rows stand in the order of TSecListColumn, because SecListColumn takes the enum value as the
// index. A column added to the enum needs its row at the same place here, or the captions and
// fields after it shift by one.
const std::array<TSecListColumnDef, clSecListColumnCount> kColumns_SecListLayouts{{
    {"clSEC_CODE", "Код ценной бумаги", "SEC_CODE"},
    {"clSHORT_NAME", "Краткое наименование", "short_name"},
    {"clInOut", "Направление движения", "field_value"},
    {"clQUANTITY", "Количество (шт.)", "QUANTITY"},
    {"clDiscount", "Дисконт", "discount"},
    {"clDEPO_ACC_C", "Счет депо", "DEPO_ACC_C"},
    {"clDISCOUNT_I", "Дисконт, %", "DISCOUNT_I"},
    {"clDISCOUNT_O", "Дисконт при отступном, %", "DISCOUNT_O"},
    {"clMAX_COST", "Максимальная стоимость обеспечения", "MAX_COST"},
    {"clSection", "Раздел", "section_code"},
    {"clCertificate", "Сертификат", "Certificate"},
    {"clObligationRef", "Референс обязательства", "sec_exposure_num"},
    {"clSectionIdent", "Идентификатор раздела", "sec_section_id"},
    {"clRegNo", "Регистрационный номер сделки", "sec_reg_no"},
    {"clObligationType", "Группа сделок СУО", "sec_obligation_type"},
    {"clPriceTypesPriority", "Приоритет типа цены", "price_types_priority"},
}};

// The result is a set of bits, so the order of the names in a layout's list has no effect; the
// grid order comes from the enum.
TSecListColumns Columns(std::initializer_list<TSecListColumn> shown)
{
    TSecListColumns set;
    for (TSecListColumn column : shown)
        set.set(column);
    return set;
}

enum TPanel
{
    pCode,
    pDepo,
    pZalog,
    pQuantity,
    pSection,
    pCertificate,
    pParams,
    pColoColi,
    pObligation,
    pSectionIdent,
    pDiscount,
};

// The panels shown, nothing else; whole positive quantities when asked.
TSecLinePanels Panels(std::initializer_list<TPanel> shown, const char* caption = "", bool wholePositive = false)
{
    TSecLinePanels p;
    // These four panels are on by default in TSecLinePanels, so they are cleared before the listed
    // ones are switched on. Without this the slSection layout, which lists pSection alone, would
    // also show code, depo, pledge and quantity.
    p.SecurityCode = p.Depo = p.Zalog = p.Quantity = false;
    for (TPanel panel : shown) {
        switch (panel) {
        case pCode: p.SecurityCode = true; break;
        case pDepo: p.Depo = true; break;
        case pZalog: p.Zalog = true; break;
        case pQuantity: p.Quantity = true; break;
        case pSection: p.Section = true; break;
        case pCertificate: p.Certificate = true; break;
        case pParams: p.ChangeParams = true; break;
        case pColoColi: p.ColoColi = true; break;
        case pObligation: p.Obligation = true; break;
        case pSectionIdent: p.SectionIdent = true; break;
        case pDiscount: p.Discount = true; break;
        }
    }
    p.Caption = QString::fromUtf8(caption);
    p.WholePositiveQuantity = wholePositive;
    return p;
}

const char* const kObligations = "Обязательства по ценным бумагам";

// Rows stand in the order of TSecListType, since SecListLayout indexes by it and does not compare
// the Type member. The two trailing flags default to false: slNormal sets both, SlOr18 sets the
// price-priority one alone because its discount is always shown.
const std::array<TSecListLayout, 10> kLayouts{{
    {slNormal, Columns({clSEC_CODE, clSHORT_NAME, clQUANTITY}), Panels({pCode, pQuantity}), true, true},
    {slDepo, Columns({clSEC_CODE, clSHORT_NAME, clInOut, clQUANTITY, clDEPO_ACC_C}),
     Panels({pCode, pDepo, pQuantity})},
    {slFor35, Columns({clSEC_CODE, clSHORT_NAME, clInOut, clQUANTITY, clDEPO_ACC_C}),
     Panels({pCode, pDepo, pZalog, pQuantity})},
    {slZalog, Columns({clSEC_CODE, clSHORT_NAME, clDISCOUNT_I, clDISCOUNT_O, clMAX_COST}), Panels({pCode, pZalog})},
    {slSection, Columns({clSection}), Panels({pSection}, "Задайте код раздела")},
    {slCertificate, Columns({clCertificate}), Panels({pCertificate}, "Введите сертификат")},
    {slOr93, Columns({clDEPO_ACC_C, clSection}),
     Panels({pParams, pDepo, pSection}, "Введите код и значение параметра")},
    {SlOr18, Columns({clSEC_CODE, clSHORT_NAME, clInOut, clQUANTITY, clDiscount}),
     Panels({pDiscount, pCode, pQuantity, pColoColi}, "", true), false, true},
    {SlOr18Y,
     Columns({clSEC_CODE, clSHORT_NAME, clInOut, clQUANTITY, clDEPO_ACC_C, clSection, clObligationRef, clSectionIdent,
              clRegNo, clObligationType}),
     Panels({pCode, pDepo, pQuantity, pColoColi, pSection, pSectionIdent, pObligation}, kObligations, true)},
    {SlOr18Z, Columns({clSEC_CODE, clSHORT_NAME, clInOut, clQUANTITY}),
     Panels({pCode, pQuantity, pColoColi}, kObligations, true)},
}};

bool IsOrder19WithDiscount(const QString& orderType)
{
    return orderType == QLatin1String("19/4") || orderType == QLatin1String("19/5");
}

} // namespace

const TSecListColumnDef& SecListColumn(TSecListColumn column)
{
    // An index past the table, such as clSecListColumnCount, makes at() throw std::out_of_range.
    return kColumns_SecListLayouts.at(size_t(column));
}

const TSecListLayout& SecListLayout(TSecListType type)
{
    return kLayouts.at(size_t(type));
}

TSecListColumns SecListGridColumns(TSecListType type, const QString& orderType)
{
    const TSecListLayout& layout = SecListLayout(type);
    // A copy, so that the discount added for one order does not stay in the shared table. For
    // slNormal, "19/4" gives code, name, quantity and discount, while "19/1" gives the first
    // three.
    TSecListColumns columns = layout.Columns;
    if (layout.DiscountForOrder19 && IsOrder19WithDiscount(orderType))
        columns.set(clDiscount);
    return columns;
}

TSecLinePanels SecListLinePanels(TSecListType type, const QString& orderType, bool priceTypesPriorityShown)
{
    const TSecListLayout& layout = SecListLayout(type);
    TSecLinePanels panels = layout.Panels;
    // The same condition as in SecListGridColumns, which keeps the discount panel and the discount
    // column appearing together; change both or neither.
    if (layout.DiscountForOrder19 && IsOrder19WithDiscount(orderType))
        panels.Discount = true;
    if (layout.PriceTypesPriorityFollowsGrid && priceTypesPriorityShown)
        panels.PriceTypesPriority = true;
    return panels;
}
