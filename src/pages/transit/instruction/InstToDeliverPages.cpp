/*
 * Builds five variants of one order page from constant tables and registers each under its
 * identifier. Panel and field rows give a parent panel, a position and either a database column or
 * a factory for a frame; a page table ties such rows to an id. The two root tables carry the
 * database table, tab caption and event rules, and the other three chain back to the second
 * through their base id, adding rows. InstToDeliverDescription looks an id up in that set, and
 * RegisterInstToDeliverPages pairs the result with an editor class. Control names declared here
 * are repeated as text in InstToDeliverFindings, so a rename has to be made in both places.
 */
#include "pages/transit/instruction/InstToDeliverPages.h"

#include "editing/controls/DBControls.h"
#include "editing/controls/PageBuilder.h"
#include "editing/frames/BasedInfo.h"
#include "editing/frames/PgAuthorizationDoc.h"
#include "editing/frames/PgAuthorizationDoc2.h"
#include "editing/frames/PgClientInfo.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "ownerlists/editor/BlockTypeListFrame.h"
#include "pages/transit/instruction/InstToDeliverOwners.h"
#include "pages/transit/instruction/InstToDeliverPage.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

using enum TPanelKind;
using enum TFieldKind;

// The characters allowed in the whole-number fields of both root pages. Sign, space and decimal
// separator are outside the set, so a fraction goes into the numerator and denominator fields of
// the second version.
const char kDigits[] = "0123456789";

// --- the first version ---

const TPanelDesc kPanels1[] = {
    {.name = "pnlSecurity", .kind = Column, .caption = " Описание ценных бумаг", .order = 10},
    {.name = "pnIssuer", .kind = Row, .parent = "pnlSecurity", .order = 10},
    {.name = "pnSecurity", .kind = Row, .parent = "pnlSecurity", .order = 20},
    {.name = "pnAmount", .kind = Row, .parent = "pnlSecurity", .order = 40},
    {.name = "pnlSender", .kind = Column, .order = 20},
    {.name = "pnlSenderClients", .kind = Column, .caption = " Информация о клиенте отправителя ", .order = 30},
    {.name = "pnlReceiver", .kind = Column, .order = 40},
    {.name = "pnlReceiverClients", .kind = Column, .caption = " Информация о клиенте получателя ", .order = 50},
    {.name = "pnlBasis", .kind = Column, .caption = " Основание для внесения данных в реестр", .order = 60},
    {.name = "pnBaseType", .kind = Row, .parent = "pnlBasis", .order = 10},
    {.name = "pnBaseDoc", .kind = Row, .parent = "pnlBasis", .order = 20},
};

// Positions count within the parent panel, where child panels and direct fields share one
// numbering: mmSecurity is 30 in pnlSecurity, between the rows pnSecurity (20) and pnAmount (40).
// The issuer is found by person_code here, the code InstToDeliverSecuritiesV1 compares with
// issuer_code. The amount takes a point or a comma, while the second version takes a point only.
// Each make function passes the parent on to the widget it creates, and by Qt's rules the parent
// then owns that widget.
const TFieldDesc kFields1[] = {
    // The lookup is the receiver's, set as the edit is entered.
    {.name = "ceIssuerCode", .column = "issuer_code", .caption = "Эмитент", .kind = Code, .panel = "pnIssuer",
     .order = 10, .length = 12, .codeField = "person_code", .nameField = "short_name", .dialogCaption = "Эмитенты",
     .sql = "select * from issuers ", .hideName = true},
    {.name = "edIssuerName", .column = "issuer_name", .caption = "Полное наименование", .panel = "pnIssuer",
     .order = 20, .length = 255, .stretch = true, .readOnly = true},
    {.name = "ceSecurity", .column = "issue_code", .caption = "Код ЦБ", .kind = Code, .panel = "pnSecurity",
     .order = 10, .length = 12, .codeField = "security_c", .nameField = "short_name", .dialogCaption = "Ценные бумаги",
     .sql = "select security_c, short_name from v_securities ", .nameEdit = "edSecurityName"},
    {.name = "mmSecurity", .kind = Frame, .panel = "pnlSecurity", .order = 30,
     .make = [](QWidget* parent) -> QWidget* { return new QPlainTextEdit(parent); }},
    {.name = "DBSum", .column = "deal_amount", .caption = "Сумма сделки", .panel = "pnAmount", .order = 10,
     .length = 20, .allowedChars = "0123456789.,"},
    {.name = "edCurrency", .column = "deal_currency_code", .caption = "Валюта", .kind = Code, .panel = "pnAmount",
     .order = 20, .length = 3, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Валюты",
     .sql = "select currency_code, name from currencies", .codeCaption = "Код валюты", .hideName = true},
    {.name = "edQuantity", .column = "quantity", .caption = "Количество", .panel = "pnAmount", .order = 30, .length = 9,
     .allowedChars = kDigits},
    {.name = "frmSender", .kind = Frame, .panel = "pnlSender", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmPg_AuthorizationDoc(parent); }},
    {.name = "frmSenderClients", .kind = Frame, .panel = "pnlSenderClients", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmPgClientInfo(parent); }},
    {.name = "frmReceiver", .kind = Frame, .panel = "pnlReceiver", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmPg_AuthorizationDoc(parent); }},
    {.name = "frmReceiverClients", .kind = Frame, .panel = "pnlReceiverClients", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmPgClientInfo(parent); }},
    {.name = "ceBaseType", .column = "based_type", .caption = "Вид договора", .kind = Code, .panel = "pnBaseType",
     .order = 10, .length = 2, .codeField = "field_value", .nameField = "display_value", .dialogCaption = "Виды договоров",
     .sql = "select field_value, display_value from display_values where field_name = 'based_type'",
     .nameEdit = "edBaseTypeName"},
    {.name = "edBaseTypeStr", .column = "based_type_str", .caption = "Прочее", .panel = "pnBaseType", .order = 20,
     .length = 254, .stretch = true},
    {.name = "edBasedNum", .column = "based_num", .caption = "Номер договора", .panel = "pnBaseDoc", .order = 10,
     .length = 50},
    {.name = "edBasedDate", .column = "based_date", .caption = "Дата договора", .kind = Date, .panel = "pnBaseDoc",
     .order = 20},
};

// The table keeps the address of the object InstToDeliverV1Events returns, so that object has to
// live as long as the page table. Both root pages name the same database table, which leaves the
// id to tell the versions apart.
const TPageTable kPage1{.id = "pg_InstToDeliver",
                        .table = "pg_InstToDeliver",
                        .tabCaption = "Передаточное распоряжение",
                        .panels = kPanels1,
                        .fields = kFields1,
                        .rules = &InstToDeliverV1Events()};

// --- the second version ---

const TPanelDesc kPanels2[] = {
    {.name = "pnlSecurity", .kind = Column, .caption = " Описание ценных бумаг", .order = 10},
    {.name = "pnIssuer", .kind = Row, .parent = "pnlSecurity", .order = 10},
    {.name = "pnSecurity", .kind = Row, .parent = "pnlSecurity", .order = 30},
    {.name = "pnQuantity", .kind = Row, .parent = "pnlSecurity", .order = 50},
    {.name = "pnAmount", .kind = Row, .parent = "pnlSecurity", .order = 60},
    {.name = "pnlSender", .kind = Column, .order = 20},
    {.name = "pnlReceiver", .kind = Column, .order = 30},
    {.name = "pnlBased", .kind = Column, .order = 40},
    {.name = "pnlAddInfo", .kind = Column, .caption = "Дополнительная информация", .order = 50},
};

// Each field has to be a column of the query in use. That is why the select in kFields2 and both
// queries of InstToDeliverIssuers carry a constant under the alias ta_doc: without the alias this
// third column would have nothing to read.
const PageBuilder::TLookupColumn kIssuerColumns[] = {
    {.field = "fcsm_code", .caption = "Код", .width = -20},
    {.field = "short_name", .caption = "Наименование", .width = -60},
    {.field = "ta_doc", .caption = "из ТА договора", .width = -20},
};

// Makes the memo bound to add_info. QPlainTextEdit has no maximum length of its own, so the limit
// is kept by cutting the text after a change instead of refusing the input. The function has the
// signature of a make function and is used as one in kFields2.
QWidget* AddInfoMemo(QWidget* parent)
{
    TDBMemo* memo = PageBuilder::Memo(parent, QStringLiteral("mAddInfo"), QStringLiteral("add_info"));
    memo->setMaximumHeight(60);
    // The column takes 254 characters: a longer text typed or pasted is cut.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
        // The length is counted in UTF-16 units, as QString::size does, so a character outside the
        // basic plane takes two of the 254. A paste that brings the text to 300 leaves its first
        // 254; a text of exactly 254 passes untouched.
        const int limit = 254;
        const QString text = memo->toPlainText();
        if (text.size() <= limit)
            return;
        // setPlainText emits textChanged, which would enter this handler again from within itself.
        // The memo's signals stay blocked until the handler returns, so a slot connected to them
        // is not told of the cut.
        const QSignalBlocker blocker(memo);
        memo->setPlainText(text.left(limit));
        // setPlainText leaves the cursor at the start, and the next typed character would land in
        // front of the text. The cursor goes to the end even when the surplus was typed in the
        // middle.
        memo->moveCursor(QTextCursor::End);
    });
    return memo;
}

// Here the issuer is found by fcsm_code instead of person_code, and InstToDeliverSecurities
// translates that code back through a subquery. In pnlSecurity the positions 15, 20 and 70 are
// left for the panels later versions add. ceSecurity names no select of its own. The "No" of
// cbBlockIndicator is compared literally in InstToDeliverFindings, so the stored words cannot
// change on one side only. The memo is a Frame row without a column because AddInfoMemo sets the
// column itself.
const TFieldDesc kFields2[] = {
    // The lookup is the receiver's, set as the edit is entered.
    {.name = "ceIssuerCode", .column = "issuer_code", .caption = "Эмитент", .kind = Code, .panel = "pnIssuer",
     .order = 10, .length = 30, .codeField = "fcsm_code", .nameField = "short_name",
     .dialogCaption = "Эмитенты, включая указанных Регистратором в ТА договоре",
     .sql = "select fcsm_code, short_name, 'Нет' ta_doc, name from issuers ", .hideName = true,
     .columns = kIssuerColumns},
    {.name = "edIssuerName", .column = "issuer_name", .caption = "Полное наименование", .panel = "pnIssuer",
     .order = 20, .length = 255, .stretch = true},
    {.name = "ceSecurity", .column = "issue_code", .caption = "Код ц.б.", .kind = Code, .panel = "pnSecurity",
     .order = 10, .length = 12, .nameEdit = "edSecurityName"},
    {.name = "mmSecurity", .kind = Frame, .panel = "pnlSecurity", .order = 40,
     .make = [](QWidget* parent) -> QWidget* { return new QPlainTextEdit(parent); }},
    {.name = "edQuantityBCD", .column = "quantity_bcd", .caption = "Количество", .panel = "pnQuantity", .order = 10,
     .length = 34, .allowedChars = kDigits},
    {.name = "edNumerator", .column = "fraction_numerator", .caption = "Др.часть (числитель)", .panel = "pnQuantity",
     .order = 20, .length = 34, .allowedChars = kDigits},
    {.name = "edDenominator", .column = "fraction_denominator", .caption = "/ (знаменатель)", .panel = "pnQuantity",
     .order = 30, .length = 34, .allowedChars = kDigits},
    {.name = "DBSum", .column = "deal_amount", .caption = "Сумма сделки", .panel = "pnAmount", .order = 10,
     .length = 35, .allowedChars = "0123456789."},
    {.name = "edCurrency", .column = "deal_currency_code", .caption = "Валюта", .kind = Code, .panel = "pnAmount",
     .order = 20, .length = 3, .codeField = "currency_code", .nameField = "name", .dialogCaption = "Валюты",
     .sql = "select currency_code, name from currencies", .notFound = "Значение в справочнике не найдено",
     .codeCaption = "Код валюты", .hideName = true},
    {.name = "cbBlockIndicator", .column = "block_indicator", .caption = "Признак наличия обременения", .kind = Check,
     .panel = "pnAmount", .order = 30, .checked = "Yes", .unchecked = "No", .defaultValue = "No"},
    {.name = "frmSender", .kind = Frame, .panel = "pnlSender", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmPg_AuthorizationDoc2(parent); }},
    {.name = "frmReceiver", .kind = Frame, .panel = "pnlReceiver", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmPg_AuthorizationDoc2(parent); }},
    {.name = "frmBasedInfo", .kind = Frame, .panel = "pnlBased", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmBasedInfo(parent); }, .stretch = true},
    {.name = "mAddInfo", .kind = Frame, .panel = "pnlAddInfo", .order = 10, .make = AddInfoMemo},
};

// The root of the longer chain: Pg_InstToDeliver3 names it as base, and V02 and V02_2 reach it
// through their own bases. A row changed in kPanels2 or kFields2 therefore concerns four pages,
// not one.
const TPageTable kPage2{.id = "pg_InstToDeliver2",
                        .table = "pg_InstToDeliver",
                        .tabCaption = "Передаточное распоряжение",
                        .panels = kPanels2,
                        .fields = kFields2,
                        .rules = &InstToDeliverEvents()};

// --- the third version: the issuer or management company and the fund of the later formats ---

const TPanelDesc kPanels3[] = {
    {.name = "pnCompany", .kind = Group, .caption = "Эмитент/Управляющая компания", .parent = "pnlSecurity",
     .order = 15},
    {.name = "pnFund", .kind = Group, .caption = "ПИФ", .parent = "pnlSecurity", .order = 20},
};

// These names have to exist in both queries of InstToDeliverCompanies. The one over issuers lists
// them explicitly; the one over v_issuer_union is a select *, so there the view itself has to
// supply them.
const PageBuilder::TLookupColumn kCompanyColumns[] = {
    {.field = "fcsm_code", .caption = "Код ФCФР", .width = -20},
    {.field = "ogrn", .caption = "Код ОГРН", .width = -20},
    {.field = "short_name", .caption = "Наименование", .width = -40},
    {.field = "person_code", .caption = "Код КВБ", .width = -20},
};

// The two groups take positions 15 and 20 in the base's pnlSecurity, between pnIssuer (10) and
// pnSecurity (30). edCompanyName is bound to issuer_name, the column the base's edIssuerName also
// uses, so both edits stand for one stored value. cePifRegNum has no select in its row;
// InstToDeliverFunds builds one from the company's FCSM code and OGRN, and its result has to offer
// regulation_num and pif_name.
const TFieldDesc kFields3[] = {
    {.name = "ceIssCodeFCDR13", .column = "fcsm_code", .caption = "Код ФСФР", .kind = Code, .panel = "pnCompany",
     .order = 10, .length = 30, .codeField = "fcsm_code", .nameField = "short_name",
     .dialogCaption = "Эмитенты и управляющие компании",
     .sql = "select fcsm_code, short_name, 'Нет' as ta_doc, name, person_code, ogrn\r\nfrom issuers", .hideName = true,
     .columns = kCompanyColumns},
    {.name = "edOgrn", .column = "ogrn_code", .caption = "ОГРН", .panel = "pnCompany", .order = 20, .length = 254},
    {.name = "edCompanyName", .column = "issuer_name", .caption = "Полное наименование", .panel = "pnCompany",
     .order = 30, .length = 255, .stretch = true},
    {.name = "cePifRegNum", .column = "pif_reg_num", .caption = "Рег. номер правил", .kind = Code, .panel = "pnFund",
     .order = 10, .length = 254, .codeField = "regulation_num", .nameField = "pif_name", .dialogCaption = "Паи",
     .hideName = true},
    {.name = "edPifName", .column = "pif_name", .caption = "Полное наименование", .panel = "pnFund", .order = 20,
     .length = 254, .stretch = true},
};

// Table, tab caption and rules are left out because the base declares them. The capital P belongs
// to the id: kPageV02's base and the registration repeat this spelling.
const TPageTable kPage3{.id = "Pg_InstToDeliver3", .base = "pg_InstToDeliver2", .panels = kPanels3, .fields = kFields3};

// --- the central depository's instruction: its reference and the owners ---

const TPanelDesc kPanelsV02[] = {
    {.name = "pnlCommon", .kind = Row, .order = 60},
    {.name = "pnlOwners", .kind = Column, .order = 70},
};

// The panels of these fields stand at 60 and 70, after the base's pnlAddInfo at 50. Like the other
// frame rows, frmOwners names no column.
const TFieldDesc kFieldsV02[] = {
    {.name = "edCommonId", .column = "Common_Id", .caption = "Референс поручения", .panel = "pnlCommon", .order = 10,
     .length = 16},
    {.name = "frmOwners", .kind = Frame, .panel = "pnlOwners", .order = 10,
     .make = [](QWidget* parent) -> QWidget* { return new TfrmPgOwnersList(parent); }, .stretch = true},
};

// Building on the third version rather than the second brings the company and fund groups into
// this page too.
const TPageTable kPageV02{.id = "pg_InstToDeliverV02",
                          .base = "Pg_InstToDeliver3",
                          .panels = kPanelsV02,
                          .fields = kFieldsV02};

// --- the later formats: the operation's basis code and the encumbrances ---

const TPanelDesc kPanelsV02_2[] = {
    {.name = "pnlBaseCode", .kind = Row, .order = 15},
    {.name = "pnlBlockTypes", .kind = Column, .caption = " Информация об обременениях", .parent = "pnlSecurity",
     .order = 70},
};

// pnlBaseCode at 15 falls between the base's pnlSecurity (10) and pnlSender (20), and
// pnlBlockTypes at 70 follows pnAmount (60) inside pnlSecurity. The encumbrance list goes together
// with the exception for V02_2 in InstToDeliverFindings, where a ticked indicator is no error.
const TFieldDesc kFieldsV02_2[] = {
    // The lookup is the format's dictionary, set on opening.
    {.name = "ceBaseCode", .column = "code_base_transactions", .caption = "Код основания операций", .kind = Code,
     .panel = "pnlBaseCode", .order = 10, .length = 4, .nameEdit = "edBaseCodeName"},
    {.name = "frmBlockTypes", .kind = Frame, .panel = "pnlBlockTypes", .order = 10,
     .make = [](QWidget* parent) -> QWidget* {
         auto* list = new TBlockTypeListFrame(parent);
         // A layout may not shrink the list below this height when the page runs short of room.
         list->setMinimumHeight(140);
         return list;
     }},
};

const TPageTable kPageV02_2{.id = "pg_InstToDeliverV02_2",
                            .base = "pg_InstToDeliverV02",
                            .panels = kPanelsV02_2,
                            .fields = kFieldsV02_2};

// InstToDeliverDescription hands over this array and nothing else, so a new page table needs an
// entry here as well as a registration, and so does a table that serves as a base.
const TPageTable* const kTables_InstToDeliverPages[] = {&kPage1, &kPage2, &kPage3, &kPageV02, &kPageV02_2};

} // namespace

TPageDescription InstToDeliverDescription(const QString& id)
{
    return ReadPageDescription(kTables_InstToDeliverPages, id);
}

// Descriptions are read during registration, not when a page is opened. kPage1 and kPage2 take
// their rules from function calls, so this has to run after the static initialisation of this
// file, not from a static initialiser elsewhere.
void RegisterInstToDeliverPages()
{
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    // The id appears twice with two roles: the first is the registry key, the second selects the
    // description. If they differed, an order would open with another version's fields.
    registry.RegisterEditorOnce(QStringLiteral("pg_InstToDeliver"), DescribedPageClass<TfrmTrzt_PgInstToDeliver>(
                                                                          InstToDeliverDescription(QStringLiteral("pg_InstToDeliver"))));
    // Both ids share one editor class and differ by their description alone, so code in
    // TfrmTrzt_PgInstToDeliver2 has to cope with the company and fund controls being absent.
    for (const char* id : {"pg_InstToDeliver2", "Pg_InstToDeliver3"}) {
        const QString name = QString::fromLatin1(id);
        registry.RegisterEditorOnce(name, DescribedPageClass<TfrmTrzt_PgInstToDeliver2>(InstToDeliverDescription(name)));
    }
    registry.RegisterEditorOnce(QStringLiteral("pg_InstToDeliverV02"),
                                DescribedPageClass<TfrmTrzt_PgInstToDeliverV02>(
                                    InstToDeliverDescription(QStringLiteral("pg_InstToDeliverV02"))));
    registry.RegisterEditorOnce(QStringLiteral("pg_InstToDeliverV02_2"),
                                DescribedPageClass<TfrmTrzt_PgInstToDeliverV02_2>(
                                    InstToDeliverDescription(QStringLiteral("pg_InstToDeliverV02_2"))));
}
