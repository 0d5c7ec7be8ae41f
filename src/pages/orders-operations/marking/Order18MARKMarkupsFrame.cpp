/*
 * Shows the resource distributions of a marking order and weighs them against each other. The deal
 * groups live in a second dataset, joined to the rows by order_markup_id, and one helper reads
 * them for both the grid's text and the checks. SetDataSet chooses the row editor by format and
 * replaces what some fields display; each editor then receives the participant's code and the
 * group dataset through HandOver. The check lets the base test the rows first, then gathers them
 * once with MarkRows and passes them to the shared marking rules.
 */
#include "pages/orders-operations/marking/Order18MARKMarkupsFrame.h"

#include "core/data/DataSet.h"
#include "core/data/DataSetClone.h"
#include "documents/reference/SecurityLookups.h"
#include "editing/checks/SyntaxChecker.h"
#include "editing/controls/DataSource.h"
#include "editing/controls/FilteredGrid.h"
#include "pages/orders-operations/marking/Order18MARKMarkupForm.h"

#include <QMap>

namespace {

const QString kKey_Order18MARKMarkups = QStringLiteral("order_markup_id");

// A field the dataset lacks reads as an empty string, so MarkRows can ask for the same names in
// every format.
QString FieldText_Order18MARKMarkups(const TDataSet& d, const char* name)
{
    const TField* field = d.FindField(QString::fromLatin1(name));
    return field ? field->AsString() : QString();
}

// Every deal group the page holds, by its distribution, in the order held.
// An editor leaves the groups filtered to its row, and the page's batch
// query keeps the rows its filter hides apart from those it shows: the
// filter goes off while they are walked and comes back on, the current group
// staying where it is. A group being edited keeps the filter on (only that
// editor's row is in view then).
QMap<int, QStringList> HeldAgreements_Order18MARKMarkups(TDataSet& groups)
{
    // Declared before the clone, so it is destroyed after it: the filter returns once the walk is
    // over, also when the walk throws.
    struct TFilterOff
    {
        TDataSet& groups;
        // True when this function itself takes the filter off, so the destructor never turns on a
        // filter that was off before.
        bool off;
        ~TFilterOff()
        {
            if (off)
                groups.SetFiltered(true);
        }
    } filterOff{groups, groups.Filtered() && groups.State() == dsBrowse};
    if (filterOff.off)
        groups.SetFiltered(false);
    QMap<int, QStringList> held;
    TDataSetClone all(groups, TCloneRows::Held);
    for (all.First(); !all.Eof(); all.Next()) {
        const QString code = all.FieldByName(QStringLiteral("code")).AsString();
        // A group without a code is left out. A row with no other groups then has no entry, and
        // value() gives an empty list for it.
        if (!code.isEmpty())
            held[all.FieldByName(kKey_Order18MARKMarkups).AsInteger()] << code;
    }
    return held;
}

} // namespace

TOrder18MARKMarkupsFrame::TOrder18MARKMarkupsFrame(QWidget* parent) : TOrder18MARKMarkupsFrame(parent, TMarkFormat::V1)
{
}

TOrder18MARKMarkupsFrame::TOrder18MARKMarkupsFrame(QWidget* parent, TMarkFormat format)
    : TfrmCustomList(parent)
    , FFormat(format)
{
    setObjectName(QStringLiteral("MarkupsFrame"));
    SetLabelCaption(QStringLiteral("Распределение ресурсов:"));
    struct TColumnDesc
    {
        const char* field;
        const char* caption;
        int width;
    };
    // The order_markup_id column is bound to the row's key but shows the deal groups: SetDataSet
    // replaces that field's display text.
    static const TColumnDesc kFormat1[] = {
        {"order_markup_id", "Группы сделок СУО", 16}, {"acc_code", "Счёт депо", 13},
        {"section_code", "Раздел счёта депо", 16},    {"security_code", "Код ценной бумаги", 13},
        {"security_name", "Краткое наименование ц/б", 20}, {"quantity1", "Количество", 12},
        {"priority", "Приоритет", 10}};
    static const TColumnDesc kFormat2[] = {
        {"priority", "Приоритет", 7},
        {"mark_type", "Тип маркирования", 8},
        {"rule", "Правило", 10},
        {"order_markup_id", "Группы сделок СУО", 10},
        {"acc_code", "Счёт депо", 9},
        {"section_code", "Раздел счёта депо", 11},
        {"security_code", "Код ценной бумаги", 9},
        {"security_name", "Краткое наименование ц/б", 12},
        {"acc_delivery", "Счёт депо поставки", 9},
        {"sec_delivery", "Раздел счёта депо поставки", 11},
        {"quantity1", "Количество", 9}};
    // Format 3 shares the eleven columns of format 2; the section identifiers get no column here.
    if (format == TMarkFormat::V1)
        for (const TColumnDesc& c : kFormat1)
            AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), ftString, c.width);
    else
        for (const TColumnDesc& c : kFormat2)
            AddColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), ftString, c.width);
    // Eleven long captions: the list scrolls rather than cutting them.
    SetColumnsFitCaptions(true);
    // The groups are found by the current row's key, so this has to run while the row still
    // exists.
    OnBeforeDelete = [this](QObject*) { DeleteMarkupAgreements(); };
}

TOrder18MARKMarkupsFrame::~TOrder18MARKMarkupsFrame() = default;

void TOrder18MARKMarkupsFrame::SetDataSet(TDataSet* DataSet)
{
    TfrmCustomList::SetDataSet(DataSet);
    switch (FFormat) {
    case TMarkFormat::V1:
        SetEditDialogClass(DirectoryItemClassOf<TOrder18MARKMarkupForm>());
        break;
    case TMarkFormat::V2:
        SetEditDialogClass(DirectoryItemClassOf<TOrder18MARKMarkupV2Form>());
        break;
    case TMarkFormat::V3:
        SetEditDialogClass(DirectoryItemClassOf<TOrder18MARKMarkupV3Form>());
        break;
    }
    SetIDFieldName(kKey_Order18MARKMarkups);
    // With no dataset there are no fields to hook; the editor class and the key name are already
    // set by then.
    if (!DataSet)
        return;
    if (TField* key = DataSet->FindField(kKey_Order18MARKMarkups))
        key->OnGetText = [this](const TField& field, bool displayText) {
            // Just the displayed text is replaced; a request for the plain text still gets the
            // key.
            return displayText ? AgreementsText(field.AsInteger()) : field.AsString();
        };
    // The name is an expression of the rows' statement: shown, never written.
    if (TField* name = DataSet->FindField(QStringLiteral("security_name")))
        name->OnGetText = [this](const TField& field, bool) {
            // The code comes from the field's own dataset, so the name always matches the record
            // that dataset stands on.
            return SecurityName(field.DataSet().FieldByName(QStringLiteral("security_code")).AsString());
        };
    if (TField* rule = DataSet->FindField(QStringLiteral("rule")))
        rule->OnGetText = [](const TField& field, bool displayText) {
            return displayText ? Order18MarkRuleText(field.AsString()) : field.AsString();
        };
}

QString TOrder18MARKMarkupsFrame::AgreementsText(int markupId) const
{
    if (!FAgreementDataSet || !FAgreementDataSet->Active())
        return {};
    // Nothing is cached: each call walks all the groups, so a changed group shows at the next
    // repaint.
    return Order18MarkGroupsText(HeldAgreements_Order18MARKMarkups(*FAgreementDataSet).value(markupId));
}

QString TOrder18MARKMarkupsFrame::SecurityName(const QString& code)
{
    const QString key = code.trimmed();
    if (key.isEmpty())
        return {};
    auto cached = FSecurityList.constFind(key);
    if (cached == FSecurityList.constEnd()) {
        const QString name = GetSecurityShortName(key);
        // A code without a name is cached as a single space. It too is asked once, and a caller
        // that needs an empty string has to trim the result, as the Excel export does.
        cached = FSecurityList.insert(key, name.isEmpty() ? QStringLiteral(" ") : name);
    }
    return *cached;
}

void TOrder18MARKMarkupsFrame::AfterChange()
{
    TfrmCustomList::AfterChange();
    // The group texts come from another dataset, so the cells are repainted even if no field of
    // the row itself changed.
    grid->viewport()->update();
}

void TOrder18MARKMarkupsFrame::HandOver(TfrmDirectoryItemBase* editor) const
{
    // A null editor or one of another type fails the cast and is passed over.
    if (auto* form = dynamic_cast<TOrder18MARKMarkupForm*>(editor))
        form->SetInitiator(FInitiatorCode, FAgreementDataSet);
}

void TOrder18MARKMarkupsFrame::PrepareToSytaxCheck()
{
    TfrmCustomList::PrepareToSytaxCheck();
    HandOver(EditDialogForSyntaxCheck);
}

void TOrder18MARKMarkupsFrame::UpdateEditDialog(TfrmDirectoryItemBase*& editor)
{
    TfrmCustomList::UpdateEditDialog(editor);
    // The base takes the pointer by reference and may replace it, so the hand-over comes after it
    // and reaches the editor that will be used.
    HandOver(editor);
}

void TOrder18MARKMarkupsFrame::FillOtherFields()
{
    TfrmCustomList::FillOtherFields();
    // Format 1 has neither a marking type nor a rule in its layout, so it gets no defaults.
    if (FFormat == TMarkFormat::V1)
        return;
    TDataSet& d = *ds()->DataSet();
    d.FieldByName(QStringLiteral("mark_type")).SetAsString(kOrder18MarkDefaultType);
    d.FieldByName(QStringLiteral("rule")).SetAsString(kOrder18MarkDefaultRule);
}

void TOrder18MARKMarkupsFrame::DeleteMarkupAgreements()
{
    TDataSet* rows = ds()->DataSet();
    if (!FAgreementDataSet || !FAgreementDataSet->Active() || !rows || rows->RecordCount() == 0)
        return;
    TDataSet& d = *FAgreementDataSet;
    d.CheckBrowseMode();
    // For a row with key 57 the filter reads "order_markup_id = 57". It stays on after the
    // deletion; HeldAgreements_Order18MARKMarkups lifts it for its own walk.
    d.SetFilter(QStringLiteral("order_markup_id = %1").arg(rows->FieldByName(kKey_Order18MARKMarkups).AsInteger()));
    d.SetFiltered(true);
    // Each deletion shrinks the filtered set, so the loop takes the first record again until none
    // is left. Without the filter it would empty the groups of all rows.
    while (d.RecordCount() > 0) {
        d.First();
        d.Delete();
    }
}

std::vector<TMarkRow> TOrder18MARKMarkupsFrame::MarkRows() const
{
    std::vector<TMarkRow> rows;
    TDataSet* d = ds()->DataSet();
    if (!d || !d->Active())
        return rows;
    QMap<int, QStringList> groups;
    // Read once for all rows, where AgreementsText would walk the groups again for each of them.
    if (FAgreementDataSet && FAgreementDataSet->Active())
        groups = HeldAgreements_Order18MARKMarkups(*FAgreementDataSet);
    TDataSetClone shown(*d);
    // The values fill TMarkRow by position. Nearly all are strings, so two swapped entries would
    // still compile and the rules would compare the wrong fields.
    for (shown.First(); !shown.Eof(); shown.Next())
        rows.push_back({FieldText_Order18MARKMarkups(shown, "priority"), FieldText_Order18MARKMarkups(shown, "mark_type"),
                        FieldText_Order18MARKMarkups(shown, "rule"), FieldText_Order18MARKMarkups(shown, "acc_code"),
                        FieldText_Order18MARKMarkups(shown, "section_code"),
                        FieldText_Order18MARKMarkups(shown, "mark_section_id"),
                        FieldText_Order18MARKMarkups(shown, "security_code"),
                        FieldText_Order18MARKMarkups(shown, "quantity1"),
                        groups.value(shown.FieldByName(kKey_Order18MARKMarkups).AsInteger())});
    return rows;
}

bool TOrder18MARKMarkupsFrame::SyntaxCheck()
{
    TOrderSyntaxChecker& checker = OrderSyntaxChecker();
    // Counted before the base check, so errors within a row and errors between rows both weigh in
    // the later formats. With 2 errors listed earlier and 1 added here, 3 differs from 2 and
    // formats 2 and 3 return false; format 1 lists the same error but answers with the base's
    // result.
    const int before = checker.ListError().Count();
    const bool rowsHold = TfrmCustomList::SyntaxCheck();
    const std::vector<TMarkRow> rows = MarkRows();
    for (const QString& text : Order18MarkSamePriorityErrors(FFormat, rows))
        checker.AddErrorInList(etError, text, kNoPage, grid);
    if (const auto text = Order18MarkDuplicateError(FFormat, rows))
        checker.AddErrorInList(etError, *text, kNoPage, grid);
    if (FFormat == TMarkFormat::V3)
        for (const QString& text : Order18MarkExcludeDuplicateErrors(rows))
            checker.AddErrorInList(etError, text, kNoPage, grid);
    // Format 1 answers by its rows; the later formats by everything the check found.
    return FFormat == TMarkFormat::V1 ? rowsHold : checker.ListError().Count() == before;
}
