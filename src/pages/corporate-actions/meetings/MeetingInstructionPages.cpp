/*
 * Describes the six meeting instruction pages as tables of panels and fields and registers an
 * editor for each of them. One table holds the full layout, and the others build on it through
 * their base, swapping the instruction list or adding a holder group. Registration turns each
 * member's uid into a description and a page class whose visibility test depends on the member's
 * version. Once a page is open, a single shared rules object receives its events and passes them
 * to TfrmMeetingInstructionPage, which does the actual work.
 */
#include "pages/corporate-actions/meetings/MeetingInstructionPages.h"

#include "editing/controls/PageBuilder.h"
#include "editing/controls/kvbTimeEdit.h"
#include "editing/window/DescribedPage.h"
#include "editing/window/OrderEditorFactory.h"
#include "editing/window/OrderViewClass.h"
#include "pages/corporate-actions/meetings/ISOInstructionFrames.h"
#include "pages/corporate-actions/meetings/MeetingInstructionPage.h"

#include <array>

namespace {

using enum TPanelKind;

const PageBuilder::TLookupColumn kIsinColumns_MeetingInstructionPages[] = {
    {.field = "isin_code", .caption = "ISIN", .width = -25},
    {.field = "security_c", .caption = "Код ц.б.", .width = -25},
    {.field = "short_name", .caption = "Наименование", .width = -50},
};

const PageBuilder::TLookupColumn kAccountColumns_MeetingInstructionPages[] = {
    {.field = "account_code", .caption = "Номер счета", .width = -70},
    {.field = "account_type", .caption = "Тип счета", .width = -30},
};

const TPanelDesc kPanels_MeetingInstructionPages[] = {
    {.name = "pnMain", .kind = Column, .order = 10},
    {.name = "pnMessage", .kind = Row, .parent = "pnMain", .order = 10},
    {.name = "gbMeeting", .kind = Group, .caption = "Собрание", .parent = "pnMain", .order = 20},
    {.name = "pnParty", .kind = Row, .parent = "pnMain", .order = 30},
    {.name = "gbSecurity", .kind = Group, .caption = "Ценная бумага", .parent = "pnMain", .order = 40},
};

// Pairs a time edit with a date field over the same column: ActionDateDateEdit and
// ActionDateTimeEdit both name action_date, so a change of the column name has to be made in both
// entries.
QWidget* MakeTime(QWidget* parent, const char* name, const char* column)
{
    return PageBuilder::TimeEdit(parent, QLatin1String(name), QLatin1String(column));
}

// Fields belong to a panel by its name and carry order numbers in steps of ten, which leaves room
// to insert one. An entry of kind Frame gets its widget from its own make function. The columns
// are those of iso_voting_instructions, the table CA041_1 names.
const TFieldDesc kFields_MeetingInstructionPages[] = {
    {.name = "NotifyIdentEdit", .column = "notify_ident", .caption = "Идентификатор сообщения", .panel = "pnMessage",
     .order = 10, .length = 35, .required = TRequired::Declared, .readOnly = true},
    {.name = "NotifyDateEdit", .column = "notify_date", .caption = "Дата время создания сообщения",
     .kind = TFieldKind::Date, .panel = "pnMessage", .order = 20, .required = TRequired::Declared, .readOnly = true},
    {.name = "NotifyTimeEdit", .kind = TFieldKind::Frame, .panel = "pnMessage", .order = 30,
     .make = [](QWidget* parent) {
         // The message's time follows the document as its date does: never typed.
         auto* time = PageBuilder::TimeEdit(parent, QStringLiteral("NotifyTimeEdit"), QStringLiteral("notify_date"));
         // The widget comes from a make function and this entry sets no readOnly mark, so the lock
         // is put on the control itself.
         time->SetReadOnly(true);
         // Without the cast the lambda would return the time edit's own type instead of the
         // QWidget pointer the other make functions return.
         return static_cast<QWidget*>(time);
     }},
    {.name = "ActionIdentEdit", .column = "action_ident", .caption = "Идентификатор собрания", .panel = "gbMeeting",
     .order = 10, .length = 35, .required = TRequired::Declared},
    {.name = "ActionDateDateEdit", .column = "action_date", .caption = "Дата время собрания", .kind = TFieldKind::Date,
     .panel = "gbMeeting", .order = 20, .required = TRequired::Declared},
    {.name = "ActionDateTimeEdit", .kind = TFieldKind::Frame, .panel = "gbMeeting", .order = 30,
     .make = [](QWidget* parent) { return MakeTime(parent, "ActionDateTimeEdit", "action_date"); }},
    {.name = "ActionTypeComboBox", .column = "action_type", .caption = "Тип собрания", .kind = TFieldKind::Combo,
     .panel = "gbMeeting", .order = 40, .length = 4, .items = "|XMET|GMET|MIXD|SPCL",
     .required = TRequired::Declared},
    {.name = "ClassificationComboBox", .column = "classification", .caption = "Классификация",
     .kind = TFieldKind::Combo, .panel = "gbMeeting", .order = 50, .length = 4,
     .items = "|AMET|OMET|CLAS|ISSU|VRHI|CORT"},
    {.name = "InstructingPartyCodeEdit", .column = "instructing_party", .caption = "Инструктирующая сторона",
     .kind = TFieldKind::Code, .panel = "pnParty", .order = 10, .length = 35, .codeField = "account_code",
     .nameField = "account_type", .dialogCaption = "Счета депо", .notFound = "Номер счета депо не найден",
     .codeCaption = "Номер счета", .nameCaption = "Тип счета", .hideName = false,
     .columns = kAccountColumns_MeetingInstructionPages, .required = TRequired::Declared},
    {.name = "IsinCodeEdit", .column = "isin", .caption = "ISIN ценной бумаги", .kind = TFieldKind::Code,
     .panel = "gbSecurity", .order = 10, .length = 12, .codeField = "isin_code", .nameField = "security_c",
     .dialogCaption = "Ценные бумаги", .codeCaption = "ISIN", .nameCaption = "Код ц.б.",
     .columns = kIsinColumns_MeetingInstructionPages, .required = TRequired::Declared},
    {.name = "SecurityDescEdit", .column = "security_desc", .caption = "Текстовое описание ценной бумаги",
     .panel = "gbSecurity", .order = 20, .length = 140, .stretch = true},
    {.name = "InstructionList", .kind = TFieldKind::Frame, .panel = "pnMain", .order = 50,
     .make = [](QWidget* parent) -> QWidget* { return new TISOInstructionsFrame(parent); }, .stretch = true},
};

// The other lists in place of the voting instructions'.
const TDescChange kOtherList[] = {{.kind = TChangeKind::Remove, .name = "InstructionList"}};
// The replacement keeps the name, panel and order of the entry kOtherList removes, so the new
// frame takes the same place on the page and answers to the same name.
const TFieldDesc kNotVotedList[] = {
    {.name = "InstructionList", .kind = TFieldKind::Frame, .panel = "pnMain", .order = 50,
     .make = [](QWidget* parent) -> QWidget* { return new TISONotVotedOwnersFrame(parent); }, .stretch = true},
};
const TFieldDesc kUnopenedList[] = {
    {.name = "InstructionList", .kind = TFieldKind::Frame, .panel = "pnMain", .order = 50,
     .make = [](QWidget* parent) -> QWidget* { return new TISOUnopenedListFrame(parent); }, .stretch = true},
};

// The second versions add the foreign nominee holder.
const TPanelDesc kForeignPanel[] = {
    {.name = "gbForeignHolder", .kind = Group, .caption = "Информация об иностранном номинальном держателе",
     .parent = "pnMain", .order = 60},
};
// Unlike the main identifiers, neither field is marked as required, so the group may stay blank as
// far as this description goes.
const TFieldDesc kForeignFields[] = {
    {.name = "ForeignHolderNameEdit", .column = "foreign_shareholder_name", .caption = "Наименование",
     .panel = "gbForeignHolder", .order = 10, .length = 140, .stretch = true},
    {.name = "ForeignHolderLeiCodeEdit", .column = "foreign_shareholder_lei", .caption = "Код LEI",
     .panel = "gbForeignHolder", .order = 20, .length = 20},
};

// Carries no state, so one object can serve all pages at once. Every handler casts the page down
// without a check: these rules may be attached only to a description from which a
// TfrmMeetingInstructionPage is built.
class TMeetingInstructionPageRules final : public IPageRules
{
public:
    // Separates cheap reactions from costly ones. Each change of the meeting identifier or the
    // ISIN updates the list's context, while the bulletin is searched for only when the identifier
    // edit is left, not at every keystroke.
    void ControlEvent(TfrmDescribedPage& described, const QString& control, TControlEvent event,
                      TChangeCircumstances circumstances) const override
    {
        auto& page = static_cast<TfrmMeetingInstructionPage&>(described);
        const bool meeting = control == QLatin1String("ActionIdentEdit");
        const bool isin = control == QLatin1String("IsinCodeEdit");
        // Stands before the opening test so that values arriving while the body is being opened
        // reach the list too.
        if (event == TControlEvent::Changed && (meeting || isin))
            page.PassContext();
        // During opening the values come from the stored document, not from the user. Going on
        // would let a stored security description be replaced; the bulletin search is made once by
        // BodyOpened instead.
        if (page.OpeningBody())
            return;
        if (event == TControlEvent::Left && meeting)
            page.FindBulletin();
        // A refresh of the lookup's dictionary is not a choice by the user, so it must not touch
        // the description.
        if (event == TControlEvent::CodeChosen && isin && circumstances != ccOnAfterRefreshDictionary)
            page.IsinChosen();
    }

    // Done at each entry, so a document number or date changed while another page was in front
    // still reaches the message.
    void PageEntered(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmMeetingInstructionPage&>(described).FollowDocument();
    }

    void ChecksDeclared(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmMeetingInstructionPage&>(described).DeclareFoundChecks();
    }

    // Makes up for the bulletin search ControlEvent skips during opening, now that the loaded
    // meeting identifier is in its edit.
    void BodyOpened(TfrmDescribedPage& described) const override
    {
        auto& page = static_cast<TfrmMeetingInstructionPage&>(described);
        page.PassContext();
        page.FindBulletin();
    }

    void CrossCheck(TfrmDescribedPage& described) const override
    {
        static_cast<TfrmMeetingInstructionPage&>(described).CheckInstructions();
    }
};

// The root the other five tables lead back to, and the only one that names the database table and
// the rules.
const TPageTable kCA041_1{.id = "CA041_1",
                          .table = "iso_voting_instructions",
                          .tabCaption = "Инструкция по голосованию",
                          .panels = kPanels_MeetingInstructionPages,
                          .fields = kFields_MeetingInstructionPages,
                          .rules = &MeetingInstructionPageRules()};
// Needs both parts: the change drops the inherited voting list, and the field entry supplies the
// one for owners who did not vote.
const TPageTable kCA042_1{.id = "CA042_1",
                          .base = "CA041_1",
                          .tabCaption = "Список не голосовавших владельцев",
                          .fields = kNotVotedList,
                          .changes = kOtherList};
const TPageTable kCA043_1{.id = "CA043_1",
                          .base = "CA041_1",
                          .tabCaption = "Список нераскрывшихся НД",
                          .fields = kUnopenedList,
                          .changes = kOtherList};
// Each second version builds on the first version of the same page, so CA042_2 reaches CA041_1
// through CA042_1 and keeps the list that CA042_1 put in place.
const TPageTable kCA041_2{.id = "CA041_2", .base = "CA041_1", .panels = kForeignPanel, .fields = kForeignFields};
const TPageTable kCA042_2{.id = "CA042_2", .base = "CA042_1", .panels = kForeignPanel, .fields = kForeignFields};
const TPageTable kCA043_2{.id = "CA043_2", .base = "CA043_1", .panels = kForeignPanel, .fields = kForeignFields};

// Bases are given by id, so a table used as a base has to be listed here together with the tables
// built on it.
const TPageTable* const kTables_MeetingInstructionPages[] = {&kCA041_1, &kCA042_1, &kCA043_1,
                                                            &kCA041_2, &kCA042_2, &kCA043_2};

} // namespace

// The object is created at the first call, which comes while kCA041_1 is being initialised, so the
// table never holds the address of an object not yet built.
const IPageRules& MeetingInstructionPageRules()
{
    static const TMeetingInstructionPageRules rules;
    return rules;
}

TPageDescription MeetingInstructionDescription(const QString& uid)
{
    return ReadPageDescription(kTables_MeetingInstructionPages, uid);
}

void RegisterMeetingInstructionPages()
{
    TOrderEditorFactory& registry = OrderEditorFactoryRegistry();
    // Members and page tables are separate lists tied together by uid alone: a new member needs a
    // table with the same id above.
    for (const TMeetingInstructionMember& member : MeetingInstructionMembers()) {
        const QString uid = QLatin1String(member.uid);
        // The visibility tests below become plain function pointers through the unary plus and
        // therefore cannot capture the member's version. That is why there is one lambda per
        // version; a version other than 1 gets the test for 2.
        TOrderViewClass pageClass = DescribedPageClass<TfrmMeetingInstructionPage>(MeetingInstructionDescription(uid));
        // A descriptor lists both versions of its page: each shows the documents of its own version.
        pageClass.VisibleForThisDoc = member.version == 1
                                          ? +[](int DocID) { return TfrmMeetingInstructionPage::ShowsDocument(1, DocID); }
                                          : +[](int DocID) { return TfrmMeetingInstructionPage::ShowsDocument(2, DocID); };
        registry.RegisterEditorOnce(uid, pageClass);
    }
}
