/*
 * Builds the newest crediting and debiting pages by laying small differences over the descriptions
 * of earlier versions. A page identifier picks a base description and a delta, and the two are
 * read together into one description. Pages with the additional parameter list carry a helper that
 * finds the list's frame and passes the page's open, save, cancel, close and check steps on to it,
 * after the base page has done its own. The debiting page with higher-level depository services
 * adds its own lookup and checks, which depend on the registrar and the BIC currently given.
 */
#include "pages/orders-operations/crediting/Order3536AddInfoPages.h"

#include "core/data/KVBBatchQuery.h"
#include "editing/controls/CodeEdit.h"
#include "editing/forms/PageRowList.h"
#include "pages/orders-operations/CreditingOrderRules.h"
#include "pages/orders-operations/Order35Pages.h"
#include "pages/orders-operations/Order36Pages.h"
#include "pages/orders-operations/crediting/CreditingPages.h"
#include "pages/orders-operations/crediting/Order3536AddInfoFrame.h"

#include <QByteArray>

#include <utility>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The document's number is bound as doc_id on opening; ordering by add_info_id keeps the rows in
// the same order each time they are read.
const QString kAddInfoSql_Order3536AddInfoPages =
    QStringLiteral("select add_info_id, param_code, param_name, param_value, doc_id from order35_36_add_info "
                   "where doc_id = :doc_id order by add_info_id");

// --- the additional parameters in place of the free text ---

const TPanelDesc kAddInfoPanels_Order3536AddInfoPages[] = {
    {.name = "pnAddInfoList", .kind = Column, .parent = "pnMain", .order = 121},
};
// TAddInfoRows looks the frame up by this name. If the two names differ, the helper finds no frame
// and the rows are neither opened nor saved.
const TFieldDesc kAddInfoFields_Order3536AddInfoPages[] = {
    {.name = "frmOrder3536AddInfo", .kind = Frame, .panel = "pnAddInfoList", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TOrder3536AddInfoFrame(parent); }, .stretch = true},
};
// Hidden rather than removed, so the panel stays in the description taken from the earlier
// version.
const TDescChange kAddInfoChanges_Order3536AddInfoPages[] = {
    {.kind = TChangeKind::Hide, .name = "pnAddInfo"},
};
// No base is named in this or the other delta tables: Over_Order3536AddInfoPages fills it in,
// because the base belongs to another unit's tables or is itself the result of an earlier delta.
const TPageTable kV35_11_Order3536AddInfoPages{.id = "35_11",
                                               .panels = kAddInfoPanels_Order3536AddInfoPages,
                                               .fields = kAddInfoFields_Order3536AddInfoPages,
                                               .changes = kAddInfoChanges_Order3536AddInfoPages};
const TPageTable kV37_11_Order3536AddInfoPages{.id = "37_11",
                                               .panels = kAddInfoPanels_Order3536AddInfoPages,
                                               .fields = kAddInfoFields_Order3536AddInfoPages,
                                               .changes = kAddInfoChanges_Order3536AddInfoPages};
const TPageTable kV36_13_Order3536AddInfoPages{.id = "36_13",
                                               .panels = kAddInfoPanels_Order3536AddInfoPages,
                                               .fields = kAddInfoFields_Order3536AddInfoPages,
                                               .changes = kAddInfoChanges_Order3536AddInfoPages};

// --- 36_12: the services of higher-level depositories, after the sender's blocks ---

const TPanelDesc kV36_12Panels_Order3536AddInfoPages[] = {
    {.name = "gbHigherTier", .kind = Group, .caption = "Сервисы вышестоящих депозитариев", .parent = "pnMain",
     .order = 25},
};
// The priority's query here lists all priorities. TfrmOrder36View12::ControlEntered replaces it
// with one narrowed by registrar and BIC when the field is entered. The pool identifier keeps its
// case as typed.
const TFieldDesc kV36_12Fields_Order3536AddInfoPages[] = {
    {.name = "edPriorInd", .column = "prior_ind", .caption = "Приоритет исполнения поручения ICSD", .kind = Code,
     .panel = "gbHigherTier", .order = 10, .length = 4, .codeField = "exec_priority", .nameField = "NAME",
     .dialogCaption = "Приоритеты в местах расчетов", .sql = "select * from settl_places_priorities",
     .notFound = "Значение не найдено в справочнике", .codeCaption = "Приоритет исполнения поручения",
     .nameEdit = "edPriorIndName"},
    {.name = "edPackReference", .column = "pack_reference", .caption = "Идентификатор пула ICSD",
     .panel = "gbHigherTier", .order = 20, .length = 16, .keepCase = true},
};
const TPageTable kV36_12_Order3536AddInfoPages{
    .id = "36_12", .panels = kV36_12Panels_Order3536AddInfoPages, .fields = kV36_12Fields_Order3536AddInfoPages};

// --- order 38 on the debiting orders' version-4 page ---

const TPageTable kV38_4_Order3536AddInfoPages{.id = "38_4"};
// Applied over 38_4, so these three changes are the whole difference between the two versions: two
// panels go out of sight and the sender's client group comes into it.
const TDescChange kV38_5Changes_Order3536AddInfoPages[] = {
    {.kind = TChangeKind::Hide, .name = "pnSenderClient"},
    {.kind = TChangeKind::Hide, .name = "pnHelp"},
    {.kind = TChangeKind::Show, .name = "gbSenderClientReq"},
};
const TPageTable kV38_5_Order3536AddInfoPages{.id = "38_5", .changes = kV38_5Changes_Order3536AddInfoPages};

// The delta read over a description of another unit's tables.
TPageDescription Over_Order3536AddInfoPages(const TPageDescription& base, const TPageTable& delta)
{
    // The table below holds bare pointers into these three byte arrays, so they must be named
    // variables that live until ReadPageDescription returns. Pointers taken from temporaries would
    // dangle.
    const QByteArray id = base.id.toUtf8();
    const QByteArray table = base.table.toUtf8();
    const QByteArray caption = base.tabCaption.toUtf8();
    // Turns the finished base description back into a table, since ReadPageDescription works on
    // tables. Its panels, fields and rules come from base, which the caller keeps alive for the
    // whole call.
    const TPageTable own{.id = id.constData(),
                         .table = table.constData(),
                         .tabCaption = caption.constData(),
                         .panels = base.panels,
                         .fields = base.fields,
                         .rules = base.rules};
    // The delta is a shared constant, so the base is set on a copy. For 35_11, own.id and
    // over.base are both "35_10", and the description asked for is "35_11".
    TPageTable over = delta;
    over.base = own.id;
    const TPageTable* const tables[] = {&own, &over};
    return ReadPageDescription(tables, QString::fromUtf8(delta.id));
}

} // namespace

// Each version rests on the one before it, partly through calls to this same function: 36_13 is
// laid over 36_12, which is laid over 36_11 from the debiting orders' unit, and 38_5 over 38_4
// over 36_base4. A change to 36_12 therefore shows in 36_13 too. An identifier not listed here
// throws instead of giving an empty page.
TPageDescription NewestCreditingDescription(const QString& id)
{
    if (id == QLatin1String("35_11"))
        return Over_Order3536AddInfoPages(Order35Description(QStringLiteral("35_10")), kV35_11_Order3536AddInfoPages);
    if (id == QLatin1String("37_11"))
        return Over_Order3536AddInfoPages(Order35Description(QStringLiteral("37_10")), kV37_11_Order3536AddInfoPages);
    if (id == QLatin1String("36_12"))
        return Over_Order3536AddInfoPages(Order36Description(QStringLiteral("36_11")), kV36_12_Order3536AddInfoPages);
    if (id == QLatin1String("36_13"))
        return Over_Order3536AddInfoPages(NewestCreditingDescription(QStringLiteral("36_12")),
                                          kV36_13_Order3536AddInfoPages);
    if (id == QLatin1String("38_4"))
        return Over_Order3536AddInfoPages(Order36Description(QStringLiteral("36_base4")), kV38_4_Order3536AddInfoPages);
    if (id == QLatin1String("38_5"))
        return Over_Order3536AddInfoPages(NewestCreditingDescription(QStringLiteral("38_4")),
                                          kV38_5_Order3536AddInfoPages);
    throw EPageDescriptionError(QStringLiteral("Описание страницы %1 не найдено").arg(id));
}

// --- the additional parameters of a page ---

TAddInfoRows::TAddInfoRows(TfrmDescribedPage& page)
    : FFrame(page.Control<TOrder3536AddInfoFrame>(QStringLiteral("frmOrder3536AddInfo")))
{
    // The row list works on the frame by reference, so it is made only when the page has one.
    // Without it FRows stays null, and the methods below do nothing.
    if (FFrame)
        FRows = std::make_unique<TPageRowList>(*FFrame, QStringLiteral("Order3536AddInfoQuery"),
                                               QStringLiteral("add_info_id"), kAddInfoSql_Order3536AddInfoPages);
}

TAddInfoRows::~TAddInfoRows() = default;

void TAddInfoRows::Open(int docId, bool readOnly, const QString& orderType)
{
    // The order type is given to the frame before the rows are opened, so it is already in place
    // while they load.
    if (FFrame)
        FFrame->SetOrderType(orderType);
    if (FRows)
        FRows->Open(docId, readOnly);
}

void TAddInfoRows::Save()
{
    if (FRows)
        FRows->Save();
}

void TAddInfoRows::Cancel()
{
    if (FRows)
        FRows->Cancel();
}

void TAddInfoRows::Close()
{
    if (FRows)
        FRows->Close();
}

bool TAddInfoRows::Modified() const
{
    // A page without the list reports no change of its own here, leaving the answer to the base
    // page.
    return FRows && FRows->Modified();
}

void TAddInfoRows::Check()
{
    // The result is not needed: the frame adds its errors to the shared checker's list.
    if (FFrame)
        FFrame->SyntaxCheck();
}

// --- 35_11, 37_11 and 36_13: the list saved after the body, dropped with it ---

#define ADD_INFO_PAGE_OPERATIONS(Page, Base, OrderType)                                                                           \
    Page::Page(TPageDescription description, QWidget* parent)                                                          \
        : Base(std::move(description), parent)                                                                         \
        , FAddInfo(*this)                                                                                              \
    {                                                                                                                  \
    }                                                                                                                  \
    Page::~Page() = default;                                                                                           \
    void Page::OpenFrames(int ADocID)                                                                                  \
    {                                                                                                                  \
        Base::OpenFrames(ADocID);                                                                                      \
        FAddInfo.Open(ADocID, OrderReadOnly(), QStringLiteral(OrderType));                                            \
    }                                                                                                                  \
    void Page::UpdateEdit()                                                                                            \
    {                                                                                                                  \
        Base::UpdateEdit();                                                                                            \
        FAddInfo.Save();                                                                                               \
    }                                                                                                                  \
    void Page::CancelEdit()                                                                                            \
    {                                                                                                                  \
        Base::CancelEdit();                                                                                            \
        FAddInfo.Cancel();                                                                                             \
    }                                                                                                                  \
    void Page::CloseData()                                                                                             \
    {                                                                                                                  \
        Base::CloseData();                                                                                             \
        FAddInfo.Close();                                                                                              \
    }                                                                                                                  \
    bool Page::IsModified()                                                                                            \
    {                                                                                                                  \
        return Base::IsModified() || FAddInfo.Modified();                                                             \
    }                                                                                                                  \
    void Page::CheckFrames()                                                                                           \
    {                                                                                                                  \
        Base::CheckFrames();                                                                                           \
        FAddInfo.Check();                                                                                              \
    }

// Each use defines a whole page class over its base. FAddInfo is initialised after the base
// constructor because it searches the page for the frame, which must exist by then. In every
// override the base goes first, so the body is saved before the rows that refer to its document.
// The order type must be a string literal, as QStringLiteral takes nothing else. The version 13
// page derives from version 12 and so keeps the priority lookup and the checks defined below.
ADD_INFO_PAGE_OPERATIONS(TfrmOrder35View11, TfrmOrder35View10, "35")
ADD_INFO_PAGE_OPERATIONS(TfrmOrder37View11, TfrmOrder37View10, "37")
ADD_INFO_PAGE_OPERATIONS(TfrmOrder36View13, TfrmOrder36View12, "36")

#undef ADD_INFO_PAGE_OPERATIONS

// --- 36_12 ---

TfrmOrder36View12::~TfrmOrder36View12() = default;

// The lookup is set on each entry to the field, since the registrar or the BIC may have changed
// since the last one.
void TfrmOrder36View12::ControlEntered(const QString& control)
{
    TfrmOrder36View11::ControlEntered(control);
    const QString code = RegistrarCode();
    if (control == QLatin1String("edPriorInd"))
        if (auto* edit = Control<TDBCodeEdit>(control))
            edit->SetBoundLookup(PriorityLookupSql(QStringLiteral("spp.name, spp.exec_priority")),
                                 {code, RegistrarBic(), code});
}

// Adds the checks of the two higher-level service fields to those of the previous version. Both
// fields may stay empty; what is checked depends on which of them is filled.
void TfrmOrder36View12::CheckOrder()
{
    TfrmOrder36View11::CheckOrder();
    const QString code = RegistrarCode();
    QWidget* poolEdit = Control(QStringLiteral("edPackReference"));
    QWidget* priorityEdit = Control(QStringLiteral("edPriorInd"));
    const QString pool = BodyText(QStringLiteral("pack_reference"));
    const QString priority = BodyText(QStringLiteral("prior_ind"));
    if (PoolIdentifierWrong(pool))
        AddError(PoolIdentifierMessage(), poolEdit);
    // The two conditions are tested separately, so one priority can bring two errors on the same
    // field: the settlement place does not take additional fields, and the value is not among
    // those it allows.
    if (!priority.isEmpty()) {
        const QString bic = RegistrarBic();
        // The place's name serves the messages only; the decisions below rest on the registrar
        // code and the BIC.
        const QString place = SettlementPlaceName(code, bic);
        if (!AdditionalFieldsAllowed(code, bic))
            AddError(AdditionalFieldsMessage(place), priorityEdit);
        if (!PriorityAllowed(code, bic, priority))
            AddError(PriorityMessage(place), priorityEdit);
    }
    // With neither field filled no higher-level service is asked for, so the account section needs
    // no check.
    if (pool.isEmpty() && priority.isEmpty())
        return;
    // One filled field is enough to reach this. The section either allows these services or not,
    // whichever field was used, so the single message is tied to both controls.
    const QString section = BodyText(QStringLiteral("sec_c"));
    if (!SectionAllowsHigherTierServices(BodyText(QStringLiteral("deponent_c")), BodyText(QStringLiteral("dep_acc_c")),
                                         section, BodyText(QStringLiteral("section_id"))))
        AddErrorForControls(HigherTierServicesMessage(section), {priorityEdit, poolEdit});
}
