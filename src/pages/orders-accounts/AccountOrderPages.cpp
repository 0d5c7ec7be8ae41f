/*
 * Describes seven order pages as constant tables of panels and fields and registers an editor for
 * each. A page table ties a database table to its panels, its fields and, for some pages, a rules
 * object; the second blocking page is written as changes to the first. Registration walks the
 * identifiers, reads each description from the tables and hands it to the page class it needs. The
 * rules objects hold no data: their methods receive the page and give defaults, bind frames, react
 * to edits and cross-check, so what they work on lives in the page's edits and its order row.
 */
#include "pages/orders-accounts/AccountOrderPages.h"

#include "core/data/DBLib.h"
#include "core/data/KVBBatchQuery.h"
#include "core/settings/ParamStores.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/DepAccSec.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/AccountOrderRules.h"
#include "pages/orders-accounts/Order901Page.h"
#include "pages/orders-accounts/OrderTabsPage.h"

#include <QLabel>
#include <QPushButton>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// Pages 02 and 91 use this code as the default depositor. A page without a parameter store yields
// an empty string, so callers need no test of their own.
QString Initiator_AccountOrderPages(const TfrmDescribedPage& page)
{
    return page.DocParamStore ? page.DocParamStore->GetPBNS(QStringLiteral("Initiator")) : QString();
}

// --- 02: a depositor, one of its depo accounts and a basis document ---

class TOrder02Rules final : public IPageRules
{
public:
    // The account lookup offers the accounts of the depositor typed when the
    // user comes to it.
    void ControlEvent(
        TfrmDescribedPage& page, const QString& control, TControlEvent event, TChangeCircumstances) const override
    {
        // Rebuilding the lookup on entry is enough: a depositor changed in the meantime is picked
        // up the next time the user comes to the account edit, with no need to watch the depositor
        // edit itself.
        if (event != TControlEvent::Entered || control != QLatin1String("edDepoAccC"))
            return;
        // The depositor is read from its edit and not from the row, so that the lookup follows
        // what the user sees on the page.
        const QString depositor = page.Control<TDBCodeEdit>(QStringLiteral("edDeponentC"))->Text();
        const TDepositorAccounts accounts = DepositorAccountsLookup(depositor);
        auto* edit = page.Control<TDBCodeEdit>(QStringLiteral("edDepoAccC"));
        // The list element fills the :p0 parameter of the query, so the typed code is passed as a
        // value and needs no quoting. An empty depositor is bound in the same way, as an empty
        // string.
        edit->SetBoundLookup(accounts.sql, {depositor});
        // The caption names the depositor, so it must be renewed together with the query: after a
        // change from 100 to 200 the dialog reads "Счета депонента 200".
        edit->CaptionDialog = accounts.caption;
    }

    void PageEntered(TfrmDescribedPage& page) const override
    {
        // The initiator of the order is taken as its depositor. The default is set on entering the
        // page and not on opening the body, so it uses the parameter store as it stands at that
        // moment.
        page.SetFieldDefault(QStringLiteral("DEPONENT_C"), Initiator_AccountOrderPages(page));
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        // The account edit goes through the same check as the account edits inside the frames of
        // pages 91 and 84_2; a change to that check reaches all three pages.
        CheckDepoAccountEdit(page.Control(QStringLiteral("edDepoAccC")));
    }
};

// The page table keeps the address of this object, so it must live as long as the table. Without
// fields of its own, a single instance can serve several open pages.
const TOrder02Rules kOrder02Rules;

// A panel without a parent is a root; the others hang on the named parent and are placed by their
// order among its children. Orders go in steps of ten, which leaves room to put a panel between
// two others without renumbering.
const TPanelDesc kOrder02Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnDeponent", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnAccount", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnDocument", .kind = Row, .parent = "pnMain", .order = 40},
};

// The account field has no query here because TOrder02Rules supplies one when the edit is entered.
// The basis field uses BASE both as code and as name, so a name edit would repeat the code and is
// hidden; its case is kept because it holds free text and not a code.
const TFieldDesc kOrder02Fields[] = {
    {.name = "edDeponentC", .column = "DEPONENT_C", .caption = "Депонент/\r\nМесто хранения", .kind = Code,
     .panel = "pnDeponent", .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Инвесторы", .sql = "select person_code, short_name\nfrom q_clients",
     .nameEdit = "edDeponentName"},
    {.name = "edDepoAccC", .column = "DEPO_ACC_C", .caption = "Номер счета депо", .kind = Code, .panel = "pnAccount",
     .order = 10, .length = 12, .codeField = "ACCOUNT_CODE", .nameField = "ACCOUNT_CODE",
     .dialogCaption = "Счета депонента", .hideName = true},
    {.name = "edBase", .column = "BASE_ON", .caption = "Основание", .kind = Code, .panel = "pnBase", .order = 10,
     .length = 254, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания ",
     .sql = "select Base from bases", .keepCase = true, .hideName = true},
    {.name = "edContractN", .column = "CONTRACT_N", .caption = "Номер документа", .kind = Text, .panel = "pnDocument",
     .order = 10, .length = 16},
    {.name = "edContractD", .column = "CONTRACT_D", .caption = "Дата документа", .kind = Date, .panel = "pnDocument",
     .order = 20},
};

// The rules find the edits by the names in the field array, so renaming edDeponentC or edDepoAccC
// there means changing TOrder02Rules as well.
const TPageTable kOrder02_1{
    .id = "02_1", .table = "order02", .panels = kOrder02Panels, .fields = kOrder02Fields, .rules = &kOrder02Rules};

// --- 04: the questionnaire of a trading or clearing system's participant ---

QWidget* MakeOrder04Choice(QWidget* parent)
{
    // The data set is null because the widget is made before there is a body to bind; the maker
    // fixes the column name alone. This is also why the rgChange field names no column in the
    // table.
    auto* group = new TDBRadioGroup(parent);
    group->SetDataSource(nullptr, QStringLiteral("change"));
    // Captions and stored values pair up by position: the first choice, a new questionnaire, is
    // stored as "1" and the second, a change, as "0". Reordering one list without the other would
    // swap the meaning of saved orders.
    group->SetItems({QStringLiteral("Новая анкета участника"), QStringLiteral("Изменение анкеты участника")},
        {QStringLiteral("1"), QStringLiteral("0")});
    return group;
}

// The group box holds a single column panel, and the rows of the questionnaire hang on that column
// and not on the group, so they stack under one another by their order.
const TPanelDesc kOrder04Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnChoice", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnSystem", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnPerson", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "gbAnket", .kind = Group, .caption = "Анкета участника ТС", .parent = "pnMain", .order = 40},
    {.name = "pnAnket", .kind = Column, .parent = "gbAnket", .order = 10},
    {.name = "pnAnketName", .kind = Row, .parent = "pnAnket", .order = 10},
    {.name = "pnAnketAddress", .kind = Row, .parent = "pnAnket", .order = 20},
    {.name = "pnAnketContacts", .kind = Row, .parent = "pnAnket", .order = 30},
    {.name = "pnAnketService", .kind = Row, .parent = "pnAnket", .order = 40},
};

// Each code edit with a nameEdit shows the looked-up name in a second control, so that name must
// be unique on the page too. The system and the person are looked up by the same query, yet they
// are stored apart, in trsys_code and person_c.
const TFieldDesc kOrder04Fields[] = {
    {.name = "rgChange", .kind = Frame, .panel = "pnChoice", .order = 10, .make = MakeOrder04Choice},
    {.name = "edTrsysCode", .column = "trsys_code", .caption = "Код Торговой/\r\nКлиринговой системы", .kind = Code,
     .panel = "pnSystem", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Депоненты", .sql = "select * from q_deponents", .codeCaption = "Депозитарный код",
     .nameEdit = "edTrsysName"},
    {.name = "edParticC", .column = "partic_c", .caption = "Код участника", .kind = Text, .panel = "pnSystem",
     .order = 20, .length = 35},
    {.name = "edPersonC", .column = "person_c", .caption = "Код анкеты", .kind = Code, .panel = "pnPerson", .order = 10,
     .length = 12, .codeField = "person_code", .nameField = "short_name", .dialogCaption = "Депоненты",
     .sql = "select * from q_deponents", .codeCaption = "Депозитарный код", .nameEdit = "edPersonName"},
    {.name = "edNparticC", .column = "npartic_c", .caption = "Код участника ТС", .kind = Text, .panel = "pnAnketName",
     .order = 10, .length = 35},
    {.name = "edName", .column = "name", .caption = "Наименование", .kind = Text, .panel = "pnAnketName", .order = 20,
     .span = 2, .length = 254},
    {.name = "edInn", .column = "inn", .caption = "Код ИНН", .kind = Text, .panel = "pnAnketName", .order = 30,
     .length = 12},
    {.name = "edJuryAddr", .column = "jury_addr", .caption = "Юридический адрес", .kind = Text,
     .panel = "pnAnketAddress", .order = 10, .length = 254},
    {.name = "edPostAddr", .column = "post_addr", .caption = "Почтовый адрес", .kind = Text, .panel = "pnAnketAddress",
     .order = 20, .length = 254},
    {.name = "edTelephone", .column = "telephone", .caption = "Телефон", .kind = Text, .panel = "pnAnketContacts",
     .order = 10, .length = 50},
    {.name = "edFax", .column = "fax", .caption = "Факс", .kind = Text, .panel = "pnAnketContacts", .order = 20,
     .length = 50},
    {.name = "edSwift", .column = "swift", .caption = "Swift", .kind = Text, .panel = "pnAnketContacts", .order = 30,
     .length = 11},
    {.name = "edEMail", .column = "e_mail", .caption = "Электронная почта", .kind = Text, .panel = "pnAnketContacts",
     .order = 40, .length = 100},
    {.name = "edServPlace", .column = "serv_place", .caption = "Место обслуживания", .kind = Code,
     .panel = "pnAnketService", .order = 10, .length = 1, .codeField = "servplace", .nameField = "description",
     .dialogCaption = "Места обслуживания", .sql = "select * from o_serv_place",
     .codeCaption = "Код места обслуживания", .nameEdit = "edServPlaceName"},
    {.name = "edStatus", .column = "status", .caption = "Ограничение", .kind = Code, .panel = "pnAnketService",
     .order = 20, .length = 1, .codeField = "status", .nameField = "description", .dialogCaption = "Ограничения",
     .sql = "select * from o_status", .nameEdit = "edStatusName"},
};

// This page has no rules object: its behaviour comes from the description alone, with no
// cross-check or default set in this file.
const TPageTable kOrder04_1{.id = "04_1", .table = "order04", .panels = kOrder04Panels, .fields = kOrder04Fields};

// --- 91: the trustee's depo account and section, with a basis ---

QWidget* MakeOrder91Account(QWidget* parent)
{
    // The frame holds three edits in one control. This SetDataSet call takes the kind of depositor
    // and the captions; the call in BindAccountFrame_AccountOrderPages, which takes the order
    // table, does the binding.
    auto* frame = new TfrmDepAccSec(parent);
    frame->SetDataSet(
        dasEntrustor, QStringLiteral("Депонента"), QStringLiteral("Счет депо"), QStringLiteral("Раздел счета депо"));
    // The column names are fixed here, while the data set stays null until the body is opened. The
    // names must match the columns of the order table, since the later binding is given the table
    // and no columns.
    frame->ceDeponent->SetDataSource(nullptr, QStringLiteral("DEPONENT_C"));
    frame->ceAccount->SetDataSource(nullptr, QStringLiteral("DEPO_ACC_C"));
    frame->ceSection->SetDataSource(nullptr, QStringLiteral("SECTION_CO"));
    return frame;
}

// The frame binds its edits to the body it is given.
void BindAccountFrame_AccountOrderPages(TfrmDescribedPage& page)
{
    // Page 84 shares its rules between two versions and the first has no such frame, so a missing
    // control is passed over and not treated as an error.
    if (auto* frame = page.Control<TfrmDepAccSec>(QStringLiteral("frmDepAccSec")))
        frame->SetDataSet(&page.tblOrder());
}

class TOrder91Rules final : public IPageRules
{
public:
    // The binding belongs to the opening of the body because the maker runs without a page and so
    // has no order table to give the frame.
    void BodyOpened(TfrmDescribedPage& page) const override { BindAccountFrame_AccountOrderPages(page); }

    void PageEntered(TfrmDescribedPage& page) const override
    {
        // The default goes to the row's column and not to an edit: the depositor edit sits inside
        // the frame and has no entry of its own among the described fields.
        page.SetFieldDefault(QStringLiteral("DEPONENT_C"), Initiator_AccountOrderPages(page));
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        // The account edit is reached through the frame for the same reason: the description knows
        // the frame's name and not the names of the edits inside it. The frame is used without a
        // null test, so the field frmDepAccSec must stay in kOrder91Fields.
        CheckDepoAccountEdit(page.Control<TfrmDepAccSec>(QStringLiteral("frmDepAccSec"))->ceAccount);
    }
};

const TOrder91Rules kOrder91Rules;

// The frame goes straight into pnMain with order 10, and pnBase takes 20 to come below it; fields
// and child panels of one parent share a single sequence.
const TPanelDesc kOrder91Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 20},
};

// Only the basis names a column here. The depositor, account and section columns are given by
// MakeOrder91Account, so a change of the order91 table has to be followed in both places.
const TFieldDesc kOrder91Fields[] = {
    {.name = "frmDepAccSec", .kind = Frame, .panel = "pnMain", .order = 10, .make = MakeOrder91Account},
    {.name = "edBase", .column = "BASE_ON", .caption = "Основание", .kind = Code, .panel = "pnBase", .order = 10,
     .length = 254, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания",
     .sql = "select BASE\nfrom bases", .keepCase = true, .hideName = true},
};

const TPageTable kOrder91_1{
    .id = "91_1", .table = "order91", .panels = kOrder91Panels, .fields = kOrder91Fields, .rules = &kOrder91Rules};

// --- 70: the cancelling of an earlier order ---

const TPanelDesc kOrder70Panels[] = {
    {.name = "gbUndo", .kind = Group, .caption = "Прошу отменить поручение депо", .order = 10},
    {.name = "pnUndo", .kind = Column, .parent = "gbUndo", .order = 10},
    {.name = "pnOutgoing", .kind = Row, .parent = "pnUndo", .order = 10},
    {.name = "pnType", .kind = Row, .parent = "pnUndo", .order = 20},
    {.name = "pnRegistration", .kind = Row, .parent = "pnUndo", .order = 30},
    {.name = "pnBase", .kind = Row, .parent = "pnUndo", .order = 40},
};

// The lookup of the cancelled operation joins the order types with their names and offers the
// active types alone; "order by 1" sorts them by the type code, the first selected column. The
// registration number is marked as painted, which concerns its look, and kOrder70_1 names no rules
// object that would check it.
const TFieldDesc kOrder70Fields[] = {
    {.name = "edContrDId", .column = "CONTR_D_ID", .caption = "Исходящий №", .kind = Text, .panel = "pnOutgoing",
     .order = 10, .length = 16},
    {.name = "edCreateDate", .column = "CREATEDATE", .caption = "от", .kind = Date, .panel = "pnOutgoing", .order = 20},
    {.name = "edUndoType", .column = "UNDO_TYPE", .caption = "Код операции", .kind = Code, .panel = "pnType",
     .order = 10, .length = 8, .codeField = "order_type_id", .nameField = "order_name",
     .dialogCaption = "Тип отменяемой операции",
     .sql = "select od.order_type_id AS order_type_id, oc.order_name AS order_name\n"
            "from order_codes oc,  order_descriptors od\n"
            "where od.isactive = 'Y'\n"
            "  and (od.order_type_id = oc.order_type_id)\n"
            "order by 1",
     .codeCaption = "Код операции", .nameEdit = "memUndoTypeName"},
    {.name = "edUndoRegN", .column = "UNDO_REG_N", .caption = "Рег. номер \r\nпоручения", .kind = Text,
     .panel = "pnRegistration", .order = 10, .length = 16, .required = TRequired::Painted},
    {.name = "edUndoDate", .column = "UNDO_DATE", .caption = "Дата приёма \r\nпоручения", .kind = Date,
     .panel = "pnRegistration", .order = 20},
    {.name = "edBase", .column = "BASE_ON", .caption = "Основание:", .kind = Code, .panel = "pnBase", .order = 10,
     .length = 120, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания",
     .sql = "select Base from bases", .keepCase = true, .hideName = true},
};

const TPageTable kOrder70_1{.id = "70_1", .table = "order70", .panels = kOrder70Panels, .fields = kOrder70Fields};

// --- 84: blocking the operations on an account, its new sections or a section
// ---

constexpr const char* kPermitSql_AccountOrderPages = "select field_value, display_value\nfrom display_values\nwhere "
                                                     "group_id='permit_oper'";
// Codes and reasons come from different sources: the codes from the permit_oper group of
// display_values, the reasons from o_permit_oper. The reason edits store the code found in the
// permit_oper column of the second source.
constexpr const char* kReasonSql_AccountOrderPages = "select permit_oper, description\nfrom o_permit_oper";

// The three blocking codes with their reasons, in the order the check weighs
// them.
struct TBlocking
{
    // Name of the edit with the blocking code; it is compared with the name given in a change
    // event and used to read the typed text.
    const char* code;
    // Column of the order row with the same code, used for defaults and whenever the row and not
    // the edit is to be read.
    const char* codeColumn;
    // Name of the edit with the reason, which is enabled, required or emptied according to the
    // code.
    const char* reason;
};
// Account, new sections, section: the order decides which empty reason is reported first. Both
// versions of the page use these control and column names, so a rename has to be made here and in
// both field arrays.
const TBlocking kBlockings[] = {
    {"edPermitOperDa", "permit_oper_da", "edRuleCodeDa"},
    {"edPermitOperNs", "permit_oper_ns", "edRuleCodeNs"},
    {"edPermitOper", "permit_oper", "edRuleCode"},
};

QString RequiredText_AccountOrderPages(const QString& caption)
{
    return QStringLiteral("Обязательное поле '%1' должно быть заполнено").arg(caption);
}

class TOrder84Rules final : public IPageRules
{
public:
    // Each blocking code that may take a default takes the first of its list.
    void Defaulted(TfrmDescribedPage& page) const override
    {
        // The query reads the same group as the lookup of the code edits, so the default is one of
        // the values offered there. Sorting before the limit makes the choice definite: of "0",
        // "1" and "2" it takes "0".
        const QString first = GetValue(QStringLiteral("select field_value from display_values where "
                                                      "group_id = 'permit_oper' "
                                                      "order by field_value limit 1"))
                                  .toString();
        // An empty list gives an empty string, and the columns are then left without a default.
        if (first.isEmpty())
            return;
        for (const TBlocking& blocking : kBlockings)
            page.SetFieldDefault(QString::fromLatin1(blocking.codeColumn), first);
    }

    void BodyOpened(TfrmDescribedPage& page) const override
    {
        BindAccountFrame_AccountOrderPages(page);
        // The row is the source at this point, since no edit has just been changed by the user.
        // This call brings colours and reason edits in line with the order that was opened.
        CheckRequiredBasedOff(page, false);
    }

    void ControlEvent(
        TfrmDescribedPage& page, const QString& control, TControlEvent event, TChangeCircumstances) const override
    {
        // Changes that come while the body is being opened do not stem from the user; BodyOpened
        // does the whole check once from the row, so reacting to each of them would be wasted and
        // could see a half-filled page.
        if (event != TControlEvent::Changed || page.OpeningBody())
            return;
        // Whichever code changed, all three are weighed again, because the basis of the lifted
        // blocking depends on them together. If two codes are "2" and one becomes "1", the basis
        // stays required on account of the other.
        for (const TBlocking& blocking : kBlockings)
            if (control == QLatin1String(blocking.code))
                CheckRequiredBasedOff(page, true);
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        // The first version has neither the basis edits nor the account frame, so everything below
        // is for the second version. The frame is used without a null test at the end, which
        // relies on both being added by the same field array.
        if (!LiftsBasis(page))
            return;
        // Codes are read from the row here, while number, date and reasons are read from their
        // edits. With codes "1", "" and "2" the lifted basis is asked for, then the reasons for
        // the account and for the section; the empty code asks for nothing.
        if (LiftsBlocking(Codes(page, false))) {
            if (Text(page, "edDocNoOff").isEmpty())
                page.AddError(RequiredText_AccountOrderPages(QStringLiteral("Номер основания снимаемой блокировки")),
                    page.Control(QStringLiteral("edDocNoOff")));
            if (Text(page, "edDocDtOff").isEmpty())
                page.AddError(RequiredText_AccountOrderPages(QStringLiteral("Дата основания снимаемой блокировки")),
                    page.Control(QStringLiteral("edDocDtOff")));
        }
        // One empty reason a run: the next run names the next.
        for (const TBlocking& blocking : kBlockings) {
            if (BlockingReason(Code(page, blocking, false)).required && Text(page, blocking.reason).isEmpty()) {
                page.AddError(RequiredText_AccountOrderPages(QStringLiteral("Причина блокировки")),
                    page.Control(QString::fromLatin1(blocking.reason)));
                // Number and date are reported together, but the reasons stop at the first empty
                // one. With both the account's and the section's reason missing, the user first
                // sees the account's and, once it is filled, the section's.
                break;
            }
        }
        CheckDepoAccountEdit(page.Control<TfrmDepAccSec>(QStringLiteral("frmDepAccSec"))->ceAccount);
    }

private:
    // The second version asks for the lifted blocking's basis and weighs the
    // reasons.
    static bool LiftsBasis(const TfrmDescribedPage& page) { return page.Has(QStringLiteral("edDocNoOff")); }

    static QString Field(const TfrmDescribedPage& page, const char* column)
    {
        // A closed table has no current row to read, so it gives an empty string, which
        // BlockingReason and LiftsBlocking treat as a code without a reason.
        return page.tblOrder().Active() ? page.tblOrder().FieldByName(QString::fromLatin1(column)).AsString()
                                        : QString();
    }

    static QString Text(const TfrmDescribedPage& page, const char* control)
    {
        // Trimming makes an entry of blanks count as empty, so spaces do not satisfy a required
        // field, and a code typed with a stray blank is still recognised.
        return GetTextFromComponent(page.Control(QString::fromLatin1(control))).trimmed();
    }

    // Only a body the user edits loses a reason: opening an order keeps what it holds.
    static bool BodyBeingEdited(const TfrmDescribedPage& page)
    {
        const TDataSetState state = page.tblOrder().State();
        // Both conditions are needed: the right to edit says nothing about whether an edit has
        // begun, and a row merely browsed must keep its reason even if its code calls for
        // clearing.
        return page.CanEditBody() && (state == dsEdit || state == dsInsert);
    }

    // A blocking code: as its edit shows it when the edit tells its change
    // (the typed code is not yet in the row), else as the row holds it.
    static QString Code(const TfrmDescribedPage& page, const TBlocking& blocking, bool typed)
    {
        return typed && page.Has(QString::fromLatin1(blocking.code)) ? Text(page, blocking.code)
                                                                     : Field(page, blocking.codeColumn);
    }

    static QStringList Codes(const TfrmDescribedPage& page, bool typed)
    {
        // The list has one entry for each blocking, empty codes included, in the order of
        // kBlockings.
        QStringList codes;
        for (const TBlocking& blocking : kBlockings)
            codes << Code(page, blocking, typed);
        return codes;
    }

    // The lifted blocking's basis and the reasons follow the three codes.
    static void CheckRequiredBasedOff(TfrmDescribedPage& page, bool typed)
    {
        if (!LiftsBasis(page))
            return;
        // The number and date are coloured before the read-only test, so a viewed order also shows
        // which fields its codes require.
        const bool lifted = LiftsBlocking(Codes(page, typed));
        SetRequiredColor(page.Control(QStringLiteral("edDocNoOff")), lifted);
        SetRequiredColor(page.Control(QStringLiteral("edDocDtOff")), lifted);
        // In a read-only order the reason edits are left as the page has set them; going on would
        // enable them for codes "1" and "2".
        if (page.OrderReadOnly())
            return;
        for (const TBlocking& blocking : kBlockings) {
            const TBlockingReason reason = BlockingReason(Code(page, blocking, typed));
            // The last argument carries the emptying of the edit. For code "1" the reason is
            // enabled, required and kept; for "0" it is disabled and not required, and it is
            // emptied if the row is being edited.
            SetControlEnabled(page.Control(QString::fromLatin1(blocking.reason)), reason.enabled, reason.required,
                false, reason.cleared && BodyBeingEdited(page));
        }
    }
};

const TOrder84Rules kOrder84Rules;

QWidget* MakeAccTypesButton(QWidget* parent)
{
    // This maker and those below set only caption and parent; the button is known to the page
    // under the name its field entry gives it. The first three buttons appear on pages 84 and
    // 90/1, the other three on 90/1 alone.
    return new QPushButton(QStringLiteral("Типы счетов"), parent);
}
QWidget* MakeSecTypesButton(QWidget* parent)
{
    return new QPushButton(QStringLiteral("Типы разделов"), parent);
}
QWidget* MakeDeponentsButton(QWidget* parent)
{
    return new QPushButton(QStringLiteral("Депоненты"), parent);
}
QWidget* MakeAccCodesButton(QWidget* parent)
{
    return new QPushButton(QStringLiteral("Коды счетов"), parent);
}
QWidget* MakeSecCodesButton(QWidget* parent)
{
    return new QPushButton(QStringLiteral("Коды разделов"), parent);
}
QWidget* MakeDepositsButton(QWidget* parent)
{
    return new QPushButton(QStringLiteral("Депозитарии"), parent);
}

TFieldDesc PermitCode_AccountOrderPages(
    const char* name, const char* nameEdit, const char* column, const char* caption, const char* panel, int length)
{
    // Both versions share this shape and differ in the length: three characters in the first, one
    // in the second. Order 10 puts the code before its reason, which has 20 in the same row.
    return {.name = name,
        .column = column,
        .caption = caption,
        .kind = Code,
        .panel = panel,
        .order = 10,
        .length = length,
        .codeField = "field_value",
        .nameField = "display_value",
        .dialogCaption = "Блокировать счет",
        .sql = kPermitSql_AccountOrderPages,
        .nameEdit = nameEdit};
}

TFieldDesc Reason_AccountOrderPages(
    const char* name, const char* nameEdit, const char* column, const char* caption, const char* panel)
{
    // The reason's edit name must equal the reason entry in kBlockings, or the rules will not find
    // it.
    return {.name = name,
        .column = column,
        .caption = caption,
        .kind = Code,
        .panel = panel,
        .order = 20,
        .length = 12,
        .codeField = "permit_oper",
        .nameField = "description",
        .dialogCaption = "Причины блокировок",
        .sql = kReasonSql_AccountOrderPages,
        .nameEdit = nameEdit};
}

// The numbers jump from 50 to 70 before the buttons; the second version places its two basis
// groups in that gap.
const TPanelDesc kOrder84Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnAccount", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnAccountBlocking", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnSectionsBlocking", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnSection", .kind = Row, .parent = "pnMain", .order = 40},
    {.name = "pnSectionBlocking", .kind = Row, .parent = "pnMain", .order = 50},
    {.name = "pnButtons", .kind = Row, .parent = "pnMain", .order = 70},
};

// The section is a plain text edit in both versions, as the second one does not remove it. In the
// first version the account is plain text as well, so no depositor is shown there.
const TFieldDesc kOrder84Fields[] = {
    {.name = "edDepoAccC", .column = "depo_acc_c", .caption = "Счет депо", .kind = Text, .panel = "pnAccount",
     .order = 10, .length = 12},
    PermitCode_AccountOrderPages(
        "edPermitOperDa", "edPermitOperDaName", "permit_oper_da", "Блокировать счет", "pnAccountBlocking", 3),
    Reason_AccountOrderPages(
        "edRuleCodeDa", "edRuleCodeDaName", "rule_code_da", "Причина блокировки счета", "pnAccountBlocking"),
    PermitCode_AccountOrderPages(
        "edPermitOperNs", "edPermitOperNsName", "permit_oper_ns", "Блокировать новые разделы", "pnSectionsBlocking", 3),
    Reason_AccountOrderPages(
        "edRuleCodeNs", "edRuleCodeNsName", "rule_code_ns", "Причина блокировки \r\nновых разделов", "pnSectionsBlocking"),
    {.name = "edSecC", .column = "sec_c", .caption = "Раздел счета депо", .kind = Text, .panel = "pnSection",
     .order = 10, .length = 17},
    PermitCode_AccountOrderPages(
        "edPermitOper", "edPermitOperName", "permit_oper", "Блокировать раздел", "pnSectionBlocking", 3),
    Reason_AccountOrderPages(
        "edRuleCode", "edRuleCodeName", "rule_code", "Причина блокировки раздела", "pnSectionBlocking"),
    {.name = "btAccTypes", .kind = Frame, .panel = "pnButtons", .order = 10, .make = MakeAccTypesButton},
    {.name = "btSecTypes", .kind = Frame, .panel = "pnButtons", .order = 20, .make = MakeSecTypesButton},
    {.name = "btDeponents", .kind = Frame, .panel = "pnButtons", .order = 30, .make = MakeDeponentsButton},
};

// The second version: one-character codes, the depositor with the account,
// and the bases of the blocking and of the blocking it lifts.
QWidget* MakeOrder84Account(QWidget* parent)
{
    auto* frame = new TfrmDepAccSec(parent);
    // The columns differ from page 91: the depositor is kept in person_c here. The binding to the
    // order table again waits for BodyOpened.
    frame->ceDeponent->SetDataSource(nullptr, QStringLiteral("person_c"));
    frame->ceAccount->SetDataSource(nullptr, QStringLiteral("depo_acc_c"));
    // The section part of the frame is hidden because the inherited edSecC already edits the
    // section; showing both would give two edits for one value.
    frame->lbSec->hide();
    frame->ceSection->hide();
    return frame;
}

// The groups hang on pnMain of the base page and, with orders 60 and 65, come after the section's
// blocking (50) and before the buttons (70).
const TPanelDesc kOrder84_2Panels[] = {
    {.name = "gbBase", .kind = Group, .caption = " Основание ", .parent = "pnMain", .order = 60},
    {.name = "gbBaseOff", .kind = Group, .caption = " Основание снимаемой блокировки ", .parent = "pnMain",
     .order = 65},
};

// The code edits return under their old names with a length of one, so kBlockings fits both
// versions. The reason edits are not repeated, as they are kept from the base. The presence of
// edDocNoOff is what tells the rules that they face the second version, so it must not be renamed
// or dropped alone.
const TFieldDesc kOrder84_2Fields[] = {
    {.name = "frmDepAccSec", .kind = Frame, .panel = "pnAccount", .order = 10, .make = MakeOrder84Account},
    PermitCode_AccountOrderPages(
        "edPermitOperDa", "edPermitOperDaName", "permit_oper_da", "Блокировать счет", "pnAccountBlocking", 1),
    PermitCode_AccountOrderPages(
        "edPermitOperNs", "edPermitOperNsName", "permit_oper_ns", "Блокировать новые разделы", "pnSectionsBlocking", 1),
    PermitCode_AccountOrderPages(
        "edPermitOper", "edPermitOperName", "permit_oper", "Блокировать раздел", "pnSectionBlocking", 1),
    {.name = "edBasedOn", .column = "based_on", .caption = "Наименование основания ", .kind = Text, .panel = "gbBase",
     .order = 10, .length = 254},
    {.name = "edDocNo", .column = "doc_no", .caption = "Номер", .kind = Text, .panel = "gbBase", .order = 20,
     .length = 35},
    {.name = "edDocDate", .column = "doc_date", .caption = "Дата ", .kind = Date, .panel = "gbBase", .order = 30},
    {.name = "edDocNoOff", .column = "doc_no_off", .caption = "Номер", .kind = Text, .panel = "gbBaseOff", .order = 10,
     .length = 35},
    {.name = "edDocDtOff", .column = "doc_dt_off", .caption = "Дата ", .kind = Date, .panel = "gbBaseOff", .order = 20},
};

// These are the base's fields that the second version replaces: the account edit gives way to the
// frame in the same panel, and the three codes to their one-character forms.
const TDescChange kOrder84_2Changes[] = {
    {.kind = TChangeKind::Remove, .name = "edDepoAccC"},
    {.kind = TChangeKind::Remove, .name = "edPermitOperDa"},
    {.kind = TChangeKind::Remove, .name = "edPermitOperNs"},
    {.kind = TChangeKind::Remove, .name = "edPermitOper"},
};

const TPageTable kOrder84_1{
    .id = "84_1", .table = "order84", .panels = kOrder84Panels, .fields = kOrder84Fields, .rules = &kOrder84Rules};
// Table and rules are left out here and rest with the base 84_1, so a change to the base's table,
// panels or rules touches this page as well.
const TPageTable kOrder84_2{
    .id = "84_2", .base = "84_1", .panels = kOrder84_2Panels, .fields = kOrder84_2Fields, .changes = kOrder84_2Changes};

// --- 90/1: where sections are opened, for the listed kinds and codes ---

QWidget* MakeOpenSections(QWidget* parent)
{
    auto* group = new TDBRadioGroup(parent);
    group->setTitle(QStringLiteral("Открывать разделы"));
    group->SetDataSource(nullptr, QStringLiteral("open_sections"));
    // Captions and values pair up by position. Value "2", the sub-depositories, is the one
    // ListsDepositories tests for, so it has to stay the same in both places.
    group->SetItems({QStringLiteral("КВБ"), QStringLiteral("Субдепозитарии"), QStringLiteral("Везде")},
        {QStringLiteral("1"), QStringLiteral("2"), kOpenEverywhere});
    return group;
}

const TPanelDesc kOrder901Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnOpen", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnButtons", .kind = Row, .parent = "pnMain", .order = 30},
};

// The default "3" repeats kOpenEverywhere as a literal: a new order starts with sections opened
// everywhere. If the constant changes, this value must follow.
const TFieldDesc kOrder901Fields[] = {
    {.name = "edBasedOn", .column = "BASED_ON", .caption = "Основание", .kind = Code, .panel = "pnBase", .order = 10,
     .length = 120, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания",
     .sql = "select Base from bases", .keepCase = true, .hideName = true},
    // Bound by its maker; the column gives the new order its choice.
    {.name = "rgOpenSections", .column = "open_sections", .kind = Frame, .panel = "pnOpen", .order = 10,
     .make = MakeOpenSections, .defaultValue = "3"},
    {.name = "btAccTypes", .kind = Frame, .panel = "pnButtons", .order = 10, .make = MakeAccTypesButton},
    {.name = "btSecTypes", .kind = Frame, .panel = "pnButtons", .order = 20, .make = MakeSecTypesButton},
    {.name = "btDeponents", .kind = Frame, .panel = "pnButtons", .order = 30, .make = MakeDeponentsButton},
    {.name = "btAccCodes", .kind = Frame, .panel = "pnButtons", .order = 40, .make = MakeAccCodesButton},
    {.name = "btSecCodes", .kind = Frame, .panel = "pnButtons", .order = 50, .make = MakeSecCodesButton},
    {.name = "btDeposits", .kind = Frame, .panel = "pnButtons", .order = 60, .make = MakeDepositsButton},
};

const TPageTable kOrder901_1{.id = "90_1_1", .table = "order901", .panels = kOrder901Panels, .fields = kOrder901Fields};

// A page has to be listed here to be found by its identifier. 84_1 must stay even if it were no
// longer registered, because 84_2 is built on it.
const TPageTable* const kAccountOrderTables[]
    = {&kOrder02_1, &kOrder04_1, &kOrder91_1, &kOrder70_1, &kOrder84_1, &kOrder84_2, &kOrder901_1};

} // namespace

std::span<const TPageTable* const> AccountOrderPageTables()
{
    return kAccountOrderTables;
}

const QStringList& AccountOrderPageIds()
{
    // These identifiers repeat those of the tables, so a new page needs an entry in both lists:
    // one that stands in the tables alone is not registered. The list is built at the first call
    // and shared afterwards, which makes returning a reference possible.
    static const QStringList ids{QStringLiteral("02_1"), QStringLiteral("04_1"), QStringLiteral("91_1"),
        QStringLiteral("70_1"), QStringLiteral("84_1"), QStringLiteral("84_2"), QStringLiteral("90_1_1")};
    return ids;
}

TPageDescription AccountOrderDescription(const QString& id)
{
    // The whole set of tables is passed and not just the one wanted, since a description such as
    // 84_2 refers to another by its base.
    return ReadPageDescription(AccountOrderPageTables(), id);
}

void RegisterAccountOrderPages(TOrderEditorFactory& registry)
{
    for (const QString& id : AccountOrderPageIds()) {
        const TPageDescription description = AccountOrderDescription(id);
        // The prefix takes in both versions of the blocking order, and any later "84_" identifier
        // would also get the tabs page. Page 90/1 is matched in full, and the rest use the default
        // page class.
        if (id.startsWith(QLatin1String("84_")))
            registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrderTabsPage>(description));
        else if (id == QLatin1String("90_1_1"))
            registry.RegisterEditorOnce(id, DescribedPageClass<TfrmOrder901Page>(description));
        else
            registry.RegisterEditorOnce(id, DescribedPageClass(description));
    }
}
