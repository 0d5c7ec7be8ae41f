/*
 * Checks how a frame turns a loaded document into rows and keeps them in step with the data: which
 * rows exist, their order, captions, styles and visibility, and which editor serves each value.
 * Details registered in the schema tree and the frame's settings are read while the grid is
 * filled, so tests set them beforehand. Later changes are made on the mappings and observed on
 * rows and editors found through EditorOf(). The last tests cover the view state sent to observers
 * and the detaching of editors from mappings that outlive the frame.
 */
#include "xml/schemaeditor/XsdViewFrame.h"

#include "EditorTestSupport.h"

#include "core/Exceptions.h"
#include "xml/schemaeditor/DataSetEditor.h"
#include "xml/schemaeditor/ValueEditors.h"
#include "xml/schemaeditor/VGridEditors.h"

#include <functional>

namespace {

const QByteArray Accounts = "<holder id=\"h1\"/>";

// The rows as text, one per line, two blanks per level: "#" marks a category
// row, "?" a choice row, "-" a hidden row.
void Dump(const TVGridRow* row, int depth, QStringList& lines)
{
    for (int i = 0; i < row->Count(); ++i) {
        const TVGridRow* child = row->RowAt(i);
        const QString mark = child->Kind == TRowKind::Category ? QStringLiteral("#")
                             : child->Kind == TRowKind::EditableCategory ? QStringLiteral("?")
                                                                         : QString();
        // A hidden row is listed with its mark and its children are still visited, so the dump
        // shows the full structure and not just what the user sees.
        lines << QString(depth * 2, QLatin1Char(' ')) + mark + child->Caption + (child->Visible ? QString() : QStringLiteral(" -"));
        Dump(child, depth + 1, lines);
    }
}

} // namespace

class XsdViewFrameTest : public FrameTest
{
protected:
    // The callback runs when the frame exists but has not been filled yet. That is the moment to
    // add details to the tree or to set the frame's hooks; later they would miss the rows already
    // made.
    void open(const QByteArray& body, const std::function<void()>& before = {})
    {
        FrameTest::open("grid.xsd", body, "deal", before);
    }

    QStringList rows()
    {
        QStringList lines;
        Dump(frame->RootGrid().Root(), 0, lines);
        return lines;
    }

    TVGridRow* row(const char* mappingPath) const
    {
        TVGridEditor* editor = EditorOf(*find(mappingPath));
        // A missing editor is reported with its path here, where the cause is known; the caller
        // then gets null.
        EXPECT_NE(editor, nullptr) << mappingPath;
        return editor ? editor->Row() : nullptr;
    }
};

TEST_F(XsdViewFrameTest, RowsFollowCaptionsChoicesDetailsShortViewAndDisplayOrder)
{
    const QStringList common{QStringLiteral("#Сделка"), QStringLiteral("  Номер"), QStringLiteral("  Примечание"),
                             QStringLiteral("Внутри"),  QStringLiteral("?Вид"),    QStringLiteral("  Сумма"),
                             QStringLiteral("  ISIN -"), QStringLiteral("Единственный")};
    // The middle rows are the same in all cases, so a case gives just the rows expected before
    // them (head) and after them (tail).
    struct Case
    {
        const char* name;
        std::function<void(TXsdSchemaTree&)> setup;
        QStringList head;
        QStringList tail;
    } cases[] = {
        {"no details: an ID and an IDREF have no rows, an id of another type has one",
         nullptr,
         {},
         {QStringLiteral("#Владелец"), QStringLiteral("  Имя"), QStringLiteral("#Участник"),
          QStringLiteral("  Номер участника"), QStringLiteral("#Связь"), QStringLiteral("Настрой"),
          QStringLiteral("Постоянный"), QStringLiteral("Слово")}},
        {"ID and IDREF details give their rows",
         [](TXsdSchemaTree& t) {
             t.AddDetails(QStringLiteral("holder"), new TIDDetails);
             t.AddDetails(QStringLiteral("link"), new TIDREFDetails);
         },
         {},
         {QStringLiteral("#Владелец"), QStringLiteral("  Код"), QStringLiteral("  Имя"), QStringLiteral("#Участник"),
          QStringLiteral("  Номер участника"), QStringLiteral("#Связь"), QStringLiteral("  Ссылка"),
          QStringLiteral("Настрой"), QStringLiteral("Постоянный"), QStringLiteral("Слово")}},
        {"an order naming no sibling leaves the row, an empty one puts it first, a sibling puts it after",
         [](TXsdSchemaTree& t) {
             // "nothing" matches no sibling, so mood keeps its place. fixedMood moves behind word,
             // which swaps the last two rows. The empty name puts member in front of all others,
             // so its two rows form the head.
             t.AddDetails(QStringLiteral("mood"), new TDisplayOrder(QStringLiteral("nothing")));
             t.AddDetails(QStringLiteral("fixedMood"), new TDisplayOrder(QStringLiteral("word")));
             t.AddDetails(QStringLiteral("member"), new TDisplayOrder(QString()));
         },
         {QStringLiteral("#Участник"), QStringLiteral("  Номер участника")},
         {QStringLiteral("#Владелец"), QStringLiteral("  Имя"), QStringLiteral("#Связь"), QStringLiteral("Настрой"),
          QStringLiteral("Слово"), QStringLiteral("Постоянный")}},
    };
    for (const Case& c : cases) {
        // The frame is built over the document and the document over the schema tree, so they go
        // in that order. Clearing the tree removes the details of the previous case, which would
        // otherwise shape the next one.
        frame.reset();
        doc.reset();
        tree.Clear();
        open(Accounts, [&] {
            if (c.setup)
                c.setup(tree);
        });
        const QStringList expected = c.head + common + c.tail;
        EXPECT_EQ(rows(), expected) << c.name << "\n" << rows().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(XsdViewFrameTest, ShortViewShowsOnlyRequiredContent)
{
    // The frame is put together by hand because the short view has to be switched on before
    // FillGrid() decides which rows to make.
    load("grid.xsd", Accounts, "deal");
    frame = std::make_unique<TXsdViewFrame>();
    frame->SetMapping(doc.get());
    frame->SetShortView(true);
    frame->FillGrid();
    // The optional trade holds a required number, yet nothing of it is shown.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Единственный")});
}

TEST_F(XsdViewFrameTest, TypingIntoAnOptionalBlockMakesItsRequiredValuesSolid)
{
    open(Accounts);
    TVGridRow* num = row("trade|num");
    EXPECT_EQ(num->ValueStyle, TRowStyle::Requiable);
    EXPECT_EQ(row("trade|note")->ValueStyle, TRowStyle::None);
    EXPECT_EQ(row("trade")->HeaderStyle, TRowStyle::Category);
    EXPECT_EQ(num->HeaderStyle, TRowStyle::ChildHeader);
    EXPECT_FALSE(row("trade")->Expanded);
    EXPECT_EQ(row("only")->ValueStyle, TRowStyle::Required);

    // The trade is optional, so its number is merely Requiable while the whole block is empty. One
    // value anywhere in the block makes it present, and the number becomes Required.
    find("trade|note")->SetAsString(QStringLiteral("x"));
    EXPECT_EQ(num->ValueStyle, TRowStyle::Required);
    EXPECT_TRUE(frame->Modified());
    EXPECT_EQ(EditorOf(*find("trade|num"))->RowStyle(), TRowStyle::Required);
}

TEST_F(XsdViewFrameTest, TheDeselectedAlternativeIsHiddenAndDisabled)
{
    open(Accounts);
    TVGridEditor* sum = EditorOf(*find("cash|sum"));
    TVGridEditor* isin = EditorOf(*find("bond|isin"));
    TDataMapping* choice = find("cash")->Parent();
    ASSERT_TRUE(IsChoice(*choice));
    // The first alternative with rows is the default.
    EXPECT_EQ(choice->Field()->Value().toInt(), 0);
    EXPECT_FALSE(sum->IsDisabled());
    EXPECT_TRUE(isin->IsDisabled());
    EXPECT_EQ(isin->RowStyle(), TRowStyle::Disabled);

    auto* selector = dynamic_cast<TChoiceEditor*>(EditorOf(*choice));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->Row()->Properties.Items.size(), 2);
    // The selector stores the index of the alternative as text: "0" is cash and "1" is the bond,
    // described by its caption.
    EXPECT_EQ(selector->Row()->Properties.Items[1].Value, QStringLiteral("1"));
    EXPECT_EQ(selector->Row()->Properties.Items[1].Description, QStringLiteral("Бумага"));

    choice->SetAsString(QStringLiteral("1"));
    EXPECT_TRUE(sum->IsDisabled());
    EXPECT_FALSE(isin->IsDisabled());
    EXPECT_FALSE(sum->Row()->Visible);
    EXPECT_TRUE(isin->Row()->Visible);
    EXPECT_TRUE(selector->CanOpenList());
    // Choosing an alternative is no edit of a value.
    EXPECT_FALSE(frame->Modified());
}

TEST_F(XsdViewFrameTest, AChoiceDefaultDetailPicksTheAlternativeAndAReadOnlyFrameLeavesSelectorsEmpty)
{
    open(Accounts, [&] { tree.AddDetails(QStringLiteral("choice#2"), new TChoiceDefaultDetails(1)); });
    EXPECT_EQ(find("cash")->Parent()->Field()->Value().toInt(), 1);

    // The old frame has to go before load() replaces the document it was built over. Read-only is
    // set before filling, because filling is what would otherwise select a default alternative.
    frame.reset();
    load("grid.xsd", Accounts, "deal");
    frame = std::make_unique<TXsdViewFrame>();
    frame->SetMapping(doc.get());
    frame->SetReadOnly(true);
    frame->FillGrid();
    EXPECT_TRUE(find("cash")->Parent()->Field()->IsNull());
    // A choice without selection hides its row.
    EXPECT_FALSE(EditorOf(*find("cash")->Parent())->Row()->Visible);
}

TEST_F(XsdViewFrameTest, EnumerationsReadOnlyEnumerationsTokensAndLookups)
{
    open("<holder id=\"h1\"/><member id=\"m1\"/>", [&] {
        tree.AddDetails(QStringLiteral("link"),
                        new TFilterDetails(EditorClass<THrefLookupEditor>(), QStringLiteral("NodeName = 'fpml:holder'")));
    });
    const TEditProperties& mood = row("mood")->Properties;
    EXPECT_EQ(mood.Kind, TEditKind::ImageCombo);
    ASSERT_EQ(mood.Items.size(), 2);
    EXPECT_EQ(mood.Items[0].Value, QStringLiteral("A"));

    TVGridRow* fixed = row("fixedMood");
    EXPECT_EQ(fixed->Properties.Kind, TEditKind::Text);
    EXPECT_TRUE(fixed->Properties.ReadOnly);
    EXPECT_EQ(fixed->ValueStyle, TRowStyle::ReadOnly);

    EXPECT_EQ(row("word")->Properties.Kind, TEditKind::ImageCombo);
    EXPECT_TRUE(row("word")->Properties.Items.isEmpty());

    auto* link = dynamic_cast<THrefLookupEditor*>(EditorOf(*find("link")));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Row()->Caption, QStringLiteral("Связь"));
    // The row stands for the link element, but the value it edits is the href inside it.
    EXPECT_EQ(link->ValueMapping(), find("link|href"));
    EXPECT_TRUE(link->OpenList());
    // The document has two IDs, h1 of the holder and m1 of the member; the filter of the detail
    // leaves just the holder's.
    EXPECT_EQ(link->LookupList()->IDs(), QStringList{QStringLiteral("h1")});
}

TEST_F(XsdViewFrameTest, InternalErrors)
{
    open(Accounts);
    TVGridEditor* num = EditorOf(*find("trade|num"));
    // Both calls repeat what open() has already done: this editor has its row, and the rows of the
    // trade are in the root grid.
    EXPECT_THROW(num->InitRow(frame->RootGrid(), nullptr), EAssertionFailed);
    EXPECT_THROW(frame->FillGrid(frame->RootGrid(), *find("trade"), false), EAssertionFailed);
}

namespace {

class TListeningEditor : public TValueEditor
{
public:
    using TValueEditor::TValueEditor;
    // The editor registers itself as soon as it is handed the observable, which happens before the
    // frame reports that it is loaded.
    void SetObservableView(const TViewObservable& view) override
    {
        view->Subscribe(ViewStateObserver());
    }
    void ViewStateChanged(TViewState state) override { Heard << state; }
    QList<TViewState> Heard;
};

class TCountingObserver : public IObserver<TViewState>
{
public:
    void Update(const TViewState& value) override { Heard << value; }
    QList<TViewState> Heard;
};

} // namespace

TEST_F(XsdViewFrameTest, SubscribedObserversHearLoadedOnceAfterTheHostLoads)
{
    TListeningEditor* listening = nullptr;
    auto counting = std::make_shared<TCountingObserver>();
    open(Accounts, [&] {
        frame->OnEditorCreate = [&](TDataMapping& mapping, TVGridDetails*, std::unique_ptr<TVGridEditor>& editor) {
            if (mapping.XsdNode() && mapping.XsdNode()->NodeName == QLatin1String("only")) {
                // The hook replaces the editor for this one element. The frame keeps ownership
                // through the unique_ptr; the raw pointer is for looking at what was heard and is
                // valid while the frame lives.
                editor = NewGridEditor<TListeningEditor>(mapping, frame->ObservableView(), nullptr);
                listening = static_cast<TListeningEditor*>(editor.get());
            }
        };
        frame->ObservableView()->Subscribe(counting);
        // Subscribing the same observer twice is deliberate: it must still hear each state once.
        frame->ObservableView()->Subscribe(counting);
    });
    ASSERT_NE(listening, nullptr);
    EXPECT_EQ(listening->Heard, QList<TViewState>{vsLoaded});
    EXPECT_EQ(counting->Heard, QList<TViewState>{vsLoaded});

    frame->ObservableView()->Unsubscribe(counting);
    // The second state reaches the editor, which is still subscribed, and no longer the observer:
    // 2 states against 1.
    frame->UpdateViewState();
    EXPECT_EQ(counting->Heard.size(), 1);
    EXPECT_EQ(listening->Heard.size(), 2);
}

TEST_F(XsdViewFrameTest, EditorsLeaveTheirMappingsWhenTheFrameGoes)
{
    open(Accounts);
    TDataMapping* note = find("trade|note");
    ASSERT_NE(EditorOf(*note), nullptr);
    frame.reset();
    EXPECT_EQ(EditorOf(*note), nullptr);
    // The mapping's change handler is cleared with its editor. Were it left in place, the write
    // below would call into an editor that no longer exists.
    EXPECT_FALSE(note->OnChange);
    // The document stays editable after its frame is gone.
    note->SetAsString(QStringLiteral("later"));
    EXPECT_EQ(note->AsString(), QStringLiteral("later"));
}
