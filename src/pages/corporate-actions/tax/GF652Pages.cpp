/*
 * Describes the tax order page as data and attaches its behaviour. The panel and field tables are
 * gathered in kPage_GF652Pages together with a rules object, ReadPageDescription turns that into a
 * description, and RegisterGF652Pages binds it to TfrmOrderGF652View1 under the same id. While the
 * page is in use, control events and page stages reach TGF652PageRules, which keeps no state and
 * calls the page's methods in the order they depend on one another. Control names link the tables,
 * the rules and the page class, so a rename has to be made in all of them.
 */
#include "pages/corporate-actions/tax/GF652Pages.h"

#include "editing/controls/DBControls.h"
#include "editing/controls/PageBuilder.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/corporate-actions/tax/GF652Page.h"
#include "pages/corporate-actions/tax/TaxDisclosureFrame.h"

namespace {

using enum TPanelKind;

// Compared with QString::size(), so it counts UTF-16 code units, not bytes.
constexpr int kAdditionInfoLength = 1025;

// The field here must be a column that the IsinCodeEdit statement selects.
const PageBuilder::TLookupColumn kIsinColumns[] = {
    {.field = "short_name", .caption = "Наименование"},
};

// Both fields come from the SecurityCodeEdit statement. is_active is computed there: it reads
// 'снята' when isactive is 'N' and is null otherwise, so the column is filled only for withdrawn
// securities.
const PageBuilder::TLookupColumn kSecurityColumns_GF652Pages[] = {
    {.field = "isin_code", .caption = "ISIN"},
    {.field = "is_active", .caption = "Снята с обслуживания"},
};

// The memo of the additional information, which takes no more than its column holds.
QWidget* MakeAdditionInfo(QWidget* parent)
{
    TDBMemo* memo = PageBuilder::Memo(parent, QStringLiteral("AddInfoMemo"), QStringLiteral("addition_info"));
    memo->setMaximumHeight(80);
    // setPlainText emits textChanged again, so the handler runs a second time; the strict
    // comparison ends that. A pasted text of 1030 characters is cut to 1025, and on the second run
    // 1025 > 1025 is false. The memo is also the connection's context object, so the captured
    // pointer cannot be used after the memo is gone.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
        const QString text = memo->toPlainText();
        if (text.size() > kAdditionInfoLength)
            memo->setPlainText(text.left(kAdditionInfoLength));
    });
    return memo;
}

// Each parent must be the name of another panel in this table; pnMain has none and is the root.
// The order values rise among the children of pnMain with gaps between them: 35 places
// pnActionName between gbAction at 30 and pnReferences at 40. TaxDisclosureFrame in the field
// table shares this sequence, and its 80 comes after pnAddInfo at 70.
const TPanelDesc kPanels_GF652Pages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnDeponent", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnAccount", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "gbAction", .kind = Group, .caption = "Корпоративное действие", .parent = "pnMain", .order = 30},
    {.name = "pnActionName", .kind = Column, .caption = "Наименование КД:", .parent = "pnMain", .order = 35},
    {.name = "pnReferences", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "pnSecurity", .kind = Row, .parent = "pnMain", .order = 50},
    {.name = "pnUnits", .kind = Row, .parent = "pnMain", .order = 60},
    {.name = "pnAddInfo", .kind = Column, .caption = "Дополнительная информация, включаемая в налоговое раскрытие:",
     .parent = "pnMain", .order = 70},
};

// The page's constructor, the rules and CheckTaxOrder find controls by these names. AccountEdit
// and SectionEdit carry no statement, because SetAccountLookup and SetSectionLookup supply theirs
// with bound values. SectionEdit is not declared required here, since that depends on the notices
// and DeclareSectionCheck decides it; its caption is repeated in kSectionCaption for that check.
// The two Frame entries have no column and are built by their make function, so the memo names its
// own column and the owners' rows are opened by the page.
const TFieldDesc kFields_GF652Pages[] = {
    {.name = "DeponentEdit", .column = "deponent", .caption = "Код депонента:", .kind = TFieldKind::Code, .panel = "pnDeponent",
     .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Филиалы и доверители", .sql = "select * from q_contrag", .nameEdit = "DeponentNameEdit"},
    {.name = "AccountEdit", .column = "account", .caption = "Номер счета депо:", .kind = TFieldKind::Code, .panel = "pnAccount",
     .order = 10, .length = 12, .codeField = "ACCOUNT_CODE", .dialogCaption = "Счета", .codeCaption = "Счет депо",
     .hideName = true, .required = TRequired::Declared},
    {.name = "SectionEdit", .column = "section", .caption = "Раздел/субсчет депо:", .kind = TFieldKind::Code, .panel = "pnAccount",
     .order = 20, .length = 17, .codeField = "SECTION_CODE", .dialogCaption = "Разделы на счете",
     .codeCaption = "Раздел счета", .hideName = true},
    {.name = "FormatEdit", .column = "format", .caption = "Формат налогового раскрытия:", .kind = TFieldKind::Code,
     .panel = "pnAccount", .order = 30, .length = 10, .codeField = "partad_code", .nameField = "display_value",
     .dialogCaption = "ПАРТАД TAXD",
     .sql = "select \npartad_code, \ndisplay_value\nfrom v_partad_dicts_all_version\nwhere \npartad_dict_id = 'TAXD'"},
    {.name = "FixationDateEdit", .column = "fixation_date", .caption = "Дата фиксации :", .kind = TFieldKind::Date,
     .panel = "gbAction", .order = 10, .required = TRequired::Declared},
    {.name = "ActionTypeEdit", .column = "action_type", .caption = "Код КД:", .panel = "gbAction", .order = 20,
     .length = 4, .required = TRequired::Declared},
    {.name = "ActionNameEdit", .column = "action_name", .caption = "Наименование КД:", .panel = "pnActionName",
     .order = 10, .length = 256, .stretch = true},
    {.name = "ExternalReferenceEdit", .column = "external_reference",
     .caption = "Референс КД по предоставлению \nналоговых раскрытий (внешний):", .panel = "pnReferences",
     .order = 10, .length = 16},
    {.name = "InternalReferenceEdit", .column = "internal_reference",
     .caption = "Референс КД по предоставлению \nналоговых раскрытий (депозитария):", .panel = "pnReferences",
     .order = 20, .length = 16, .required = TRequired::Declared},
    {.name = "NotificationDocNum", .column = "notification_doc_num", .caption = "Исходящий № запроса на раскрытие",
     .panel = "pnReferences", .order = 30, .length = 18, .required = TRequired::Declared},
    {.name = "IsinCodeEdit", .column = "isin", .caption = "ISIN:", .kind = TFieldKind::Code, .panel = "pnSecurity", .order = 10,
     .length = 12, .codeField = "isin_code", .nameField = "security_c", .dialogCaption = "Ценные бумаги",
     .sql = "select s.isin_code, s.security_c, s.short_name     \nfrom securities s ", .codeCaption = "ISIN",
     .nameCaption = "Код ц.б.", .columns = kIsinColumns, .required = TRequired::Declared},
    {.name = "SecurityCodeEdit", .column = "security_code", .caption = "Код КВБ ценной бумаги:", .kind = TFieldKind::Code,
     .panel = "pnSecurity", .order = 20, .length = 12, .codeField = "security_c", .nameField = "short_name",
     .dialogCaption = "Ценные бумаги",
     .sql = "select\n  s.isin_code, \n  s.security_c,\n  s.short_name,\n  case when s.isactive = 'N' then 'снята' end "
            "is_active\nfrom securities s ",
     .codeCaption = "Код ц.б.", .nameCaption = "Наименование ц.б.", .nameEdit = "SecurityNameEdit",
     .columns = kSecurityColumns_GF652Pages, .required = TRequired::Declared},
    {.name = "SecurityUnitEdit", .column = "security_unit",
     .caption = "Количество ц/б на счете/субсчете депо \nна дату фиксации (в шт.):", .kind = TFieldKind::Decimal,
     .panel = "pnUnits", .order = 10, .precision = 20, .scale = 0, .required = TRequired::Declared},
    {.name = "UndisclosuredSecurityUnitEdit", .column = "undisclosured_security_unit",
     .caption = "Количество ценных бумаг \nпо которым не раскрыта налоговая \nинформация (в штуках):", .kind = TFieldKind::Decimal,
     .panel = "pnUnits", .order = 20, .precision = 20, .scale = 0},
    {.name = "AddInfoMemo", .kind = TFieldKind::Frame, .panel = "pnAddInfo", .order = 10, .make = MakeAdditionInfo},
    {.name = "TaxDisclosureFrame", .kind = TFieldKind::Frame, .panel = "pnMain", .order = 80,
     .make = [](QWidget* parent) -> QWidget* { return new TTaxDisclosureFrame(parent); }, .stretch = true},
};

// Turns page events into calls on the page. The object is shared and its methods are const, so
// anything that must be remembered belongs in the page. The static casts are unchecked and hold
// only while these rules are attached to a TfrmOrderGF652View1, which is the class registered with
// this description.
class TGF652PageRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        auto& page = static_cast<TfrmOrderGF652View1&>(described);
        // Events raised while the body is being opened are dropped; BodyOpened reads the notices
        // and sets the lookups itself.
        if (page.OpeningBody())
            return;
        // The ISIN acts when a code is chosen, not when the control is left. The return keeps this
        // event apart from the Left handling below.
        if (event == TControlEvent::CodeChosen && control == QLatin1String("IsinCodeEdit")) {
            page.IsinChosen();
            return;
        }
        if (event != TControlEvent::Left)
            return;
        // A new deponent changes only which accounts are offered; the section lookup and the
        // balance wait until the account is left.
        if (control == QLatin1String("DeponentEdit")) {
            page.SetAccountLookup();
        } else if (control == QLatin1String("AccountEdit")) {
            // The sections offered depend on the account, and the balance depends on both account
            // and section, so leaving the account refreshes both.
            page.SetSectionLookup();
            page.FillBalance();
        } else if (control == QLatin1String("SectionEdit")) {
            page.FillBalance();
        } else if (control == QLatin1String("InternalReferenceEdit") || control == QLatin1String("NotificationDocNum")) {
            // The notices are found by the reference and the request number together, so a change
            // in either one means reading them again.
            page.ReadReports();
        }
    }

    // The field table does not declare the section as required, so its check is added here from
    // the page's current flag whenever the checks are declared.
    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmOrderGF652View1&>(described).DeclareSectionCheck();
    }

    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmOrderGF652View1&>(described);
        // The notices come first, because SetSectionLookup asks the accounts that ReadReports
        // collects. The account lookup needs no call here, as ReadReports sets it.
        page.ReadReports();
        page.SetSectionLookup();
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmOrderGF652View1&>(described).CheckTaxOrder();
    }
};

// The id must match the one passed to ReadPageDescription and to the registry. The rules are held
// by address, which stays valid because the object behind it is a function-local static.
const TPageTable kPage_GF652Pages{.id = "GF652_1",
                                  .table = "tax_orders",
                                  .tabCaption = "Распоряжение",
                                  .panels = kPanels_GF652Pages,
                                  .fields = kFields_GF652Pages,
                                  .rules = &GF652PageRules()};

const TPageTable* const kTables_GF652Pages[] = {&kPage_GF652Pages};

} // namespace

const IPageRules& GF652PageRules()
{
    // Built on the first call, so it already exists when kPage_GF652Pages takes its address during
    // static initialization, whatever the order of the definitions.
    static const TGF652PageRules rules;
    return rules;
}

TPageDescription GF652Description()
{
    return ReadPageDescription(kTables_GF652Pages, QStringLiteral("GF652_1"));
}

void RegisterGF652Pages(TOrderEditorFactory& registry)
{
    // The class named here must stay TfrmOrderGF652View1 or derive from it, since the rules cast
    // to it without a check.
    registry.RegisterEditorOnce(QStringLiteral("GF652_1"),
                                DescribedPageClass<TfrmOrderGF652View1>(GF652Description()));
}
