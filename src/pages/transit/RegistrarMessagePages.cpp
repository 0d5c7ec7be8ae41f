/*
 * Describes two document pages as constant tables, so that their layout, columns and lookups are
 * data rather than code. A panel names its parent and a field names its panel, both by string,
 * which ties the flat arrays into a tree. Where a plain kind of edit is not enough, a field
 * carries a small function that builds its widget. Each page table joins panels, fields and event
 * rules; it is looked up by identifier, and the description read from it goes to the editor
 * registry together with the page class.
 */
#include "pages/transit/RegistrarMessagePages.h"

#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbTimeEdit.h"
#include "editing/frames/AddInfo2.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/controls/DBControls.h"
#include "editing/frames/FfmIssuerInfo.h"
#include "editing/frames/FfmRegistrarEmail.h"
#include "editing/frames/FfmRegistrarPhone.h"
#include "editing/frames/FfmRegistrarRegInfo.h"
#include "pages/transit/FreeFormatMessagePage.h"
#include "pages/transit/StatusProcessingAdvicePage.h"
#include "pages/transit/StatusReason.h"

namespace {

using enum TPanelKind;
using enum TFieldKind;

// --- the status processing advice ---

const TPanelDesc kStatusAdvicePanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "lbDocument", .kind = Caption, .caption = "Документ", .parent = "pnMain", .order = 10},
    {.name = "pnOutDoc", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "pnInDoc", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "lbStatus", .kind = Caption, .caption = "Статус обработки документа", .parent = "pnMain", .order = 40},
    {.name = "pnStatus", .kind = Row, .parent = "pnMain", .order = 50},
    {.name = "pnExtStatus", .kind = Row, .parent = "pnMain", .order = 55},
    {.name = "pnStatusTime", .kind = Row, .parent = "pnMain", .order = 60},
    // The frame shows its own caption.
    {.name = "pnAddInfo", .kind = Column, .parent = "pnMain", .order = 80},
};

// Fields and panels under one parent share a single order scale: frmReasons stands directly in
// pnMain at 70, between pnStatusTime at 60 and pnAddInfo at 80. The names are a contract with the
// page class, which finds edStatus, edExtStatus, edStatusName, frmReasons and frmAddInfo by these
// strings and by control type, so a name changed here has to change there as well. edStatus and
// edExtStatus carry no required setting: the page declares their checks itself, from which of the
// two is filled.
const TFieldDesc kStatusAdviceFields[] = {
    {.name = "edOutDocNum", .column = "out_doc_num", .caption = "Исходящий номер\nдокумента", .panel = "pnOutDoc",
     .order = 10, .length = 254, .stretch = true, .required = TRequired::Declared,
     .checkCaption = "Исходящий номер документа"},
    {.name = "edOutDocDate", .column = "out_doc_date", .caption = "Дата создания исходящего документа", .kind = Date,
     .panel = "pnOutDoc", .order = 20},
    {.name = "edInDocNum", .column = "in_doc_num",
     .caption = "Ссылка на входящий регистрационный номер полученного документа", .panel = "pnInDoc", .order = 10,
     .length = 254, .stretch = true, .required = TRequired::Declared},
    {.name = "edInRegDate", .column = "in_reg_date", .caption = "Дата регистрации входящего документа", .kind = Date,
     .panel = "pnInDoc", .order = 20},
    // The dictionary is the document's version's: the page sets the lookup on opening.
    {.name = "edStatus", .column = "status_code", .caption = "Код статуса обработки документа", .kind = Code,
     .panel = "pnStatus", .order = 10, .length = 12, .dialogCaption = "Код статуса обработки документа",
     .nameEdit = "edStatusName"},
    {.name = "edExtStatus", .column = "xtnded_status_code", .caption = "Расширенный код статуса", .panel = "pnExtStatus",
     .order = 10, .span = 3, .length = 254, .stretch = true},
    {.name = "edStatusDate", .column = "status_datetime", .caption = "Дата-время присвоения статуса", .kind = Date,
     .panel = "pnStatusTime", .order = 10},
    {.name = "edStatusTime", .kind = Frame, .panel = "pnStatusTime", .order = 20,
     .make = [](QWidget* parent) -> QWidget* {
         // Bound to the same column as edStatusDate: the two edits show the date and the time of
         // one value. The entry itself names no column, so the string passed here is the only link
         // to status_datetime.
         return PageBuilder::TimeEdit(parent, QStringLiteral("edStatusTime"), QStringLiteral("status_datetime"));
     }},
    {.name = "frmReasons", .kind = Frame, .panel = "pnMain", .order = 70,
     .make = [](QWidget* parent) -> QWidget* { return new TStatusReasonList(parent); }, .stretch = true},
    {.name = "frmAddInfo", .kind = Frame, .panel = "pnAddInfo", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmAddInfo2(parent); }},
};

// The identifier must equal the string used to read the description and the one used to register
// the editor below. The rules are kept as an address, so the object behind it has to live as long
// as this table does.
const TPageTable kStatusAdvicePage{.id = "Pg_StatusProcessingAdvice",
                                   .table = "pg_status_processing_advice",
                                   .tabCaption = "Служебное сообщение об обработке документа",
                                   .panels = kStatusAdvicePanels,
                                   .fields = kStatusAdviceFields,
                                   .rules = &StatusProcessingAdviceEvents()};

// --- the free format message ---

const TPanelDesc kFreeFormatPanels[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "lbRefDoc", .kind = Caption, .caption = "Связанный документ", .parent = "pnMain", .order = 10},
    {.name = "pnRefDoc", .kind = Row, .parent = "pnMain", .order = 20},
    {.name = "lbRegistrar", .kind = Caption, .caption = "Регистратор", .parent = "pnMain", .order = 30},
    {.name = "pnRegistrar", .kind = Group, .caption = "Характеристика стороны", .parent = "pnMain", .order = 40},
    {.name = "lbIssuers", .kind = Caption, .caption = "Информация об эмитенте", .parent = "pnMain", .order = 80},
    {.name = "lbAccount", .kind = Caption, .caption = "Счет зарегистрированного лица", .parent = "pnMain",
     .order = 100},
    {.name = "pnAccType", .kind = Group, .caption = "Тип счета", .parent = "pnMain", .order = 110},
    {.name = "pnAccId", .kind = Group, .caption = "Идентификатор счета", .parent = "pnMain", .order = 120},
    {.name = "lbHolder", .kind = Caption, .caption = "Зарегистрированное лицо", .parent = "pnMain", .order = 130},
    {.name = "pnHolder", .kind = Row, .parent = "pnMain", .order = 140},
    {.name = "lbMessage", .kind = Caption, .caption = "Передаваемая информация", .parent = "pnMain", .order = 150},
    {.name = "pnMessageType", .kind = Row, .parent = "pnMain", .order = 160},
    {.name = "pnMessageText", .kind = Column, .caption = "Текст сообщения:", .parent = "pnMain", .order = 170},
};

// Columns of the registrar lookup. Its query also returns reg_individual_or_entity, which is left
// out here: it serves the person type field and gets no column in the list. The field names are
// the query's aliases and have to change with them.
const PageBuilder::TLookupColumn kRegistrarColumns[] = {
    {.field = "reg_code", .caption = "Код"},
    {.field = "reg_name", .caption = "Наименование"},
};

// The registrar query turns f_or_p into the codes the person type group works with: 'I' gives
// INDV, and any other value, null included, gives LEGL, because an unmatched case falls to its
// else. Its results are aliased to the names of the document's own columns, reg_code, reg_name and
// reg_individual_or_entity. The account type and identifier type lookups use the plain names code
// and name instead, which match the aliases in FreeFormatDictionarySql; changing an alias there
// without changing codeField and nameField here would break the match.
const TFieldDesc kFreeFormatFields[] = {
    {.name = "edRefDocNum", .column = "ref_doc_num", .caption = "Номер документа", .panel = "pnRefDoc", .order = 10,
     .length = 25, .required = TRequired::Declared, .checkCaption = "Номер связанного документа"},
    {.name = "edRefDocDate", .column = "ref_doc_date", .caption = "Дата/время документа", .kind = Date,
     .panel = "pnRefDoc", .order = 20},
    {.name = "edRefDocTime", .kind = Frame, .panel = "pnRefDoc", .order = 30,
     .make = [](QWidget* parent) -> QWidget* {
         // Shares ref_doc_date with edRefDocDate, so one date-time column is edited in two places.
         // Renaming the column means changing both entries, as this one mentions it only in the
         // call.
         return PageBuilder::TimeEdit(parent, QStringLiteral("edRefDocTime"), QStringLiteral("ref_doc_date"));
     }},
    {.name = "edRefName", .column = "ref_name", .caption = "Наименование документа", .panel = "pnRefDoc", .order = 40,
     .length = 60, .stretch = true},
    // The registrar's person type comes with its code; the name is the registrar's own.
    {.name = "edRegCode", .column = "reg_code", .caption = "Код регистратора", .kind = Code, .panel = "pnRegistrar",
     .order = 10, .length = 12, .codeField = "reg_code", .nameField = "reg_name", .dialogCaption = "Регистраторы",
     .sql = "select person_code as reg_code, name as reg_name, case when f_or_p = 'I' then 'INDV' else 'LEGL' end "
            "as reg_individual_or_entity from q_registrators",
     .hideName = true, .columns = kRegistrarColumns},
    {.name = "edRegName", .column = "reg_name", .caption = "Наименование регистратора", .panel = "pnRegistrar",
     .order = 20, .length = 254, .stretch = true},
    {.name = "rgRegPersonType", .kind = Frame, .panel = "pnRegistrar", .order = 30,
     .make = [](QWidget* parent) -> QWidget* {
         // Owned by its Qt parent, which deletes it along with the other child widgets, so nothing
         // here keeps or frees the pointer.
         auto* group = new TDBRadioGroup(parent);
         // Captions and codes are paired by position: the first button stands for LEGL, the second
         // for INDV. The codes equal those the registrar query computes, so a picked registrar's
         // type matches one of the buttons. Reordering one list without the other would swap the
         // meaning of the stored value.
         group->SetItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")},
                         {QStringLiteral("LEGL"), QStringLiteral("INDV")});
         // No data source is at hand while the widget is being built, so only the field name is
         // given and the group has no record to show until a source is attached.
         group->SetDataSource(nullptr, QStringLiteral("reg_individual_or_entity"));
         return group;
     }},
    {.name = "frmRegInfo", .kind = Frame, .panel = "pnMain", .order = 50,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameFreeFormatMessageRegistrarRegInfoList(parent); }},
    {.name = "frmPhones", .kind = Frame, .panel = "pnMain", .order = 60,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameFreeFormatMessageRegistrarPhoneList(parent); }},
    {.name = "frmEmails", .kind = Frame, .panel = "pnMain", .order = 70,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameFreeFormatMessageRegistrarEmailList(parent); }},
    {.name = "frmIssuers", .kind = Frame, .panel = "pnMain", .order = 90,
     .make = [](QWidget* parent) -> QWidget* { return new TFrameFreeFormatMessageIssuerInfoList(parent); }},
    // The dictionaries are the document's version's: the page sets the lookups on opening.
    {.name = "edAccTypeCode", .column = "account_type_code", .caption = "Код типа счета", .kind = Code,
     .panel = "pnAccType", .order = 10, .length = 2, .codeField = "code", .nameField = "name",
     .dialogCaption = "Типы счетов", .nameEdit = "edAccTypeName"},
    {.name = "edAccNarrative", .column = "account_narrative", .caption = "Описание типа счета", .panel = "pnAccType",
     .order = 20, .length = 254, .stretch = true},
    {.name = "edAccountId", .column = "account_id", .caption = "Номер счета", .panel = "pnAccId", .order = 10,
     .length = 35},
    {.name = "edAccIssuer", .column = "account_issuer", .caption = "Организация, присвоившая код", .panel = "pnAccId",
     .order = 20, .length = 254, .stretch = true},
    {.name = "edAccScheme", .column = "account_scheme_name", .caption = "Схема кодировки", .panel = "pnAccId",
     .order = 30, .length = 4},
    {.name = "edHolderId", .column = "account_holder_id", .caption = "Идентификатор зарегистрированного лица",
     .panel = "pnHolder", .order = 10, .length = 30},
    {.name = "edHolderIdType", .column = "account_holder_id_type", .caption = "Тип идентификатора", .kind = Code,
     .panel = "pnHolder", .order = 20, .length = 4, .codeField = "code", .nameField = "name",
     .dialogCaption = "Типы идентификаторов", .hideName = true},
    {.name = "edHolderIdNarrative", .column = "account_holder_id_narrative", .caption = "Название типа идентификатора",
     .panel = "pnHolder", .order = 30, .length = 254, .stretch = true, .readOnly = true},
    {.name = "edHolderIdDate", .column = "account_holder_id_date", .caption = "Дата присвоения идентификатора",
     .kind = Date, .panel = "pnHolder", .order = 40},
    {.name = "edMessageType", .column = "message_type", .caption = "Тип информации, передаваемый в сообщении",
     .panel = "pnMessageType", .order = 10, .length = 3, .required = TRequired::Declared},
    {.name = "edMessageText", .column = "message_text", .caption = "Текст сообщения:", .kind = Frame,
     .panel = "pnMessageText", .order = 10,
     .make = [](QWidget* parent) -> QWidget* {
         // The column name is given twice, to the memo here and in the entry itself, and the two
         // have to agree. Unlike the time edits, this entry has the column to itself.
         return PageBuilder::Memo(parent, QStringLiteral("edMessageText"), QStringLiteral("message_text"));
     },
     .stretch = true, .required = TRequired::Declared},
};

// Four lists stand directly in pnMain among its panels: registration data, phones and e-mails at
// 50, 60 and 70 follow the registrar group at 40, and the issuers at 90 sit between their caption
// at 80 and the account caption at 100. A new block needs an order number that keeps each caption
// next to what it heads.
const TPageTable kFreeFormatPage{.id = "Pg_FreeFormatMessage",
                                 .table = "pg_free_format_message",
                                 .tabCaption = "Сообщение свободного формата",
                                 .panels = kFreeFormatPanels,
                                 .fields = kFreeFormatFields,
                                 .rules = &FreeFormatMessageEvents()};

// The set in which ReadPageDescription looks up an identifier. A page added to this file has to be
// listed here as well as registered below, or its identifier has no table to match. The pointers
// stay valid for the whole run because the tables have static storage.
const TPageTable* const kTables_RegistrarMessagePages[] = {&kStatusAdvicePage, &kFreeFormatPage};

} // namespace

// Reads the constant table on each call and returns the result by value, so a caller can change
// its description without touching the table or another caller's.
TPageDescription StatusProcessingAdviceDescription()
{
    return ReadPageDescription(kTables_RegistrarMessagePages, QStringLiteral("Pg_StatusProcessingAdvice"));
}

TPageDescription FreeFormatMessageDescription()
{
    // Has to be the id of kFreeFormatPage; the compiler does not check the match, so a misspelt
    // string shows up only at run time.
    return ReadPageDescription(kTables_RegistrarMessagePages, QStringLiteral("Pg_FreeFormatMessage"));
}

// Has to run before an editor is requested under either identifier. Both descriptions are read
// here, as arguments of the calls, and not when a page opens, so a mistake in a table can surface
// at registration even if its page is never shown.
void RegisterRegistrarMessagePages()
{
    // Held by reference, so the registrations reach the shared registry and not a local copy.
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    // Class and description must belong together: the constructor of TFrameStatusProcessingAdvice
    // asks for edStatus, frmReasons and its other controls by name, and the description made from
    // kStatusAdvicePage is the one that lists them.
    registry.RegisterEditorOnce(QStringLiteral("Pg_StatusProcessingAdvice"),
                                DescribedPageClass<TFrameStatusProcessingAdvice>(StatusProcessingAdviceDescription()));
    registry.RegisterEditorOnce(QStringLiteral("Pg_FreeFormatMessage"),
                                DescribedPageClass<TFrameFreeFormatMessage>(FreeFormatMessageDescription()));
}
