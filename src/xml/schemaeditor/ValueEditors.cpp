/*
 * Turns schema mappings into grid rows: each editor class picks the edit kind, mask or item list
 * of its row, and some also rewrite or refuse typed text. The shared row setup binds caption and
 * read-only state and calls the virtual property hook in between, so a descendant usually
 * overrides only that hook and the validation. The rules themselves come from the widget-free rule
 * functions, fed here with the workstation's separators.
 */
#include "xml/schemaeditor/ValueEditors.h"

#include "core/text/MiscUtil.h"
#include "xml/schema/DataMapping.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schemaeditor/ValueEditorRules.h"

#include <QLocale>

namespace {

QChar TimeSeparator()
{
    // The first character that is not a letter counts as the separator: HH:mm gives a colon, and a
    // format of letters alone falls back to it.
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    for (QChar c : format)
        if (!c.isLetter())
            return c;
    return QLatin1Char(':');
}

QChar DateSeparator()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    for (QChar c : format)
        if (!c.isLetter())
            return c;
    return QLatin1Char('.');
}

} // namespace

// --- TValueEditor ---

void TValueEditor::SetupRow()
{
    TVGridEditor::SetupRow();
    FRow->Caption = FMapping.XsdNode() ? FMapping.XsdNode()->Caption() : QString();
    FRow->ImageIndex = -1;
    if (FMapping.Field())
        FMapping.Field()->ReadOnly = FMapping.ReadOnly();
    InitEditProperties();
    if (FMapping.ReadOnly())
        FRow->ValueStyle = TRowStyle::ReadOnly;
    // Set after the descendant's hook, so the mapping has the last word on whether the row can be
    // edited.
    FRow->Properties.ReadOnly = FMapping.ReadOnly();
}

void TValueEditor::InitEditProperties()
{
    FRow->Properties.Kind = TEditKind::Text;
}

bool TValueEditor::Validate(QString&, QString&)
{
    return true;
}

void TTimeEditor::InitEditProperties()
{
    FRow->Properties.Kind = TEditKind::Time;
}

bool TTimeEditor::Validate(QString& text, QString&)
{
    text = FilterTimeText(text, TimeSeparator());
    return true;
}

// Only the edit kind differs; the filtering of typed text is inherited from TTimeEditor.
void THourMinuteTimeEditor::InitEditProperties()
{
    FRow->Properties.Kind = TEditKind::HourMinuteTime;
}

void TDateEditor::InitEditProperties()
{
    FRow->Properties.Kind = FMapping.XsdNode()->DataType() == dtDateTime ? TEditKind::DateTime : TEditKind::Date;
}

bool TDateEditor::Validate(QString& text, QString&)
{
    text = FilterDateText(text, FMapping.XsdNode()->DataType() == dtDateTime, DateSeparator(), TimeSeparator());
    return true;
}

void TCheckBoxEditor::InitEditProperties()
{
    FRow->Properties.Kind = TEditKind::CheckBox;
    // The item for the checked state comes first, the one for the unchecked state second.
    FRow->Properties.Items = {{CheckBoxValue(true), QString()}, {CheckBoxValue(false), QString()}};
}

void TDecimalEditor::InitEditProperties()
{
    FRow->Properties.Kind = TEditKind::Mask;
    FRow->Properties.Mask = DecimalMask(*FMapping.XsdNode(), DecimalSeparator());
    FRow->Properties.MaxLength = MaskedEditMaxLength;
}

bool TDecimalEditor::Validate(QString& text, QString& error)
{
    const TDecimalCheck check = CheckDecimal(*FMapping.XsdNode(), text, DecimalSeparator());
    // The normalised text is handed back even when the value is refused.
    text = check.Text;
    error = check.Error;
    return error.isEmpty();
}

void TIntegerEditor::InitEditProperties()
{
    FRow->Properties.Kind = TEditKind::Mask;
    FRow->Properties.Mask = IntegerMask(FMapping.XsdNode()->DataType());
    FRow->Properties.MaxLength = MaskedEditMaxLength;
}

void TIDEditor::InitEditProperties()
{
    FRow->Properties.Kind = TEditKind::Mask;
    FRow->Properties.Mask = IDMask();
}

void TEnumEditor::InitEditProperties()
{
    if (TMemField* field = FMapping.Field()) {
        TMemDataSet* dataSet = field->DataSet();
        // Setting up the row puts a browsing, non-empty data set into edit state; an empty one, or
        // one already being edited or inserted, is left alone.
        if (dataSet->State() == TMemDataSetState::Browse && !dataSet->IsEmpty())
            dataSet->Edit();
    }
    FRow->Properties.Kind = TEditKind::ImageCombo;
    FRow->Properties.Items = EnumItems(*FMapping.XsdNode());
}

// --- THrefLookupEditor ---

THrefLookupEditor::THrefLookupEditor(TDataMapping& mapping, TVGridDetails* details) : TValueEditor(mapping, details)
{
    // Details of another class, or none, leave the filter empty, and the list then offers the
    // whole registry.
    if (auto* filter = dynamic_cast<TFilterDetails*>(details))
        FFilterText = filter->FilterText();
}

THrefLookupEditor::~THrefLookupEditor()
{
    // The callback captures this editor, so it must not outlive it. The pointer is still null if
    // the row was never set up.
    if (FHrefItem)
        FHrefItem->OnChange = nullptr;
}

void THrefLookupEditor::SetupRow()
{
    FHrefItem = HrefItemOf(FMapping);
    FHrefItem->OnChange = [this](TDataMapping&) { ValueChanged(); };
    FList = std::make_unique<THrefLookupList>(*FMapping.Root(), FFilterText);
    TValueEditor::SetupRow();
    FRow->Caption = FMapping.XsdNode()->Caption();
    // The base setup covers only the element's own field; the value is stored in the href field,
    // which follows the element's read-only state.
    FHrefItem->Field()->ReadOnly = FMapping.ReadOnly();
}

void THrefLookupEditor::InitEditProperties()
{
    FRow->Properties.Kind = TEditKind::Lookup;
}

bool THrefLookupEditor::OpenList()
{
    if (IsDisabled())
        return false;
    FList->Refresh();
    return true;
}
