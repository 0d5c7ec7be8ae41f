/*
 * Builds the order-editor pages of a securities sale agreement from constant description tables
 * and supplies their behaviour: one page for the text of the general agreement, and one for the
 * subject of the deal in two layouts. Control events go to a rules object, which casts the
 * described page to its concrete class and calls a method on it. The text page owns the database
 * row and publishes the document id through DocParamStore. The subject page closes its own row and
 * points its data source at the text page's, so it relies on the text page having been opened
 * first. Its edits are therefore saved, or dropped, together with the text page.
 */
#include "pages/transit/agreements/SaleAgreementPages.h"

#include "core/Exceptions.h"
#include "core/MsgDialogs.h"
#include "core/data/DBLib.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KVBBatchQuery.h"
#include "core/data/KvbTable.h"
#include "core/data/PgParamStatement.h"
#include "core/data/PooledQuery.h"
#include "core/settings/ParamStores.h"
#include "coreui/Progress.h"
#include "coreui/WinWord.h"
#include "documents/codes/ZeltUtils.h"
#include "documents/reference/ParticipantLookups.h"
#include "documents/rights/DocRights.h"
#include "documents/transit/TranzitUtils.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/PageBuilder.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewList.h"
#include "pages/transit/agreements/SaleAgreementRules.h"
#include "pages/transit/agreements/SaleRequisitesPages.h"

#include <QCheckBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// These ids are used to find the neighbouring pages in BodyList, so kTextPageId must stay equal to
// the id that RegisterSaleAgreementPages registers for the text page.
const char kTextPageId[] = "trz_agr_text";
const char kHeaderPageId[] = "trz_stnd";
// An order of this type keeps its row in trzt_SubscrList instead of tranzit_doc_agr_sell;
// OpenBodyOrder makes the choice.
const char kSubscriptionType[] = "2LISTRU";

// Only for ASCII identifiers such as control, column and parameter names. Cyrillic text would be
// garbled by Latin-1, so captions go through fromUtf8 or QStringLiteral instead.
QString Latin_SaleAgreementPages(const char* text)
{
    return QString::fromLatin1(text);
}

// Takes UTF-8 text, because the initial captions are Cyrillic literals. The minimum width leaves
// room for the longer messages that PaintStatus puts in later.
QLabel* StatusLabel(QWidget* parent, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setMinimumWidth(320);
    return label;
}

// Sets the colour on both outcomes, so the red of an earlier warning does not stay behind when the
// next status is a good one.
void PaintStatus(QLabel* label, const TAgreementStatus& status)
{
    label->setText(status.text);
    label->setStyleSheet(status.warning ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

// --- the agreement text page ---

const TPanelDesc kTextPanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnInclude", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnCode", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "gbAccord", .kind = Group, .caption = "Соответствие генерального соглашения:", .parent = "pnMain",
     .order = 30},
    {.name = "pnFile", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "gbName", .kind = Group, .caption = "Название генерального соглашения", .parent = "pnMain",
     .order = 50},
};

// The field names must match the columns that kTextLookupSql selects.
const PageBuilder::TLookupColumn kTextColumns[] = {
    {.field = "agrement_code", .caption = "Код"},
    {.field = "name", .caption = "Наименование"},
    {.field = "comment", .caption = "Комментарий"},
};

// The directory's texts linked to the document's order type (bound by the page).
const char kTextLookupSql[] =
    "select t1.agrement_code, t1.name, t1.comment from tranzit_agrement_text t1, trzt_agr_order_rel r "
    "where t1.agrement_code = r.agrement_code and r.order_type_id = :p0 and t1.status = 'A'";

// The page's constructor and its rules find these controls by name, and the constructor uses
// several of them without a null test, so renaming an entry means changing the code there too. The
// Frame entries carry no column: their widgets come from make and are filled by the page. The code
// field has no sql here because its lookup needs the order type, which OpenFrames binds.
const TFieldDesc kTextFields[] = {
    {.name = "cbSendText", .column = "send_text_with_doc", .caption = "Включить Соглашение в электронный договор ",
     .kind = Check, .panel = "pnInclude", .order = 10},
    {.name = "ceAgrementCode", .column = "agrement_code", .caption = "Код соглашения", .kind = Code,
     .panel = "pnCode", .order = 10, .length = 12, .codeField = "agrement_code", .nameField = "name",
     .dialogCaption = "Выбор текста соглашения", .nameEdit = "edAgrName", .keepCase = true, .columns = kTextColumns,
     .noFastFind = true},
    {.name = "btnView", .kind = Frame, .panel = "pnCode", .order = 20,
     .make = [](QWidget* parent) -> QWidget* {
         return new QPushButton(QStringLiteral("Просмотр текста соглашения"), parent);
     }},
    {.name = "lbAccordDir", .caption = "справочнику:", .kind = Frame, .panel = "gbAccord", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return StatusLabel(parent, "Не соответствует"); }},
    {.name = "lbAcceptContr", .caption = "контрагенту:", .kind = Frame, .panel = "gbAccord", .order = 20,
     .make = [](QWidget* parent) -> QWidget* { return StatusLabel(parent, "Нет предыстории"); }},
    {.name = "lvFiles", .kind = Frame, .panel = "pnFile", .order = 10,
     .make = [](QWidget* parent) -> QWidget* {
         // An icon list that holds at most one entry, the agreement file; SetFileCaption adds the
         // entry once and afterwards only renames it.
         auto* list = new QListWidget(parent);
         list->setViewMode(QListView::IconMode);
         list->setMaximumHeight(90);
         list->setMinimumWidth(320);
         return list;
     }},
    {.name = "btnToDirectory", .kind = Frame, .panel = "pnFile", .order = 20,
     .make = [](QWidget* parent) -> QWidget* { return new QPushButton(QStringLiteral("В справочник"), parent); }},
    {.name = "edAgreementName", .column = "agreement_name", .caption = "Название генерального соглашения",
     .panel = "gbName", .order = 10, .length = 120, .stretch = true},
    {.name = "edAgreementNum", .column = "agreement_num", .caption = "Номер соглашения", .panel = "gbName",
     .order = 20, .length = 120},
    {.name = "edAgreementDate", .column = "agreement_date", .caption = "Дата соглашения", .kind = Date,
     .panel = "gbName", .order = 30},
};

// Holds no state, so one shared instance can serve several open pages; the page to act on comes in
// with each call.
class TAgreementTextRules final : public IPageRules
{
public:
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // The unchecked cast holds because kTextPage, the table that names these rules, is
        // registered with this page class.
        auto& page = static_cast<TfrmTrzt_arg_textView&>(described);
        // Filling the controls while the body opens can raise the same events as the user does.
        // Without this test, loading a document could ask whether to replace its text.
        if (page.OpeningBody())
            return;
        if (control == QLatin1String("cbSendText") && event == TControlEvent::Clicked)
            page.SendTextChanged();
        else if (control == QLatin1String("ceAgrementCode")) {
            // Entering the field stores the code as a baseline, and both choosing from the dialog
            // and leaving the field compare against it. A choice followed by leaving therefore
            // calls AgreementCodeChanged twice, and the second call finds nothing new.
            if (event == TControlEvent::Entered)
                page.RememberCode();
            else if (event == TControlEvent::CodeChosen || event == TControlEvent::Left)
                page.AgreementCodeChanged();
        }
    }
};

// The rules address comes from a function-local static, so it is valid even though this table is
// itself built during static initialisation.
const TPageTable kTextPage{.id = "trz_agr_text",
                           .tabCaption = "Ген.соглашение",
                           .panels = kTextPanels,
                           .fields = kTextFields,
                           .rules = &AgreementTextEvents()};

// --- the subject pages ---

const TPanelDesc kSubjectPanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "gbSeller", .kind = Group, .caption = " 2. Сведения о Продавце", .parent = "pnMain", .order = 10},
    {.name = "gbBuyer", .kind = Group, .caption = " 3. Сведения о Покупателе", .parent = "pnMain", .order = 20},
    {.name = "lbPackage", .kind = Caption, .caption = " 4. Сведения о Пакете ЦБ", .parent = "pnMain", .order = 30},
    {.name = "pnPackage1", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "pnPackage2", .kind = Row, .parent = "pnMain", .order = 50},
    {.name = "gbTerms", .kind = Group, .caption = " 5. Сроки исполнения обязательств", .parent = "pnMain",
     .order = 60},
    {.name = "gbOther", .kind = Column, .caption = " 6. Прочие условия", .parent = "pnMain", .order = 70},
};

// Shared by the seller's and the buyer's code fields of the first layout.
const PageBuilder::TLookupColumn kDeponentColumns[] = {
    {.field = "person_code", .caption = "Депозитарный код"},
    {.field = "short_name", .caption = "Наименование"},
};

// The starting lookup over all depositors. OnPageEnter replaces it with one limited to the
// document's originator and recipient.
const char kDeponentsSql[] = "select person_code, short_name, post_addr, telephone, fax, name from q_deponents";

// The fields of the first layout. The later layout takes this table as its base and removes the
// seller and buyer fields, so a change to the package, terms or other conditions shows up in both.
const TFieldDesc kSubjectFields[] = {
    {.name = "ceWithCode", .column = "with_deponent_code", .caption = "2.1 Продавец", .kind = Code,
     .panel = "gbSeller", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Депозитарный код Продавца ценных бумаг", .sql = kDeponentsSql, .nameEdit = "edWithName",
     .columns = kDeponentColumns},
    {.name = "edWithRepresent", .column = "with_represent", .caption = "2.2 За счет", .panel = "gbSeller",
     .order = 20, .length = 120},
    {.name = "edWithBaseOn", .column = "with_base_on", .caption = "2.3 Основание", .panel = "gbSeller", .order = 30,
     .length = 120, .stretch = true},
    {.name = "ceDepCode", .column = "dep_deponent_code", .caption = "3.1 Покупатель", .kind = Code,
     .panel = "gbBuyer", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Депозитарный код Покупателя ценных бумаг", .sql = kDeponentsSql, .nameEdit = "edDepName",
     .columns = kDeponentColumns},
    {.name = "edDepRepresent", .column = "dep_represent", .caption = "3.2 За счет", .panel = "gbBuyer", .order = 20,
     .length = 120},
    {.name = "edDepBaseOn", .column = "dep_base_on", .caption = "3.3 Основание", .panel = "gbBuyer", .order = 30,
     .length = 120, .stretch = true},
    {.name = "edSecurity", .column = "security_code", .caption = "4.1 Депозитарный код ценных бумаг",
     .panel = "pnPackage1", .order = 10, .length = 12},
    {.name = "edQuantity", .column = "quantity", .caption = "4.2 Количество", .kind = Decimal, .panel = "pnPackage1",
     .order = 20, .precision = 15, .scale = 0},
    {.name = "ceQtyType", .column = "qty_type", .caption = "Тип количества", .kind = Code, .panel = "pnPackage1",
     .order = 30, .length = 4, .codeField = "field_value", .nameField = "display_value",
     .dialogCaption = "Выбор типа количества",
     .sql = "select field_value, display_value from display_values where group_id = 'qty_type' and "
            "field_name = 'qty_type' order by field_value desc",
     .codeCaption = "Код типа количества", .nameCaption = "Описание", .hideName = true},
    {.name = "edPrice", .column = "price", .caption = "4.3 Цена одной ЦБ", .kind = Decimal, .panel = "pnPackage1",
     .order = 40, .precision = 18, .scale = 6},
    {.name = "cePriceType", .column = "price_type", .caption = "Тип цены", .kind = Code, .panel = "pnPackage1",
     .order = 50, .length = 4, .codeField = "price_type", .nameField = "name", .dialogCaption = "Выбор типа цены",
     .sql = "select price_type, name from o_price_type", .codeCaption = "Код типа цены", .nameCaption = "Описание",
     .hideName = true},
    {.name = "edAmmount", .column = "ammount", .caption = "4.4 Сумма накопленного купонного дохода",
     .kind = Decimal, .panel = "pnPackage2", .order = 10, .precision = 18, .scale = 2},
    {.name = "edDealPrice", .column = "deal_price",
     .caption = "4.5 Сумма сделки (включая накопленный купонный доход)", .kind = Decimal, .panel = "pnPackage2",
     .order = 20, .precision = 18, .scale = 2},
    {.name = "edCurrencyDeal", .column = "currency_deal", .caption = "4.6 Вал. сделки", .panel = "pnPackage2",
     .order = 30, .length = 3},
    {.name = "edCurrencySettle", .column = "currency_settle", .caption = "4.7 Вал. платежа", .panel = "pnPackage2",
     .order = 40, .length = 3},
    {.name = "edValueDate", .column = "value_date", .caption = "5.1 Дата проведения расчетов", .kind = Date,
     .panel = "gbTerms", .order = 10},
    {.name = "edAddInfo", .column = "add_info", .caption = "6.1 Дополнительные условия", .kind = Frame,
     .panel = "gbOther", .order = 10,
     .make = [](QWidget* parent) -> QWidget* {
         return PageBuilder::Memo(parent, QStringLiteral("edAddInfo"), QStringLiteral("add_info"));
     },
     .stretch = true},
};

// Serves both layouts of the subject page. The party controls tested here exist only in the later
// layout, while edValueDate comes from the first one's table, so in the first layout only the date
// branch can match.
class TSaleSubjectRules final : public IPageRules
{
public:
    // Turns a control name into a party and an action. For example, a change in cePersonDep
    // matches prefix "Dep" and calls PartyChanged with stem "dep", while a change in ceInnWith
    // calls PartyInnChanged with "with".
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        // Both layouts are registered with this page class, which is what makes the unchecked cast
        // valid.
        auto& page = static_cast<TTrzt_Agreement_SellF&>(described);
        if (page.OpeningBody())
            return;
        static const char* const stems[] = {"with", "dep"};
        for (const char* stemText : stems) {
            const QString stem = Latin_SaleAgreementPages(stemText);
            // The lower-case stem begins the column names, as in with_inn, and the capitalised
            // prefix ends the control names, as in ceInnWith. Both spellings must agree with the
            // arguments of ZELT_PARTY_FIELDS.
            const QString prefix = stem == QLatin1String("with") ? QStringLiteral("With") : QStringLiteral("Dep");
            if (control == QStringLiteral("cePerson") + prefix && event == TControlEvent::Changed)
                page.PartyChanged(stem);
            else if (control == QStringLiteral("ceInn") + prefix && event == TControlEvent::Changed)
                page.PartyInnChanged(stem);
            else if (control == QStringLiteral("ceRepr") + prefix && event == TControlEvent::Changed)
                page.RepresentativeChanged(stem);
        }
        // Judged on leaving the field rather than on each change, so a half-typed date is not
        // coloured.
        if (control == QLatin1String("edValueDate") && event == TControlEvent::Left)
            page.ValueDateLeft();
    }
};

// Registered under its own id and also named as the base of kPartiesPage, so the id is used in
// both places.
const TPageTable kSubjectPage{.id = "trz_agr1",
                              .tabCaption = "Предмет договора",
                              .panels = kSubjectPanels,
                              .fields = kSubjectFields,
                              .rules = &SaleSubjectEvents()};

// The later form: each party's block names it by code or INN, with its
// representative, on whose account it acts, its basis and its guarantor.
const TPanelDesc kPartiesPanels[] = {
    {.name = "gbWith", .kind = Column, .caption = " 2. Сведения о Продавце", .parent = "pnMain", .order = 10},
    {.name = "pnWith1", .kind = Row, .parent = "gbWith", .order = 10},
    {.name = "pnWith2", .kind = Row, .parent = "gbWith", .order = 20},
    {.name = "pnWith3", .kind = Row, .parent = "gbWith", .order = 30},
    {.name = "pnWith4", .kind = Row, .parent = "gbWith", .order = 40},
    {.name = "gbDep", .kind = Column, .caption = " 3. Сведения о Покупателе", .parent = "pnMain", .order = 20},
    {.name = "pnDep1", .kind = Row, .parent = "gbDep", .order = 10},
    {.name = "pnDep2", .kind = Row, .parent = "gbDep", .order = 20},
    {.name = "pnDep3", .kind = Row, .parent = "gbDep", .order = 30},
    {.name = "pnDep4", .kind = Row, .parent = "gbDep", .order = 40},
};

// These names must match the columns of kCounterpartiesSql; the depositor code is shown to help
// choosing, while the field itself takes the INN.
const PageBuilder::TLookupColumn kInnColumns[] = {
    {.field = "inn", .caption = "ИНН"},
    {.field = "full_name", .caption = "Наименование"},
    {.field = "person_code", .caption = "Код депонента"},
};

// Used by the party and the representative lookups alike; both columns must stay in the persons
// query here and in the one OnPageEnter binds.
const PageBuilder::TLookupColumn kRepresentativeColumns[] = {
    {.field = "person_code", .caption = "Депозитарный код"},
    {.field = "short_name", .caption = "Наименование"},
};

// The persons of the lookups are narrowed to the document's parties by the page.
const char kPersonsSql[] = "select person_code, short_name, inn, name from persons";
// The same contragent_type filter stands in PartyInnChanged. If the two drift apart, an INN picked
// from this list may find no name there.
const char kCounterpartiesSql[] =
    "select inn, full_name, person_code from trzt_contragents where contragent_type = 'C'";

// Writes out the ten fields of one party. The pieces are joined as adjacent string literals, so
// each argument must itself be a literal: with "With", "with", "2" and "Продавец" the first entry
// becomes control cePersonWith, column with_deponent_code and caption "2.1 Продавец". Prefix also
// builds the panel names, so "With" needs the panels pnWith1 to pnWith4.
#define ZELT_PARTY_FIELDS(Prefix, stem, num, who)                                                                     \
    {.name = "cePerson" Prefix, .column = stem "_deponent_code", .caption = num ".1 " who, .kind = Code,              \
     .panel = "pn" Prefix "1", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",     \
     .dialogCaption = who, .sql = kPersonsSql, .hideName = true, .columns = kRepresentativeColumns},                 \
    {.name = "ceInn" Prefix, .column = stem "_inn", .caption = "ИНН / др. код", .kind = Code,                       \
     .panel = "pn" Prefix "1", .order = 20, .length = 12, .codeField = "inn", .nameField = "full_name",              \
     .dialogCaption = who, .sql = kCounterpartiesSql, .hideName = true, .columns = kInnColumns},                      \
    {.name = "edName" Prefix, .column = stem "_deponent_fullname", .caption = "Наименование",                         \
     .panel = "pn" Prefix "1", .order = 30, .length = 255, .stretch = true},                                          \
    {.name = "ceRepr" Prefix, .column = stem "_represent_code", .caption = num ".2 В лице", .kind = Code,             \
     .panel = "pn" Prefix "2", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",     \
     .dialogCaption = who, .sql = kPersonsSql, .nameEdit = "edReprName" Prefix,                                     \
     .columns = kRepresentativeColumns},                                                                              \
    {.name = "edAccount" Prefix, .column = stem "_represent", .caption = num ".3 За счет", .panel = "pn" Prefix "3",  \
     .order = 10, .length = 12},                                                                                       \
    {.name = "edAccountInn" Prefix, .column = stem "_repr_inn", .caption = "ИНН / др. код",                           \
     .panel = "pn" Prefix "3", .order = 20, .length = 12},                                                             \
    {.name = "edAccountName" Prefix, .column = stem "_repr_deponent_fullname", .caption = "Наименование",            \
     .panel = "pn" Prefix "3", .order = 30, .length = 255, .stretch = true},                                          \
    {.name = "edBaseOn" Prefix, .column = stem "_base_on", .caption = num ".4 Основание", .panel = "pn" Prefix "4",   \
     .order = 10, .length = 120, .stretch = true},                                                                    \
    {.name = "cbGuarantor" Prefix, .kind = Frame, .panel = "pn" Prefix "4", .order = 20,                             \
     .make = [](QWidget* parent) -> QWidget* { return new QCheckBox(QStringLiteral("Поручитель"), parent); }},        \
    {.name = "edGuarantor" Prefix, .column = stem "_rep_deponent_name", .caption = num ".5 Поручитель",              \
     .panel = "pn" Prefix "4", .order = 30, .length = 120, .readOnly = true}

// Seller and buyer differ only in these arguments; a field added to the macro needs a column for
// both stems in the table.
const TFieldDesc kPartiesFields[] = {
    ZELT_PARTY_FIELDS("With", "with", "2", "Продавец"),
    ZELT_PARTY_FIELDS("Dep", "dep", "3", "Покупатель"),
};

#undef ZELT_PARTY_FIELDS

// Takes the first layout's party fields and their two groups out. The new groups gbWith and gbDep
// reuse their orders 10 and 20 under pnMain, which keeps them above the package caption at 30.
const TDescChange kPartiesChanges[] = {
    {.kind = TChangeKind::Remove, .name = "ceWithCode"},     {.kind = TChangeKind::Remove, .name = "edWithRepresent"},
    {.kind = TChangeKind::Remove, .name = "edWithBaseOn"},   {.kind = TChangeKind::Remove, .name = "ceDepCode"},
    {.kind = TChangeKind::Remove, .name = "edDepRepresent"}, {.kind = TChangeKind::Remove, .name = "edDepBaseOn"},
    {.kind = TChangeKind::Remove, .name = "gbSeller"},       {.kind = TChangeKind::Remove, .name = "gbBuyer"},
};

// Its panels hang from pnMain, which only the base table declares, so this page cannot be built
// without trz_agr1.
const TPageTable kPartiesPage{.id = "trz_agr1_2",
                              .base = "trz_agr1",
                              .panels = kPartiesPanels,
                              .fields = kPartiesFields,
                              .changes = kPartiesChanges};

// ReadPageDescription receives this whole list with an id. The later layout names its base by id
// too, so kSubjectPage must stay in the list along with it.
const TPageTable* const kTables_SaleAgreementPages[] = {&kTextPage, &kSubjectPage, &kPartiesPage};

} // namespace

// The static inside the function is built on first use, which lets kTextPage take its address
// whatever the order of initialisation. The page tables keep that address, so the object has to
// live as long as the program.
const IPageRules& AgreementTextEvents()
{
    static const TAgreementTextRules rules;
    return rules;
}

// Built on first use for the same reason as the text page's rules: kSubjectPage stores the address
// while statics are still being set up.
const IPageRules& SaleSubjectEvents()
{
    static const TSaleSubjectRules rules;
    return rules;
}

TPageDescription AgreementTextDescription()
{
    return ReadPageDescription(kTables_SaleAgreementPages, QStringLiteral("trz_agr_text"));
}

TPageDescription SaleSubjectDescription()
{
    return ReadPageDescription(kTables_SaleAgreementPages, QStringLiteral("trz_agr1"));
}

TPageDescription SaleSubjectPartiesDescription()
{
    return ReadPageDescription(kTables_SaleAgreementPages, QStringLiteral("trz_agr1_2"));
}

// Has to run before an editor is asked for under one of these ids. Five ids share three page
// classes: each pair of layouts uses one class with two descriptions, so a class that must behave
// differently has to look at its description.
void RegisterSaleAgreementPages()
{
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    registry.RegisterEditorOnce(QStringLiteral("trz_agr_text"),
                                DescribedPageClass<TfrmTrzt_arg_textView>(AgreementTextDescription()));
    registry.RegisterEditorOnce(QStringLiteral("trz_agr1"),
                                DescribedPageClass<TTrzt_Agreement_SellF>(SaleSubjectDescription()));
    // The same class as trz_agr1; LaterForm tells the two apart by the description's id, so this
    // id and the one tested there must change together.
    registry.RegisterEditorOnce(QStringLiteral("trz_agr1_2"),
                                DescribedPageClass<TTrzt_Agreement_SellF>(SaleSubjectPartiesDescription()));
    registry.RegisterEditorOnce(QStringLiteral("trz_agr2"),
                                DescribedPageClass<TTrzt_Agreement_Sell2F>(SaleRequisitesDescription()));
    registry.RegisterEditorOnce(QStringLiteral("trz_agr2_2"),
                                DescribedPageClass<TTrzt_Agreement_Sell2F>(SaleRequisitesGuarantorsDescription()));
}

// --- the agreement text page ---

TfrmTrzt_arg_textView::TfrmTrzt_arg_textView(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    // The base constructor has already built the controls from the description, so they can be
    // looked up here. The pointers are kept as members and used without null tests, so each name
    // must be present in kTextFields.
    cbSendText = Control<TDBCheckBox>(QStringLiteral("cbSendText"));
    ceAgrementCode = Control<TDBCodeEdit>(QStringLiteral("ceAgrementCode"));
    lbAccordDir = Control<QLabel>(QStringLiteral("lbAccordDir"));
    lbAcceptContr = Control<QLabel>(QStringLiteral("lbAcceptContr"));
    lvFiles = Control<QListWidget>(QStringLiteral("lvFiles"));
    btnView = Control<QPushButton>(QStringLiteral("btnView"));
    btnToDirectory = Control<QPushButton>(QStringLiteral("btnToDirectory"));
    // Stays off until OnPageEnter finds both a text and a received document.
    btnToDirectory->setEnabled(false);
    connect(btnToDirectory, &QPushButton::clicked, this, [this] { SaveTextToDirectory(); });
    connect(btnView, &QPushButton::clicked, this, [this] { ViewText(); });
    // Only a starting value; OpenBodyOrder picks the table again for each document.
    TableName = QStringLiteral("tranzit_doc_agr_sell");
}

TfrmTrzt_arg_textView::~TfrmTrzt_arg_textView()
{
    // Called while this is still the derived object, since virtual calls made from the base
    // destructor would no longer reach this class's overrides.
    Unhook();
}

// Without a parameter store this yields an empty string, so the page treats the order as an
// ordinary agreement and the document status as unknown.
QString TfrmTrzt_arg_textView::Param(const char* name) const
{
    return DocParamStore ? DocParamStore->GetPBNS(Latin_SaleAgreementPages(name)) : QString();
}

// Depends on TableName and FTrztDocID, which OpenBodyOrder must have set for the current document.
QString TfrmTrzt_arg_textView::SetSqlOrder()
{
    // The table is one of two constants and the id an integer the page read itself.
    return QStringLiteral("select * from %1 where tranzit_doc_id = %2").arg(TableName).arg(FTrztDocID);
}

// Everything is set before the base class opens the body, because SetSqlOrder builds its select
// from the table name and document id chosen here. Moving the base call up would load the previous
// document's row.
void TfrmTrzt_arg_textView::OpenBodyOrder(int ADocID)
{
    FTrztDocID = GetCurrentTranzitDocId(ADocID);
    FSubscriptionList = Param("OrderType") == QLatin1String(kSubscriptionType);
    TableName = FSubscriptionList ? QStringLiteral("trzt_SubscrList") : QStringLiteral("tranzit_doc_agr_sell");
    // Clears what the previous document left. A leftover FTextChanged would make the next
    // UpdateEdit write a text that does not belong to this document.
    FFileIs = false;
    FTextChanged = false;
    FTextBody.clear();
    TfrmDescribedPage::OpenBodyOrder(ADocID);
}

void TfrmTrzt_arg_textView::SetDefaultValue()
{
    TKVBBatchQuery& body = tblOrder();
    // Only a new row gets defaults, so an existing row keeps the user's choice. The document id
    // ties the row to its document; without it SetSqlOrder would not find the row again.
    if (body.State() == dsInsert) {
        body.FieldByName(QStringLiteral("tranzit_doc_id")).SetAsInteger(FTrztDocID);
        body.FieldByName(QStringLiteral("send_text_with_doc")).SetAsString(QStringLiteral("Y"));
    }
    TfrmDescribedPage::SetDefaultValue();
}

// The text is loaded before SendTextChanged, which ends in ShowDirectoryStatus and depends on
// FFileIs. The document id is put in the store here because the subject page reads it from there
// in its own OpenFrames.
void TfrmTrzt_arg_textView::OpenFrames(int)
{
    // A subscription list has no choice of including the text and no agreement name of its own, so
    // those panels and the counterparty status are hidden.
    for (const char* panel : {"pnInclude", "gbName"})
        Control(Latin_SaleAgreementPages(panel))->setVisible(!FSubscriptionList);
    lbAcceptContr->setVisible(!FSubscriptionList);
    // Binds the order type to :p0 of kTextLookupSql, which limits the choice to active texts
    // linked to this kind of order.
    ceAgrementCode->SetBoundLookup(QString::fromLatin1(kTextLookupSql), {Param("TranzitType")});
    OpenTextFile();
    if (DocParamStore) {
        DocParamStore->SetPBNB(QStringLiteral("AGREED"),
                               tblOrder().FieldByName(QStringLiteral("AGREED")).AsString().trimmed() ==
                                   QLatin1String("Y"));
        DocParamStore->SetPBNI(QStringLiteral("TranzitDocID"), FTrztDocID);
    }
    // Sets the enabled state of the code and name fields and paints the directory status, so the
    // page starts in the same state a click on the check box would give.
    SendTextChanged();
}

// Loads the file named by File_ID into FTextBody and FCompressed. Zero means that the document has
// no stored file yet; the method then returns at once, and UpdateEdit later inserts a row instead
// of updating one.
void TfrmTrzt_arg_textView::OpenTextFile()
{
    FFileId = tblOrder().FieldByName(QStringLiteral("File_ID")).AsInteger();
    if (FFileId == 0)
        return;
    TPooledQuery pooled;
    TKVBQuery& file = pooled.Open(
        QStringLiteral("select file_body, compressed, archived from files where file_id = :P0"), {FFileId});
    // An id without a row is treated as damaged data and stops the opening. If it were passed
    // over, a later save would update a row that does not exist and the text would be lost
    // unnoticed.
    if (file.IsEmpty())
        throw Exception(
            QStringLiteral("Обнаружена некорректность в данных! Отсутсвует запись File_ID = %1.").arg(FFileId));
    // The flag must travel with the bytes: ViewText hands both to Word, and UpdateEdit writes both
    // back together.
    FCompressed = file.Fields(1).AsString().trimmed() == QLatin1String("Y");
    FTextBody = file.Fields(0).AsBytes();
    if (file.Fields(2).AsString().trimmed() == QLatin1String("Y")) {
        // The archive's body comes back into the file before its archive row goes.
        const QVariant restored = ExecPgStatement(
            QStringLiteral("update files set file_body = a.file_body, archived = 'N' from files_arh a "
                           "where files.file_id = $1 and a.file_id = files.file_id returning files.file_id"),
            {FFileId});
        // The update returns an id only if files_arh held a copy. Without one the delete below
        // must not run, so the method throws first.
        if (!restored.isValid())
            throw Exception(QStringLiteral("Не удалось скопировать блоб"));
        ExecPgStatement(QStringLiteral("delete from files_arh where file_id = $1"), {FFileId});
        // Read again because the body fetched above was taken before the archived copy was put
        // back.
        FTextBody = pooled.Open(QStringLiteral("select file_body from files where file_id = :P0"), {FFileId})
                        .Fields(0)
                        .AsBytes();
    }
    // Set last, so a failure on the way leaves the page without a text instead of with a
    // half-loaded one.
    FFileIs = true;
}

// Keeps the list at a single entry however often the status is repainted. The list widget owns the
// item once it has been added.
void TfrmTrzt_arg_textView::SetFileCaption(const QString& caption)
{
    if (lvFiles->count() == 0)
        lvFiles->addItem(new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), caption));
    else
        lvFiles->item(0)->setText(caption);
    FFileIs = true;
}

void TfrmTrzt_arg_textView::SendTextChanged()
{
    // Only an exact "N" means that the text is left out, so an unset field counts as included. A
    // subscription list is included whatever the field says.
    const bool included = FSubscriptionList ||
                          tblOrder().FieldByName(QStringLiteral("send_text_with_doc")).AsString() != QLatin1String("N");
    ceAgrementCode->setEnabled(included);
    // The code and the name exclude each other: an included text is chosen by its directory code,
    // while for a text left out the user types the agreement's name.
    if (QWidget* name = Control(QStringLiteral("edAgreementName")))
        name->setEnabled(!included);
    ShowDirectoryStatus();
}

void TfrmTrzt_arg_textView::ShowDirectoryStatus()
{
    const QString code = tblOrder().FieldByName(QStringLiteral("agrement_code")).AsString().trimmed();
    // Stays without a value both when the page has no text and when the directory lacks the code.
    // A code that is listed with a blank name gives an empty string instead, which DirectoryStatus
    // can tell apart.
    std::optional<QString> name;
    if (FFileIs) {
        const QVariant found = GetParamValue(
            QStringLiteral("select name from tranzit_agrement_text where agrement_code = :P0"), {code});
        if (found.isValid())
            name = found.toString().trimmed();
    }
    PaintStatus(lbAccordDir, DirectoryStatus(FFileIs, name, code));
    const bool included = FSubscriptionList ||
                          tblOrder().FieldByName(QStringLiteral("send_text_with_doc")).AsString() != QLatin1String("N");
    if (FFileIs || !included)
        SetFileCaption(TextFileCaption(included, name));
}

// Reads the two participants from the header page, lets CounterpartyToCheck decide which of them
// matters, and then looks for that person and the agreement code in trzt_agr_contragents. If the
// header is absent or closed, both codes stay empty and the choice is made from those.
void TfrmTrzt_arg_textView::CheckCounterparty()
{
    if (FSubscriptionList)
        return;
    const QString code = tblOrder().FieldByName(QStringLiteral("agrement_code")).AsString().trimmed();
    TfrmBaseOrderView* header = BodyList ? BodyList->VBN(QString::fromLatin1(kHeaderPageId)) : nullptr;
    QString contragent, recipient;
    if (header && header->tblOrder().Active()) {
        contragent = header->tblOrder().FieldByName(QStringLiteral("Contragent_code")).AsString().trimmed();
        recipient = header->tblOrder().FieldByName(QStringLiteral("RECIPIENT_CODE")).AsString().trimmed();
    }
    const TCounterpartyChoice choice =
        CounterpartyToCheck(TDataSetAgreementRow(tblOrder()), GetOwnCode(), contragent, recipient);
    bool listed = false;
    // The query runs only when there is both a code and somebody to check. Otherwise listed stays
    // false, and CounterpartyStatus learns the reason from the code and choice it also receives.
    if (!code.isEmpty() && choice.checkable)
        listed = GetParamValue(QStringLiteral("select agrement_code from trzt_agr_contragents "
                                              "where person_code = :P0 and agrement_code = :P1"),
                               {choice.code, code})
                     .isValid();
    PaintStatus(lbAcceptContr, CounterpartyStatus(code, choice, listed));
}

void TfrmTrzt_arg_textView::RememberCode()
{
    // The baseline for AgreementCodeChanged and the code it puts back when the user declines the
    // change.
    FOldTextID = ceAgrementCode->Text().trimmed();
}

// Replaces the document's text with the directory's when the code really changed. If the field was
// entered with "A1" and "B2" is chosen, the user is asked and, on yes, the text is loaded and "B2"
// becomes the baseline. Leaving the field afterwards compares "B2" with "B2" and returns without a
// second question. Nothing reaches the files table before UpdateEdit.
void TfrmTrzt_arg_textView::AgreementCodeChanged()
{
    const QString code = ceAgrementCode->Text().trimmed();
    if (code == FOldTextID || !CanEditBody())
        return;
    if (!MsgYesNo(QStringLiteral("Вставить / обновить текст соглашения на основе данных из справочника?"))) {
        // On refusal the row gets the earlier code back, and DataChange makes the edit show it
        // again, so code and text still belong together.
        tblOrder().FieldByName(QStringLiteral("agrement_code")).SetAsString(FOldTextID);
        ceAgrementCode->DataChange();
        return;
    }
    TPooledQuery pooled;
    TKVBQuery& text = pooled.Open(
        QStringLiteral("select file_text from tranzit_agrement_text where agrement_code = :P0"), {code});
    // Thrown before FTextBody is touched, so the page keeps its former text when the directory has
    // none to give.
    if (text.IsEmpty() || text.Fields(0).IsNull())
        throw Exception(QStringLiteral("Не смог скопировать BLOB!"));
    FTextBody = text.Fields(0).AsBytes();
    TField& field = tblOrder().FieldByName(QStringLiteral("agrement_code"));
    // Written only when it differs, as the edit may already have passed the code on to the row.
    if (field.AsString().trimmed() != code)
        field.SetAsString(code);
    // The directory query returns no compression flag; its texts are taken to be compressed.
    FCompressed = true;
    // Marks the text as pending. UpdateEdit writes the body only under this flag, and IsModified
    // reports it.
    FTextChanged = true;
    FFileIs = true;
    Modified = true;
    ShowDirectoryStatus();
    CheckCounterparty();
    // Moved only after everything has succeeded, so if the load throws, the same code still counts
    // as a change and can be tried again.
    FOldTextID = code;
}

// Shows the text held in memory, which may not be saved yet. EditWordDocInField works on a dataset
// field, so the bytes are first put into a one-row dataset that lives only for this call.
void TfrmTrzt_arg_textView::ViewText()
{
    if (!FFileIs)
        return;
    // The text as the page holds it, saved or not, in a row of its own.
    TKVBClientDataSet text;
    TFieldDef body;
    body.name = QStringLiteral("file_body");
    body.type = ftBlob;
    text.FieldDefs().push_back(body);
    text.CreateDataSet();
    text.Append();
    text.FieldByName(QStringLiteral("file_body")).SetAsBytes(FTextBody);
    text.Post();
    // The file name shown in Word comes from the list entry, and the list can still be empty.
    const QString caption = lvFiles->count() > 0 ? lvFiles->item(0)->text() : QString();
    ShowProgress(0, QStringLiteral("Просмотр документа Word"));
    btnView->setEnabled(false);
    // Shared by the normal and the failing path. The button is off while Word is open, so skipping
    // this after an error would leave it dead and the progress window on screen.
    const auto done = [this] {
        btnView->setEnabled(true);
        HideProgress();
    };
    try {
        EditWordDocInField(text, QStringLiteral("file_body"), caption + QStringLiteral(".doc"), true, true, false,
                           FCompressed);
    } catch (...) {
        done();
        // Rethrows the same exception, so the caller still sees the failure after the page has
        // been put in order.
        throw;
    }
    done();
    ShowDirectoryStatus();
}

// Copies the document's text into the directory under its code, changing an existing entry or
// creating one. The tests run from refusal to question: permission first, then codes that may not
// be overwritten, and the confirmation last, so the user is asked only when the copy can go ahead.
void TfrmTrzt_arg_textView::SaveTextToDirectory()
{
    if (!HasPermission(QStringLiteral("AGREMTEXT"))) {
        MsgWarning(QStringLiteral("У вас нет полномочий по редактированию текстов генеральных соглашений."));
        return;
    }
    const QString code = tblOrder().FieldByName(QStringLiteral("agrement_code")).AsString().trimmed();
    // Codes that DepositoryText recognises are refused even to a user who holds the permission.
    if (DepositoryText(code)) {
        MsgWarning(QString::fromUtf8(kDepositoryTextRefusal));
        return;
    }
    // The question stands last in the condition, so it does not appear when there is no text or no
    // code.
    if (!FFileIs || code.isEmpty() ||
        !MsgYesNo(QStringLiteral("Обновлять текст соглашения в справочнике на основе данных из документа?")))
        return;
    const bool exists =
        GetParamValue(QStringLiteral("select agrement_code from tranzit_agrement_text where agrement_code = :P0"),
                      {code})
            .isValid();
    if (exists) {
        // Only the body changes; the entry keeps its name, its status and its links to order
        // types.
        ExecPgStatement(QStringLiteral("update tranzit_agrement_text set file_text = $1 where agrement_code = $2"),
                        {FTextBody, code});
    } else {
        // The directory names every text: an agreement without a name gives its code.
        const QString name = tblOrder().FieldByName(QStringLiteral("agreement_name")).AsString().trimmed();
        // Status 'A' is what kTextLookupSql asks for, so the new text can be offered in the
        // lookup.
        ExecPgStatement(QStringLiteral("insert into tranzit_agrement_text (agrement_code, status, name, file_text) "
                                       "values ($1, 'A', $2, $3)"),
                        {code, name.isEmpty() ? code : name, FTextBody});
        // The lookup joins on trzt_agr_order_rel, so without this second row the new text would
        // never appear in it. The relation is "RUB" when the store flags a ruble agreement and
        // "CUR" otherwise, also when there is no store.
        const bool ruble = DocParamStore && DocParamStore->GetPBNB(QStringLiteral("RubleAgr"));
        ExecPgStatement(QStringLiteral("insert into trzt_agr_order_rel (agrement_code, order_type_id, relation_type) "
                                       "values ($1, $2, $3)"),
                        {code, Param("TranzitType"), ruble ? QStringLiteral("RUB") : QStringLiteral("CUR")});
    }
    if (FFileId > 0)
        ExecPgStatement(QStringLiteral("update files set compressed = 'Y' where file_id = $1"), {FFileId});
    FCompressed = true;
    MsgInfo(QStringLiteral("Текст договора в справочнике обновлен."));
    ShowDirectoryStatus();
}

// Saves the text first and the row second, because the row has to carry the id of the file. A page
// whose text did not change goes straight to the base class.
void TfrmTrzt_arg_textView::UpdateEdit()
{
    if (FFileIs && FTextChanged && tblOrder().Active()) {
        const QString compressed = FCompressed ? QStringLiteral("Y") : QStringLiteral("N");
        if (FFileId == 0) {
            // Each new text takes the id of its own insert, whoever saves beside it.
            FFileId = ExecPgStatement(QStringLiteral("insert into files (file_type, file_body, compressed, archived) "
                                                     "values ('TRZT_WRD', $1, $2, 'N') returning file_id"),
                                      {FTextBody, compressed})
                          .toInt();
            // The row must be in edit state before File_ID is set, and the base call below then
            // writes it along with the other fields.
            BeginEditBody();
            tblOrder().FieldByName(QStringLiteral("File_ID")).SetAsInteger(FFileId);
        } else {
            // A document that already has a file keeps its id and gets the new body in place, so
            // File_ID in the row needs no change.
            ExecPgStatement(QStringLiteral("update files set file_body = $1, compressed = $2, file_type = 'TRZT_WRD' "
                                           "where file_id = $3"),
                            {FTextBody, compressed, FFileId});
        }
        // Cleared only after the statement has succeeded; an exception leaves it set, and the next
        // save tries again.
        FTextChanged = false;
    }
    TfrmDescribedPage::UpdateEdit();
}

// A replaced text lives in a member and not in the row, so the base class alone would not notice
// it.
bool TfrmTrzt_arg_textView::IsModified()
{
    return TfrmDescribedPage::IsModified() || FTextChanged;
}

void TfrmTrzt_arg_textView::CancelEdit()
{
    // Dropping the flag keeps a later UpdateEdit from writing a text that the user has cancelled.
    FTextChanged = false;
    TfrmDescribedPage::CancelEdit();
}

// The participants can be edited on the header page in the meantime, so the counterparty is
// checked again on each entry and not just when the document opens.
void TfrmTrzt_arg_textView::OnPageEnter()
{
    TfrmDescribedPage::OnPageEnter();
    CheckCounterparty();
    const QString status = Param("DocStatus");
    // Copying to the directory is offered only for a received document that has a text. The status
    // is tested for emptiness first, so DocStatusFromCode is not called without a code.
    btnToDirectory->setEnabled(FFileIs && !status.isEmpty() &&
                               DocStatusFromCode(status) == TDocStatus::dsReceived);
}

// --- the subject pages ---

TTrzt_Agreement_SellF::TTrzt_Agreement_SellF(TPageDescription description, QWidget* parent)
    : TfrmDescribedPage(std::move(description), parent)
{
    TableName = QStringLiteral("tranzit_doc_agr_sell");
    for (const char* stem : {"with", "dep"}) {
        const QString name = Latin_SaleAgreementPages(stem);
        const QString prefix = name == QLatin1String("with") ? QStringLiteral("With") : QStringLiteral("Dep");
        // The guarantor boxes exist only in the later layout, so the lookup gives null in the
        // first one. The signal is clicked, which Qt does not send for setChecked, so painting the
        // box in RepresentativeChanged does not run GuarantorClicked.
        if (auto* guarantor = Control<QCheckBox>(QStringLiteral("cbGuarantor") + prefix))
            connect(guarantor, &QCheckBox::clicked, this, [this, name] { GuarantorClicked(name); });
    }
    // These amounts share one key filter, which is eventFilter below; another field that must not
    // take a minus sign belongs in this list.
    for (const char* amount : {"edQuantity", "edPrice", "edDealPrice", "edAmmount"})
        if (QWidget* edit = Control(Latin_SaleAgreementPages(amount)))
            edit->installEventFilter(this);
}

TTrzt_Agreement_SellF::~TTrzt_Agreement_SellF()
{
    Unhook();
}

// Both layouts run on this class, and the description's id is the only thing that tells them apart
// here.
bool TTrzt_Agreement_SellF::LaterForm() const
{
    return Description().id == QLatin1String("trz_agr1_2");
}

// Returning true swallows the minus key before the edit sees it, so a sign cannot be typed into an
// amount. Other events go on to the base class.
bool TTrzt_Agreement_SellF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Minus)
        return true;
    return TfrmDescribedPage::eventFilter(watched, event);
}

// Finds another page of the same document. The callers use the result without a null test, so both
// the text page and the header page must be present in BodyList.
TfrmBaseOrderView* TTrzt_Agreement_SellF::Sibling(const char* uid) const
{
    if (!BodyList)
        throw Exception(QStringLiteral("Форма \"%1\" не найдена").arg(Latin_SaleAgreementPages(uid)));
    return BodyList->VBN(Latin_SaleAgreementPages(uid));
}

QString TTrzt_Agreement_SellF::SetSqlOrder()
{
    // The page's own row is never used: the text page's row is the body.
    return QStringLiteral("select * from tranzit_doc_agr_sell where tranzit_doc_id = %1").arg(FTrztDocID);
}

// Discards the page's own row and binds its controls to the text page's. The document id is the
// one the text page stored in its OpenFrames; without a store it becomes 0.
void TTrzt_Agreement_SellF::OpenFrames(int)
{
    if (tblOrder().Active()) {
        // Pending changes are dropped before closing, so this second copy of the row cannot
        // compete with the text page's.
        tblOrder().CancelBatch();
        tblOrder().Close();
    }
    TfrmBaseOrderView* text = Sibling(kTextPageId);
    FTrztDocID = DocParamStore ? DocParamStore->GetPBNID(QStringLiteral("TranzitDocID"), 0) : 0;
    // From here on the controls read and write the text page's row, and its UpdateEdit carries
    // their values to the database.
    ds().SetDataSet(&text->tblOrder());
    // Makes the party handlers return early until OnPageEnter has set up the lookups, so rebinding
    // the controls does not rewrite party data.
    FLoaded = false;
    ClearRequiredMarks();
    ApplyVariantChecks(QStringLiteral("1"));
    // Cleared last, so nothing done while opening counts as an edit by the user.
    Modified = false;
}

// Refreshes what depends on the header page: the defaults in the row, the currency lock and the
// lookups. It runs on entry because the participants may have changed since the page was opened.
void TTrzt_Agreement_SellF::OnPageEnter()
{
    TfrmDescribedPage::OnPageEnter();
    TDataSet* body = ds().DataSet();
    TfrmBaseOrderView* header = Sibling(kHeaderPageId);
    if (!body || !body->Active())
        return;
    const bool ruble = RubleSaleType(DocParamStore ? DocParamStore->GetPBNS(QStringLiteral("OrderType")) : QString());
    const bool readOnly = OrderReadOnly();
    QString originator, recipient;
    if (header->tblOrder().Active()) {
        originator = header->tblOrder().FieldByName(QStringLiteral("ORIGINATOR_code")).AsString().trimmed();
        recipient = header->tblOrder().FieldByName(QStringLiteral("RECIPIENT_CODE")).AsString().trimmed();
    }
    // EnterSubjectDefaults writes into the row, which must be editable by then. A row in insert
    // state already is, so only a browsing one is switched.
    if (!readOnly && body->State() == dsBrowse)
        body->Edit();
    TDataSetAgreementRow row(*body);
    // A read-only order is shown as stored, with no defaults filled in.
    if (!readOnly)
        EnterSubjectDefaults(row, ruble, originator, recipient);
    // The settlement currency is closed to typing for a ruble sale even when the rest of the order
    // can be edited.
    if (QWidget* settle = Control(QStringLiteral("edCurrencySettle")))
        settle->setProperty("readOnly", ruble || readOnly);
    const std::vector<QVariant> parties{originator, recipient};
    const QString narrowed =
        QStringLiteral("select person_code, short_name, fax, post_addr, telephone, name from q_deponents "
                       "where person_code in (:p0, :p1)");
    // The later layout has removed these two controls, so the lookup gives null there and the loop
    // does nothing.
    for (const char* name : {"ceWithCode", "ceDepCode"})
        if (auto* edit = Control<TDBCodeEdit>(Latin_SaleAgreementPages(name)))
            edit->SetBoundLookup(narrowed, parties);
    if (LaterForm()) {
        // The parties and representatives are the document's two participants;
        // a document naming neither offers every participant.
        const QString persons = QStringLiteral("select person_code, short_name, inn, name from persons");
        for (const char* name : {"cePersonWith", "cePersonDep", "ceReprWith", "ceReprDep"})
            if (auto* edit = Control<TDBCodeEdit>(Latin_SaleAgreementPages(name))) {
                if (originator.isEmpty() && recipient.isEmpty())
                    edit->SetBoundLookup(persons, {});
                else
                    edit->SetBoundLookup(persons + QStringLiteral(" where person_code in (:p0, :p1)"), parties);
            }
        // Must be set before the loop below, since RepresentativeChanged returns at once while it
        // is false. It stays false in the first layout, which has none of the controls these
        // handlers serve.
        FLoaded = true;
        for (const char* stem : {"with", "dep"}) {
            ShowPartyLocks(Latin_SaleAgreementPages(stem));
            RepresentativeChanged(Latin_SaleAgreementPages(stem));
        }
    }
}

// A party named by its depositor code gets its INN and name from that code, so both fields are
// locked; without a code they can be typed. For example, a filled dep_deponent_code locks ceInnDep
// and edNameDep, and clearing it opens them again unless the order is read-only.
void TTrzt_Agreement_SellF::ShowPartyLocks(const QString& stem)
{
    const QString prefix = stem == QLatin1String("with") ? QStringLiteral("With") : QStringLiteral("Dep");
    TDataSet* body = ds().DataSet();
    const bool byCode = body && !TDataSetAgreementRow(*body).Value(stem + QStringLiteral("_deponent_code")).isEmpty();
    const bool readOnly = OrderReadOnly();
    // The page's edits lock through their read-only property, which paints them too.
    for (const QString& name : {QStringLiteral("ceInn") + prefix, QStringLiteral("edName") + prefix})
        if (QWidget* control = Control(name))
            control->setProperty("readOnly", byCode || readOnly);
}

// Looks the entered code up in persons and lets PartyCodeChanged put the result into the row. The
// row has to be updated first, because ShowPartyLocks and RepresentativeChanged both read it. An
// unknown code is passed on with no person, which differs from a person whose INN or name is
// blank.
void TTrzt_Agreement_SellF::PartyChanged(const QString& stem)
{
    TDataSet* body = ds().DataSet();
    if (!body || !FLoaded)
        return;
    const QString prefix = stem == QLatin1String("with") ? QStringLiteral("With") : QStringLiteral("Dep");
    auto* edit = Control<TDBCodeEdit>(QStringLiteral("cePerson") + prefix);
    const QString code = edit ? edit->Text().trimmed() : QString();
    std::optional<TFoundPerson> person;
    if (!code.isEmpty()) {
        const QVariant found =
            GetParamRecord(QStringLiteral("select inn, name from persons where person_code = :P0"), {code});
        if (found.isValid()) {
            const QVariantList values = found.toList();
            // QVariantList::value gives an invalid variant for a missing index, so a short record
            // turns into empty strings instead of an out-of-range access.
            person = TFoundPerson{values.value(0).toString().trimmed(), values.value(1).toString().trimmed()};
        }
    }
    TDataSetAgreementRow row(*body);
    PartyCodeChanged(row, stem, code, person, OrderReadOnly(), false);
    ShowPartyLocks(stem);
    RepresentativeChanged(stem);
}

// Finds the counterparty's name by the INN in the row and passes both to the rule function of the
// same name. That call needs its leading colons: without them the name would resolve to this
// method, whose parameters do not fit.
void TTrzt_Agreement_SellF::PartyInnChanged(const QString& stem)
{
    TDataSet* body = ds().DataSet();
    if (!body || !FLoaded)
        return;
    TDataSetAgreementRow row(*body);
    const QString inn = row.Value(stem + QStringLiteral("_inn"));
    // Has no value when the INN is empty or not listed among counterparties, so the rule can tell
    // an unknown INN from one with a blank name.
    std::optional<QString> name;
    if (!inn.isEmpty()) {
        const QVariant found = GetParamValue(
            QStringLiteral("select full_name from trzt_contragents where inn = :P0 and contragent_type = 'C'"), {inn});
        if (found.isValid())
            name = found.toString().trimmed();
    }
    ::PartyInnChanged(row, stem, row.Value(stem + QStringLiteral("_deponent_code")), inn, name, OrderReadOnly());
}

// Collects the representative, the guarantor tick and the name on screen, lets
// UpdateRepresentative work out the new state, and then shows that state on the controls. It runs
// on page entry and after a change of party or representative, so the locks follow the row.
void TTrzt_Agreement_SellF::RepresentativeChanged(const QString& stem)
{
    TDataSet* body = ds().DataSet();
    if (!body || !FLoaded)
        return;
    const QString prefix = stem == QLatin1String("with") ? QStringLiteral("With") : QStringLiteral("Dep");
    auto* guarantor = Control<QCheckBox>(QStringLiteral("cbGuarantor") + prefix);
    auto* reprName = Control<QLineEdit>(QStringLiteral("edReprName") + prefix);
    TDataSetAgreementRow row(*body);
    // The box is not bound to a column. When a stored document is shown, the saved guarantor name
    // stands in for the tick, so the box comes back ticked.
    const bool ticked = guarantor && (guarantor->isChecked() ||
                                      !row.Value(stem + QStringLiteral("_rep_deponent_name")).isEmpty());
    const TRepresentativeState state =
        UpdateRepresentative(row, stem, ticked, reprName ? reprName->text().trimmed() : QString());
    if (guarantor) {
        // Silences the box while the state is painted, so the change is not reported as if the
        // user had made it; the block ends with this scope.
        QSignalBlocker block(guarantor);
        guarantor->setEnabled(state.guarantorEnabled && !OrderReadOnly());
        guarantor->setChecked(state.guarantorTicked);
    }
    // The code, INN and name of the account holder describe one person and are therefore locked or
    // opened together.
    const bool accountLocked = !state.accountEditable || OrderReadOnly();
    for (const QString& name : {QStringLiteral("edAccount") + prefix, QStringLiteral("edAccountInn") + prefix,
                                QStringLiteral("edAccountName") + prefix})
        if (QWidget* edit = Control(name))
            edit->setProperty("readOnly", accountLocked);
}

// Runs only for a click by the user. The box already has its new state by then, so isChecked tells
// ApplyGuarantor whether the guarantor is being added or removed.
void TTrzt_Agreement_SellF::GuarantorClicked(const QString& stem)
{
    TDataSet* body = ds().DataSet();
    if (!body || !FLoaded)
        return;
    const QString prefix = stem == QLatin1String("with") ? QStringLiteral("With") : QStringLiteral("Dep");
    auto* guarantor = Control<QCheckBox>(QStringLiteral("cbGuarantor") + prefix);
    auto* reprName = Control<QLineEdit>(QStringLiteral("edReprName") + prefix);
    TDataSetAgreementRow row(*body);
    ApplyGuarantor(row, stem, guarantor && guarantor->isChecked(), reprName ? reprName->text().trimmed() : QString(),
                   row.Value(stem + QStringLiteral("_represent_code")));
}

// Colours the settlement date without refusing it. The comparison is strict: yesterday turns the
// field red, while today, a later day or an empty date turns it aqua.
void TTrzt_Agreement_SellF::ValueDateLeft()
{
    TDataSet* body = ds().DataSet();
    QWidget* edit = Control(QStringLiteral("edValueDate"));
    if (!body || !edit)
        return;
    const TField& field = body->FieldByName(QStringLiteral("value_date"));
    const bool past = !field.IsNull() && field.AsDateTime().date() < QDate::currentDate();
    edit->setStyleSheet(past ? QStringLiteral("background: red") : QStringLiteral("background: aqua"));
}

// Puts both party codes in the store under their column names when the page is left, so other
// pages sharing the store can see what was entered before the row is saved.
void TTrzt_Agreement_SellF::OnPageExit()
{
    TfrmDescribedPage::OnPageExit();
    TDataSet* body = ds().DataSet();
    if (!body || !body->Active() || !DocParamStore)
        return;
    for (const char* column : {"dep_deponent_code", "with_deponent_code"})
        DocParamStore->SetPBNS(Latin_SaleAgreementPages(column),
                               body->FieldByName(Latin_SaleAgreementPages(column)).AsString().trimmed());
}

void TTrzt_Agreement_SellF::UpdateEdit()
{
    // The row is written by the text page.
}

// Reports only the page's own flag; the state of the shared row is the text page's to report.
bool TTrzt_Agreement_SellF::IsModified()
{
    return Modified;
}

// Left empty because the row belongs to the text page, whose CancelEdit undoes it; cancelling here
// as well would act on another page's data.
void TTrzt_Agreement_SellF::CancelEdit() {}

void TTrzt_Agreement_SellF::CloseData()
{
    // The page's own dataset goes back in first, so that the base class closes this page's data
    // and not the row that the text page is still using.
    ds().SetDataSet(&tblOrder());
    TfrmDescribedPage::CloseData();
}
