#include "pages/orders-accounts/AccountOrderPages.h"

#include "core/settings/ParamStores.h"
#include "editing/checks/FieldChecks.h"
#include "editing/controls/CodeEdit.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/DepAccSec.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "pages/orders-accounts/AccountOrderRules.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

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
    void ControlEvent(TfrmDescribedPage& page, const QString& control, TControlEvent event,
                      TChangeCircumstances) const override
    {
        if (event != TControlEvent::Entered || control != QLatin1String("edDepoAccC"))
            return;
        const QString depositor = page.Control<TDBCodeEdit>(QStringLiteral("edDeponentC"))->Text();
        const TDepositorAccounts accounts = DepositorAccountsLookup(depositor);
        auto* edit = page.Control<TDBCodeEdit>(QStringLiteral("edDepoAccC"));
        edit->SetBoundLookup(accounts.sql, {depositor});
        edit->CaptionDialog = accounts.caption;
    }

    void PageEntered(TfrmDescribedPage& page) const override
    {
        page.SetFieldDefault(QStringLiteral("DEPONENT_C"), Initiator_AccountOrderPages(page));
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        CheckDepoAccountEdit(page.Control(QStringLiteral("edDepoAccC")));
    }
};

const TOrder02Rules kOrder02Rules;

const TPanelDesc kOrder02Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnDeponent", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "pnAccount", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "pnDocument", .kind = Row, .parent = "pnMain", .order = 40},
};

const TFieldDesc kOrder02Fields[] = {
    {.name = "edDeponentC", .column = "DEPONENT_C", .caption = "Депонент/\r\nМесто хранения", .kind = Code,
     .panel = "pnDeponent", .order = 10, .length = 12, .codeField = "PERSON_CODE", .nameField = "SHORT_NAME",
     .dialogCaption = "Инвесторы", .sql = "select person_code, short_name\nfrom q_clients",
     .nameEdit = "edDeponentName"},
    {.name = "edDepoAccC", .column = "DEPO_ACC_C", .caption = "Номер счета депо", .kind = Code,
     .panel = "pnAccount", .order = 10, .length = 12, .codeField = "ACCOUNT_CODE", .nameField = "ACCOUNT_CODE",
     .dialogCaption = "Счета депонента", .hideName = true},
    {.name = "edBase", .column = "BASE_ON", .caption = "Основание", .kind = Code, .panel = "pnBase", .order = 10,
     .length = 254, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания ",
     .sql = "select Base from bases", .keepCase = true, .hideName = true},
    {.name = "edContractN", .column = "CONTRACT_N", .caption = "Номер документа", .kind = Text,
     .panel = "pnDocument", .order = 10, .length = 16},
    {.name = "edContractD", .column = "CONTRACT_D", .caption = "Дата документа", .kind = Date,
     .panel = "pnDocument", .order = 20},
};

const TPageTable kOrder02_1{.id = "02_1",
                            .table = "order02",
                            .panels = kOrder02Panels,
                            .fields = kOrder02Fields,
                            .rules = &kOrder02Rules};

// --- 04: the questionnaire of a trading or clearing system's participant ---

QWidget* MakeOrder04Choice(QWidget* parent)
{
    auto* group = new TDBRadioGroup(parent);
    group->SetDataSource(nullptr, QStringLiteral("change"));
    group->SetItems({QStringLiteral("Новая анкета участника"), QStringLiteral("Изменение анкеты участника")},
                    {QStringLiteral("1"), QStringLiteral("0")});
    return group;
}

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

const TFieldDesc kOrder04Fields[] = {
    {.name = "rgChange", .kind = Frame, .panel = "pnChoice", .order = 10,
     .make = MakeOrder04Choice},
    {.name = "edTrsysCode", .column = "trsys_code", .caption = "Код Торговой/\r\nКлиринговой системы", .kind = Code,
     .panel = "pnSystem", .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name",
     .dialogCaption = "Депоненты", .sql = "select * from q_deponents", .codeCaption = "Депозитарный код",
     .nameEdit = "edTrsysName"},
    {.name = "edParticC", .column = "partic_c", .caption = "Код участника", .kind = Text, .panel = "pnSystem",
     .order = 20, .length = 35},
    {.name = "edPersonC", .column = "person_c", .caption = "Код анкеты", .kind = Code, .panel = "pnPerson",
     .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name", .dialogCaption = "Депоненты",
     .sql = "select * from q_deponents", .codeCaption = "Депозитарный код", .nameEdit = "edPersonName"},
    {.name = "edNparticC", .column = "npartic_c", .caption = "Код участника ТС", .kind = Text,
     .panel = "pnAnketName", .order = 10, .length = 35},
    {.name = "edName", .column = "name", .caption = "Наименование", .kind = Text, .panel = "pnAnketName",
     .order = 20, .span = 2, .length = 254},
    {.name = "edInn", .column = "inn", .caption = "Код ИНН", .kind = Text, .panel = "pnAnketName", .order = 30,
     .length = 12},
    {.name = "edJuryAddr", .column = "jury_addr", .caption = "Юридический адрес", .kind = Text,
     .panel = "pnAnketAddress", .order = 10, .length = 254},
    {.name = "edPostAddr", .column = "post_addr", .caption = "Почтовый адрес", .kind = Text,
     .panel = "pnAnketAddress", .order = 20, .length = 254},
    {.name = "edTelephone", .column = "telephone", .caption = "Телефон", .kind = Text, .panel = "pnAnketContacts",
     .order = 10, .length = 50},
    {.name = "edFax", .column = "fax", .caption = "Факс", .kind = Text, .panel = "pnAnketContacts", .order = 20,
     .length = 50},
    {.name = "edSwift", .column = "swift", .caption = "Swift", .kind = Text, .panel = "pnAnketContacts",
     .order = 30, .length = 11},
    {.name = "edEMail", .column = "e_mail", .caption = "Электронная почта", .kind = Text,
     .panel = "pnAnketContacts", .order = 40, .length = 100},
    {.name = "edServPlace", .column = "serv_place", .caption = "Место обслуживания", .kind = Code,
     .panel = "pnAnketService", .order = 10, .length = 1, .codeField = "servplace", .nameField = "description",
     .dialogCaption = "Места обслуживания", .sql = "select * from o_serv_place",
     .codeCaption = "Код места обслуживания", .nameEdit = "edServPlaceName"},
    {.name = "edStatus", .column = "status", .caption = "Ограничение", .kind = Code, .panel = "pnAnketService",
     .order = 20, .length = 1, .codeField = "status", .nameField = "description", .dialogCaption = "Ограничения",
     .sql = "select * from o_status", .nameEdit = "edStatusName"},
};

const TPageTable kOrder04_1{.id = "04_1", .table = "order04", .panels = kOrder04Panels, .fields = kOrder04Fields};

// --- 91: the trustee's depo account and section, with a basis ---

QWidget* MakeOrder91Account(QWidget* parent)
{
    auto* frame = new TfrmDepAccSec(parent);
    frame->SetDataSet(dasEntrustor, QStringLiteral("Депонента"), QStringLiteral("Счет депо"),
                      QStringLiteral("Раздел счета депо"));
    frame->ceDeponent->SetDataSource(nullptr, QStringLiteral("DEPONENT_C"));
    frame->ceAccount->SetDataSource(nullptr, QStringLiteral("DEPO_ACC_C"));
    frame->ceSection->SetDataSource(nullptr, QStringLiteral("SECTION_CO"));
    return frame;
}

class TOrder91Rules final : public IPageRules
{
public:
    void PageEntered(TfrmDescribedPage& page) const override
    {
        page.SetFieldDefault(QStringLiteral("DEPONENT_C"), Initiator_AccountOrderPages(page));
    }

    void CrossCheck(TfrmDescribedPage& page) const override
    {
        CheckDepoAccountEdit(page.Control<TfrmDepAccSec>(QStringLiteral("frmDepAccSec"))->ceAccount);
    }
};

const TOrder91Rules kOrder91Rules;

const TPanelDesc kOrder91Panels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnBase", .kind = Row, .parent = "pnMain", .order = 20},
};

const TFieldDesc kOrder91Fields[] = {
    {.name = "frmDepAccSec", .kind = Frame, .panel = "pnMain", .order = 10, .make = MakeOrder91Account},
    {.name = "edBase", .column = "BASE_ON", .caption = "Основание", .kind = Code, .panel = "pnBase", .order = 10,
     .length = 254, .codeField = "BASE", .nameField = "BASE", .dialogCaption = "Основания",
     .sql = "select BASE\nfrom bases", .keepCase = true, .hideName = true},
};

const TPageTable kOrder91_1{.id = "91_1",
                            .table = "order91",
                            .panels = kOrder91Panels,
                            .fields = kOrder91Fields,
                            .rules = &kOrder91Rules};

// --- 70: the cancelling of an earlier order ---

const TPanelDesc kOrder70Panels[] = {
    {.name = "gbUndo", .kind = Group, .caption = "Прошу отменить поручение депо", .order = 10},
    {.name = "pnUndo", .kind = Column, .parent = "gbUndo", .order = 10},
    {.name = "pnOutgoing", .kind = Row, .parent = "pnUndo", .order = 10},
    {.name = "pnType", .kind = Row, .parent = "pnUndo", .order = 20},
    {.name = "pnRegistration", .kind = Row, .parent = "pnUndo", .order = 30},
    {.name = "pnBase", .kind = Row, .parent = "pnUndo", .order = 40},
};

const TFieldDesc kOrder70Fields[] = {
    {.name = "edContrDId", .column = "CONTR_D_ID", .caption = "Исходящий №", .kind = Text, .panel = "pnOutgoing",
     .order = 10, .length = 16},
    {.name = "edCreateDate", .column = "CREATEDATE", .caption = "от", .kind = Date, .panel = "pnOutgoing",
     .order = 20},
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

const TPageTable* const kAccountOrderTables[] = {&kOrder02_1, &kOrder04_1, &kOrder91_1, &kOrder70_1};

} // namespace

std::span<const TPageTable* const> AccountOrderPageTables()
{
    return kAccountOrderTables;
}

const QStringList& AccountOrderPageIds()
{
    static const QStringList ids{QStringLiteral("02_1"), QStringLiteral("04_1"), QStringLiteral("91_1"),
                                 QStringLiteral("70_1")};
    return ids;
}

TPageDescription AccountOrderDescription(const QString& id)
{
    return ReadPageDescription(AccountOrderPageTables(), id);
}

void RegisterAccountOrderPages(TOrderEditorFactory& registry)
{
    for (const QString& id : AccountOrderPageIds())
        registry.RegisterEditorOnce(id, DescribedPageClass(AccountOrderDescription(id)));
}
