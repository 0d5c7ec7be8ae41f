/*
 * Builds the rows of a schema-driven grid from a document mapping and carries out the commands of
 * its menu. Filling walks the mapping tree recursively: a mapping that gets an editor hands over
 * to it, one without passes its children up to the same parent row, and each level is then put
 * into its configured display order. Choice selectors get their defaults only after all rows
 * exist. The frame owns the editors, while rows point back to them, which is how the menu commands
 * get from a focused row to its mapping and field.
 */
#include "xml/schemaeditor/XsdViewFrame.h"

#include "core/Exceptions.h"
#include "xml/schema/DataMapping.h"
#include "xml/schema/MemDataSet.h"
#include "xml/schema/XsdSchemaTree.h"
#include "core/MsgDialogs.h"
#include "xml/schemaeditor/VGridEditors.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString DataTypeName(TDataType type)
{
    // Indexed directly by the enumeration value, so the names must stay in the order of TDataType.
    static const char* const names[] = {"dtComplex", "dtChoice", "dtGroup", "dtSequence", "dtUnion", "dtList",
                                        "dtBoolean", "dtDecimal", "dtInteger", "dtPositiveInteger",
                                        "dtNegativeInteger", "dtNonNegativeInteger", "dtNonPositiveInteger",
                                        "dtDateTime", "dtDate", "dtTime", "dtString", "dtNormalizedString",
                                        "dtToken", "dtAnyURI", "dtID", "dtIDREF", "dtIDREFS", "dtAny"};
    return QString::fromLatin1(names[type]);
}

QString FieldTypeName(TMemFieldKind kind)
{
    switch (kind) {
    case TMemFieldKind::Text:
        return QStringLiteral("ftString");
    case TMemFieldKind::Memo:
        return QStringLiteral("ftMemo");
    case TMemFieldKind::Integer:
        return QStringLiteral("ftInteger");
    case TMemFieldKind::DateTime:
        return QStringLiteral("ftDateTime");
    case TMemFieldKind::Boolean:
        return QStringLiteral("ftBoolean");
    case TMemFieldKind::Nested:
        return QStringLiteral("ftDataSet");
    }
    return QString();
}

// The information message of the menu: the details open, no cancelling.
void ShowInformation(const QString& details)
{
    TDetailedMessage message;
    message.text = QStringLiteral("Information");
    message.details = details;
    message.flags = MB_ICONINFORMATION;
    message.cancelEnabled = false;
    message.showDetails = true;
    MsgDetailed(message);
}

void SetExpanded(TVGrid& grid, bool expanded)
{
    for (TVGridRow* row : grid.AllRows())
        row->Expanded = expanded;
}

} // namespace

TXsdViewFrame::TXsdViewFrame() : FRootGrid(this)
{
}

TXsdViewFrame::~TXsdViewFrame()
{
    // The editors leave their mappings before the observers they may have subscribed go.
    FEditors.clear();
}

TViewObservable TXsdViewFrame::ObservableView()
{
    // Each call makes a new observable, but all of them share the frame's one observer list.
    return std::make_shared<TObservable<TViewState>>(FObserverList);
}

void TXsdViewFrame::FillGrid()
{
    FillGrid(FRootGrid, *FMapping, true);
}

void TXsdViewFrame::FillGrid(TVGrid& grid, TDataMapping& mapping, bool post)
{
    // The mapping must be a data set level without a schema item of its own and with exactly one
    // child, which becomes the top of the grid.
    if (!mapping.DataSet() || mapping.XsdItem() || mapping.Count() != 1)
        throw EAssertionFailed(QStringLiteral("Сетку строят только по набору данных с одним элементом"));
    AddRows(grid, *mapping.ItemAt(0), nullptr);
    InitChoices(grid, post);
}

void TXsdViewFrame::AddRows(TVGrid& grid, TDataMapping& mapping, TVGridRow* parent)
{
    // The short view drops an optional mapping together with everything below it.
    if (FShortView && !mapping.Required())
        return;
    // The rows made so far keep their display order even when building fails.
    struct TReorder
    {
        TXsdViewFrame* frame;
        TDataMapping& mapping;
        // Running in a destructor, the reordering happens on every way out of the function,
        // exceptions included, once the rows of this level exist.
        ~TReorder() { frame->ApplyDisplayOrder(mapping); }
    } reorder{this, mapping};

    const TXsdSchemaTree* tree = FMapping->InfoTree();
    TVGridDetails* details = nullptr;
    // A list looks up its details through the schema item of its first entry; any other mapping
    // uses its own.
    if (mapping.IsList()) {
        if (mapping.Count() > 0 && mapping.ItemAt(0)->XsdItem())
            details = dynamic_cast<TVGridDetails*>(
                tree->SearchDetails(mapping.ItemAt(0)->XsdItem(), DetailsClass<TVDataSetDetails>()));
    } else if (mapping.XsdItem()) {
        details = dynamic_cast<TVGridDetails*>(tree->SearchDetails(mapping.XsdItem(), DetailsClass<TVTagDetails>()));
    }

    std::unique_ptr<TVGridEditor> editor;
    // The editor is chosen in three steps: the creation hook first, then the class named by the
    // details, then the default class. An empty class means the mapping gets no row.
    if (OnEditorCreate)
        OnEditorCreate(mapping, details, editor);
    if (!editor) {
        const TVGridEditorClass editorClass = details ? details->GetEditorClass(mapping) : DefaultEditorClass(mapping);
        if (editorClass)
            editor = editorClass(mapping, ObservableView(), details);
    }
    if (editor) {
        TVGridEditor* raw = editor.get();
        // Ownership moves to the frame before the row is built, so the editor stays alive if
        // building fails; the raw pointer is kept because the unique_ptr is empty after the move.
        FEditors.push_back(std::move(editor));
        raw->InitRow(grid, parent);
    } else {
        // Without an editor the mapping leaves no trace in the grid: its children become rows of
        // the same parent.
        for (int i = 0; i < mapping.Count(); ++i)
            AddRows(grid, *mapping.ItemAt(i), parent);
    }
}

void TXsdViewFrame::ApplyDisplayOrder(TDataMapping& mapping)
{
    const TXsdSchemaTree* tree = FMapping->InfoTree();
    for (int i = 0; i < mapping.Count(); ++i) {
        TDataMapping* item = mapping.ItemAt(i);
        TVGridEditor* editor = EditorOf(*item);
        if (!editor || !editor->Row() || !item->XsdItem())
            continue;
        auto* order = static_cast<TDisplayOrder*>(tree->SearchDetails(item->XsdItem(), DetailsClass<TDisplayOrder>()));
        if (!order)
            continue;
        TVGridRow* row = editor->Row();
        TVGridRow* rows = row->Parent();
        const int from = rows->IndexOf(row);
        // An empty previous path means the row goes first.
        if (order->PrevPath.isEmpty()) {
            rows->MoveRow(from, 0);
            continue;
        }
        TDataMapping* sibling = mapping.Find(order->PrevPath);
        // Only a direct child of the same mapping whose row has the same parent can serve as the
        // anchor; otherwise the row stays where it is.
        TVGridEditor* siblingEditor = sibling && sibling->Parent() == &mapping ? EditorOf(*sibling) : nullptr;
        if (!siblingEditor || !siblingEditor->Row() || siblingEditor->Row()->Parent() != rows)
            continue;
        const int after = rows->IndexOf(siblingEditor->Row());
        // Taking a row out from above the anchor shifts the anchor up by one. In A B C D, moving A
        // behind C goes from 0 to 2 and gives B C A D, while moving D behind A goes from 3 to 1
        // and gives A D B C.
        rows->MoveRow(from, from < after ? after : after + 1);
    }
}

void TXsdViewFrame::InitChoices(TVGrid& grid, bool post)
{
    for (TVGridRow* row : grid.AllRows()) {
        auto* choice = dynamic_cast<TChoiceEditor*>(row->Editor);
        if (!choice)
            continue;
        TMemField* field = choice->Mapping().Field();
        // A table without records has no selector to set.
        const bool hasRecord = !field->DataSet()->IsEmpty() || field->DataSet()->State() == TMemDataSetState::Insert;
        // A default is written only into an empty selector of an existing record, so a choice
        // already made is kept and a read-only view changes no data.
        if (!FReadOnly && hasRecord && field->IsNull()) {
            const int selector = choice->DefaultSelector();
            if (selector >= 0) {
                TMemDataSet* dataSet = field->DataSet();
                // Only a browsing data set has to enter edit state; a record being inserted takes
                // the value directly.
                if (dataSet->State() == TMemDataSetState::Browse)
                    dataSet->Edit();
                field->SetValue(selector);
                if (post)
                    dataSet->Post();
            }
        }
        // Popup grids get their defaults too, but the visibility of their choice rows is not
        // touched.
        if (grid.IsPopup)
            continue;
        // Tested again because the default may just have been written; a choice still without a
        // selector is hidden.
        if (field->IsNull())
            row->Visible = false;
        else
            choice->ShowSelected();
    }
}

void TXsdViewFrame::UpdateRequiredStyle()
{
    // Only top-level rows are visited, and those without an editor are skipped.
    for (int i = 0; i < FRootGrid.Root()->Count(); ++i)
        if (TVGridEditor* editor = FRootGrid.Root()->RowAt(i)->Editor)
            editor->UpdateRequiredStyle(editor->Mapping().Required());
}

void TXsdViewFrame::UpdateViewState()
{
    // Iterates over a copy, so an observer may subscribe or unsubscribe during its update without
    // disturbing the loop.
    const TObserverList<TViewState> observers = FObserverList;
    for (const auto& observer : observers)
        observer->Update(vsLoaded);
}

QList<TXsdViewFrame::TMenuItem> TXsdViewFrame::MenuItems()
{
    auto item = [](const char* name, const char* caption) {
        return TMenuItem{QString::fromLatin1(name), QString::fromUtf8(caption)};
    };
    // The empty items divide the menu into groups.
    return {item("SingleRecordItem", "Одна Запись"), item("MultipleRecordsItem", "Много Записей"), TMenuItem{},
            item("FullExpandItem", "Раскрыть всё"), item("FullCollapseItem", "Свернуть всё"), TMenuItem{},
            item("DotNetStyleItem", "Стиль DotNet"), item("ClassicStyleItem", "Стиль Classic"), TMenuItem{},
            item("InfoItem", "Info"), item("XMLItem", "XML"), item("ClearItem", "Очистить"),
            item("IDListItem", "Список ID")};
}

void TXsdViewFrame::FullExpandItemClick(TVGrid& grid)
{
    SetExpanded(grid, true);
}

void TXsdViewFrame::FullCollapseItemClick(TVGrid& grid)
{
    SetExpanded(grid, false);
}

void TXsdViewFrame::DotNetStyleItemClick(TVGrid& grid)
{
    grid.CategoryExplorerStyle = true;
    grid.CellEndEllipsis = true;
}

void TXsdViewFrame::InfoItemClick(const TVGridRow* focused)
{
    if (!focused || !focused->Editor)
        return;
    ShowInformation(InfoLines(focused->Editor->Mapping()).join(QLatin1Char('\n')));
}

void TXsdViewFrame::XMLItemClick()
{
    ShowInformation(IndentedXml(*FMapping));
}

bool TXsdViewFrame::ClearItemClick(const TVGridRow* focused)
{
    if (!focused || !focused->Editor)
        return false;
    // The value mapping can differ from the row's own: for a reference element it is the href
    // attribute, so that is what gets cleared.
    TMemField* field = focused->Editor->ValueMapping()->Field();
    if (!field || field->ReadOnly || field->Kind == TMemFieldKind::Nested)
        return false;
    TMemDataSet* dataSet = field->DataSet();
    if (dataSet->State() == TMemDataSetState::Browse)
        dataSet->Edit();
    // The record is left in edit state; posting is up to the caller.
    field->Clear();
    return true;
}

QStringList InfoLines(const TDataMapping& mapping)
{
    const TDataNode* node = mapping.XsdNode();
    if (!node)
        return {};
    const TXsdSchemaTree* tree = mapping.Root()->InfoTree();
    QStringList lines{QStringLiteral("TypeName: ") + tree->NSToPrefix(node->TypeNameNS, QStringLiteral(":")) + node->TypeName,
                      QStringLiteral("XPath: ") + node->XPath(false, tree),
                      QStringLiteral("XSD Path: ") + node->XPath(true, tree),
                      QStringLiteral("XScheme: ") + mapping.XScheme(),
                      QStringLiteral("Caption: ") + node->Caption(),
                      QStringLiteral("DataType: ") + DataTypeName(node->DataType()),
                      QStringLiteral("IsAttribute=") + BoolText(node->IsAttribute),
                      QStringLiteral("Required=") + BoolText(mapping.Required()),
                      QStringLiteral("HasValues=") + BoolText(mapping.HasValues()),
                      QStringLiteral("Min/Max=") + QString::number(node->MinOccurs) + QLatin1Char('/')
                          + QString::number(node->MaxOccurs)};
    // Mappings without a field, such as pure grouping levels, end the list after the Min/Max line.
    if (const TMemField* field = mapping.Field())
        lines << QStringLiteral("FieldName: ") + field->Name << QStringLiteral("FieldDataType: ") + FieldTypeName(field->Kind);
    return lines;
}

QString IndentedXml(TDocMapping& doc)
{
    QString text;
    doc.SaveToXml(text);
    QString indented;
    QXmlStreamReader reader(text);
    QXmlStreamWriter writer(&indented);
    writer.setAutoFormatting(true);
    while (!reader.atEnd()) {
        reader.readNext();
        // Whitespace between elements is dropped, so that old line breaks do not mix with the
        // indentation the writer adds.
        if (reader.isWhitespace())
            continue;
        writer.writeCurrentToken(reader);
    }
    // If the saved text does not parse, it is shown unformatted rather than cut off at the error.
    return reader.hasError() ? text : indented;
}
