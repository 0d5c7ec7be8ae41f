/*
 * Turns a page description into a working page. The constructor builds the widgets recursively,
 * Fill calling MakePanel for nested panels and MakePanel calling Fill for their contents, and
 * registers them by name in FControls; Build then paints required fields and hooks the controls.
 * Later the base page's operations run first and the optional rules object is told after them, so
 * the rules meet a body already opened, defaulted, checked or saved. Control events reach the
 * rules while FHooked is set. The texts of fields and panels are C strings, empty meaning not
 * given.
 */
#include "editing/window/DescribedPage.h"

#include "editing/checks/CheckCollection.h"
#include "editing/controls/BcdEdits.h"
#include "editing/controls/CollapsePanel.h"
#include "editing/controls/ControlRoutines.h"
#include "editing/controls/DBControls.h"
#include "editing/controls/DateEdits.h"
#include "editing/controls/kvbEditReadOnly.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Text_DescribedPage(const char* text)
{
    return QString::fromUtf8(text);
}

// Splits a list written with bars: "A|B" gives two entries. An empty text gives an empty list,
// where a plain split would give one empty entry and so a blank line in the combo box.
QStringList Items(const char* text)
{
    return *text ? Text_DescribedPage(text).split(QLatin1Char('|')) : QStringList();
}

// The name of the field in check messages: its own check caption, or the caption on the page when
// there is none. Line breaks become spaces, so a label broken as "Sum\ntotal" reads "Sum total".
QString CheckCaption(const TFieldDesc& field)
{
    return Text_DescribedPage(*field.checkCaption ? field.checkCaption : field.caption).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

// --- IPageRules: nothing by default ---

void IPageRules::ControlEvent(TfrmDescribedPage&, const QString&, TControlEvent, TChangeCircumstances) const {}
void IPageRules::Defaulted(TfrmDescribedPage&) const {}
void IPageRules::ButtonClicked(TfrmDescribedPage&, const QString&) const {}
void IPageRules::PageEntered(TfrmDescribedPage&) const {}
void IPageRules::ChecksDeclared(TfrmDescribedPage&) const {}
void IPageRules::CrossCheck(TfrmDescribedPage&) const {}
void IPageRules::BodyOpened(TfrmDescribedPage&) const {}
void IPageRules::BodySaved(TfrmDescribedPage&) const {}

// --- TfrmDescribedPage ---

TfrmDescribedPage::TfrmDescribedPage(TPageDescription description, QWidget* parent)
    : TfrmBaseOrderView(parent), FDescription(std::move(description))
{
    // An empty table name keeps the one set by the base constructor.
    if (!FDescription.table.isEmpty())
        TableName = FDescription.table;
    Build();
}

TfrmDescribedPage::~TfrmDescribedPage()
{
    // Comes before CloseData, so that changes in the controls while the data close do not call the
    // rules: the parts of a derived page are already destroyed here.
    Unhook();
    try {
        CloseData();
    } catch (const std::exception&) {
        // A body that cannot be closed cleanly goes with the page all the same.
    }
}

// Silences the page in three steps: the flag stops Tell at once, the callbacks stored in the code
// edits are emptied, and the Qt connections from child objects to the page are cut. The callbacks
// need their own step because disconnect does not reach plain function objects.
void TfrmDescribedPage::Unhook()
{
    FHooked = false;
    for (TDBCodeEdit* edit : findChildren<TDBCodeEdit*>()) {
        edit->SetOnChange({});
        edit->OnCodeChange = nullptr;
    }
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void TfrmDescribedPage::Build()
{
    // The layout must exist before Fill, which looks up the container's layout to add the items of
    // a column.
    auto* page = new QVBoxLayout(RzPanel1());
    page->setContentsMargins(4, 4, 4, 4);
    Fill(QString(), RzPanel1());
    page->addStretch();
    // A second pass, made when the whole tree stands, so a hook or a paint finds its control
    // whatever panel holds it.
    for (const TFieldDesc& field : FDescription.fields) {
        QWidget* control = Control(Text_DescribedPage(field.name));
        if (field.required == TRequired::Painted) {
            SetRequiredColor(control, true);
            if (auto* date = dynamic_cast<TkvbDBDateEdit*>(control))
                date->SetRequired(true);
        }
        Hook(field, control);
    }
}

// Places the contents of one panel in the order given by the description; the empty name stands
// for the page itself. Items starting with "field:" are fields, others are names of child panels.
// A row or group lays them out through a TCaptionedRow, a column or collapse panel through the
// vertical layout of its holder, which must already exist.
void TfrmDescribedPage::Fill(const QString& panel, QWidget* container)
{
    const TPanelDesc* own = FDescription.Panel(panel);
    const TPanelKind kind = own ? own->kind : TPanelKind::Column;
    QWidget* holder = container;
    // The contents of a collapse panel belong on its inner content widget, not on the panel
    // itself.
    if (auto* collapse = dynamic_cast<TCollapsePanel*>(container))
        holder = collapse->Content();
    auto* column = dynamic_cast<QVBoxLayout*>(holder->layout());
    std::unique_ptr<TCaptionedRow> row;
    if (kind == TPanelKind::Row || kind == TPanelKind::Group)
        row = std::make_unique<TCaptionedRow>(container);
    // A stretching field of a row takes the room left, instead of an empty column.
    bool stretched = false;
    for (const QString& item : FDescription.Contents(panel)) {
        if (item.startsWith(QLatin1String("field:"))) {
            // The prefix is six characters long: "field:Sum" looks up "Sum". The name must be in
            // the description, as the result is dereferenced unchecked.
            const TFieldDesc& field = *FDescription.Field(item.mid(6));
            QWidget* control = MakeField(field, row ? row->Panel() : holder);
            FControls.insert(Text_DescribedPage(field.name), control);
            if (row) {
                // A check box shows its caption itself, so the row gets an empty one instead of
                // printing it twice.
                row->Add(field.kind == TFieldKind::Check ? QString() : Text_DescribedPage(field.caption), control, field.span);
                // The name edit shows the name belonging to a code, hence the cast: this may be
                // set just for Code fields. It also takes precedence over stretch, which is then
                // ignored.
                if (*field.nameEdit) {
                    QLineEdit* name = PageBuilder::NameEdit(row->Panel(), Text_DescribedPage(field.nameEdit),
                                                            static_cast<TDBCodeEdit*>(control));
                    FControls.insert(Text_DescribedPage(field.nameEdit), name);
                    row->Beside(name);
                } else if (field.stretch) {
                    auto* grid = static_cast<QGridLayout*>(row->Panel()->layout());
                    int top = 0, left = 0, rows = 0, columns = 0;
                    grid->getItemPosition(grid->indexOf(control), &top, &left, &rows, &columns);
                    // Each grid column the control spans gets the stretch: with left 1 and columns
                    // 3 these are columns 1, 2 and 3.
                    for (int i = left; i < left + columns; ++i)
                        grid->setColumnStretch(i, 1);
                    stretched = true;
                }
            } else {
                column->addWidget(control, field.stretch ? 1 : 0);
            }
            continue;
        }
        const TPanelDesc& child = *FDescription.Panel(item);
        QWidget* made = MakePanel(child, holder);
        if (row)
            row->Add(QString(), made);
        else
            column->addWidget(made);
        // A hidden panel is still built and registered in FControls, so it can be shown later;
        // until then the height counts leave it out.
        if (child.hidden)
            made->hide();
    }
    if (row && !stretched)
        row->Finish();
}

// Makes one child panel and, for the kinds that hold items, fills it by calling Fill again. The
// result is registered in the same FControls as the fields, so panel and field names must not
// coincide.
QWidget* TfrmDescribedPage::MakePanel(const TPanelDesc& panel, QWidget* parent)
{
    const QString name = Text_DescribedPage(panel.name);
    QWidget* made = nullptr;
    switch (panel.kind) {
    case TPanelKind::Caption:
        made = PageBuilder::GroupCaption(parent, Text_DescribedPage(panel.caption));
        made->setObjectName(name);
        break;
    case TPanelKind::Separator:
        made = PageBuilder::Separator(parent);
        made->setObjectName(name);
        break;
    case TPanelKind::Column:
        made = PageBuilder::ColumnPanel(parent, name);
        // Added before Fill so that the caption stands above the panel's items.
        if (*panel.caption)
            made->layout()->addWidget(PageBuilder::GroupCaption(made, Text_DescribedPage(panel.caption)));
        Fill(name, made);
        break;
    case TPanelKind::Row:
        made = new QWidget(parent);
        made->setObjectName(name);
        Fill(name, made);
        // Must follow Fill: the bare widget has no layout until the row is made there.
        made->layout()->setContentsMargins(0, 0, 0, 0);
        break;
    case TPanelKind::Group:
        made = PageBuilder::GroupBox(parent, name, Text_DescribedPage(panel.caption));
        Fill(name, made);
        break;
    case TPanelKind::Collapse: {
        TCollapsePanel* collapse = PageBuilder::CollapsePanel(parent, name, Text_DescribedPage(panel.caption));
        // Folding or unfolding changes the height needed, so the page's minimum height is computed
        // anew.
        connect(collapse, &TCollapsePanel::Resized, this, &TfrmDescribedPage::CalcFormHeight);
        made = collapse;
        Fill(name, made);
        break;
    }
    }
    FControls.insert(name, made);
    return made;
}

// Creates the control for one field, bound to its column where the kind has one. A Frame field is
// different: its own factory makes the widget, which gets just the object name here, so the
// factory must be set.
QWidget* TfrmDescribedPage::MakeField(const TFieldDesc& field, QWidget* parent)
{
    const QString name = Text_DescribedPage(field.name);
    const QString column = Text_DescribedPage(field.column);
    switch (field.kind) {
    case TFieldKind::Text:
        return PageBuilder::TextEdit(parent, name, column, field.length, Text_DescribedPage(field.allowedChars));
    case TFieldKind::Code: {
        PageBuilder::TCodeLookup lookup;
        // A code field without a stated length accepts 12 characters.
        lookup.length = field.length > 0 ? field.length : 12;
        lookup.codeField = Text_DescribedPage(field.codeField);
        lookup.nameField = Text_DescribedPage(field.nameField);
        lookup.dialogCaption = Text_DescribedPage(field.dialogCaption);
        lookup.sql = Text_DescribedPage(field.sql);
        lookup.notFound = Text_DescribedPage(field.notFound);
        lookup.codeCaption = Text_DescribedPage(field.codeCaption);
        lookup.nameCaption = Text_DescribedPage(field.nameCaption);
        lookup.keepCase = field.keepCase;
        lookup.hideName = field.hideName;
        lookup.columns = field.columns;
        TDBCodeEdit* edit = PageBuilder::CodeEdit(parent, name, column, lookup);
        if (field.noButton)
            edit->SetTableReadOnly(true);
        if (field.noFastFind)
            edit->SetFastFind(false);
        return edit;
    }
    case TFieldKind::Date:
        return PageBuilder::DateEdit(parent, name, column);
    case TFieldKind::Decimal:
        return PageBuilder::DecimalEdit(parent, name, column, field.precision, field.scale);
    case TFieldKind::Check:
        return PageBuilder::CheckBox(parent, name, Text_DescribedPage(field.caption), column, Text_DescribedPage(field.checked),
                                     Text_DescribedPage(field.unchecked));
    case TFieldKind::Combo: {
        TDBComboBox* box = PageBuilder::ComboBox(parent, name, column, Items(field.items), Items(field.values));
        if (field.editable) {
            box->setEditable(true);
            // A longer text typed or pasted is cut, the caret after what is kept.
            if (field.length > 0)
                box->lineEdit()->setMaxLength(field.length);
        }
        return box;
    }
    case TFieldKind::Frame: {
        QWidget* frame = field.make(parent);
        frame->setObjectName(name);
        return frame;
    }
    }
    return nullptr;
}

// Translates the signals of the different edits into the few events the rules know. The first
// matching type decides, and a control of none of these types stays unhooked. The lambdas keep
// their own copy of the name, as the local one is gone when they run.
void TfrmDescribedPage::Hook(const TFieldDesc& field, QWidget* control)
{
    const QString name = Text_DescribedPage(field.name);
    if (auto* code = dynamic_cast<TDBCodeEdit*>(control)) {
        connect(code, &TCodeEdit::Entered, this, [this, name] { Tell(name, TControlEvent::Entered); });
        connect(code, &TCodeEdit::CodeExit, this, [this, name] { Tell(name, TControlEvent::Left); });
        // These two are stored callbacks rather than Qt connections, which is why Unhook has to
        // empty them separately.
        code->SetOnChange([this, name] { Tell(name, TControlEvent::Changed); });
        code->OnCodeChange = [this, name](QObject*, TChangeCircumstances circumstances) {
            Tell(name, TControlEvent::CodeChosen, circumstances);
        };
        // Connected after the edit's own handler: the rules hear of the press once its dialog is closed.
        connect(code->Button(), &QToolButton::clicked, this, [this, name] {
            if (FHooked && FDescription.rules)
                FDescription.rules->ButtonClicked(*this, name);
        });
    } else if (auto* text = dynamic_cast<TkvbDBEdit*>(control)) {
        // Qt also emits editingFinished on Enter, so Left can arrive while the caret is still in
        // the edit.
        connect(text, &QLineEdit::editingFinished, this, [this, name] { Tell(name, TControlEvent::Left); });
    } else if (auto* number = dynamic_cast<TCustomBCDEdit*>(control)) {
        // An amount or a date is written into its field as the user leaves
        // the edit: the rules weigh the new value then, not at the next check.
        connect(number, &TCustomBCDEdit::Exited, this, [this, name] { Tell(name, TControlEvent::Left); });
    } else if (auto* date = dynamic_cast<TkvbDateEdit*>(control)) {
        connect(date, &TkvbDateEdit::Exited, this, [this, name] { Tell(name, TControlEvent::Left); });
    } else if (auto* box = dynamic_cast<TDBCheckBox*>(control)) {
        // The clicked signal comes from the user's action, not from setChecked, so a value loaded
        // into the box does not tell the rules.
        connect(box, &QCheckBox::clicked, this, [this, name] { Tell(name, TControlEvent::Clicked); });
    }
}

// The gate between controls and rules. An event that arrives while FHooked is off is dropped, not
// kept for later.
void TfrmDescribedPage::Tell(const QString& control, TControlEvent event, TChangeCircumstances circumstances)
{
    if (FHooked && FDescription.rules)
        FDescription.rules->ControlEvent(*this, control, event, circumstances);
}

// --- heights ---

void TfrmDescribedPage::CalcFormHeight()
{
    // Handles top-level column panels: each gets a minimum height from its visible blocks plus one
    // spacing per block. With spacing 6, blocks of 30 and 50 give 36 + 56 = 92.
    for (const TPanelDesc& panel : FDescription.panels) {
        if (*panel.parent || panel.kind != TPanelKind::Column)
            continue;
        QWidget* column = Control(Text_DescribedPage(panel.name));
        QLayout* layout = column->layout();
        int height = 0;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* block = layout->itemAt(i)->widget();
            // Stretches have no widget and are skipped. isHidden reports blocks hidden explicitly,
            // so the sum is right even before the page is on screen, when isVisible would be false
            // for all of them.
            if (block && !block->isHidden())
                height += block->sizeHint().height() + layout->spacing();
        }
        column->setMinimumHeight(height);
    }
    setMinimumHeight(GetFormHeight());
}

// Adds the preferred heights of the top-level panels that are not hidden: 120 and 80 with a hidden
// third give 200. Nested panels are left out, since their parents' size hints already cover them.
int TfrmDescribedPage::GetFormHeight() const
{
    int height = 0;
    for (const TPanelDesc& panel : FDescription.panels) {
        QWidget* widget = *panel.parent ? nullptr : Control(Text_DescribedPage(panel.name));
        if (widget && !widget->isHidden())
            height += widget->sizeHint().height();
    }
    return height;
}

// --- overridden ---

void TfrmDescribedPage::OpenFrames(int) {}

void TfrmDescribedPage::OpenBodyOrder(int ADocID)
{
    // TableName is a public field, so it is set again before the base builds the body query from
    // it.
    if (!FDescription.table.isEmpty())
        TableName = FDescription.table;
    FOpeningBody = true;
    try {
        TfrmBaseOrderView::OpenBodyOrder(ADocID);
    } catch (...) {
        // Cleared on failure too, otherwise the page would go on counting as opening after the
        // exception has passed to the caller.
        FOpeningBody = false;
        throw;
    }
    FOpeningBody = false;
    if (!FDescription.tabCaption.isEmpty())
        TabName = FDescription.tabCaption;
    // Runs after the base has opened the body, so a descendant's frames can rely on its row.
    OpenFrames(ADocID);
    for (const TPanelDesc& panel : FDescription.panels)
        if (panel.kind == TPanelKind::Collapse)
            Control<TCollapsePanel>(Text_DescribedPage(panel.name))->SetCollapsed(true);
    // Comes last, so the rules can still unfold a panel or change the tab name set above.
    if (FDescription.rules)
        FDescription.rules->BodyOpened(*this);
}

void TfrmDescribedPage::SetDefaultValue()
{
    TfrmBaseOrderView::SetDefaultValue();
    // SetFieldDefault applies its own conditions, so a field that already holds a value keeps it.
    // The rules follow and can build on these defaults or replace them.
    for (const TFieldDesc& field : FDescription.fields)
        if (*field.column && *field.defaultValue)
            SetFieldDefault(Text_DescribedPage(field.column), Text_DescribedPage(field.defaultValue));
    if (FDescription.rules)
        FDescription.rules->Defaulted(*this);
}

void TfrmDescribedPage::SetChecks()
{
    // Must come first: the base clears the collection, and checks added earlier would be lost.
    TfrmBaseOrderView::SetChecks();
    bool declared = false;
    for (const TFieldDesc& field : FDescription.fields) {
        if (!*field.column)
            continue;
        const QString column = Text_DescribedPage(field.column);
        if (field.required == TRequired::Declared)
            AddRequiredCheck(column, CheckCaption(field));
        if (field.readOnly)
            AddReadOnlyCheck(column, CheckCaption(field));
        if (field.numeric)
            AddOnlyNumeralsCheck(column, CheckCaption(field));
        if (field.exactLength > 0)
            AddLengthCheck(column, CheckCaption(field), field.exactLength);
        // Numeral and length checks do not count: a page that declares nothing else still takes
        // the painting branch below.
        declared = declared || field.required == TRequired::Declared || field.readOnly;
    }
    // Before MarkEdits, so that checks added by the rules are included in the marking.
    if (FDescription.rules)
        FDescription.rules->ChecksDeclared(*this);
    // A page that declares its requirements marks its edits by them; one
    // that paints them keeps its paint.
    if (declared) {
        MarkEdits();
        return;
    }
    // Nothing marks the edits of a page that paints: its text edits, which
    // start read-only, are opened here, keeping their paint, or what the user
    // types there would never reach the body. A read-only order leaves them so.
    if (OrderReadOnly())
        return;
    for (const TFieldDesc& field : FDescription.fields)
        if (field.kind == TFieldKind::Text && *field.column && !field.readOnly)
            SetControlEnabled(Control(Text_DescribedPage(field.name)), true, field.required == TRequired::Painted);
}

TErrorType TfrmDescribedPage::SyntaxCheck(int ADocID)
{
    // The result is dropped on purpose: CrossCheck may still add errors, so the answer is read
    // from the syntax checker after both have run.
    TfrmBaseOrderView::SyntaxCheck(ADocID);
    if (FDescription.rules)
        FDescription.rules->CrossCheck(*this);
    return OrderSyntaxChecker().CheckResult();
}

void TfrmDescribedPage::UpdateEdit()
{
    // If the write throws, BodySaved is not called, so the rules hear of a save just when the base
    // has returned normally.
    TfrmBaseOrderView::UpdateEdit();
    if (FDescription.rules)
        FDescription.rules->BodySaved(*this);
}

void TfrmDescribedPage::OnPageEnter()
{
    TfrmBaseOrderView::OnPageEnter();
    if (FDescription.rules)
        FDescription.rules->PageEntered(*this);
}
